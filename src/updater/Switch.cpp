/*
 * Switches staged files into the program folder through a journal so the switch can be finished or
 * undone after a kill. RunSwitch writes the plan durably as the journal before any move; Forward
 * then moves staged files into place, first keeping each replaced file in the backup folder, and
 * Finish turns that backup into the previous-version folder and deletes the journal. On failure
 * Undo reverses the moves in reverse order. RecoverFolder replays a journal left by a killed run
 * and removes leftover work entries. FolderLock's flock serializes all of this across processes;
 * callers hold it while switching or recovering.
 */
#include "updater/Switch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace updater {
namespace {

constexpr char JournalHeader[] = "tarvelio-przelaczenie 1";
// 4 << 20 is 4 MiB, the most RecoverFolder reads as a journal.
constexpr qint64 MaxJournalBytes = 4 << 20;

QByteArray Native(const QString& path) {
    return QFile::encodeName(path);
}

// lstat does not follow links, so a dangling symbolic link still counts as existing.
bool Exists(const QString& path) {
    struct stat info {};
    return ::lstat(Native(path).constData(), &info) == 0;
}

// POSIX rename replaces an existing file atomically but only within one file system.
bool Rename(const QString& from, const QString& to) {
    return ::rename(Native(from).constData(), Native(to).constData()) == 0;
}

// "a/b/c" gives "a/b"; a path with no slash gives an empty string.
QString ParentOf(const QString& path) {
    return path.left(std::max<qsizetype>(path.lastIndexOf(QLatin1Char('/')), 0));
}

// Writes a small file whole and durably: a temporary beside it, flushed, renamed over it.
bool WriteDurably(const QString& path, const QByteArray& bytes) {
    // A journal left as the ".tmp" file is removed by RecoverFolder, since its rename never
    // happened.
    const QString temporary = path + QStringLiteral(".tmp");
    const int fd =
        ::open(Native(temporary).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    qsizetype written = 0;
    // Writes can be partial: the loop resumes after the bytes written, retries on EINTR and stops
    // on any other error or a zero write.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += n;
    }
    // fsync before the rename, and the parent folder's sync after it, so the file reaches disk
    // whole before its name refers to it.
    const bool ok = written == bytes.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || !Rename(temporary, path)) {
        ::unlink(Native(temporary).constData());
        return false;
    }
    return SyncPath(ParentOf(path));
}

// A relative "/"-separated name with no empty, "." or ".." part.
bool PlainRelative(const QString& name) {
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')))
        return false;
    for (const QString& part : name.split(QLatin1Char('/')))
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    return true;
}

// One path component starting with the work prefix, so a journal cannot point staging or backup
// elsewhere, e.g. at "../x" or "a/b".
bool WorkFolderName(const QString& name) {
    return name.startsWith(QLatin1String(WorkFolderPrefix)) && !name.contains(QLatin1Char('/')) &&
           PlainRelative(name);
}

struct Paths {
    QString target, staged, backup;
};

// For "lib/a.so": folder/lib/a.so, folder/<staging>/lib/a.so and folder/<backup>/lib/a.so.
Paths PathsOf(const QString& folder, const SwitchPlan& plan, const QString& name) {
    const QString slash = QStringLiteral("/");
    return {folder + slash + name, folder + slash + plan.staging + slash + name,
            folder + slash + plan.backup + slash + name};
}

QString Cannot(const QString& name) {
    return QStringLiteral("Nie można zastąpić pliku \"%1\".").arg(name);
}

// Moves every staged file that is still staged into place; idempotent, so that it also
// finishes a switch a killed run began. A replaced file is first linked into the backup (or,
// where the file system has no hard links, moved there).
QString Forward(const QString& folder, const SwitchPlan& plan, int failAtMove) {
    int moves = 0;
    // Each move counts once; with failAtMove 1 the first move goes ahead and the second reports
    // failure; with -1 none does.
    const auto step = [&] { return moves++ != failAtMove; };
    // Folders are made in plan order, parents before children; an existing one is accepted.
    for (const QString& relative : plan.folders) {
        const QString path = folder + QLatin1Char('/') + relative;
        if (!Exists(path) && ::mkdir(Native(path).constData(), 0755) != 0 && errno != EEXIST)
            return Cannot(relative);
    }
    QSet<QString> touched{folder};
    for (const SwitchPlan::File& file : plan.files) {
        const Paths p = PathsOf(folder, plan, file.name);
        // A file no longer staged was moved by an earlier run, which makes replaying a journal
        // repeat nothing.
        if (!Exists(p.staged))
            continue; // already in place
        // Backed up only once: a backup already present is the original old file and must not be
        // overwritten by the new one.
        if (file.hadOld && !Exists(p.backup) && Exists(p.target)) {
            // A hard link leaves the old file at its place until the rename below replaces it; the
            // fallback rename leaves the target briefly absent.
            if (!QDir().mkpath(ParentOf(p.backup)) || !step() ||
                (::link(Native(p.target).constData(), Native(p.backup).constData()) != 0 &&
                 !Rename(p.target, p.backup)))
                return Cannot(file.name);
            touched.insert(ParentOf(p.backup));
        }
        if (!step() || !Rename(p.staged, p.target))
            return Cannot(file.name);
        touched.insert(ParentOf(p.target));
    }
    // Each touched folder is synced once so the renames are on disk before the journal is removed.
    for (const QString& path : touched)
        SyncPath(path);
    return {};
}

