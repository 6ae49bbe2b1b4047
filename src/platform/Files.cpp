#include "platform/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool WriteFileAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // Unbuffered, so that a short write (a full disk) shows in write()'s result; buffered
    // writes can lose that error before commit().
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    // Held while the temporary file is written: a start that tidies strays leaves it alone.
    // The lock goes with the descriptor, also when the program is killed.
    if (file.handle() >= 0)
        ::flock(file.handle(), LOCK_EX | LOCK_NB);
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            file.cancelWriting();
            return false;
        }
        done += n;
        if (file.error() != QFileDevice::NoError) {
            file.cancelWriting();
            return false;
        }
    }
    return file.commit();
}

namespace {

// Closes a descriptor when leaving scope.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

ReadResult ReadRegularFile(const QString& path, qint64 maxBytes) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    // Checked before opening: opening a FIFO blocks and opening a device may act on it.
    if (::stat(name.constData(), &info) != 0)
        return {errno == ENOENT || errno == ENOTDIR ? ReadStatus::Missing : ReadStatus::Unreadable,
                {}};
    if (!S_ISREG(info.st_mode))
        return {ReadStatus::NotRegular, {}};
    if (info.st_size > maxBytes)
        return {ReadStatus::TooLarge, {}};
    // Non-blocking, in case the file was swapped for something else since the check.
    Descriptor file{::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0)
        return {errno == ENOENT ? ReadStatus::Missing : ReadStatus::Unreadable, {}};
    if (::fstat(file.fd, &info) != 0)
        return {ReadStatus::Unreadable, {}};
    if (!S_ISREG(info.st_mode))
        return {ReadStatus::NotRegular, {}};
    ReadResult result{ReadStatus::Ok, {}};
    // The file may grow while it is read: no more than the limit and one byte is taken.
    result.bytes.resize(qsizetype(std::min<qint64>(info.st_size, maxBytes) + 1));
    qint64 done = 0;
    while (done < result.bytes.size()) {
        const ssize_t n = ::read(file.fd, result.bytes.data() + done, result.bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {ReadStatus::Unreadable, {}};
        if (n == 0)
            break;
        done += n;
        if (done > maxBytes)
            return {ReadStatus::TooLarge, {}};
    }
    result.bytes.truncate(qsizetype(done));
    return result;
}

QString ReadStatusText(ReadStatus status) {
    switch (status) {
    case ReadStatus::Ok:
    case ReadStatus::Missing:
        break;
    case ReadStatus::NotRegular:
        return QStringLiteral("nie jest zwykłym plikiem");
    case ReadStatus::TooLarge:
        return QStringLiteral("jest za duży");
    case ReadStatus::Unreadable:
        return QStringLiteral("nie daje się odczytać");
    }
    return {};
}

bool WriteFileDurably(const QString& path, const QByteArray& bytes, const QString& modeFrom) {
    const QByteArray name = QFile::encodeName(path);
    Descriptor file{
        ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666)};
    if (file.fd < 0)
        return false;
    struct stat from {};
    if (!modeFrom.isEmpty() && ::stat(QFile::encodeName(modeFrom).constData(), &from) == 0 &&
        S_ISREG(from.st_mode))
        ::fchmod(file.fd, from.st_mode & 07777);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(file.fd, bytes.constData() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    if (::fsync(file.fd) != 0)
        return false;
    const int fd = file.fd;
    file.fd = -1;
    return ::close(fd) == 0;
}

bool SyncFolder(const QString& folder) {
    Descriptor dir{
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    return dir.fd >= 0 && ::fsync(dir.fd) == 0;
}

void RemoveStrayTemporaries(const QString& path) {
    QStringList bases{path};
    if (const QString resolved = ResolvedPath(path); resolved != path)
        bases << resolved;
    for (const QString& base : bases) {
        const QFileInfo info(base);
        const QRegularExpression stray(QStringLiteral("^%1\\.[A-Za-z0-9]{6}$")
                                           .arg(QRegularExpression::escape(info.fileName())));
        const QDir folder = info.absoluteDir();
        const QStringList names = folder.entryList({info.fileName() + QStringLiteral(".??????")},
                                                   QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& name : names) {
            if (!stray.match(name).hasMatch())
                continue;
            const QByteArray file = QFile::encodeName(folder.filePath(name));
            Descriptor fd{::open(file.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC)};
            struct stat st {};
            // Only a regular file no running write holds.
            if (fd.fd >= 0 && ::fstat(fd.fd, &st) == 0 && S_ISREG(st.st_mode) &&
                ::flock(fd.fd, LOCK_EX | LOCK_NB) == 0)
                ::unlink(file.constData());
        }
    }
}

QString ResolvedPath(const QString& path) {
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString target = info.canonicalFilePath();
    return target.isEmpty() ? info.symLinkTarget() : target;
}

} // namespace platform
