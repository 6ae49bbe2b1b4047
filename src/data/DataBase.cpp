/*
 * Keeps the lots, the transactions and the wallets as vectors of fixed-size raw records, and the
 * orders as plain bytes, and writes them to four files in the data folder. Every change runs
 * inside a Transaction: the outermost one snapshots all four tables, and its Commit either writes
 * the dirty tables through WriteCommit or puts the snapshot back. WriteCommit writes new versions
 * beside the files, then a commit mark naming them, then moves them into place, so Recover can
 * finish a marked commit or drop an unmarked one. File stamps and byte comparison detect another
 * program's writes; after one, the session saves its data beside the files and turns read only, as
 * it does when Load refuses a file.
 */
#include "data/DataBase.h"

#include "data/Backups.h"
#include "data/OrderFile.h"

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Ui.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Files larger than this many times their table's capacity are no record files of this program.
constexpr qint64 SizeSlack = 4;

// The index of each name here is its table number everywhere in this file: tableBytes,
// committedBytes, FStamps, and bit 1 << i of the tables mask in WriteCommit.
constexpr const char* TableFiles[] = {TDataBase::LotsFile, TDataBase::TransactionsFile,
                                      TDataBase::WalletsFile, TDataBase::OrdersFile};

// Records lie one after another with no header, so three records give exactly 3 * sizeof(Raw)
// bytes.
template <typename Raw> QByteArray tableBytes(const std::vector<Raw>& table) {
    return QByteArray(reinterpret_cast<const char*>(table.data()),
                      qsizetype(table.size() * sizeof(Raw)));
}

// A trailing partial record is dropped: with a 100-byte record, 250 bytes give 2 records and the
// last 50 bytes are ignored; empty bytes give an empty table.
template <typename Raw> void parseTable(const QByteArray& bytes, std::vector<Raw>& table) {
    const qsizetype count = bytes.size() / qsizetype(sizeof(Raw));
    table.resize(count);
    for (qsizetype i = 0; i < count; ++i)
        std::memcpy(table[i].data(), bytes.constData() + i * sizeof(Raw), sizeof(Raw));
}

// The result is ignored, so removing a missing file is a silent no-op; a symbolic link is unlinked
// itself, not its target.
void removeFile(const QString& path) {
    ::unlink(QFile::encodeName(path).constData());
}

