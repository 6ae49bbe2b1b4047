// The automatic copies of the record files: which are made and kept, restoring one, the offer
// at start over damaged files, and copies killed midway.
#include "data/Backups.h"
#include "TestSupport.h"
#include "data/DataBase.h"
#include "data/OrderFile.h"
#include "data/Records.h"
#include "platform/Clock.h"
#include "platform/Ui.h"
#include "state/DataFile.h"
#include "state/ProgramState.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <map>
#include <random>

using testing_support::MessageRecorder;
using testing_support::readFile;
using testing_support::TempFolders;
using testing_support::writeFile;

namespace {

// The file names a copy may hold. filesOf reads only these, so other entries in a folder are
// ignored.
const QStringList AllFiles = backups::FileNames();

QDateTime at(const QDate& day, int hour = 10) {
    return QDateTime(day, QTime(hour, 0));
}

// The files of a folder by name, those present.
std::map<QString, QByteArray> filesOf(const QString& folder) {
    // Absent files are left out of the map. A copy without an orders file therefore equals a
    // folder without one.
    std::map<QString, QByteArray> files;
    for (const QString& name : AllFiles)
        if (QFileInfo::exists(QDir(folder).filePath(name)))
            files[name] = readFile(QDir(folder).filePath(name));
    return files;
}

// Keeps List's order. The later checks show that order is newest first, with _2 before its plain
// day.
QStringList names(const std::vector<backups::Copy>& copies) {
    QStringList list;
    for (const backups::Copy& copy : copies)
        list << copy.name;
    return list;
}

// Records the status bar notices.
struct NoticeRecorder {
    NoticeRecorder() {
        // Earlier notices are cleared first, so the once-a-day notice can show again for this
        // recorder.
        platform::ResetNotices();
        platform::setNoticeResponder([this](const QString& text) { texts << text; });
    }
    // The responder is removed, so later notices do not reach a destroyed recorder.
    ~NoticeRecorder() { platform::setNoticeResponder({}); }
    QStringList texts;
};

struct BackupsTest : ::testing::Test {
    // Each test may pin the clock; it is released here so the next test starts with the real time.
    void TearDown() override { platform::setNow(std::nullopt); }
    QString path(const QString& name) const { return QDir(folder.path()).filePath(name); }
    QString copyPath(const QString& name) const {
        return QDir(backups::CopiesFolder(folder.path())).filePath(name);
    }
    QTemporaryDir folder;
    MessageRecorder messages;
};

// A day's first change copies the files as they were before it; later changes that day copy
// nothing; across two and a half months the 14 newest days and the ended months' last copies
// stay.
TEST_F(BackupsTest, DailyCopiesRotateAcrossSimulatedMonths) {
    const QDate first(2026, 9, 30);
    const QDate last(2026, 12, 13);
    platform::setNow(at(first));
    TDataBase db(folder.path());
    db.setDailyBackup(true);
    // No record file exists before the first write, so there is nothing to copy and no copies
    // folder is made.
    ASSERT_TRUE(db.AddWallet("Portfel", 1000)); // no files yet: nothing to copy
    EXPECT_FALSE(QFileInfo::exists(backups::CopiesFolder(folder.path())));
    std::map<QDate, QByteArray> walletsAtStartOf;
    for (QDate day = first.addDays(1); day <= last; day = day.addDays(1)) {
        platform::setNow(at(day, 9));
        // The wallets file as it stands before the day's first change. The day's copy must hold
        // exactly this.
        walletsAtStartOf[day] = readFile(path("portfele.dat"));
        ASSERT_TRUE(db.UpdateWallet(1, "Portfel", day.dayOfYear()));
        platform::setNow(at(day, 15));
        // A second change later the same day must not add another copy.
        ASSERT_TRUE(db.UpdateWallet(1, "Portfel", -day.dayOfYear()));
        if (day == first.addDays(1)) {
            EXPECT_EQ(names(backups::List(folder.path())), QStringList{"2026-10-01"});
        }
    }
    QStringList expected;
    // last.addDays(-14) is Nov 29 and is excluded, so the names run from Dec 13 down to Nov 30:
    // fourteen days, newest first.
    for (QDate day = last; day > last.addDays(-14); day = day.addDays(-1))
        expected << day.toString("yyyy-MM-dd");
    expected << "2026-10-31"; // November's end is among the 14 days
    EXPECT_EQ(names(backups::List(folder.path())), expected);
    for (const backups::Copy& copy : backups::List(folder.path())) {
        SCOPED_TRACE(copy.name.toStdString());
        EXPECT_EQ(readFile(QDir(copy.path).filePath("portfele.dat")), walletsAtStartOf[copy.date]);
        // Three files each, because this database never wrote an orders file.
        EXPECT_EQ(filesOf(copy.path).size(), 3u);
    }
    // Nothing but copies in the folder: no temporary or removed folder left behind.
    EXPECT_EQ(QDir(backups::CopiesFolder(folder.path()))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                  .size(),
              expected.size());
}

// Which copies are kept, as a table of copy days and the day of the rotation.
TEST(BackupRotation, KeepsFourteenDaysWithCopiesAndTwelveEndedMonths) {
    // Inclusive range of day names, taking every `step`-th day.
    const auto days = [](const QDate& from, const QDate& to, int step = 1) {
        QStringList list;
        for (QDate day = from; day <= to; day = day.addDays(step))
            list << day.toString("yyyy-MM-dd");
        return list;
    };
    // The last calendar day of `count` months starting at `from`'s month.
    const auto monthEnds = [](const QDate& from, int count) {
        QStringList list;
        for (int m = 0; m < count; ++m) {
            const QDate month = from.addMonths(m);
            list << QDate(month.year(), month.month(), month.daysInMonth()).toString("yyyy-MM-dd");
        }
        return list;
    };
    struct Case {
        const char* what;
        QStringList copies;
        QDate today;
        QStringList kept;
    };
    const QDate dec13(2026, 12, 13);
    // Worked checks. In the third case Dec 1 to 14 are the 14 newest days, 14_2 rides with its
    // day, and October keeps only 31_2. In the fourth, Nov 30 to Dec 13 plus the ends of Dec 2025
    // to Oct 2026 stay, with November's end among the days. In the last, Oct 20 to Nov 2 are the
    // 14 newest, which already include both month ends.
    const Case cases[] = {
        {"a month of daily copies within the current month", days({2026, 12, 1}, dec13), dec13,
         days({2026, 11, 30}, dec13).mid(1)},
        {"sparse use: the 14 newest days that have copies, however far apart",
         days({2026, 10, 1}, {2026, 12, 10}, 5), dec13,
         days({2026, 10, 1}, {2026, 12, 10}, 5).mid(1)},
        {"later copies of a day go with it; a month-end keeps only the month's last copy",
         QStringList{"2026-10-30", "2026-10-30_2", "2026-10-31", "2026-10-31_2"} +
             days({2026, 12, 1}, {2026, 12, 14}) + QStringList{"2026-12-14_2"},
         {2026, 12, 14},
         days({2026, 12, 1}, {2026, 12, 14}) + QStringList{"2026-12-14_2", "2026-10-31_2"}},
        {"fifteen months of daily copies: 14 days and 12 month-ends", days({2025, 9, 1}, dec13),
         dec13, days({2026, 11, 30}, dec13) + monthEnds({2025, 12, 1}, 11)},
        {"the current month keeps no month-end of its own",
         days({2026, 11, 1}, {2026, 11, 20}),
         {2026, 11, 25},
         days({2026, 11, 7}, {2026, 11, 20})},
        {"a month's end is its last copy, not its last day",
         days({2026, 10, 1}, {2026, 10, 25}) + days({2026, 11, 20}, {2026, 12, 3}),
         {2026, 12, 3},
         days({2026, 11, 20}, {2026, 12, 3}) + QStringList{"2026-10-25"}},
        {"older days of ended months go",
         days({2026, 10, 10}, {2026, 11, 2}),
         {2026, 12, 1},
         days({2026, 10, 20}, {2026, 11, 2})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<backups::Copy> copies;
        for (const QString& name : c.copies) {
            ASSERT_TRUE(backups::ParseName(name)) << name.toStdString();
            copies.push_back(*backups::ParseName(name));
        }
        // Expected expiries are all the copies minus the kept ones.
        QStringList expired = c.copies;
        for (const QString& name : c.kept)
            expired.removeAll(name);
        QStringList got = names(backups::Expired(copies, c.today));
        // Both lists are sorted, so the order Expired returns is not checked.
        got.sort();
        expired.sort();
        EXPECT_EQ(got, expired);
    }
}

TEST(BackupNames, OnlyFolderNamesOfCopiesCount) {
    // A bare date is sequence 1, and a suffix gives the sequence.
    const std::pair<QString, int> valid[] = {
        {"2026-12-13", 1}, {"2026-12-13_2", 2}, {"2026-12-13_15", 15}};
    for (const auto& [name, sequence] : valid) {
        const auto copy = backups::ParseName(name);
        ASSERT_TRUE(copy) << name.toStdString();
        EXPECT_EQ(copy->date, QDate(2026, 12, 13));
        EXPECT_EQ(copy->sequence, sequence);
    }
    EXPECT_EQ(backups::ParseName("2026-12-13_2")->caption(), "2026-12-13 (2)");
    // Refused: an impossible date, an explicit _1, _0, a leading zero, the caption form, the aside
    // and hidden folder names, a trailing character, and a two-digit year.
    for (const char* name :
         {"2026-02-30", "2026-12-13_1", "2026-12-13_0", "2026-12-13_02", "2026-12-13 (2)",
          "uszkodzone-2026-12-13-101010", ".w-toku-aB3xY9", "2026-12-13x", "26-12-13"})
        EXPECT_FALSE(backups::ParseName(name)) << name;
}

// A failing copy does not stop the change and is said once a day in the status bar; nothing
// is copied for a later change that day.
TEST_F(BackupsTest, AFailedCopyLetsTheChangeThroughAndIsSaidOnce) {
    NoticeRecorder notices;
    platform::setNow(at({2026, 12, 12}));
    TDataBase db(folder.path());
    db.setDailyBackup(true);
    ASSERT_TRUE(db.AddWallet("Portfel", 1000));
    // A plain file takes the name the copies folder needs, so making the copy fails.
    writeFile(path("kopie"), "not a folder");
    platform::setNow(at({2026, 12, 13}));
    // The change still succeeds although its copy failed.
    EXPECT_TRUE(db.UpdateWallet(1, "Portfel", 900));
    // The same day's next change tries no copy and gives no second notice.
    EXPECT_TRUE(db.UpdateWallet(1, "Portfel", 800));
    ASSERT_EQ(notices.texts.size(), 1);
    EXPECT_TRUE(notices.texts[0].startsWith("Nie udało się zapisać kopii zapasowej danych"));
    // The failure is shown only in the status bar, never as a dialog.
    EXPECT_TRUE(messages.texts().isEmpty());
    // A read-only database opened on the folder sees 800 on disk.
    EXPECT_DOUBLE_EQ(TDataBase(folder.path(), TDataBase::Mode::ReadOnly).GetWallet(1).Capital, 800);
    platform::setNow(at({2026, 12, 14}));
    // A new day brings a new attempt, which fails again and gives its own notice.
    EXPECT_TRUE(db.UpdateWallet(1, "Portfel", 700));
    EXPECT_EQ(notices.texts.size(), 2);
    // Once the folder can be made again, the day's first change is copied.
    QFile::remove(path("kopie"));
    platform::setNow(at({2026, 12, 15}));
    EXPECT_TRUE(db.UpdateWallet(1, "Portfel", 600));
    EXPECT_EQ(names(backups::List(folder.path())), QStringList{"2026-12-15"});
    // The successful copy adds no notice.
    EXPECT_EQ(notices.texts.size(), 2);
}

// A restore writes exactly the copy's files, the orders file included, or removes the orders
// file when the copy had none.
TEST_F(BackupsTest, RestoreEqualsTheCopyByteForByte) {
    platform::setNow(at({2026, 12, 12}));
    {
        TDataBase db(folder.path());
        db.AddWallet("Alfa", 1000);
        db.Buy("KGHM", "Alfa", "WIG20", "2026-12-12 10:00:00", 150.5, 3, 454.5, 3);
    }
    // Orders files as the program writes them: one active limit purchase, then another.
    const auto ordersOf = [](const char* company, qint64 limit) {
        orderfile::TOrder order;
        order.number = 1;
        order.shares = 10;
        order.limit = limit;
        // Order fields filled only to make a well-formed file that differs from company to
        // company.
        order.reserved = limit * 10 + 300;
        order.lastDay = 20261212;
        order.walletNumber = 1;
        order.company = QString::fromLatin1(company);
        order.index = QStringLiteral("WIG20");
        order.wallet = QStringLiteral("Alfa");
        return orderfile::Encode({order});
    };
    ASSERT_TRUE(orderfile::WellFormed(ordersOf("KGHM", 14000)));
    writeFile(path("zlecenia.dat"), ordersOf("KGHM", 14000));
    const backups::Result made =
        backups::Make(folder.path(), backups::When::BeforeReplace, QDate(2026, 12, 12));
    ASSERT_TRUE(made.ok);
    ASSERT_EQ(made.made, copyPath("2026-12-12"));
    const auto saved = filesOf(made.made);
    // Four files: the three record files and the orders file.
    ASSERT_EQ(saved.size(), 4u);
    EXPECT_EQ(saved, filesOf(folder.path()));
    // Unchanged since the newest copy: no second copy of the same files.
    EXPECT_TRUE(backups::Make(folder.path(), backups::When::BeforeReplace, QDate(2026, 12, 12))
                    .made.isEmpty());

    {
        TDataBase db(folder.path());
        db.AddWallet("Beta", 5);
        db.DeleteBuy(db.Get(0).ID);
    }
    writeFile(path("zlecenia.dat"), ordersOf("ORLEN", 6000));
    // Guards the test: the folder must really differ from the copy before the restore.
    ASSERT_NE(filesOf(folder.path()), saved);
    ASSERT_TRUE(backups::Restore(backups::Read(made.made), folder.path()));
    EXPECT_EQ(filesOf(folder.path()), saved);

    // A copy made before there were orders takes the orders away with it.
    QFile::remove(path("zlecenia.dat"));
    const backups::Result second =
        backups::Make(folder.path(), backups::When::BeforeReplace, QDate(2026, 12, 12));
    ASSERT_EQ(second.made, copyPath("2026-12-12_2"));
    writeFile(path("zlecenia.dat"), ordersOf("PKOBP", 4000));
    ASSERT_TRUE(backups::Restore(backups::Read(second.made), folder.path()));
    EXPECT_EQ(filesOf(folder.path()), filesOf(second.made));
    // Restoring a copy with no orders file removes the current one.
    EXPECT_FALSE(QFileInfo::exists(path("zlecenia.dat")));

    // A copy that does not read whole restores nothing.
    writeFile(QDir(second.made).filePath("transakcje.dat"), "partial");
    const auto before = filesOf(folder.path());
    EXPECT_FALSE(backups::Read(second.made).whole);
    EXPECT_FALSE(backups::Restore(backups::Read(second.made), folder.path()));
    // A refused restore leaves the data folder untouched.
    EXPECT_EQ(filesOf(folder.path()), before);
}

// The command: the question with "Nie" by default, the current state kept as a copy first, the
// program's state loaded again from the restored files.
TEST(BackupRestoreCommand, AsksSavesTheCurrentStateAndReloads) {
    TempFolders folders;
    MessageRecorder messages;
    ProgramState state;
    platform::setNow(at({2026, 12, 12}));
    // The first load creates the starting wallet.
    state.Load(); // "Mój pierwszy portfel"
    platform::setNow(at({2026, 12, 13}));
    // The day's first change copies the state as loaded, with one wallet.
    ASSERT_TRUE(state.DataBase().AddWallet("Druga", 10)); // the day's first change: a copy
    const std::vector<backups::Copy> copies = backups::List(folders.data());
    ASSERT_EQ(names(copies), QStringList{"2026-12-13"});
    const auto copied = filesOf(copies[0].path);
    const auto current = filesOf(folders.data());

    messages.answerNext(platform::Answer::No);
    // Answering No returns false, changes nothing and makes no copy.
    EXPECT_FALSE(datafile::RestoreCommand(state, copies[0]));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].defaultButton, platform::Answer::No);
    // The counts in the question come from the copy's files: one wallet, no transactions.
    EXPECT_EQ(messages.shown()[0].text,
              "Czy na pewno chcesz przywrócić dane z kopii z dnia 2026-12-13 (portfele: 1, "
              "transakcje: 0)? Obecne portfele, posiadane akcje i historia transakcji zostaną "
              "zastąpione; przedtem zostaną zapisane jako kopia.");
    EXPECT_EQ(filesOf(folders.data()), current);
    EXPECT_EQ(backups::List(folders.data()).size(), 1u);

