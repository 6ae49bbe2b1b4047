// The database's commits: all files of an operation or none, across kills, full disks and
// things that are not record files.
#include "TestSupport.h"
#include "data/DataBase.h"
#include "data/DataSwap.h"
#include "trade/Orders.h"
#include "trade/Trading.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using testing_support::MessageRecorder;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

struct CommitTest : ::testing::Test {
    QTemporaryDir folder;
    MessageRecorder messages;
    QString file(const QString& name) const { return QDir(folder.path()).filePath(name); }
    QStringList entries() const {
        return QDir(folder.path())
            .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

TEST_F(CommitTest, StartFinishesAMarkedCommitAndDiscardsAnUnmarkedOne) {
    {
        TDataBase db(folder.path());
        db.AddWallet("old", 1);
        db.Buy("A", "old", "WIG", "d", 1, 1, 1, 1);
    }
    const QByteArray oldLots = readFile(file("inwestycje.dat"));
    const QByteArray newWallets = QByteArray(272, '\0').replace(0, 4, "\x03new");

    // Killed after the mark: the new wallet file counts, the lots stay (not in the commit).
    writeFile(file("portfele.dat.new"), newWallets);
    writeFile(file("tarvelio.commit"), "portfele.dat\n");
    // Leftovers of interrupted saves, and files that are none of ours.
    writeFile(file("transakcje.dat.aB3xY9"), "partial");
    writeFile(file("tarvelio.commit.tmp"), "inwe");
    writeFile(file("notatki.dat.aB3xY9"), "mine");
    {
        TDataBase db(folder.path());
        EXPECT_EQ(db.GetWallet(1).Name, "new");
        EXPECT_EQ(db.GetCount(), 1);
        db.Abandon();
    }
    EXPECT_EQ(readFile(file("portfele.dat")), newWallets);
    EXPECT_EQ(readFile(file("inwestycje.dat")), oldLots);
    EXPECT_EQ(entries(), QStringList({"inwestycje.dat", "notatki.dat.aB3xY9", "portfele.dat",
                                      "transakcje.dat"}));

    // Killed before the mark: the new files are dropped, the old ones stay.
    writeFile(file("inwestycje.dat.new"), QByteArray());
    writeFile(file("portfele.dat.new"), QByteArray());
    {
        TDataBase db(folder.path());
        EXPECT_EQ(db.GetCount(), 1);
        EXPECT_EQ(db.GetWallet(1).Name, "new");
        db.Abandon();
    }
    EXPECT_EQ(readFile(file("inwestycje.dat")), oldLots);
    EXPECT_FALSE(QFile::exists(file("inwestycje.dat.new")));
    EXPECT_FALSE(QFile::exists(file("portfele.dat.new")));

    // A marked removal (data reset) is finished as well; a mark naming other files is ignored.
    writeFile(file("tarvelio.commit"), "-inwestycje.dat\n-transakcje.dat\n-portfele.dat\n"
                                       "../elsewhere\n");
    TDataBase db(folder.path());
    EXPECT_EQ(db.GetCount() + db.GetTransactionCount() + db.GetWalletCount(), 0);
    db.Abandon();
    EXPECT_EQ(entries(), QStringList({"notatki.dat.aB3xY9"}));
    EXPECT_TRUE(messages.shown().empty());
}

// A reader (the tax summary from the command line) changes nothing in the folder, even the
// unfinished commit of a copy that is running there now.
TEST_F(CommitTest, AReadOnlyOpenTouchesNothing) {
    {
        TDataBase db(folder.path());
        db.AddWallet("Portfel", 1000);
    }
    writeFile(file("inwestycje.dat.new"), QByteArray(216, 'x'));
    writeFile(file("tarvelio.commit.tmp"), "inwestycje.dat\n");
    std::map<QString, QByteArray> before;
    for (const QString& name : entries())
        before[name] = readFile(file(name));
    {
        const TDataBase reader(folder.path(), TDataBase::Mode::ReadOnly);
        EXPECT_EQ(reader.GetWallet(1).Name, "Portfel");
    }
    std::map<QString, QByteArray> after;
    for (const QString& name : entries())
        after[name] = readFile(file(name));
    EXPECT_EQ(after, before);
}

TEST_F(CommitTest, ATransactionIsOneCommitOrNothing) {
    TDataBase db(folder.path());
    db.AddWallet("P", 100);
    const QByteArray lots = readFile(file("inwestycje.dat"));
    const QByteArray wallets = readFile(file("portfele.dat"));
    {
        // Not committed: the tables return to what they were, nothing is written.
        TDataBase::Transaction t(db);
        EXPECT_FALSE(db.Buy("A", "P", "WIG", "d", 1, 1, 1, 1).isEmpty());
        EXPECT_TRUE(db.UpdateWallet(1, "P", 99));
        EXPECT_EQ(db.GetCount(), 1);
        EXPECT_EQ(readFile(file("inwestycje.dat")), lots); // nothing on disk before the commit
    }
    EXPECT_EQ(db.GetCount(), 0);
    EXPECT_EQ(db.GetTransactionCount(), 0);
    EXPECT_DOUBLE_EQ(db.GetWallet(1).Capital, 100);
    EXPECT_EQ(readFile(file("portfele.dat")), wallets);
    {
        TDataBase::Transaction t(db);
        db.Buy("A", "P", "WIG", "d", 1, 1, 1, 1);
        db.UpdateWallet(1, "P", 99);
        EXPECT_TRUE(t.Commit());
    }
    TDataBase again(folder.path());
    EXPECT_EQ(again.GetCount(), 1);
    EXPECT_EQ(again.GetTransactionCount(), 1);
    EXPECT_DOUBLE_EQ(again.GetWallet(1).Capital, 99);
    again.Abandon();
    EXPECT_EQ(entries(), QStringList({"inwestycje.dat", "portfele.dat", "transakcje.dat"}));
}

TEST_F(CommitTest, ALinkedRecordFileStaysALink) {
    QTemporaryDir elsewhere;
    const QString target = QDir(elsewhere.path()).filePath("portfele.dat");
    writeFile(target, QByteArray());
    ASSERT_TRUE(QFile::link(target, file("portfele.dat")));
    {
        TDataBase db(folder.path());
        EXPECT_TRUE(db.AddWallet("P", 1));
    }
    EXPECT_TRUE(QFileInfo(file("portfele.dat")).isSymLink());
    EXPECT_EQ(readFile(target).size(), 272);
}

// Things in a record file's place that are not record files: nothing hangs, nothing is read or
// written, and the user is told.
TEST_F(CommitTest, OnlyRegularFilesOfASaneSizeAreRead) {
    const QByteArray wallets(272, '\0');
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
    };
    const Case cases[] = {
        {"FIFO", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p), 0600), 0); }},
        {"/dev/zero", [](const QString& p) { ASSERT_TRUE(QFile::link("/dev/zero", p)); }},
        {"folder", [](const QString& p) { ASSERT_TRUE(QDir().mkdir(p)); }},
        {"too large",
         [](const QString& p) {
             writeFile(p, QByteArray(4 * TDataBase::MaxTransactions * TRecord::Size + 216, 'x'));
         }},
        {"10 GB sparse",
         [](const QString& p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             ASSERT_TRUE(f.resize(qint64(10) << 30));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString transactions = QDir(dir.path()).filePath("transakcje.dat");
        c.make(transactions);
        writeFile(QDir(dir.path()).filePath("portfele.dat"), wallets);
        const QFileInfo before(transactions);
        messages.clear();
        QElapsedTimer timer;
        timer.start();
        {
            TDataBase db(dir.path());
            EXPECT_LT(timer.elapsed(), 2000);
            EXPECT_TRUE(db.readOnly());
            EXPECT_EQ(db.GetWalletCount(), 0); // the files belong together: none is shown
            ASSERT_EQ(messages.shown().size(), 1u);
            EXPECT_EQ(messages.shown()[0].text, db.refusedText());
            EXPECT_TRUE(messages.shown()[0].text.contains("transakcje.dat"));
            EXPECT_FALSE(db.AddWallet("P", 1)); // and nothing is written over them
            EXPECT_EQ(messages.texts().last(), TDataBase::ReadOnlyText());
            EXPECT_EQ(db.GetWalletCount(), 0);
            TDataBase::Transaction t(db);
            EXPECT_TRUE(db.AddWallet("P", 1)); // joined: written by the commit
            EXPECT_FALSE(t.Commit());
            EXPECT_EQ(db.GetWalletCount(), 0); // undone at once
            EXPECT_FALSE(t.Commit());
        }
        // A reader is told the same, without a box.
        messages.clear();
        {
            const TDataBase reader(dir.path(), TDataBase::Mode::ReadOnly);
            EXPECT_TRUE(reader.refusedText().contains("transakcje.dat"));
            EXPECT_EQ(reader.GetWalletCount(), 0);
        }
        EXPECT_TRUE(messages.texts().isEmpty());
        const QFileInfo after(transactions);
        EXPECT_EQ(after.isFile(), before.isFile());
        EXPECT_EQ(after.isSymLink(), before.isSymLink());
        EXPECT_EQ(after.size(), before.size());
        EXPECT_EQ(readFile(QDir(dir.path()).filePath("portfele.dat")), wallets);
    }
}

