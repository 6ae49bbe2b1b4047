// Preloaded into a program under test (LD_PRELOAD): counts the renames and unlinks of paths in
// one folder (TARVELIO_STEP_FOLDER) and kills the process with SIGKILL just before the K-th
// (TARVELIO_STOP_BEFORE_STEP=K), as a crash or a power cut would stop it there. With
// TARVELIO_STEP_LOG each counted step appends one line to that file.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::atomic<int> steps{0};

bool InFolder(const char* path) {
    const char* folder = std::getenv("TARVELIO_STEP_FOLDER");
    if (!folder || !*folder || !path)
        return false;
    const size_t length = std::strlen(folder);
    return std::strncmp(path, folder, length) == 0 && (path[length] == '/' || !path[length]);
}

// Counts a step on path (or on either of two paths); dies before the K-th.
void Step(const char* what, const char* path, const char* other = nullptr) {
    if (!InFolder(path) && !InFolder(other))
        return;
    const int step = ++steps;
    if (const char* log = std::getenv("TARVELIO_STEP_LOG")) {
        const int fd = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) {
            char line[4200];
            const int n = std::snprintf(line, sizeof line, "%d %s %s\n", step, what, path);
            if (n > 0) {
                [[maybe_unused]] const ssize_t written =
                    ::write(fd, line, size_t(std::min<int>(n, int(sizeof line) - 1)));
            }
            ::close(fd);
        }
    }
    if (const char* stop = std::getenv("TARVELIO_STOP_BEFORE_STEP");
        stop && std::atoi(stop) == step)
        ::kill(::getpid(), SIGKILL);
}

template <typename F> F Next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

int rename(const char* from, const char* to) {
    Step("rename", from, to);
    static const auto next = Next<int (*)(const char*, const char*)>("rename");
    return next(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
    Step("rename", from, to);
    static const auto next = Next<int (*)(int, const char*, int, const char*)>("renameat");
    return next(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    Step("rename", from, to);
    static const auto next =
        Next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    return next(fromDir, from, toDir, to, flags);
}

int unlink(const char* path) {
    Step("unlink", path);
    static const auto next = Next<int (*)(const char*)>("unlink");
    return next(path);
}

int unlinkat(int dir, const char* path, int flags) {
    Step("unlink", path);
    static const auto next = Next<int (*)(int, const char*, int)>("unlinkat");
    return next(dir, path, flags);
}

} // extern "C"