    messages.clear();
    QSignalSpy reloaded(&state, &ProgramState::reloaded);
    EXPECT_TRUE(datafile::RestoreCommand(state, copies[0]));
    EXPECT_EQ(messages.texts().last(), "Dane z kopii z dnia 2026-12-13 zostały przywrócone.");
    // The state reloads exactly once from the restored files.
    EXPECT_EQ(reloaded.count(), 1);
    EXPECT_EQ(state.DataBase().GetWalletCount(), 1);
    EXPECT_EQ(filesOf(folders.data()), copied);
    // What was replaced is the day's second copy.
    const std::vector<backups::Copy> after = backups::List(folders.data());
    // The state the restore replaced became the day's second copy, listed before the first.
    ASSERT_EQ(names(after), (QStringList{"2026-12-13_2", "2026-12-13"}));
    EXPECT_EQ(filesOf(after[0].path), current);
    state.Shutdown();
    // Shutting down must not write the pre-restore state back over the restored files.
    EXPECT_EQ(filesOf(folders.data()), copied);
    // This test has no fixture TearDown, so it releases the clock itself.
    platform::setNow(std::nullopt);
}

// Over record files the session refused (it runs read only) the command restores as well: the
// refused files are kept aside, not copied.
TEST(BackupRestoreCommand, RestoresOverRecordFilesTheSessionRefused) {
    TempFolders folders;
    MessageRecorder messages;
    ProgramState state;
    platform::setNow(at({2026, 12, 12}));
    state.Load();
    platform::setNow(at({2026, 12, 13}));
    ASSERT_TRUE(state.DataBase().AddWallet("Druga", 10));
    const backups::Copy copy = backups::List(folders.data()).front();
    const QString wallets = QDir(folders.data()).filePath("portfele.dat");
    QFile::remove(wallets);
    // A folder with contents replaces the wallets file, so the file cannot be read.
    ASSERT_TRUE(QDir().mkpath(QDir(wallets).filePath("x")));
    // Declining the restore offered at load leaves the session running read only.
    messages.answerNext(platform::Answer::No); // not at start
    state.Load();
    ASSERT_TRUE(state.DataBase().readOnly());
    messages.clear();
    EXPECT_TRUE(datafile::RestoreCommand(state, copy));
    EXPECT_EQ(messages.texts().last(), "Dane z kopii z dnia 2026-12-13 zostały przywrócone.");
    // After the restore the database may be written again.
    EXPECT_FALSE(state.DataBase().readOnly());
    EXPECT_EQ(state.DataBase().GetWalletCount(), 1);
    EXPECT_EQ(filesOf(folders.data()), filesOf(copy.path));
    const QStringList aside =
        QDir(backups::CopiesFolder(folders.data())).entryList({"uszkodzone-*"}, QDir::Dirs);
    ASSERT_EQ(aside.size(), 1);
    // The refused folder is kept aside as it was, contents included.
    EXPECT_TRUE(
        QFileInfo(
            QDir(backups::CopiesFolder(folders.data())).filePath(aside[0] + "/portfele.dat/x"))
            .isDir());
    // The aside folder does not count as a copy.
    EXPECT_EQ(backups::List(folders.data()).size(), 1u);
    platform::setNow(std::nullopt);
}