QString childProgram() {
    return QStringLiteral(TRADE_CHILD);
}

// Record files replaced by another program after they were read are not written over: the
// trade is refused, this session's records (with the trade) go to a folder beside them, and
// nothing is written to the record files afterwards, not even at the end.
TEST_F(CommitTest, FilesChangedByAnotherProgramAreNotOverwritten) {
    {
        TDataBase db(folder.path());
        db.AddWallet("Portfel", 1000);
    }
    auto db = std::make_unique<TDataBase>(folder.path());
    {
        TDataBase other(folder.path());
        other.AddWallet("Inny", 500);
        other.Abandon();
    }
    const QByteArray theirs = readFile(file("portfele.dat"));
    EXPECT_EQ(db->Buy("A", "Portfel", "WIG", "d", 10, 2, 20, 1), "");
    EXPECT_EQ(db->GetCount(), 0);
    ASSERT_TRUE(db->conflict());
    const QString beside = db->conflictFolder();
    ASSERT_FALSE(beside.isEmpty());
    EXPECT_EQ(messages.texts(), QStringList{TDataBase::ConflictText(beside)});
    EXPECT_TRUE(TDataBase::ConflictText(beside).contains(QDir::toNativeSeparators(beside)));
    {
        // The session's records as the user was told they are: without the refused purchase.
        TDataBase saved(beside);
        EXPECT_EQ(saved.GetCount(), 0);
        EXPECT_EQ(saved.GetTransactionCount(), 0);
        EXPECT_EQ(saved.GetWallet(1).Name, "Portfel");
        saved.Abandon();
    }
    // Later changes are refused with the same explanation; the end writes nothing.
    messages.clear();
    EXPECT_FALSE(db->AddWallet("Trzeci", 1));
    EXPECT_EQ(messages.texts(), QStringList{TDataBase::ConflictText(beside)});
    db.reset();
    EXPECT_EQ(readFile(file("portfele.dat")), theirs);
    EXPECT_TRUE(readFile(file("inwestycje.dat")).isEmpty());

    // Files untouched by others are written as before, also after an own commit.
    messages.clear();
    TDataBase fresh(folder.path());
    EXPECT_NE(fresh.Buy("A", "Inny", "WIG", "d", 10, 2, 20, 1), "");
    EXPECT_NE(fresh.Buy("B", "Inny", "WIG", "d", 10, 2, 20, 1), "");
    EXPECT_FALSE(fresh.conflict());
    EXPECT_TRUE(messages.texts().isEmpty());
}

