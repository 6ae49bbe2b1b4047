#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The switch from the installed version to a verified, staged update, safe against a kill or a
// power cut at any instant. The plan is written durably to a journal before the first move;
// the old files are kept as hard links, so each program file is at every instant either its
// old or its new version; and whoever starts next in the folder (the updater or the main
// program, before anything else) finishes a switch a journal still describes. Work folders of
// killed runs are removed at the same time. Needs Qt Core only: the main program links it too.
namespace updater {

// The folder in the program's folder that keeps the files the last update replaced.
inline constexpr char PreviousVersionFolder[] = "poprzednia-wersja";
// Staging and work folders of the updater start with this name.
inline constexpr char WorkFolderPrefix[] = ".aktualizacja-";
// The journal of a switch under way, and the lock the updater holds while it runs.
inline constexpr char JournalFile[] = ".aktualizacja.dziennik";
inline constexpr char LockFile[] = ".aktualizacja.lock";

struct SwitchPlan {
    struct File {
        QString name;        // relative to the program's folder, "/"-separated
        bool hadOld = false; // replaces a file (kept in the backup folder)
    };
    QString staging;     // folder of the staged files, relative to the program's folder
    QString backup;      // folder that receives the replaced files; becomes the previous version
    QStringList folders; // folders to create in the program's folder, parents first
    std::vector<File> files;
};

QByteArray WriteJournal(const SwitchPlan& plan);
std::optional<SwitchPlan> ParseJournal(const QByteArray& bytes);

// Writes the journal durably, moves every staged file into place and makes the backup the
// previous version. When a move fails, every move done is undone and the reason returned; the
// folder is then as before. failAtMove (tests only) makes that move (counting from 0) fail.
QString RunSwitch(const QString& programFolder, const SwitchPlan& plan, int failAtMove = -1);

// The exclusive lock of the program's folder for updating (flock on LockFile), released when
// the object goes or the process ends, however it ends.
class FolderLock {
public:
    explicit FolderLock(const QString& programFolder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    // Tries for up to waitMs milliseconds (0: once, -1: until it is free).
    bool acquire(int waitMs);
    bool opened() const { return FFd >= 0; } // false: the lock file cannot be created
    bool held() const { return FHeld; }

private:
    int FFd = -1;
    bool FHeld = false;
};

// With the folder's lock held: finishes a switch a journal describes and removes the work
// folders of killed runs. Empty when the folder is whole, else what could not be done.
QString RecoverFolder(const QString& programFolder);

// What each program does at its start, before anything else: RecoverFolder under the lock. An
// updater running meanwhile (the lock is taken) is left alone unless a journal shows it in
// the middle of a switch, which is then waited for. Cheap when there is nothing to do.
QString RecoverAtStart(const QString& programFolder);

// Makes a file's content, or a folder's entries, durable (fsync); false when that failed.
bool SyncPath(const QString& path);

// The folder of the running executable (as the kernel knows it, links resolved).
QString ExecutableFolder();

} // namespace updater
