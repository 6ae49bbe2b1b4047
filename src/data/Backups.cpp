/*
 * Makes, lists, rotates and restores dated copies of the data files, each copy a folder inside the
 * copies folder of the data folder. Make reads every current file with a size limit, writes them
 * into a hidden temporary folder, syncs it and publishes it by one rename to the day's name, then
 * calls Rotate. Rotate keeps the copies of the newest KeptDays dates and the newest copy of each
 * of the newest KeptMonthEnds ended months; it removes the rest by renaming them into a hidden
 * folder first. Read checks one copy; Restore hands its contents to TDataSwap::Replace, and
 * RestoreOverDamaged first moves the current files aside, putting them back if anything fails.
 * Hidden folders left by an interrupted write or removal are cleared at the start of the next
 * Make.
 */
#include "data/Backups.h"

#include "data/DataBase.h"
#include "data/OrderFile.h"
#include "data/Records.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Ui.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

namespace backups {
namespace {

// The orders file is another developer's format: bounded generously, copied byte for byte.
constexpr qint64 MaxOrdersBytes = 64 * 1024 * 1024;
// Hidden names of a copy being written and of one being removed.
const QString WritingPrefix = QStringLiteral(".w-toku-");
const QString RemovingPrefix = QStringLiteral(".usuwana-");

// TableFiles and RecordSizes are parallel arrays. Entry i of each matches entry i of FileNames for
// the three tables, and Damage indexes all three together.
constexpr const char* TableFiles[] = {TDataBase::LotsFile, TDataBase::TransactionsFile,
                                      TDataBase::WalletsFile};
constexpr int RecordSizes[] = {TRecord::Size, TRecord::Size, TWallet::Size};

// Indexes 0 to 2 are the tables in FileNames order, whose limits come from TDataBase. Index 3 is
// the orders file.
qint64 limitOf(int file) {
    return file < 3 ? TDataBase::MaxFileBytes(file) : MaxOrdersBytes;
}

// True only when the rename succeeds. Callers rely on the rename being a single step, so a copy
// appears or disappears whole.
bool renamePath(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Removes a folder and what it holds; a link is removed itself, never followed.
void removeTree(const QString& path) {
    // isDir follows links, so the link test comes first. A link to a folder is deleted as a file,
    // and its target's contents are left alone.
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isDir())
        QFile::remove(path);
    else
        QDir(path).removeRecursively();
}

// What killed copies and removals left behind.
void removeLeftovers(const QString& root) {
    // Both prefixes begin with a dot, so Hidden is needed for the entries to be listed at all.
    const QStringList names =
        QDir(root).entryList({WritingPrefix + QLatin1Char('*'), RemovingPrefix + QLatin1Char('*')},
                             QDir::AllEntries | QDir::Hidden | QDir::System);
    for (const QString& name : names)
        removeTree(QDir(root).filePath(name));
}

void removeCopy(const QString& root, const Copy& copy) {
    // Renamed first, in one step: a kill during the removal leaves a hidden folder, never a
    // named copy that lost some of its files.
    QTemporaryDir place(QDir(root).filePath(RemovingPrefix + QStringLiteral("XXXXXX")));
    // If the hidden folder cannot be made or the rename fails, the copy stays and nothing is
    // reported. The next Rotate tries again.
    if (!place.isValid())
        return;
    const QString target = QDir(place.path()).filePath(copy.name);
    if (!renamePath(copy.path, target))
        return;
    platform::SyncFolder(root);
    // place removes itself with the copy inside.
}

// One current data file: its name inside a folder, its full path (also passed to WriteFileDurably)
// and its bytes.
struct Source {
    QString name;
    QString path;
    QByteArray bytes;
};

// True only when every current file is in the copy with identical bytes and the copy holds no data
// file that is absent now. The read is bounded by the source's size; any status other than Ok
// counts as a difference.
bool sameFiles(const Copy& copy, const std::vector<Source>& sources) {
    QStringList present;
    for (const Source& source : sources) {
        const QString path = QDir(copy.path).filePath(source.name);
        const platform::ReadResult read = platform::ReadRegularFile(path, source.bytes.size());
        if (read.status != platform::ReadStatus::Ok || read.bytes != source.bytes)
            return false;
        present << source.name;
    }
    // No file more in the copy than there is now.
    for (const QString& name : FileNames())
        if (!present.contains(name) && QFileInfo::exists(QDir(copy.path).filePath(name)))
            return false;
    return true;
}

} // namespace

// The order matters: positions 0 to 2 are the table indexes used by limitOf and Read, and position
// 3 is the orders file.
QStringList FileNames() {
    return {QString::fromLatin1(TDataBase::LotsFile),
            QString::fromLatin1(TDataBase::TransactionsFile),
            QString::fromLatin1(TDataBase::WalletsFile), QString::fromLatin1(OrdersFile)};
}

// Sequence 1, the first copy of a day, shows the day alone; sequence 3 shows the day followed by "
// (3)".
QString Copy::caption() const {
    const QString day = date.toString(QStringLiteral("yyyy-MM-dd"));
    return sequence > 1 ? QStringLiteral("%1 (%2)").arg(day).arg(sequence) : day;
}

QString CopiesFolder(const QString& dataFolder) {
    return QDir(dataFolder).filePath(QString::fromLatin1(FolderName));
}

// Accepts a day, optionally followed by "_N" with N from 2 to 9999 and no leading zero. So "_1",
// "_0" and "_02" are refused, and only names in the form Make writes are listed.
std::optional<Copy> ParseName(const QString& name) {
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})(?:_([2-9]|[1-9]\\d{1,3}))?$"));
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    Copy copy;
    copy.name = name;
    copy.date = QDate::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd"));
    // The pattern lets impossible days through, such as month 13; fromString rejects them here.
    if (!copy.date.isValid())
        return std::nullopt;
    copy.sequence = match.captured(2).isEmpty() ? 1 : match.captured(2).toInt();
    return copy;
}