// A trade refused because another program changed the files leaves beside them exactly what
// this session had committed before it: the lot, its purchase and the lower funds are not there.
TEST_F(CommitTest, TheCopySavedBesideHoldsTheRecordsBeforeTheRefusedTrade) {
    auto db = std::make_unique<TDataBase>(folder.path());
    db->AddWallet("Portfel", 1000);
    trade::PurchaseOrder first{1, "A", "WIG", "2024-03-15 12:00:00", 10, 2, 22.5, 2.5};
    ASSERT_TRUE(trade::RecordPurchase(*db, first, 1000));
    std::map<QString, QByteArray> committed;
    for (const char* name : {"inwestycje.dat", "transakcje.dat", "portfele.dat"})
        committed[name] = readFile(file(name));
    {
        TDataBase other(folder.path());
        other.AddWallet("Inny", 500);
        other.Abandon();
    }
    trade::PurchaseOrder second{1, "B", "WIG", "2024-03-15 12:01:00", 20, 3, 62.5, 2.5};
    EXPECT_FALSE(trade::RecordPurchase(*db, second, db->GetWallet(1).Capital));
    ASSERT_TRUE(db->conflict());
    const QString beside = db->conflictFolder();
    ASSERT_FALSE(beside.isEmpty());
    for (const auto& [name, bytes] : committed)
        EXPECT_EQ(readFile(QDir(beside).filePath(name)), bytes) << name.toStdString();
    // The session itself shows the same: the refused purchase undone.
    EXPECT_EQ(db->GetCount(), 1);
    EXPECT_DOUBLE_EQ(db->GetWallet(1).Capital, 1000 - 22.5);
}