// Record files that do not read whole are reported at start with the newest copy that does;
// taking it keeps the damaged files in "kopie" as they were.
TEST_F(BackupsTest, DamagedRecordFilesOfferTheNewestReadableCopy) {
    struct Damage {
        const char* what;
        const char* file;
        std::function<void(const QString&)> make;
        QString reason;
    };
    const Damage damages[] = {
        {"a partial record", "transakcje.dat",
         [](const QString& p) { writeFile(p, readFile(p) + "cut"); },
         "jest uszkodzony: kończy się niepełnym rekordem"},
        {"a folder in its place", "portfele.dat",
         [](const QString& p) {
             QFile::remove(p);
             QDir().mkpath(QDir(p).filePath("x"));
         },
         "nie jest zwykłym plikiem"},
        {"far too large", "inwestycje.dat",
         [](const QString& p) { writeFile(p, QByteArray(TDataBase::MaxFileBytes(0) + 1, 'x')); },
         "jest za duży"},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        QTemporaryDir dir;
        const auto file = [&](const QString& name) { return QDir(dir.path()).filePath(name); };
        platform::setNow(at({2026, 12, 11}));
        {
            TDataBase db(dir.path());
            db.AddWallet("Alfa", 1000);
            db.Buy("KGHM", "Alfa", "WIG20", "2026-12-11 10:00:00", 150.5, 3, 454.5, 3);
        }
        // The Dec 11 copy holds one wallet and one transaction.
        ASSERT_TRUE(backups::Make(dir.path(), backups::When::BeforeReplace, {2026, 12, 11}).ok);
        {
            TDataBase db(dir.path());
            db.AddWallet("Beta", 1000);
        }
        // The newer copy is damaged too: the older one is offered.
        ASSERT_TRUE(backups::Make(dir.path(), backups::When::BeforeReplace, {2026, 12, 12}).ok);
        const QString damagedCopy = QDir(backups::CopiesFolder(dir.path())).filePath("2026-12-12");
        // The newer copy's wallets file is spoilt, so NewestWhole must skip it.
        writeFile(QDir(damagedCopy).filePath("portfele.dat"), "cut");
        const auto whole = filesOf(backups::CopiesFolder(dir.path()) + "/2026-12-11");
        damage.make(file(damage.file));
        const auto damaged = filesOf(dir.path());

        ASSERT_TRUE(backups::NewestWhole(dir.path()));
        EXPECT_EQ(backups::NewestWhole(dir.path())->name, "2026-12-11");
        const QString reason =
            QStringLiteral("Plików danych nie da się odczytać w całości: %1 (%2).")
                .arg(QDir::toNativeSeparators(file(damage.file)), damage.reason);
        EXPECT_EQ(backups::Damage(dir.path()), reason);

        messages.clear();
        messages.answerNext(platform::Answer::No);
        // Declining leaves the damaged files exactly as they were.
        EXPECT_FALSE(datafile::OfferRestoreAtStart(dir.path()));
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].defaultButton, platform::Answer::No);
        EXPECT_EQ(messages.shown()[0].text,
                  reason + "\n\nCzy przywrócić najnowszą kopię zapasową, która daje się odczytać "
                           "w całości: z dnia 2026-12-11 (portfele: 1, transakcje: 1)? Obecne "
                           "pliki danych zostaną zachowane w folderze kopii.");
        EXPECT_EQ(filesOf(dir.path()), damaged);

        messages.clear();
        // The clock's 08:15:00 gives the aside folder its name.
        platform::setNow(QDateTime({2026, 12, 13}, {8, 15, 0}));
        EXPECT_TRUE(datafile::OfferRestoreAtStart(dir.path()));
        const QString aside =
            QDir(backups::CopiesFolder(dir.path())).filePath("uszkodzone-2026-12-13-081500");
        EXPECT_EQ(messages.texts().last(),
                  "Przywrócono kopię z dnia 2026-12-11. Uszkodzone pliki danych zachowano w "
                  "folderze " +
                      QDir::toNativeSeparators(aside) + ".");
        // The data folder now equals the Dec 11 copy.
        EXPECT_EQ(filesOf(dir.path()), whole);
        // The damaged files are kept byte for byte, even a folder standing in for a file.
        EXPECT_EQ(filesOf(aside), damaged);
        EXPECT_TRUE(QFileInfo(QDir(aside).filePath(damage.file)).exists());
        EXPECT_TRUE(backups::Damage(dir.path()).isEmpty());
        // The folder of damaged files is no copy.
        EXPECT_EQ(names(backups::List(dir.path())), (QStringList{"2026-12-12", "2026-12-11"}));
    }
}

