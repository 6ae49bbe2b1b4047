#pragma once

#include "data/DataSwap.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// Copies of the record files (and of the orders file "zlecenia.dat" when there is one) in the
// folder "kopie" beside them, one folder per copy named by its day: "kopie/2026-12-13". A day
// that needs a second copy (before an import or a restore, when the data changed since the
// day's first copy) gets "kopie/2026-12-13_2", and so on.
//
// A copy is written into a hidden temporary folder in "kopie", every file and the folder made
// durable, then renamed to its name in one step: a program killed meanwhile leaves a hidden
// folder that is never listed and is removed by the next copy, never a named folder holding
// part of a copy. A copy is removed the same way round: renamed to a hidden name first.
//
// What is kept after each new copy:
// - every copy of the 14 newest days that have copies (days without copies do not count, so
//   a user away for a month still finds two weeks of copies);
// - for each of the 12 newest calendar months that have copies and have ended (before the
//   month of the current date), that month's newest copy: the state at the end of the month as
//   far as the copies know it.
// Everything else in "kopie" that is named as a copy is removed; other entries are left alone.
namespace backups {

inline constexpr const char* FolderName = "kopie";
// The orders' own file beside the record files; copied and restored by name when present.
inline constexpr const char* OrdersFile = "zlecenia.dat";
inline constexpr int KeptDays = 14;
inline constexpr int KeptMonthEnds = 12;

// The files a copy is made of, each when present: the three record files, then the orders.
QStringList FileNames();

struct Copy {
    QString name; // folder name in "kopie"
    QDate date;
    int sequence = 1; // 1 for the day's first copy, 2 for "_2"...
    QString path;
    // "2026-12-13", or "2026-12-13 (2)" for a day's later copy.
    QString caption() const;
    bool operator==(const Copy& other) const {
        return name == other.name && date == other.date && sequence == other.sequence;
    }
};

// "kopie" in the data folder.
QString CopiesFolder(const QString& dataFolder);
// The copy a folder name stands for; nothing for any other name.
std::optional<Copy> ParseName(const QString& name);
// The copies in the data folder's "kopie", newest first; only folders (not links) named as
// copies count.
std::vector<Copy> List(const QString& dataFolder);

// What a folder of record files holds, read and checked as an import checks a data file.
struct Contents {
    bool whole = false; // every record file read (missing ones are empty tables) and plausible
    TDataSwap::Content content;
    std::optional<QByteArray> orders; // zlecenia.dat, when present and read
    int wallets = 0;
    int transactions = 0;
    int lots = 0;
};
Contents Read(const QString& folder);

// A copy as the restore list shows it.
struct Entry {
    Copy copy;
    bool whole = false;
    int wallets = 0;
    int transactions = 0;
    int lots = 0;
};
// The copies of the data folder, newest first, each read and checked.
std::vector<Entry> Entries(const QString& dataFolder);

enum class When {
    FirstChangeOfDay, // nothing when the day has a copy already
    BeforeReplace,    // nothing when the newest copy holds exactly the files as they are now
};
struct Result {
    bool ok = false;
    QString made;   // the new copy's folder; empty when none was needed
    QString reason; // why it failed, for the user
};
// Copies the files of the data folder for the given day, then removes the copies that are no
// longer kept.
Result Make(const QString& dataFolder, When when, const QDate& today);

// The copies that are no longer kept once the given copies exist (today decides which months
// have ended).
std::vector<Copy> Expired(const std::vector<Copy>& copies, const QDate& today);
// Removes the expired copies of the data folder.
void Rotate(const QString& dataFolder, const QDate& today);

// The text shown (once) when a copy could not be made; the change itself goes on.
QString FailedText(const QString& reason);

// Why the record files of the data folder cannot be read whole (one line naming each file and
// its fault); empty when they can. Missing files are no fault (empty tables).
QString Damage(const QString& dataFolder);
// The newest copy that reads whole.
std::optional<Copy> NewestWhole(const QString& dataFolder);

// Writes a copy's files (as Read gave them) over the data folder's: the record files as one
// commit of the database (as an import does), then the orders file, which is removed when the
// copy has none (the orders must match the records they were made with). False when the copy
// does not read whole or the record files were not written; they are then as they were.
bool Restore(const Contents& copy, const QString& dataFolder);

// Restores over damaged files: the record files and the orders file of the data folder,
// whatever they are, are moved first into a new folder "kopie/uszkodzone-RRRR-MM-DD-hhmmss"
// (never listed as a copy), so that they are kept as they were, then the copy is restored. The
// folder they went to; empty when nothing was restored (every file is then back in place).
QString RestoreOverDamaged(const Contents& copy, const QString& dataFolder);

} // namespace backups