// Within one file system rename replaces an existing target in one step, which the commit relies
// on for both the mark and the new files.
bool renameFile(const QString& from, const QString& to) {
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// A table that already holds capacity records refuses the next one, e.g. capacity 100 with 100
// records; the caller then returns with its transaction uncommitted, which restores the unchanged
// tables.
bool refuseWhenFull(std::size_t count, int capacity, const QString& what) {
    if (count < std::size_t(capacity))
        return false;
    platform::MessageBox(
        QStringLiteral("Osiągnięto największą możliwą liczbę %1 (%2). Operacja nie została "
                       "wykonana.")
            .arg(what)
            .arg(capacity),
        platform::Icon::Error);
    return true;
}

// Used as the date and time of sales and other transactions, which take the moment they are
// recorded rather than a given one.
QString nowText() {
    return platform::Now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// Copies the fields a lot is made of (everything but CONSTRAINT) from one slot to another.
void copyLotFields(RawRecord& to, const RawRecord& from) {
    using namespace records;
    // The target slot's CONSTRAINT bytes are left as they were; the text fields go by their Field
    // size, then three doubles of 8 bytes and the 4-byte count.
    for (Field f : {ID, Name, Index, Wallet, DateTime})
        std::memcpy(to.data() + f.offset, from.data() + f.offset, f.size);
    for (int offset : {Price, Investment, Tax})
        std::memcpy(to.data() + offset, from.data() + offset, 8);
    std::memcpy(to.data() + NumberOf, from.data() + NumberOf, 4);
}

} // namespace

// The limit is four times the table's capacity in bytes; a table number outside 0 to 2 is clamped,
// so 3 gets the wallets' limit and -1 the lots' limit.
qint64 TDataBase::MaxFileBytes(int table) {
    const qint64 records[] = {qint64(MaxLots) * TRecord::Size,
                              qint64(MaxTransactions) * TRecord::Size,
                              qint64(MaxWallets) * TWallet::Size};
    return SizeSlack * records[std::clamp(table, 0, 2)];
}

QString TDataBase::SaveFailedText() {
    return QStringLiteral("Nie można zapisać danych na dysku (brak miejsca lub brak dostępu). "
                          "Operacja nie została wykonana.");
}

// Only the outermost transaction, at depth zero, snapshots all four tables and clears the dirty
// mask; nested ones just deepen, so their Commit returns true without writing and the outermost
// writes everything at once.
TDataBase::Transaction::Transaction(TDataBase& db) : FDb(db), FOuter(db.FDepth == 0) {
    if (FOuter) {
        FDb.FBefore = {FDb.Data, FDb.DataTransaction, FDb.DataWallet, FDb.FOrders};
        FDb.FDirty = 0;
        FDb.FRemove = false;
    }
    ++FDb.FDepth;
}

// Moves the snapshot back rather than copying it, so the snapshot is empty afterwards and can be
// restored only once.
void TDataBase::Transaction::Restore() {
    FDb.Data = std::move(FDb.FBefore.lots);
    FDb.DataTransaction = std::move(FDb.FBefore.transactions);
    FDb.DataWallet = std::move(FDb.FBefore.wallets);
    FDb.FOrders = std::move(FDb.FBefore.orders);
    FDb.FDirty = 0;
    FDb.FRemove = false;
}

// An outermost transaction neither committed nor failed is rolled back here, e.g. after
// refuseWhenFull; a failed one was already restored in Commit and must not be restored a second
// time.
TDataBase::Transaction::~Transaction() {
    --FDb.FDepth;
    if (FOuter && !FDone && !FFailed)
        Restore();
    if (FOuter)
        FDb.FBefore = {};
}

// Repeated calls are stable: true after a success, false after a failure. A nested transaction, or
// one with nothing dirty and nothing to remove, returns true without touching the disk.
bool TDataBase::Transaction::Commit() {
    if (FFailed)
        return false;
    if (FDone)
        return true;
    FDone = true;
    if (!FOuter || (FDb.FDirty == 0 && !FDb.FRemove))
        return true;
    // Files are removed only when everything is empty (a reset not followed by new records).
    const bool remove = FDb.FRemove && FDb.Data.empty() && FDb.DataTransaction.empty() &&
                        FDb.DataWallet.empty() && FDb.FOrders.isEmpty();
    // A read-only session fails without writing, and the failure below then shows ReadOnlyText.
    const bool ok = !FDb.FReadOnly && FDb.WriteCommit(FDb.FDirty, remove, true);
    FDb.FLastSaveOk = ok;
    FDb.FDirty = 0;
    FDb.FRemove = false;
    // FFailed keeps the destructor from restoring again; FDone is reset so later calls return
    // false through the FFailed check.
    if (!ok) {
        FDone = false;
        FFailed = true;
        Restore(); // before the user is told: the tables are as they were
        // A conflict is reported before read-only because a conflict also sets FReadOnly, and its
        // text names the folder the data went to.
        platform::MessageBox(FDb.FConflict   ? ConflictText(FDb.FConflictFolder)
                             : FDb.FReadOnly ? ReadOnlyText()
                                             : SaveFailedText(),
                             platform::Icon::Error);
    }
    return ok;
}

QString TDataBase::ReadOnlyText() {
    return QStringLiteral("Pliki danych nie zostały wczytane, więc program działa tylko do "
                          "odczytu i nie zapisuje zmian. Operacja nie została wykonana.");
}

// An empty folder means SaveBeside could not save the session's data, so the text says so instead
// of naming a folder.
QString TDataBase::ConflictText(const QString& folder) {
    const QString saved =
        folder.isEmpty()
            ? QStringLiteral("Danych tej sesji programu nie udało się zapisać obok nich")
            : QStringLiteral("Aby niczego nie nadpisać, dane tej sesji programu zapisano obok, "
                             "w folderze %1")
                  .arg(QDir::toNativeSeparators(folder));
    return QStringLiteral("Pliki danych zostały zmienione przez inny program po ich wczytaniu. "
                          "%1; pliki danych pozostawiono bez zmian. Operacja nie została "
                          "wykonana. Uruchom program ponownie, aby wczytać zmienione pliki.")
        .arg(saved);
}

// Recover runs only for a writer, so a reader never moves or removes files; TakeStamps follows
// Load so the stamps describe exactly what was read.
TDataBase::TDataBase(QString folder, Mode mode)
    : FFolder(folder.isEmpty() ? platform::ProgramDir() : std::move(folder)) {
    if (mode == Mode::ReadWrite)
        Recover();
    Load(mode);
    TakeStamps();
    // A reader reports a refused file itself (the command line writes it to standard error).
    if (!FRefusedText.isEmpty() && mode == Mode::ReadWrite)
        platform::MessageBox(FRefusedText, platform::Icon::Error);
    // FAbandoned keeps the destructor from writing the tables back for a reader.
    if (mode == Mode::ReadOnly)
        FReadOnly = FAbandoned = true;
}

// The final write passes change = false, so it never triggers the daily copy.
TDataBase::~TDataBase() {
    // Every change was committed when it was made; files another program changed since are
    // theirs and are left alone.
    if (!FAbandoned && !FReadOnly && !FilesChanged())
        FLastSaveOk = WriteCommit(AllTables, false, false);
}

// stat follows symbolic links, so the stamp describes the file a link points to; a missing file
// gives a default stamp with exists false. The time is in nanoseconds: seconds * 1000000000 +
// nanoseconds.
TDataBase::FileStamp TDataBase::Stamp(const char* file) const {
    struct stat info {};
    if (::stat(QFile::encodeName(path(file)).constData(), &info) != 0)
        return {};
    return {true, qint64(info.st_size),
            qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec, quint64(info.st_ino),
            quint64(info.st_dev)};
}

void TDataBase::TakeStamps() {
    for (int i = 0; i < FileCount; ++i)
        FStamps[i] = Stamp(TableFiles[i]);
}

// A differing stamp costs a read of at most mine.size() bytes; equal size and bytes mean the same
// records were written again, and the new stamp is adopted so the file is not read again next
// time.
bool TDataBase::FilesChanged() {
    // A file written anew with what this instance last read or wrote (another instance saving
    // the same records) is no change, nor is a removed one: writing it loses nobody's records.
    // Within a transaction what was last written is the tables as it began.
    for (int i = 0; i < FileCount; ++i) {
        const FileStamp now = Stamp(TableFiles[i]);
        if (now == FStamps[i] || !now.exists)
            continue;
        const QByteArray mine = committedBytes(i);
        if (now.size != mine.size() ||
            platform::ReadRegularFile(path(TableFiles[i]), mine.size()).bytes != mine)
            return true;
        FStamps[i] = now;
    }
    return false;
}

QByteArray TDataBase::tableBytes(int table) const {
    return table == 0   ? ::tableBytes(Data)
           : table == 1 ? ::tableBytes(DataTransaction)
           : table == 2 ? ::tableBytes(DataWallet)
                        : FOrders;
}

// While a transaction is open the tables hold uncommitted changes, so the snapshot taken at its
// start stands for what is on disk.
QByteArray TDataBase::committedBytes(int table) const {
    if (FDepth == 0)
        return tableBytes(table);
    return table == 0   ? ::tableBytes(FBefore.lots)
           : table == 1 ? ::tableBytes(FBefore.transactions)
           : table == 2 ? ::tableBytes(FBefore.wallets)
                        : FBefore.orders;
}

// The folder gets a name from the current second, with "-2", "-3" and so on added while the name
// exists. The three record files are always written and the orders only when there are any. Called
// from a commit, committedBytes gives the tables as the refused change began, i.e. the session's
// last committed state.
bool TDataBase::SaveBeside() {
    const QString name = QStringLiteral("tarvelio-zapis-") +
                         platform::Now().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QDir dir(FFolder);
    QString folder = dir.filePath(name);
    for (int n = 2; QFileInfo::exists(folder); ++n)
        folder = dir.filePath(name + QLatin1Char('-') + QString::number(n));
    if (!dir.mkdir(QFileInfo(folder).fileName()))
        return false;
    for (int i = 0; i < FileCount; ++i)
        if ((i < 3 || !committedBytes(i).isEmpty()) &&
            !platform::WriteFileDurably(QDir(folder).filePath(QLatin1String(TableFiles[i])),
                                        committedBytes(i)))
            return false;
    platform::SyncFolder(folder);
    FConflictFolder = folder;
    return true;
}

QString TDataBase::path(const char* file) const {
    return QDir(FFolder).filePath(QString::fromLatin1(file));
}

// A mark that reads whole is applied line by line: a line beginning with '-' removes that file,
// any other line moves its new version into place when it still exists. Only after this are the
// remaining new files discarded, since they then belong to no marked commit.
void TDataBase::Recover() {
    const QString mark = path(CommitFile);
    const platform::ReadResult commit = platform::ReadRegularFile(mark, 4096);
    if (commit.status == platform::ReadStatus::Ok) {
        // Marked: the new files are complete and durable; those not yet moved are moved now.
        for (QByteArray line : commit.bytes.split('\n')) {
            const bool remove = line.startsWith('-');
            if (remove)
                line.remove(0, 1);
            for (const char* file : TableFiles)
                if (line == file) {
                    // The new version lies beside the file a symbolic link points to, so it is
                    // looked for and moved there.
                    const QString target = platform::ResolvedPath(path(file));
                    if (remove)
                        removeFile(path(file));
                    else if (QFileInfo::exists(target + QLatin1String(NewSuffix)))
                        renameFile(target + QLatin1String(NewSuffix), target);
                }
        }
        platform::SyncFolder(FFolder);
    }
    // Anything at the mark's path except a non-regular entry is removed, including a mark that
    // could not be read and so was not applied.
    if (commit.status != platform::ReadStatus::NotRegular)
        removeFile(mark);
    // Unmarked new files are an unfinished commit: discarded. So are the temporary files an
    // interrupted save of earlier versions left ("inwestycje.dat.AbC123").
    removeFile(mark + QLatin1String(".tmp"));
    for (const char* file : TableFiles) {
        removeFile(platform::ResolvedPath(path(file)) + QLatin1String(NewSuffix));
        platform::RemoveStrayTemporaries(path(file));
    }
}

// Every table is emptied first, so a second Load never keeps records of the first.
void TDataBase::Load(Mode mode) {
    TransCount = 0;
    Data.clear();
    DataTransaction.clear();
    DataWallet.clear();
    FOrders.clear();
    // A reader leaves an unfinished commit as it is, but reads what it committed once it is
    // marked: a listed file from its new version while that is still there, a removed one as
    // empty. An unmarked commit does not count.
    std::set<QByteArray> committed, removed;
    // A reader gathers the mark's file names into the listed and removed sets without touching the
    // files; an unreadable mark leaves both sets without real file names.
    if (mode == Mode::ReadOnly) {
        const platform::ReadResult mark = platform::ReadRegularFile(path(CommitFile), 4096);
        for (QByteArray line : mark.bytes.split('\n')) {
            const bool remove = line.startsWith('-');
            if (remove)
                line.remove(0, 1);
            (remove ? removed : committed).insert(line);
        }
    }
    QStringList refused; // "path" and the reason, of each file not read
    // A removed file reads as empty; a listed one is read from its new version first and, when
    // that is missing, from the file itself. Any status other than Ok or Missing adds the path and
    // its reason as a pair.
    const auto read = [&](const char* file, qint64 limit) {
        if (removed.count(file))
            return QByteArray();
        platform::ReadResult result{platform::ReadStatus::Missing, {}};
        if (committed.count(file))
            result = platform::ReadRegularFile(
                platform::ResolvedPath(path(file)) + QLatin1String(NewSuffix), limit);
        // Moved into place meanwhile, or not part of the commit: the file itself.
        if (result.status == platform::ReadStatus::Missing)
            result = platform::ReadRegularFile(path(file), limit);
        if (result.status != platform::ReadStatus::Ok &&
            result.status != platform::ReadStatus::Missing)
            refused << QDir::toNativeSeparators(path(file))
                    << platform::ReadStatusText(result.status);
        return result.bytes;
    };
    parseTable(read(LotsFile, MaxFileBytes(0)), Data);
    parseTable(read(TransactionsFile, MaxFileBytes(1)), DataTransaction);
    parseTable(read(WalletsFile, MaxFileBytes(2)), DataWallet);
    FOrders = read(OrdersFile, orderfile::MaxFileSize);
    // An orders file that is not well formed is cleared and refused like an unreadable record
    // file.
    if (!orderfile::WellFormed(FOrders)) {
        FOrders.clear();
        refused << QDir::toNativeSeparators(path(OrdersFile))
                << QStringLiteral("nie jest poprawnym plikiem zleceń");
    }
    // One refused file empties every table and turns the session read only; exactly one pair in
    // refused gets the singular text, more pairs are joined into one list.
    if (refused.isEmpty())
        return;
    // Nothing of a partly refused database is shown (the files belong together), and nothing
    // is written over the files: the session runs read only.
    FReadOnly = true;
    Data.clear();
    DataTransaction.clear();
    DataWallet.clear();
    FOrders.clear();
    const QString tail = QStringLiteral("Program działa tylko do odczytu, bez zapisanych danych, "
                                        "i nie zmieni %1; zmiany portfeli nie będą zapisywane.");
    if (refused.size() == 2) {
        FRefusedText = QStringLiteral("Plik danych %1 %2, więc nie został wczytany. ")
                           .arg(refused[0], refused[1]) +
                       tail.arg(QStringLiteral("tego pliku"));
        return;
    }
    QStringList files;
    for (qsizetype i = 0; i + 1 < refused.size(); i += 2)
        files << QStringLiteral("%1 (%2)").arg(refused[i], refused[i + 1]);
    FRefusedText = QStringLiteral("Pliki danych %1 nie zostały wczytane. ")
                       .arg(files.join(QStringLiteral(", "))) +
                   tail.arg(QStringLiteral("tych plików"));
}

// FBackupDay is set before the copy is tried, so a failed copy is announced once and not tried
// again that day.
void TDataBase::BackupOnceADay() {
    // One date comparison on every later commit of the day.
    const QDate today = platform::Now().date();
    if (today == FBackupDay)
        return;
    FBackupDay = today;
    const backups::Result copy = backups::Make(FFolder, backups::When::FirstChangeOfDay, today);
    if (!copy.ok)
        platform::Announce(backups::FailedText(copy.reason));
}

// The tables mask has bit i for TableFiles[i]; remove drops the chosen files instead of writing
// them; change decides whether this write may trigger the daily copy.
bool TDataBase::WriteCommit(int tables, bool remove, bool change) {
    // A commit left unfinished by a failed move is finished first, so that it is not lost.
    if (QFileInfo::exists(path(CommitFile))) {
        Recover();
        TakeStamps();
    }
    // Files changed by another program since they were read: this session's records are saved
    // beside them, and from now on nothing is written over them.
    if (FConflict)
        return false;
    // Only the first detection checks and saves beside; every later call stops at FConflict above.
    if (FilesChanged()) {
        FConflict = FReadOnly = true;
        SaveBeside();
        return false;
    }
    // The files on disk are now what this instance last committed: the state before the change.
    if (change && FDailyBackup)
        BackupOnceADay();
    struct Step {
        const char* file;
        QString target; // the file itself, or the file a symbolic link points to
        QString fresh;  // its new version
    };
    std::vector<Step> steps;
    std::set<QString> folders{FFolder};
    const auto cleanUp = [&] {
        for (const Step& step : steps)
            removeFile(step.fresh);
    };
    QByteArray mark;
    std::vector<const char*> dropped;
    for (int i = 0; i < FileCount; ++i) {
        if (!(tables & (1 << i)))
            continue;
        const char* file = TableFiles[i];
        // No orders: the orders file goes (and is not made when there was none).
        const bool noOrders = i == 3 && FOrders.isEmpty();
        if (noOrders && !Stamp(file).exists)
            continue;
        if (remove || noOrders) {
            dropped.push_back(file);
            mark += '-' + QByteArray(file) + '\n';
            continue;
        }
        const QString target = platform::ResolvedPath(path(file));
        steps.push_back({file, target, target + QLatin1String(NewSuffix)});
        folders.insert(QFileInfo(target).absolutePath());
        const QByteArray bytes = tableBytes(i);
        // On a failed write every new file so far is removed, the failing one included, and no
        // mark exists, so the old files stand.
        if (!platform::WriteFileDurably(steps.back().fresh, bytes, target)) {
            cleanUp();
            return false;
        }
        mark += QByteArray(file) + '\n';
    }
    // The commit counts from the moment its mark is in place, and only when every new file is.
    bool ok = true;
    // The sync is evaluated before ok, so every folder is synced even after one fails.
    for (const QString& folder : folders)
        ok = platform::SyncFolder(folder) && ok;
    const QString markPath = path(CommitFile);
    const QString markTemp = markPath + QLatin1String(".tmp");
    // The mark is written under a temporary name and renamed, so it appears whole or not at all.
    if (!ok || !platform::WriteFileDurably(markTemp, mark) || !renameFile(markTemp, markPath)) {
        removeFile(markTemp);
        cleanUp();
        return false;
    }
    // The mark must be durable before any file is removed or moved, or a crash could leave a
    // half-applied commit with no mark to finish it.
    platform::SyncFolder(FFolder);
    for (const char* file : dropped)
        removeFile(path(file));
    bool moved = true;
    // Moves go on after a failure so as many files as possible are in place.
    for (const Step& step : steps)
        moved = renameFile(step.fresh, step.target) && moved;
    for (const QString& folder : folders)
        platform::SyncFolder(folder);
    // A move that failed stays marked; the next commit or start finishes it.
    if (moved)
        removeFile(markPath);
    TakeStamps();
    return true;
}

// An identifier is the current time as 14 digits plus TransCount modulo 100 as two digits: a count
// of 7 adds "07", one of 123 adds "23". After every hundredth try the time moves on by a second,
// and after 6000 tries the last identifier is returned even when taken.
QString TDataBase::NewID() {
    // An identifier already held by a lot or a transaction is skipped: a program started again
    // within the same second, or more than a hundred records in one second, would repeat one,
    // and a sale would then find the wrong lot.
    const auto used = [this](const QString& id) {
        // The identifier is encoded into a zeroed record exactly as stored, so comparing the raw
        // ID bytes compares padding too.
        RawRecord probe{};
        records::writeString(probe.data(), records::ID, id);
        const auto same = [&](const RawRecord& raw) {
            return std::memcmp(raw.data(), probe.data(), records::ID.size) == 0;
        };
        return std::any_of(Data.begin(), Data.end(), same) ||
               std::any_of(DataTransaction.begin(), DataTransaction.end(), same);
    };
    QDateTime time = platform::Now();
    for (int tries = 0;; ++tries) {
        ++TransCount;
        const QString id = time.toString(QStringLiteral("yyyyMMddhhmmss")) +
                           QStringLiteral("%1").arg(TransCount % 100, 2, 10, QLatin1Char('0'));
        if (!used(id) || tries > 100 * 60)
            return id;
        if (tries % 100 == 99)
            time = time.addSecs(1); // every number of this second is taken
    }
}

// The same record goes into both the lots and the transactions, sharing one identifier; the result
// is that identifier, or empty when a table is full or the write failed.
QString TDataBase::Buy(const QString& Name, const QString& Wallet, const QString& Index,
                       const QString& DateTime, double Price, int NumberOf, double Investment,
                       double Tax) {
    Transaction change(*this);
    if (refuseWhenFull(Data.size(), MaxLots, QStringLiteral("otwartych pozycji")) ||
        refuseWhenFull(DataTransaction.size(), MaxTransactions, QStringLiteral("transakcji")))
        return {};
    TRecord record;
    record.ID = NewID();
    record.Name = Name;
    record.Wallet = Wallet;
    record.Index = Index;
    record.DateTime = DateTime;
    record.Price = Price;
    record.NumberOf = NumberOf;
    record.Investment = Investment;
    record.Tax = Tax;
    RawRecord raw{};
    records::encode(raw, record);
    Data.push_back(raw);
    DataTransaction.push_back(raw);
    FDirty = AllTables;
    return change.Commit() ? record.ID : QString();
}

// The last lot is moved into the freed slot, keeping that slot's CONSTRAINT, so lot order changes;
// the slot must be a valid index.
void TDataBase::RemoveLot(int slot) {
    const int last = GetCount() - 1;
    if (slot != last)
        copyLotFields(Data[slot], Data[last]);
    Data.pop_back();
}

// An unknown lot identifier returns empty without opening a transaction. The lot is decoded before
// RemoveLot overwrites its slot. The sale links to the lot through CONSTRAINT, its count is
// negated and Investment = Tax - Price * NumberOf: price 10, 5 units and tax 2 give -5 units and
// -48. The whole lot is removed whatever NumberOf is.
QString TDataBase::Sale(const QString& ID, int NumberOf, double Price, double Tax) {
    int slot = -1;
    for (int i = 0; i < GetCount() && slot < 0; ++i)
        if (records::readString(Data[i].data(), records::ID) == ID)
            slot = i;
    if (slot < 0)
        return {};
    Transaction change(*this);
    if (refuseWhenFull(DataTransaction.size(), MaxTransactions, QStringLiteral("transakcji")))
        return {};
    const TRecord lot = records::decode(Data[slot]);
    TRecord sale;
    sale.ID = NewID();
    sale.CONSTRAINT = lot.ID;
    sale.Name = lot.Name;
    sale.Wallet = lot.Wallet;
    sale.Index = lot.Index;
    sale.DateTime = nowText();
    sale.Price = Price;
    sale.NumberOf = -NumberOf;
    sale.Investment = Tax - Price * NumberOf;
    sale.Tax = Tax;
    RawRecord raw{};
    records::encode(raw, sale);
    DataTransaction.push_back(raw);
    RemoveLot(slot);
    FDirty = AllTables;
    return change.Commit() ? sale.ID : QString();
}

// The count and the investment are stored negated: 3 units and an investment of 50 are written as
// -3 and -50.
bool TDataBase::AddTransaction(const QString& CONSTRAINT, const QString& Name,
                               const QString& Wallet, const QString& Index, double Price,
                               int NumberOf, double Investment, double Tax) {
    Transaction change(*this);
    if (refuseWhenFull(DataTransaction.size(), MaxTransactions, QStringLiteral("transakcji")))
        return false;
    TRecord t;
    t.ID = NewID();
    t.CONSTRAINT = CONSTRAINT;
    t.Name = Name;
    t.Wallet = Wallet;
    t.Index = Index;
    t.DateTime = nowText();
    t.Price = Price;
    t.NumberOf = -NumberOf;
    t.Investment = -Investment;
    t.Tax = Tax;
    RawRecord raw{};
    records::encode(raw, t);
    DataTransaction.push_back(raw);
    FDirty = AllTables;
    return change.Commit();
}

// Only the lot is removed; its buy record among the transactions stays.
bool TDataBase::DeleteBuy(const QString& ID) {
    for (int i = 0; i < GetCount(); ++i)
        if (records::readString(Data[i].data(), records::ID) == ID) {
            Transaction change(*this);
            RemoveLot(i);
            FDirty = AllTables;
            return change.Commit();
        }
    return false;
}

// Empty texts leave a field alone; numbers replace a lot's field only when positive, a
// transaction's only when non-zero, so a sale's negative values can be set. Only the first match
// in each table changes, and the tables are written even when no record matched.
bool TDataBase::Update(const QString& ID, const QString& Name1, const QString& Wallet1,
                       const QString& Index1, const QString& DateTime1, double Price1,
                       int NumberOf1, double Investment1, double Tax1) {
    namespace r = records;
    Transaction change(*this);
    auto setTexts = [&](RawRecord& raw) {
        const std::pair<r::Field, const QString*> texts[] = {{r::Name, &Name1},
                                                             {r::Wallet, &Wallet1},
                                                             {r::Index, &Index1},
                                                             {r::DateTime, &DateTime1}};
        for (const auto& [field, value] : texts)
            if (!value->isEmpty())
                r::writeString(raw.data(), field, *value);
    };
    for (RawRecord& raw : Data)
        if (r::readString(raw.data(), r::ID) == ID) {
            setTexts(raw);
            if (Price1 > 0)
                r::writeDouble(raw.data(), r::Price, Price1);
            if (NumberOf1 > 0)
                r::writeInt(raw.data(), r::NumberOf, NumberOf1);
            if (Investment1 > 0)
                r::writeDouble(raw.data(), r::Investment, Investment1);
            if (Tax1 > 0)
                r::writeDouble(raw.data(), r::Tax, Tax1);
            break;
        }
    for (RawRecord& raw : DataTransaction)
        if (r::readString(raw.data(), r::ID) == ID) {
            setTexts(raw);
            if (Price1 != 0)
                r::writeDouble(raw.data(), r::Price, Price1);
            if (NumberOf1 != 0)
                r::writeInt(raw.data(), r::NumberOf, NumberOf1);
            if (Investment1 != 0)
                r::writeDouble(raw.data(), r::Investment, Investment1);
            if (Tax1 != 0)
                r::writeDouble(raw.data(), r::Tax, Tax1);
            break;
        }
    FDirty = AllTables;
    return change.Commit();
}

// An index out of range gives a default record instead of failing.
TRecord TDataBase::Get(int Index) const {
    return Index >= 0 && Index < GetCount() ? records::decode(Data[Index]) : TRecord{};
}

TRecord TDataBase::GetTransaction(int Index) const {
    return Index >= 0 && Index < GetTransactionCount() ? records::decode(DataTransaction[Index])
                                                       : TRecord{};
}

// An unknown identifier returns the first lot, or a default record when there are no lots.
TRecord TDataBase::GetByID(const QString& ID) const {
    for (const RawRecord& raw : Data)
        if (records::readString(raw.data(), records::ID) == ID)
            return records::decode(raw);
    return Data.empty() ? TRecord{} : records::decode(Data[0]);
}

TRecord TDataBase::GetTransactionByID(const QString& ID) const {
    for (const RawRecord& raw : DataTransaction)
        if (records::readString(raw.data(), records::ID) == ID)
            return records::decode(raw);
    return DataTransaction.empty() ? TRecord{} : records::decode(DataTransaction[0]);
}

// The given capital is passed twice into the new wallet.
bool TDataBase::AddWallet(const QString& Name, double Capital) {
    Transaction change(*this);
    if (refuseWhenFull(DataWallet.size(), MaxWallets, QStringLiteral("portfeli")))
        return false;
    RawWallet raw{};
    records::encode(raw, TWallet{Name, Capital, Capital});
    DataWallet.push_back(raw);
    FDirty = AllTables;
    return change.Commit();
}

// Wallet indices start at 1: index 1 is the first stored wallet, and 0 or anything above the count
// is refused.
bool TDataBase::UpdateWallet(int Index, const QString& Name, double Capital) {
    if (Index <= 0 || Index > GetWalletCount())
        return false;
    Transaction change(*this);
    RawWallet& raw = DataWallet[Index - 1];
    records::writeString(raw.data(), records::WalletName, Name);
    records::writeDouble(raw.data(), records::WalletCapital, Capital);
    FDirty = AllTables;
    return change.Commit();
}

// The last wallet is moved into the deleted one's place, so it takes that index from then on.
bool TDataBase::DeleteWallet(int Index) {
    if (Index <= 0 || Index > GetWalletCount())
        return false;
    Transaction change(*this);
    DataWallet[Index - 1] = DataWallet.back();
    DataWallet.pop_back();
    FDirty = AllTables;
    return change.Commit();
}

TWallet TDataBase::GetWallet(int Index) const {
    return Index >= 1 && Index <= GetWalletCount() ? records::decode(DataWallet[Index - 1])
                                                   : TWallet{};
}

// Unlike the wallets, transaction indices start at 0.
bool TDataBase::SetTransaction(int Index, const TRecord& record) {
    if (Index < 0 || Index >= GetTransactionCount())
        return false;
    Transaction change(*this);
    records::encode(DataTransaction[Index], record);
    FDirty = AllTables;
    return change.Commit();
}

// A Batch holds one transaction open, so every change made meanwhile nests inside it and is
// written once, when the batch commits or is destroyed.
TDataBase::Batch::Batch(TDataBase& db) : FTransaction(db) {}

TDataBase::Batch::~Batch() {
    commit();
}

bool TDataBase::Batch::commit() {
    return FTransaction.Commit();
}

// The orders are checked before anything changes; record bytes are split into whole records,
// dropping any trailing partial one.
bool TDataBase::ReplaceTables(const QByteArray& lots, const QByteArray& transactions,
                              const QByteArray& wallets, const QByteArray& orders) {
    if (!orderfile::WellFormed(orders))
        return false;
    Transaction change(*this);
    parseTable(lots, Data);
    parseTable(transactions, DataTransaction);
    parseTable(wallets, DataWallet);
    FOrders = orders;
    FDirty = AllTables;
    return change.Commit();
}

// FRemove removes the files only when every table is still empty at the outermost commit; records
// added later in the same batch get written instead.
bool TDataBase::ResetData() {
    Transaction change(*this);
    Data.clear();
    DataTransaction.clear();
    DataWallet.clear();
    FOrders.clear();
    FDirty = AllTables;
    FRemove = true;
    return change.Commit();
}

// Only the orders' bit is added to the dirty mask, so this change alone rewrites none of the
// record tables.
bool TDataBase::SetOrders(const QByteArray& bytes) {
    if (!orderfile::WellFormed(bytes))
        return false;
    Transaction change(*this);
    FOrders = bytes;
    FDirty |= Orders;
    return change.Commit();
}