// Returns copies sorted newest first, by date and then by sequence, so front() is the latest copy.
// Links and names that do not parse are skipped.
std::vector<Copy> List(const QString& dataFolder) {
    const QDir root(CopiesFolder(dataFolder));
    std::vector<Copy> copies;
    for (const QFileInfo& entry : root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (entry.isSymLink())
            continue;
        if (std::optional<Copy> copy = ParseName(entry.fileName())) {
            copy->path = entry.filePath();
            copies.push_back(std::move(*copy));
        }
    }
    std::sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) {
        return a.date != b.date ? a.date > b.date : a.sequence > b.sequence;
    });
    return copies;
}

// Missing files are allowed, since a copy may lack some of the tables or the orders. A file that
// exists but cannot be read clears whole.
Contents Read(const QString& folder) {
    Contents result;
    result.whole = true;
    QByteArray* tables[] = {&result.content.lots, &result.content.transactions,
                            &result.content.wallets};
    const QStringList names = FileNames();
    for (int i = 0; i < names.size(); ++i) {
        platform::ReadResult read =
            platform::ReadRegularFile(QDir(folder).filePath(names[i]), limitOf(i));
        if (read.status == platform::ReadStatus::Missing)
            continue;
        if (read.status != platform::ReadStatus::Ok) {
            result.whole = false;
            continue;
        }
        // When the orders file is missing, orders stays empty (nullopt). Restore turns that into
        // no orders.
        if (i < 3)
            *tables[i] = std::move(read.bytes);
        else
            result.orders = std::move(read.bytes);
    }
    // An orders file the program would refuse makes the copy unusable, as a damaged table does.
    result.whole = result.whole && TDataSwap::Plausible(result.content) &&
                   orderfile::WellFormed(result.orders.value_or(QByteArray()));
    // The counts use integer division, so a trailing partial record is not counted.
    result.lots = int(result.content.lots.size() / TRecord::Size);
    result.transactions = int(result.content.transactions.size() / TRecord::Size);
    result.wallets = int(result.content.wallets.size() / TWallet::Size);
    return result;
}

// Reads every copy in full, newest first, to report whether it is whole and its record counts.
std::vector<Entry> Entries(const QString& dataFolder) {
    std::vector<Entry> entries;
    for (Copy& copy : List(dataFolder)) {
        const Contents contents = Read(copy.path);
        entries.push_back({std::move(copy), contents.whole, contents.wallets, contents.transactions,
                           contents.lots});
    }
    return entries;
}