// Killing a process that makes and rotates copies (SIGKILL at random moments) never leaves a
// named copy that is not whole; the next copy clears what the killed one left.
TEST_F(BackupsTest, KilledMidCopyLeavesNoHalfCopy) {
    // A fixed seed, so the kill moments repeat from run to run.
    std::mt19937 random(20261213);
    QElapsedTimer total;
    total.start();
    int copiesSeen = 0;
    // At most 40 kills, and no new one after 20 s.
    for (int trial = 0; trial < 40 && total.elapsed() < 20000; ++trial) {
        SCOPED_TRACE(trial);
        QProcess child;
        // The child makes and rotates copies in the fixture's folder until it is killed.
        child.start(QStringLiteral(TRADE_CHILD), {"backup", folder.path()});
        ASSERT_TRUE(child.waitForStarted(10000));
        QThread::usleep(std::uniform_int_distribution<>(5000, 80000)(random));
        ::kill(pid_t(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(10000));
        // CrashExit confirms the child was killed rather than finishing first.
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "exit code " << child.exitCode();

        const std::vector<backups::Copy> copies = backups::List(folder.path());
        // Rotation never leaves more copies than the kept days plus the kept month ends.
        EXPECT_LE(copies.size(), std::size_t(backups::KeptDays + backups::KeptMonthEnds));
        copiesSeen = std::max(copiesSeen, int(copies.size()));
        for (const backups::Copy& copy : copies) {
            SCOPED_TRACE(copy.name.toStdString());
            const backups::Contents contents = backups::Read(copy.path);
            ASSERT_TRUE(contents.whole);
            ASSERT_EQ(filesOf(copy.path).size(), 4u);
            // Every file of the copy was written for the copy's own day.
            const QByteArray day = copy.date.toString("yyyyMMdd").toLatin1();
            // Bytes 1 to 8 of each record file hold the day; byte 0 is skipped.
            for (const QByteArray* table : {&contents.content.lots, &contents.content.transactions,
                                            &contents.content.wallets})
                EXPECT_EQ(table->mid(1, 8), day);
            ASSERT_TRUE(contents.orders);
            const auto orders = orderfile::Decode(*contents.orders);
            ASSERT_TRUE(orders && orders->size() == 1u);
            // The single order's company name also carries the day.
            EXPECT_EQ(orders->front().company.toLatin1(), day);
        }
    }
    // At least one kill came after a copy was complete, so the checks above were exercised.
    EXPECT_GT(copiesSeen, 0);
    // The next copy is made for the day after the newest one, or for a fixed day when there is
    // none.
    const QDate next = backups::List(folder.path()).empty()
                           ? QDate(2027, 1, 1)
                           : backups::List(folder.path()).front().date.addDays(1);
    ASSERT_TRUE(backups::Make(folder.path(), backups::When::BeforeReplace, next).ok);
    // The finished copy has cleared every hidden entry a killed copy left.
    EXPECT_TRUE(QDir(backups::CopiesFolder(folder.path()))
                    .entryList({".*"}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                    .isEmpty());
}

} // namespace