// Puts the replaced files back and removes what the switch added; the folder is as before.
void Undo(const QString& folder, const SwitchPlan& plan) {
    // Reverse order undoes the last move first.
    for (auto file = plan.files.rbegin(); file != plan.files.rend(); ++file) {
        const Paths p = PathsOf(folder, plan, file->name);
        const bool staged = Exists(p.staged);
        if (!file->hadOld) {
            // A new file already in place goes back to staging, leaving the target as it was:
            // absent.
            if (!staged && Exists(p.target))
                Rename(p.target, p.staged);
            continue;
        }
        if (!Exists(p.backup))
            continue;
        // Not staged: the new file stands at the target, so the backup goes over it. Target
        // missing: the old file was renamed away and the new one never came. Otherwise the backup
        // is only a link.
        if (!staged || !Exists(p.target))
            Rename(p.backup, p.target); // the old file over the new one, or back in its place
        else
            ::unlink(Native(p.backup).constData()); // a link; the old file never left
    }
    // Children before parents; rmdir removes only empty folders, so folders holding other files
    // stay.
    for (auto relative = plan.folders.crbegin(); relative != plan.folders.crend(); ++relative)
        QDir().rmdir(folder + QLatin1Char('/') + *relative);
    QDir(folder + QLatin1Char('/') + plan.backup).removeRecursively();
    SyncPath(folder);
    ::unlink(Native(folder + QLatin1Char('/') + QLatin1String(JournalFile)).constData());
    SyncPath(folder);
}

// Every file is in place: the backup becomes the previous version, the journal goes.
void Finish(const QString& folder, const SwitchPlan& plan) {
    const QString backup = folder + QLatin1Char('/') + plan.backup;
    const QString previous = folder + QLatin1Char('/') + QLatin1String(PreviousVersionFolder);
    QString old;
    if (Exists(backup)) {
        struct stat info {};
        if (::stat(Native(folder).constData(), &info) == 0)
            ::chmod(Native(backup).constData(), info.st_mode & 0777);
        if (Exists(previous)) {
            // Out of the way under a work name, removed below (or by the next start).
            QByteArray name = Native(folder + QLatin1Char('/') + QLatin1String(WorkFolderPrefix)) +
                              "stara-XXXXXX";
            // mkdtemp fills in the XXXXXX in the buffer itself, which then names the new folder.
            if (::mkdtemp(name.data())) {
                old = QFile::decodeName(name);
                // Moving the old previous version into the fresh work folder frees its name for
                // the rename below.
                Rename(previous, old + QStringLiteral("/x"));
            }
        }
        // When this fails the replaced files stay under the work name until the next start.
        if (!Exists(previous))
            Rename(backup, previous);
        SyncPath(folder);
    }
    ::unlink(Native(folder + QLatin1Char('/') + QLatin1String(JournalFile)).constData());
    SyncPath(folder);
    // Staging and the displaced old version are removed only after the journal is gone.
    QDir(folder + QLatin1Char('/') + plan.staging).removeRecursively();
    if (!old.isEmpty())
        QDir(old).removeRecursively();
}

QStringList WorkEntries(const QString& folder) {
    // Hidden and System include dot-named and special entries that a plain listing would skip.
    return QDir(folder).entryList({QLatin1String(WorkFolderPrefix) + QLatin1Char('*')},
                                  QDir::AllEntries | QDir::Hidden | QDir::System |
                                      QDir::NoDotAndDotDot);
}

} // namespace