// A reader (the tax summary) takes a marked but unfinished commit as committed, as the next
// start would finish it, and leaves the folder as it is.
TEST_F(CommitTest, AReaderTakesAMarkedCommitAsCommitted) {
    {
        TDataBase db(folder.path());
        db.AddWallet("Stary", 1000);
        db.AddWallet("Usuwany", 10);
    }
    QTemporaryDir newer;
    {
        TDataBase db(newer.path());
        db.AddWallet("Nowy", 2000);
        db.Buy("A", "Nowy", "WIG", "d", 10, 2, 20, 1);
    }
    // Killed after the mark: the lots and portfolios still to move, the transactions moved.
    writeFile(file("inwestycje.dat.new"), readFile(QDir(newer.path()).filePath("inwestycje.dat")));
    writeFile(file("portfele.dat.new"), readFile(QDir(newer.path()).filePath("portfele.dat")));
    writeFile(file("transakcje.dat"), readFile(QDir(newer.path()).filePath("transakcje.dat")));
    writeFile(file("tarvelio.commit"), "inwestycje.dat\ntransakcje.dat\nportfele.dat\n");
    std::map<QString, QByteArray> before;
    for (const QString& name : entries())
        before[name] = readFile(file(name));
    {
        const TDataBase reader(folder.path(), TDataBase::Mode::ReadOnly);
        EXPECT_TRUE(reader.refusedText().isEmpty());
        ASSERT_EQ(reader.GetWalletCount(), 1);
        EXPECT_EQ(reader.GetWallet(1).Name, "Nowy");
        EXPECT_EQ(reader.GetCount(), 1);
        EXPECT_EQ(reader.GetTransactionCount(), 1);
    }
    std::map<QString, QByteArray> after;
    for (const QString& name : entries())
        after[name] = readFile(file(name));
    EXPECT_EQ(after, before);

    // A mark that removes the files (a reset) reads as empty; an unmarked commit does not count.
    writeFile(file("tarvelio.commit"), "-inwestycje.dat\n-transakcje.dat\n-portfele.dat\n");
    EXPECT_EQ(TDataBase(folder.path(), TDataBase::Mode::ReadOnly).GetTransactionCount(), 0);
    QFile::remove(file("tarvelio.commit"));
    const TDataBase unmarked(folder.path(), TDataBase::Mode::ReadOnly);
    ASSERT_EQ(unmarked.GetWalletCount(), 2);
    EXPECT_EQ(unmarked.GetWallet(1).Name, "Stary");
}