Result Make(const QString& dataFolder, When when, const QDate& today) {
    const QString root = CopiesFolder(dataFolder);
    // Clears hidden folders left by a killed Make or removal before a new copy is started.
    if (QFileInfo(root).isDir())
        removeLeftovers(root);
    const std::vector<Copy> copies = List(dataFolder);
    // FirstChangeOfDay makes at most one copy per day. Any copy dated today counts, even a damaged
    // one.
    if (when == When::FirstChangeOfDay &&
        std::any_of(copies.begin(), copies.end(), [&](const Copy& c) { return c.date == today; }))
        return {true, {}, {}};
    std::vector<Source> sources;
    const QStringList names = FileNames();
    for (int i = 0; i < names.size(); ++i) {
        const QString path = QDir(dataFolder).filePath(names[i]);
        platform::ReadResult read = platform::ReadRegularFile(path, limitOf(i));
        if (read.status == platform::ReadStatus::Missing)
            continue;
        // A present file that cannot be read aborts the copy, with the path and the status in the
        // reason, rather than keeping partial data.
        if (read.status != platform::ReadStatus::Ok)
            return {
                false,
                {},
                QStringLiteral("plik %1 %2")
                    .arg(QDir::toNativeSeparators(path), platform::ReadStatusText(read.status))};
        sources.push_back({names[i], path, std::move(read.bytes)});
    }
    if (sources.empty())
        return {true, {}, {}}; // nothing to keep yet
    // BeforeReplace skips the copy when the newest one already holds exactly the current files, so
    // repeated replaces do not pile up identical copies.
    if (when == When::BeforeReplace && !copies.empty() && sameFiles(copies.front(), sources))
        return {true, {}, {}};
    const auto cannotWrite = [&] {
        return Result{
            false,
            {},
            QStringLiteral("nie można zapisać w folderze %1").arg(QDir::toNativeSeparators(root))};
    };
    if (!QDir().mkpath(root))
        return cannotWrite();
    // One past the highest sequence of today. For example, today's copies with sequences 1 and 3
    // give 4 and the name "day_4".
    int sequence = 1;
    for (const Copy& copy : copies)
        if (copy.date == today)
            sequence = std::max(sequence, copy.sequence + 1);
    QString name = today.toString(QStringLiteral("yyyy-MM-dd"));
    if (sequence > 1)
        name += QLatin1Char('_') + QString::number(sequence);
    const QString target = QDir(root).filePath(name);
    // Written under a hidden name, so List never sees a half-written copy.
    QTemporaryDir writing(QDir(root).filePath(WritingPrefix + QStringLiteral("XXXXXX")));
    if (!writing.isValid())
        return cannotWrite();
    for (const Source& source : sources)
        if (!platform::WriteFileDurably(QDir(writing.path()).filePath(source.name), source.bytes,
                                        source.path))
            return cannotWrite();
    // The copy counts from its rename; a folder of that name already there is never replaced.
    if (!platform::SyncFolder(writing.path()) || QFileInfo::exists(target) ||
        !renamePath(writing.path(), target) || !platform::SyncFolder(root))
        return cannotWrite();
    // Rotation runs only after a successful copy, and its failures are not reported.
    Rotate(dataFolder, today);
    return {true, target, {}};
}

// A copy survives if its date is among the newest KeptDays distinct dates (every copy of such a
// date is kept), or if it is the month-end copy of one of the newest KeptMonthEnds ended months.
std::vector<Copy> Expired(const std::vector<Copy>& copies, const QDate& today) {
    std::set<QDate, std::greater<>> days;
    for (const Copy& copy : copies)
        days.insert(copy.date);
    std::set<QDate> keptDays;
    for (const QDate& day : days) {
        if (int(keptDays.size()) == KeptDays)
            break;
        keptDays.insert(day);
    }
    // The newest copy of every month that has ended, the newest months first.
    const int thisMonth = today.year() * 12 + today.month() - 1;
    std::map<int, Copy, std::greater<>> monthEnds;
    for (const Copy& copy : copies) {
        const int month = copy.date.year() * 12 + copy.date.month() - 1;
        if (month >= thisMonth)
            continue;
        // The first copy seen holds the month; a later date, or the same date with a higher
        // sequence, replaces it.
        auto [at, added] = monthEnds.try_emplace(month, copy);
        const Copy& held = at->second;
        if (!added &&
            (copy.date > held.date || (copy.date == held.date && copy.sequence > held.sequence)))
            at->second = copy;
    }
    std::vector<Copy> kept;
    for (const auto& [month, copy] : monthEnds) {
        if (int(kept.size()) == KeptMonthEnds)
            break;
        kept.push_back(copy);
    }
    std::vector<Copy> expired;
    // Membership in kept uses Copy's operator==.
    for (const Copy& copy : copies)
        if (!keptDays.count(copy.date) && std::find(kept.begin(), kept.end(), copy) == kept.end())
            expired.push_back(copy);
    return expired;
}