bool SyncPath(const QString& path) {
    // Opening read-only works for folders too; fsync on a folder makes its entries durable.
    const int fd = ::open(Native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

QByteArray WriteJournal(const SwitchPlan& plan) {
    QByteArray text = QByteArray(JournalHeader) + '\n';
    text += "staging " + plan.staging.toUtf8() + '\n';
    text += "backup " + plan.backup.toUtf8() + '\n';
    for (const QString& folder : plan.folders)
        text += "folder " + folder.toUtf8() + '\n';
    for (const SwitchPlan::File& file : plan.files)
        text += QByteArray("file ") + (file.hadOld ? 'o' : '-') + ' ' + file.name.toUtf8() + '\n';
    return text;
}

std::optional<SwitchPlan> ParseJournal(const QByteArray& bytes) {
    if (!bytes.endsWith('\n'))
        return std::nullopt;
    // chopped(1) drops the final line break before splitting.
    const QStringList lines = QString::fromUtf8(bytes.chopped(1)).split(QLatin1Char('\n'));
    if (lines.size() < 3 || lines.at(0) != QLatin1String(JournalHeader) ||
        !lines.at(1).startsWith(QLatin1String("staging ")) ||
        !lines.at(2).startsWith(QLatin1String("backup ")))
        return std::nullopt;
    SwitchPlan plan;
    plan.staging = lines.at(1).mid(8);
    // "backup " is seven characters, one fewer than "staging ".
    plan.backup = lines.at(2).mid(7);
    if (!WorkFolderName(plan.staging) || !WorkFolderName(plan.backup))
        return std::nullopt;
    // folder and file lines may come in any order; any other line, or an unsafe name, refuses the
    // whole journal.
    for (qsizetype i = 3; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (line.startsWith(QLatin1String("folder ")) && PlainRelative(line.mid(7))) {
            plan.folders << line.mid(7);
        } else if (line.size() > 7 && line.startsWith(QLatin1String("file ")) &&
                   (line.at(5) == QLatin1Char('o') || line.at(5) == QLatin1Char('-')) &&
                   line.at(6) == QLatin1Char(' ') && PlainRelative(line.mid(7))) {
            plan.files.push_back({line.mid(7), line.at(5) == QLatin1Char('o')});
        } else {
            return std::nullopt;
        }
    }
    return plan;
}

QString RunSwitch(const QString& programFolder, const SwitchPlan& plan, int failAtMove) {
    const QString journal = programFolder + QLatin1Char('/') + QLatin1String(JournalFile);
    // An existing journal means a switch is unfinished; no new one starts over it.
    if (Exists(journal) || !WriteDurably(journal, WriteJournal(plan))) {
        QDir(programFolder + QLatin1Char('/') + plan.backup).removeRecursively();
        return QStringLiteral("Nie można zapisać dziennika aktualizacji w folderze programu.");
    }
    const QString error = Forward(programFolder, plan, failAtMove);
    if (!error.isEmpty()) {
        Undo(programFolder, plan);
        return error;
    }
    Finish(programFolder, plan);
    return {};
}

FolderLock::FolderLock(const QString& programFolder)
    : FFd(::open(Native(programFolder + QLatin1Char('/') + QLatin1String(LockFile)).constData(),
                 O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {}

FolderLock::~FolderLock() {
    if (FFd >= 0)
        ::close(FFd); // releases the lock
}

// Polls a non-blocking exclusive flock every 20 ms: waitMs 3000 gives 151 tries, 0 a single try, a
// negative value waits forever. Any error other than contention fails at once.
bool FolderLock::acquire(int waitMs) {
    if (FFd < 0)
        return false;
    for (int waited = 0;; waited += 20) {
        if (::flock(FFd, LOCK_EX | LOCK_NB) == 0)
            return FHeld = true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (waitMs >= 0 && waited >= waitMs)
            return false;
        QThread::msleep(20);
    }
}

// Expects the caller to hold the folder lock. Each work entry is removed afterwards; when several
// fail, the error names the last.
QString RecoverFolder(const QString& programFolder) {
    const QString journal = programFolder + QLatin1Char('/') + QLatin1String(JournalFile);
    ::unlink(Native(journal + QStringLiteral(".tmp")).constData()); // a journal never begun
    if (Exists(journal)) {
        QFile file(journal);
        const std::optional<SwitchPlan> plan =
            file.open(QIODevice::ReadOnly) && file.size() <= MaxJournalBytes
                ? ParseJournal(file.readAll())
                : std::nullopt;
        if (!plan) // touch nothing: the work folders may hold the only copy of a file
            return QStringLiteral("Dziennik aktualizacji w folderze programu jest uszkodzony.");
        // A replay that completes is finished; one that fails is undone, so the folder ends up
        // either switched or as before.
        if (const QString error = Forward(programFolder, *plan, -1); error.isEmpty())
            Finish(programFolder, *plan);
        else
            Undo(programFolder, *plan);
    }
    QString error;
    for (const QString& name : WorkEntries(programFolder)) {
        const QString path = programFolder + QLatin1Char('/') + name;
        const QFileInfo info(path);
        // A symbolic link is removed as a file, never followed into the folder it points at.
        const bool removed = info.isDir() && !info.isSymLink() ? QDir(path).removeRecursively()
                                                               : QFile::remove(path);
        if (!removed)
            error = QStringLiteral("Nie można usunąć folderu roboczego \"%1\".").arg(name);
    }
    return error;
}

QString RecoverAtStart(const QString& programFolder) {
    if (programFolder.isEmpty()) // the executable's folder is unknown: nothing to look at
        return {};
    const bool journal = Exists(programFolder + QLatin1Char('/') + QLatin1String(JournalFile));
    // Checked without the lock, so an untouched folder costs no lock file.
    if (!journal && WorkEntries(programFolder).isEmpty())
        return {};
    FolderLock lock(programFolder);
    // A switch under way takes moments: wait for it. Otherwise a running updater owns its
    // work folders.
    if (!lock.acquire(journal ? 60000 : 0))
        return {};
    return RecoverFolder(programFolder);
}

QString ExecutableFolder() {
    // Resolves the link behind /proc/self/exe; empty when it cannot be resolved.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

} // namespace updater
