/*
 * Creates and reads the file holding the hex secret of the update key pair. GenerateUpdateKey
 * refuses a taken name, writes the secret through a mkstemp temporary with mode 0600, syncs it,
 * hard-links it under the target name and removes the temporary, returning the public key.
 * ReadUpdateKey opens the file without following a symlink, accepts only a small regular file
 * without group or other permission bits, and derives the public key to confirm its content.
 */
#include "server/UpdateKey.h"

#include "updater/Manifest.h"
#include "updater/Switch.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace market {
namespace {

// An empty public key with the error text.
UpdateKeyResult Failed(const QString& error) {
    return {{}, error};
}

} // namespace

UpdateKeyResult GenerateUpdateKey(const QString& path) {
    const QByteArray target = QFile::encodeName(path);
    struct stat info {};
    // lstat sees the name itself, so even a symlink to nothing counts as taken.
    if (::lstat(target.constData(), &info) == 0)
        return Failed(QStringLiteral("plik %1 już istnieje; klucza nie zastąpiono").arg(path));
    updater::KeyPair pair = updater::GenerateKeyPair();
    if (pair.secretKeyHex.isEmpty())
        return Failed(QStringLiteral("nie można utworzyć klucza"));
    const QByteArray bytes = pair.secretKeyHex + '\n';
    pair.secretKeyHex.fill('0');
    QByteArray temporary = target + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data()); // mode 0600
    if (fd < 0)
        return Failed(QStringLiteral("nie można zapisać pliku %1").arg(path));
    // fchmod sets 0600 whatever mode mkstemp used; a short write counts as failure.
    bool ok = ::fchmod(fd, 0600) == 0 &&
              ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size() &&
              ::fsync(fd) == 0;
    // close runs whatever happened before, and its failure also fails the result.
    ok = ::close(fd) == 0 && ok;
    // link() puts the whole file under its name at once and fails when the name is taken.
    const bool linked = ok && ::link(temporary.constData(), target.constData()) == 0;
    // Read at once, before unlink can change errno.
    const int linkError = errno;
    ::unlink(temporary.constData());
    if (!linked)
        return Failed(linkError == EEXIST && ok
                          ? QStringLiteral("plik %1 już istnieje; klucza nie zastąpiono").arg(path)
                          : QStringLiteral("nie można zapisać pliku %1").arg(path));
    updater::SyncPath(QFileInfo(path).absolutePath());
    return {pair.publicKeyHex, {}};
}

UpdateKeyResult ReadUpdateKey(const QString& path, QByteArray* secretKeyHex) {
    const QByteArray name = QFile::encodeName(path);
    // O_NOFOLLOW fails on a symlink; O_NONBLOCK keeps a FIFO from blocking the open, and S_ISREG
    // rejects it afterwards.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return Failed(QStringLiteral("nie można odczytać klucza z pliku %1").arg(path));
    struct stat info {};
    QByteArray bytes(256, '\0');
    ssize_t got = -1;
    // Only files under 256 bytes are read, in one read: 255 bytes pass, 256 fail.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size < bytes.size())
        got = ::read(fd, bytes.data(), size_t(bytes.size()));
    ::close(fd);
    if (got < 0)
        return Failed(QStringLiteral("plik %1 nie jest kluczem aktualizacji").arg(path));
    // Any group or other bit fails, so 0640 is rejected.
    if (info.st_mode & 077)
        return Failed(QStringLiteral("klucz w pliku %1 mogą czytać inni użytkownicy "
                                     "(wymagane uprawnienia 600: chmod 600 %1)")
                          .arg(path));
    bytes.truncate(got);
    const QByteArray publicKey = updater::PublicKeyOf(bytes);
    if (publicKey.isEmpty())
        return Failed(QStringLiteral("plik %1 nie jest kluczem aktualizacji").arg(path));
    *secretKeyHex = bytes.trimmed();
    return {publicKey, {}};
}

} // namespace market