void Rotate(const QString& dataFolder, const QDate& today) {
    const QString root = CopiesFolder(dataFolder);
    for (const Copy& copy : Expired(List(dataFolder), today))
        removeCopy(root, copy);
}

QString FailedText(const QString& reason) {
    return QStringLiteral("Nie udało się zapisać kopii zapasowej danych (%1). Zmiany są "
                          "zapisywane, ale bez dzisiejszej kopii.")
        .arg(reason);
}

// Checks only the three tables. A file that exists but cannot be read, or whose length is not a
// multiple of its record size, is listed. A missing file is not a fault. The result is an empty
// string when nothing is wrong.
QString Damage(const QString& dataFolder) {
    QStringList faults;
    for (int i = 0; i < 3; ++i) {
        const QString path = QDir(dataFolder).filePath(QString::fromLatin1(TableFiles[i]));
        const platform::ReadResult read = platform::ReadRegularFile(path, limitOf(i));
        QString fault;
        if (read.status == platform::ReadStatus::Missing)
            continue;
        if (read.status != platform::ReadStatus::Ok)
            fault = platform::ReadStatusText(read.status);
        else if (read.bytes.size() % RecordSizes[i] != 0)
            fault = QStringLiteral("jest uszkodzony: kończy się niepełnym rekordem");
        if (!fault.isEmpty())
            faults << QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(path), fault);
    }
    if (faults.isEmpty())
        return {};
    return QStringLiteral("Plików danych nie da się odczytać w całości: %1.")
        .arg(faults.join(QStringLiteral(", ")));
}

// The first copy in newest-first order whose Read is whole. Each older copy is read in full until
// one passes.
std::optional<Copy> NewestWhole(const QString& dataFolder) {
    for (const Copy& copy : List(dataFolder))
        if (Read(copy.path).whole)
            return copy;
    return std::nullopt;
}

bool Restore(const Contents& copy, const QString& dataFolder) {
    if (!copy.whole)
        return false;
    // The orders go with the records in one commit; a copy without orders takes them away.
    TDataSwap::Content content = copy.content;
    content.orders = copy.orders.value_or(QByteArray());
    return TDataSwap::Replace(content, dataFolder) == TDataSwap::Written::Ok;
}

// Returns the folder that now holds the set-aside current files, or an empty string when nothing
// was restored.
QString RestoreOverDamaged(const Contents& copy, const QString& dataFolder) {
    if (!copy.whole)
        return {};
    const QString folder =
        QDir(CopiesFolder(dataFolder))
            .filePath(QStringLiteral("uszkodzone-") +
                      platform::Now().toString(QStringLiteral("yyyy-MM-dd-hhmmss")));
    // The name is precise to the second. If a folder of that name already exists, the restore
    // gives up instead of mixing two sets of damaged files.
    if (QFileInfo::exists(folder) || !QDir().mkpath(folder))
        return {};
    QStringList moved;
    const auto moveBack = [&] {
        for (const QString& name : moved)
            renamePath(QDir(folder).filePath(name), QDir(dataFolder).filePath(name));
        platform::SyncFolder(dataFolder);
        QDir().rmdir(folder);
    };
    for (const QString& name : FileNames()) {
        const QString path = QDir(dataFolder).filePath(name);
        const QFileInfo info(path);
        // exists() is false for a link whose target is gone, so links are tested too and moved
        // aside as well.
        if (!info.exists() && !info.isSymLink())
            continue;
        if (!renamePath(path, QDir(folder).filePath(name))) {
            moveBack(); // all or nothing
            return {};
        }
        moved << name;
    }
    // Both folders are synced so the move is on disk before the restore writes new files.
    platform::SyncFolder(folder);
    platform::SyncFolder(dataFolder);
    // After a failed restore the moved files go back. moveBack does not check its renames, and
    // rmdir removes the folder only if it is empty.
    if (!Restore(copy, dataFolder)) {
        moveBack();
        return {};
    }
    return folder;
}

} // namespace backups