// A full disk during a purchase (a file size limit in a child process): the purchase is refused
// with the message, the tables in memory are as before and the files are untouched.
TEST_F(CommitTest, AFullDiskRefusesTheTradeAndChangesNothing) {
    {
        TDataBase db(folder.path());
        db.AddWallet("Portfel", 1000);
        for (int i = 0; i < 4; ++i)
            db.Buy("A", "Portfel", "WIG", "d", 1, 1, 1, 1);
    }
    std::map<QString, QByteArray> before;
    for (const QString& name : entries())
        before[name] = readFile(file(name));
    // No room for the new files of five lots and five transactions.
    QProcess child;
    child.start(childProgram(), {"full", folder.path(), "1000"});
    ASSERT_TRUE(child.waitForFinished(20000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit); // not killed by SIGXFSZ
    EXPECT_EQ(child.exitCode(), 0);
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    EXPECT_EQ(out, "message " + TDataBase::SaveFailedText() +
                       "\nrefused\nlots 4 transactions 4 funds 1000.00\n");
    std::map<QString, QByteArray> after;
    for (const QString& name : entries())
        after[name] = readFile(file(name));
    EXPECT_EQ(after, before);
}

// Killing a trading process at random moments (SIGKILL) never leaves the three files out of
// step: every lot has its purchase, every sale its purchase, the funds are the start less the
// purchases plus the sales, and no trade that was on disk is lost.
TEST_F(CommitTest, KilledMidTradeTheFilesStayInStep) {
    std::mt19937 random(20261212);
    int previousTransactions = 0;
    int trials = 0;
    QElapsedTimer total;
    total.start();
    for (; trials < 60 && total.elapsed() < 30000; ++trials) {
        SCOPED_TRACE(trials);
        QProcess child;
        child.start(childProgram(), {"loop", folder.path(), QString::number(random())});
        ASSERT_TRUE(child.waitForStarted(10000));
        QThread::usleep(std::uniform_int_distribution<>(2000, 60000)(random));
        ::kill(pid_t(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(10000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "exit code " << child.exitCode();

        TDataBase db(folder.path());
        db.Abandon();
        if (db.GetWalletCount() == 0)
            continue; // killed before the portfolio was made
        ASSERT_EQ(db.GetWalletCount(), 1);
        std::set<QString> purchases;
        double funds = db.GetWallet(1).Start;
        for (int i = 0; i < db.GetTransactionCount(); ++i) {
            const TRecord t = db.GetTransaction(i);
            if (t.CONSTRAINT.isEmpty()) {
                purchases.insert(t.ID);
            } else {
                EXPECT_TRUE(purchases.count(t.CONSTRAINT)) << "a sale without its purchase";
            }
            funds -= t.Investment; // a purchase: the amount paid; a sale: minus the payout
        }
        for (int i = 0; i < db.GetCount(); ++i)
            EXPECT_TRUE(purchases.count(db.Get(i).ID)) << "a lot without its purchase";
        EXPECT_DOUBLE_EQ(db.GetWallet(1).Capital, funds);
        EXPECT_GE(db.GetTransactionCount(), previousTransactions);
        previousTransactions = db.GetTransactionCount();
        const QStringList left = entries();
        EXPECT_EQ(left.filter(".new").size() + left.filter("commit").size(), 0)
            << left.join(' ').toStdString();
    }
    EXPECT_GE(trials, 20);
    EXPECT_GT(previousTransactions, 20); // the children did trade
    EXPECT_TRUE(messages.shown().empty());
}

// Record-file content of an import: distinct bytes per table, so that a file from one import
// beside one from the other is seen.
TDataSwap::Content importContent(int lots, int transactions, int wallets, char fill) {
    return {QByteArray(lots * TRecord::Size, fill),
            QByteArray(transactions * TRecord::Size, fill),
            QByteArray(wallets * TWallet::Size, fill),
            {}};
}

std::map<QString, QByteArray> folderContent(const CommitTest& test) {
    std::map<QString, QByteArray> content;
    for (const QString& name : test.entries())
        content[name] = readFile(test.file(name));
    return content;
}

// An import that fails in the middle of its write (a file size limit: the new lots file fits,
// the new transactions file does not) leaves the old files, and nothing beside them.
TEST_F(CommitTest, AnImportThatCannotBeWrittenLeavesTheOldFiles) {
    const TDataSwap::Content old = importContent(1, 2, 1, 'o');
    ASSERT_EQ(TDataSwap::Replace(old, folder.path()), TDataSwap::Written::Ok);
    const std::map<QString, QByteArray> before = folderContent(*this);
    ASSERT_EQ(before.size(), 3u);
    QTemporaryDir other;
    const QString exchange = QDir(other.path()).filePath("nowe.bt");
    writeFile(exchange, TDataSwap::Pack(importContent(2, 30, 2, 'n')));
    QProcess child;
    child.start(childProgram(), {"import", folder.path(), "2000", exchange});
    ASSERT_TRUE(child.waitForFinished(20000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(child.readAllStandardOutput()),
              "message " + TDataBase::SaveFailedText() + "\nunchanged\n");
    EXPECT_EQ(folderContent(*this), before);
}

// A program killed at random moments while importing one exchange file after another leaves,
// once started again, the three files of one import or of the other, never a mix.
TEST_F(CommitTest, KilledMidImportTheFilesAreOneImportWhole) {
    QTemporaryDir other;
    const TDataSwap::Content imports[] = {importContent(3, 40, 2, 'a'),
                                          importContent(5, 25, 4, 'b')};
    const QString files[] = {QDir(other.path()).filePath("a.bt"),
                             QDir(other.path()).filePath("b.bt")};
    for (int i = 0; i < 2; ++i)
        writeFile(files[i], TDataSwap::Pack(imports[i]));
    ASSERT_EQ(TDataSwap::Replace(imports[1], folder.path()), TDataSwap::Written::Ok);
    std::mt19937 random(20261213);
    std::set<int> seen;
    int trials = 0;
    QElapsedTimer total;
    total.start();
    for (; trials < 40 && total.elapsed() < 30000; ++trials) {
        SCOPED_TRACE(trials);
        QProcess child;
        child.start(childProgram(), {"swap", folder.path(), files[0], files[1]});
        ASSERT_TRUE(child.waitForStarted(10000));
        // Kills land ever later while one outcome has not been seen, so that on a loaded machine
        // (a sanitizer build, a parallel run) the children still get through whole imports.
        const int stretch = seen.size() < 2 ? 1 + trials / 8 : 1;
        QThread::usleep(std::uniform_int_distribution<>(2000, 40000)(random) * stretch);
        ::kill(pid_t(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(10000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "exit code " << child.exitCode();

        TDataBase(folder.path()).Abandon(); // the start: a marked commit is finished
        const QByteArray lots = readFile(file("inwestycje.dat"));
        const QByteArray transactions = readFile(file("transakcje.dat"));
        const QByteArray wallets = readFile(file("portfele.dat"));
        int whole = -1;
        for (int i = 0; i < 2; ++i)
            if (lots == imports[i].lots && transactions == imports[i].transactions &&
                wallets == imports[i].wallets)
                whole = i;
        ASSERT_NE(whole, -1) << "lots " << lots.size() << " transactions " << transactions.size()
                             << " portfolios " << wallets.size();
        seen.insert(whole);
        EXPECT_EQ(entries(), QStringList({"inwestycje.dat", "portfele.dat", "transakcje.dat"}));
    }
    EXPECT_GE(trials, 10);
    EXPECT_EQ(seen.size(), 2u); // the children did import, both files
    EXPECT_TRUE(messages.shown().empty());
}

// An order execution killed at each of its commit points, one after another: once started again
// the record files and the orders file are in step, and each order executed once or not at all;
// the next check executes what was not, and nothing twice.
TEST_F(CommitTest, AnOrderExecutionKilledAtEachCommitPointRunsOnceOrNotAtAll) {
    // The fixture: a purchase order for KGHM and a stop loss on ORLEN shares held.
    const QDateTime placed(QDate(2026, 12, 9), QTime(10, 0));
    {
        TDataBase db(folder.path());
        ASSERT_TRUE(db.AddWallet(QStringLiteral("Portfel"), 100000));
        trade::PurchaseOrder p;
        p.wallet = 1;
        p.company = QStringLiteral("ORLEN");
        p.index = QStringLiteral("WIG20");
        p.dateTime = QStringLiteral("2026-12-01 10:00:00");
        p.price = 60;
        p.shares = 100;
        p.commission = 23.4;
        p.amount = 6023.4;
        ASSERT_TRUE(trade::RecordPurchase(db, p, 100000));
        orders::Request buy;
        buy.kind = orders::Kind::Limit;
        buy.validity = orders::Validity::UntilCancelled;
        buy.wallet = 1;
        buy.company = QStringLiteral("KGHM");
        buy.shares = 10;
        buy.limit = 50;
        ASSERT_EQ(orders::Place(db, buy, {0.39, 3}, placed).outcome, orders::Outcome::Ok);
        orders::Request stop;
        stop.kind = orders::Kind::StopLoss;
        stop.side = orders::Side::Sell;
        stop.validity = orders::Validity::UntilCancelled;
        stop.company = QStringLiteral("ORLEN");
        stop.lot = db.Get(0).ID;
        stop.shares = 100;
        stop.trigger = 55;
        ASSERT_EQ(orders::Place(db, stop, {0.39, 3}, placed).outcome, orders::Outcome::Ok);
    }
    const std::map<QString, QByteArray> start = folderContent(*this);
    ASSERT_EQ(start.size(), 4u);
    const auto restore = [&] {
        for (const QString& name : entries())
            QFile::remove(file(name));
        for (const auto& [name, bytes] : start)
            writeFile(file(name), bytes);
    };
    const auto runChild = [&](int killAt) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        testing_support::Preload(env, QStringLiteral(KILL_AT));
        env.insert(QStringLiteral("KILL_AT_CALL"), QString::number(killAt));
        child.setProcessEnvironment(env);
        child.start(childProgram(), {"orders", folder.path(), "5000"});
        EXPECT_TRUE(child.waitForFinished(20000));
        return child.exitStatus() == QProcess::CrashExit;
    };
    int killed = 0;
    std::set<int> outcomes; // executed orders seen after a kill
    for (int point = 1; point < 200; ++point) {
        SCOPED_TRACE(point);
        restore();
        if (!runChild(point))
            break; // the check ran to its end: every point was tried
        ++killed;
        TDataBase db(folder.path()); // the start: a marked commit is finished
        const std::vector<orders::TOrder> all = orders::All(db);
        ASSERT_EQ(all.size(), 2u);
        const bool bought = all[0].state == orders::State::Executed;
        const bool sold = all[1].state == orders::State::Executed;
        // One check is one commit: both orders or neither.
        EXPECT_EQ(bought, sold);
        outcomes.insert(bought ? 1 : 0);
        EXPECT_EQ(db.GetTransactionCount(), bought ? 3 : 1);
        EXPECT_EQ(db.GetCount(), bought ? 1 : 1); // ORLEN sold whole, KGHM bought
        EXPECT_EQ(db.Get(0).Name, bought ? QStringLiteral("KGHM") : QStringLiteral("ORLEN"));
        const double funds = 100000 - 6023.4;
        const double expected = bought ? funds - (500 + 3) + (100 * 50.0 - 19.5) : funds;
        EXPECT_NEAR(db.GetWallet(1).Capital, expected, 0.001);
        // The next check: what was not executed is now, nothing twice.
        orders::Observations seen;
        seen.insert(QStringLiteral("KGHM"), {50, 0, 0});
        seen.insert(QStringLiteral("ORLEN"), {50, 0, 0});
        orders::Check(db, seen, {0.39, 3}, QDateTime(QDate(2026, 12, 9), QTime(11, 5)));
        EXPECT_EQ(db.GetTransactionCount(), 3);
        EXPECT_NEAR(db.GetWallet(1).Capital, funds - 503 + 4980.5, 0.001);
    }
    EXPECT_GE(killed, 8); // every fsync, rename and unlink of the commit and the start
    EXPECT_EQ(outcomes.size(), 2u);
}

} // namespace
