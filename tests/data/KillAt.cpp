// Preloaded into a child process: counts the calls that make a commit's steps durable or visible
// (fsync, rename, unlink) and kills the process with SIGKILL just before the call numbered
// KILL_AT_CALL, so that a test can stop a commit at each of its points in turn.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

namespace {

long Target() {
    static const long target = [] {
        const char* text = std::getenv("KILL_AT_CALL");
        return text ? std::strtol(text, nullptr, 10) : 0L;
    }();
    return target;
}

void Step() {
    static long calls = 0;
    if (Target() > 0 && ++calls == Target())
        ::kill(::getpid(), SIGKILL);
}

template <typename F> F Next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

int fsync(int fd) {
    Step();
    static const auto next = Next<int (*)(int)>("fsync");
    return next(fd);
}

int rename(const char* from, const char* to) {
    Step();
    static const auto next = Next<int (*)(const char*, const char*)>("rename");
    return next(from, to);
}

int unlink(const char* path) {
    Step();
    static const auto next = Next<int (*)(const char*)>("unlink");
    return next(path);
}
}
