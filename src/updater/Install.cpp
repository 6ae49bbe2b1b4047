/*
 * Checks and places update files. KindOf reads paths with lstat, so links are seen as links and
 * not followed. CheckTargets refuses names whose existing path parts are not plain folders and a
 * plain file. Staging makes a work folder inside the program folder, and prepareFile makes the
 * parent folders of a staged file. VerifyStaged hashes each staged file again. InstallStaged sets
 * permissions and syncs to disk, records the files and missing folders in a SwitchPlan with the
 * staging and backup folders, then hands that plan to RunSwitch.
 */
#include "updater/Install.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <sodium.h>
#include <sys/stat.h>
#include <vector>

namespace updater {
namespace {

enum class Kind { Missing, File, Folder, Link, Other };

Kind KindOf(const QString& path) {
    struct stat info {};
    // Any lstat error, not only a missing path, counts as Missing.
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

// Creates the missing folders of path's parent below base; records each one created.
bool MakeParents(const QString& base, const QString& relative, std::vector<QString>& created) {
    const QStringList parts = relative.split(QLatin1Char('/'));
    QString path = base;
    // The last part is the file itself, so "a/b/c.txt" makes only base/a and base/a/b.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        path += QLatin1Char('/') + parts.at(i);
        const Kind kind = KindOf(path);
        if (kind == Kind::Folder)
            continue;
        // An existing file or link in the way, or a failed mkdir, stops the whole file.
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
        // The name rules are checked before the disk is looked at.
        if (const QString error = CheckFileName(file.name); !error.isEmpty())
            return error;
        const QStringList parts = file.name.split(QLatin1Char('/'));
        QString path = programFolder;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            path += QLatin1Char('/') + parts.at(i);
            const Kind kind = KindOf(path);
            const bool last = i + 1 == parts.size();
            // Below a missing part nothing can exist, so the walk stops there.
            if (kind == Kind::Missing)
                break; // the rest will be created
            // For example, "bin/app" is refused when bin is a link, or when app is a folder.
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
    // An empty path tells the caller the folders could not be made.
    if (!MakeParents(path(), name, created))
        return {};
    return path() + QLatin1Char('/') + name;
}

QString VerifyStaged(const QString& stagingFolder, const Manifest& manifest) {
    // One 1 MiB buffer is reused for every file.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (const ManifestFile& file : manifest.files) {
        const QString damaged =
            QStringLiteral("Pobrany plik \"%1\" jest uszkodzony lub niekompletny.").arg(file.name);
        QFile staged(stagingFolder + QLatin1Char('/') + file.name);
        // The lstat check before open keeps a link in staging from being followed; the size is
        // compared before any hashing.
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
        // The bytes read are counted as well, in case the file changed size while being read.
        if (total != file.size ||
            QByteArrayView(reinterpret_cast<const char*>(digest), sizeof digest) != file.sha256)
            return damaged;
    }
    return {};
}

QString InstallStaged(const QString& programFolder, const QString& stagingFolder,
                      const Manifest& manifest, int failAtMove) {
    const QDir root(programFolder);
    SwitchPlan plan;
    plan.staging = root.relativeFilePath(stagingFolder);
    // The backup folder sits in the program folder, next to the staging folder.
    QTemporaryDir backup(programFolder + QLatin1Char('/') + QLatin1String(WorkFolderPrefix) +
                         QStringLiteral("poprzednia-XXXXXX"));
    if (!backup.isValid())
        return QStringLiteral("Nie można utworzyć folderu na poprzednią wersję programu.");
    plan.backup = root.relativeFilePath(backup.path());

    QSet<QString> stagedFolders{stagingFolder};
    for (const ManifestFile& file : manifest.files) {
        const QString target = programFolder + QLatin1Char('/') + file.name;
        const QString staged = stagingFolder + QLatin1Char('/') + file.name;
        const Kind kind = KindOf(target);
        // A folder, link or other entry at a target is never overwritten.
        if (kind != Kind::Missing && kind != Kind::File)
            return Cannot(file.name);
        // Permissions: those of the replaced file (or rw-r--r--), plus execute where asked.
        QFileDevice::Permissions permissions =
            kind == Kind::File ? QFile::permissions(target)
                               : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                     QFileDevice::ReadGroup | QFileDevice::ReadOther;
        if (file.executable)
            permissions |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
        if (!QFile::setPermissions(staged, permissions) || !SyncPath(staged))
            return Cannot(file.name);
        // The flag records whether an existing file is replaced.
        plan.files.push_back({file.name, kind == Kind::File});
        // The folders on the way that are missing, parents first, each once.
        const QStringList parts = file.name.split(QLatin1Char('/'));
        QString relative;
        for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
            relative += (i ? QStringLiteral("/") : QString()) + parts.at(i);
            // With "a" missing, "a/b/x" and "a/c/y" give the folders a, a/b and a/c, parents first
            // and each once.
            if (KindOf(programFolder + QLatin1Char('/') + relative) == Kind::Missing &&
                !plan.folders.contains(relative))
                plan.folders << relative;
            // Every staged parent folder is collected, so each can be synced below.
            stagedFolders.insert(stagingFolder + QLatin1Char('/') + relative);
        }
    }
    // The staged files and their folders are on disk before the journal names them.
    for (const QString& folder : stagedFolders)
        if (!SyncPath(folder))
            return QStringLiteral("Nie można zapisać pobranych plików na dysku.");
    backup.setAutoRemove(false); // the switch owns it now
    // failAtMove is passed on unchanged.
    return RunSwitch(programFolder, plan, failAtMove);
}

} // namespace updater
