#include "updater/Install.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <sodium.h>
#include <sys/stat.h>
#include <system_error>
#include <vector>

namespace updater {
namespace {

namespace fs = std::filesystem;

fs::path Native(const QString& path) {
    return fs::path(QFile::encodeName(path).toStdString());
}

enum class Kind { Missing, File, Folder, Link, Other };

Kind KindOf(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return Kind::Missing;
    if (S_ISLNK(info.st_mode))
        return Kind::Link;
    if (S_ISDIR(info.st_mode))
        return Kind::Folder;
    if (S_ISREG(info.st_mode))
        return Kind::File;
    return Kind::Other;
}

bool Rename(const QString& from, const QString& to) {
    std::error_code error;
    fs::rename(Native(from), Native(to), error);
    return !error;
}

// Creates the missing folders of path's parent below base; records each one created.
bool MakeParents(const QString& base, const QString& relative, std::vector<QString>& created) {
    const QStringList parts = relative.split(QLatin1Char('/'));
    QString path = base;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        path += QLatin1Char('/') + parts.at(i);
        const Kind kind = KindOf(path);
        if (kind == Kind::Folder)
            continue;
        if (kind != Kind::Missing || !QDir().mkdir(path))
            return false;
        created.push_back(path);
    }
    return true;
}

QString Cannot(const QString& name) {
    return QStringLiteral("Nie można zastąpić pliku \"%1\".").arg(name);
}

} // namespace

QString CheckTargets(const QString& programFolder, const Manifest& manifest) {
    const QString refused = QStringLiteral("Niedozwolona nazwa pliku w aktualizacji: \"%1\".");
    for (const ManifestFile& file : manifest.files) {
        const QStringList parts = file.name.split(QLatin1Char('/'));
        const QString first = parts.first();
        if (first == QLatin1String(PreviousVersionFolder) ||
            first.startsWith(QLatin1String(WorkFolderPrefix)))
            return refused.arg(file.name);
        QString path = programFolder;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            path += QLatin1Char('/') + parts.at(i);
            const Kind kind = KindOf(path);
            const bool last = i + 1 == parts.size();
            if (kind == Kind::Missing)
                break; // the rest will be created
            if (kind == Kind::Link || kind == Kind::Other || (last && kind != Kind::File) ||
                (!last && kind != Kind::Folder))
                return refused.arg(file.name);
        }
    }
    return {};
}

Staging::Staging(const QString& programFolder)
    : FDir(programFolder + QLatin1Char('/') + QLatin1String(WorkFolderPrefix) +
           QStringLiteral("XXXXXX")) {}

QString Staging::prepareFile(const QString& name) const {
    std::vector<QString> created;
    if (!MakeParents(path(), name, created))
        return {};
    return path() + QLatin1Char('/') + name;
}

QString VerifyStaged(const QString& stagingFolder, const Manifest& manifest) {
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (const ManifestFile& file : manifest.files) {
        const QString damaged =
            QStringLiteral("Pobrany plik \"%1\" jest uszkodzony lub niekompletny.").arg(file.name);
        QFile staged(stagingFolder + QLatin1Char('/') + file.name);
        if (KindOf(staged.fileName()) != Kind::File || !staged.open(QIODevice::ReadOnly) ||
            staged.size() != file.size)
            return damaged;
        crypto_hash_sha256_state hash;
        crypto_hash_sha256_init(&hash);
        qint64 total = 0;
        for (;;) {
            const qint64 got = staged.read(buffer.data(), buffer.size());
            if (got < 0)
                return damaged;
            if (got == 0)
                break;
            total += got;
            crypto_hash_sha256_update(&hash, reinterpret_cast<const unsigned char*>(buffer.data()),
                                      quint64(got));
        }
        unsigned char digest[crypto_hash_sha256_BYTES];
        crypto_hash_sha256_final(&hash, digest);
        if (total != file.size ||
            QByteArrayView(reinterpret_cast<const char*>(digest), sizeof digest) != file.sha256)
            return damaged;
    }
    return {};
}

QString InstallStaged(const QString& programFolder, const QString& stagingFolder,
                      const Manifest& manifest, int failAtMove) {
    // Each step remembers what it did, so that a failure can undo it.
    struct Step {
        QString target, staged, previous;
        bool movedOut = false;
        bool movedIn = false;
    };
    std::vector<Step> steps;
    std::vector<QString> created; // folders made in the program's folder and the backup
    int moves = 0;
    const auto move = [&](const QString& from, const QString& to) {
        return moves++ != failAtMove && Rename(from, to);
    };

    QTemporaryDir backup(programFolder + QLatin1Char('/') + QLatin1String(WorkFolderPrefix) +
                         QStringLiteral("poprzednia-XXXXXX"));
    QString error;
    if (!backup.isValid())
        error = QStringLiteral("Nie można utworzyć folderu na poprzednią wersję programu.");

    for (const ManifestFile& file : manifest.files) {
        if (!error.isEmpty())
            break;
        Step step;
        step.target = programFolder + QLatin1Char('/') + file.name;
        step.staged = stagingFolder + QLatin1Char('/') + file.name;
        step.previous = backup.path() + QLatin1Char('/') + file.name;
        const Kind kind = KindOf(step.target);
        if (kind != Kind::Missing && kind != Kind::File) {
            error = Cannot(file.name);
            break;
        }
        // Permissions: those of the replaced file (or rw-r--r--), plus execute where asked.
        QFileDevice::Permissions permissions =
            kind == Kind::File ? QFile::permissions(step.target)
                               : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                     QFileDevice::ReadGroup | QFileDevice::ReadOther;
        if (file.executable)
            permissions |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
        if (!QFile::setPermissions(step.staged, permissions)) {
            error = Cannot(file.name);
            break;
        }
        if (!MakeParents(programFolder, file.name, created)) {
            error = Cannot(file.name);
            break;
        }
        steps.push_back(step);
        Step& current = steps.back();
        if (kind == Kind::File) {
            std::vector<QString> backupFolders; // inside the backup: removed with it
            if (!MakeParents(backup.path(), file.name, backupFolders) ||
                !move(current.target, current.previous)) {
                error = Cannot(file.name);
                break;
            }
            current.movedOut = true;
        }
        if (!move(current.staged, current.target)) {
            error = Cannot(file.name);
            break;
        }
        current.movedIn = true;
    }

    if (!error.isEmpty()) {
        for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
            if (step->movedIn)
                Rename(step->target, step->staged);
            if (step->movedOut)
                Rename(step->previous, step->target);
        }
        for (auto folder = created.rbegin(); folder != created.rend(); ++folder)
            QDir().rmdir(*folder);
        return error;
    }

    // Every file is in place: the replaced ones become the previous version.
    const QString previous =
        programFolder + QLatin1Char('/') + QLatin1String(PreviousVersionFolder);
    if (KindOf(previous) == Kind::Folder) {
        QTemporaryDir old(programFolder + QLatin1Char('/') + QLatin1String(WorkFolderPrefix) +
                          QStringLiteral("stara-XXXXXX"));
        if (old.isValid() && Rename(previous, old.path() + QStringLiteral("/x")))
            QDir(old.path()).removeRecursively();
    }
    // When the rename fails the replaced files stay under the work name rather than be lost.
    backup.setAutoRemove(false);
    if (KindOf(previous) == Kind::Missing && Rename(backup.path(), previous))
        QFile::setPermissions(previous, QFile::permissions(programFolder));
    return {};
}

} // namespace updater
