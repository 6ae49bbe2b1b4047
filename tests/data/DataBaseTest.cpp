/*
 * Tests TDataBase against a temporary folder holding its three record files: lots in
 * inwestycje.dat, transactions in transakcje.dat and portfolios in portfele.dat. SetUp pins the
 * clock so identifiers can be predicted. Each test opens a database with open(), drives it through
 * buys, sales, updates and portfolio edits, then checks the tables in memory and the exact bytes
 * on disk. Some tests reset the unique_ptr to close the database and compare what it wrote.
 * MessageRecorder captures the messages the database shows, so refusals and failed saves are
 * checked by their text.
 */
#include "data/DataBase.h"
#include "TestSupport.h"
#include "platform/Clock.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QtEndian>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/resource.h>

using testing_support::MessageRecorder;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

class DataBaseTest : public ::testing::Test {
protected:
    // The clock is pinned before any database exists because identifiers are the current time's
    // fourteen digits plus a two-digit sequence, as the identifier tests show. TearDown hands the
    // real clock back so later tests are not affected.
    void SetUp() override { platform::setNow(QDateTime(QDate(2015, 6, 1), QTime(12, 34, 56))); }
    void TearDown() override { platform::setNow(std::nullopt); }

    QString file(const char* name) const { return QDir(folder.path()).filePath(name); }
    // Each call builds a new TDataBase over the same folder, so a second open() reads whatever the
    // previous one saved.
    std::unique_ptr<TDataBase> open() { return std::make_unique<TDataBase>(folder.path()); }

    QTemporaryDir folder;
    MessageRecorder messages;
};

// A record as Windows wrote it: length-prefixed Windows-1250 strings, little-endian numbers.
QByteArray handMadeLot() {
    // The 216 zero bytes make one lot record. A text field is a length byte followed by its
    // characters: the name at 34 and the index at 55 hold up to 20, the portfolio at 76 up to 80,
    // and the date at 157 up to 20. Then come the price at 184, the count at 192, the amount at
    // 200 and the commission at 208.
    QByteArray raw(216, '\0');
    auto putString = [&](int offset, const QByteArray& bytes) {
        // The length fits in one byte and no terminator is written; the zero fill pads the rest of
        // the field.
        raw[offset] = char(bytes.size());
        raw.replace(offset + 1, bytes.size(), bytes);
    };
    putString(0, "2015060112345601");
    putString(34, "KGHM");
    putString(55, "WIG20");
    putString(76, "M\xF3j pierwszy portfel"); // "Mój" in Windows-1250
    putString(157, "2015-06-01 12:34:56");
    qToLittleEndian(11.5, raw.data() + 184);
    qToLittleEndian<qint32>(100, raw.data() + 192);
    qToLittleEndian(1152.5, raw.data() + 200);
    qToLittleEndian(2.875, raw.data() + 208);
    return raw;
}

// A full table refuses the next record, nothing changes, and the message names the number of
// records the table really holds.
TEST_F(DataBaseTest, AFullTableRefusesTheNextRecordNamingItsRealLimit) {
    auto db = open();
    {
        // All MaxWallets additions are grouped and committed once, and the test stops unless every
        // one succeeded, so the table ends exactly full.
        TDataBase::Transaction fill(*db);
        for (int n = 0; n < TDataBase::MaxWallets; ++n)
            ASSERT_TRUE(db->AddWallet(QStringLiteral("P%1").arg(n), 1));
        ASSERT_TRUE(fill.Commit());
    }
    // One past the limit, AddWallet returns false and leaves the count at MaxWallets. Exactly one
    // message is recorded, with the limit formatted into it.
    EXPECT_FALSE(db->AddWallet(QStringLiteral("Jeszcze jeden"), 1));
    EXPECT_EQ(db->GetWalletCount(), TDataBase::MaxWallets);
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_EQ(messages.texts().first(),
              QStringLiteral("Osiągnięto największą możliwą liczbę portfeli (%1). Operacja nie "
                             "została wykonana.")
                  .arg(TDataBase::MaxWallets));
}

TEST_F(DataBaseTest, ReadsAndWritesTheWindowsRecordLayout) {
    // 217 is not a multiple of the 216-byte record size, so only one whole record can be read.
    writeFile(file("inwestycje.dat"), handMadeLot() + QByteArray(1, 'x')); // 217 bytes
    auto db = open();
    ASSERT_EQ(db->GetCount(), 1); // the trailing partial record is ignored
    const TRecord lot = db->Get(0);
    EXPECT_EQ(lot.ID, "2015060112345601");
    EXPECT_EQ(lot.Name, "KGHM");
    EXPECT_EQ(lot.Index, "WIG20");
    EXPECT_EQ(lot.Wallet, QStringLiteral("Mój pierwszy portfel"));
    EXPECT_EQ(lot.DateTime, "2015-06-01 12:34:56");
    EXPECT_DOUBLE_EQ(lot.Price, 11.5);
    EXPECT_EQ(lot.NumberOf, 100);
    EXPECT_DOUBLE_EQ(lot.Investment, 1152.5);
    EXPECT_DOUBLE_EQ(lot.Tax, 2.875);

    // Written back byte for byte, without the partial record.
    db.reset();
    EXPECT_EQ(readFile(file("inwestycje.dat")), handMadeLot());
}

TEST_F(DataBaseTest, BuyWritesLotAndTransactionWithOneIdentifier) {
    auto db = open();
    // The arguments are name, portfolio, index, date text, price, count, amount and commission.
    // Here 10 × 100 plus 2.5 commission is the 1002.5 amount, which is stored as given.
    const QString id =
        db->Buy(QStringLiteral("ŻYWIEC"), QStringLiteral("Zażółć gęślą"), QStringLiteral("WIG"),
                QStringLiteral("2015-06-01 12:34:56"), 10, 100, 1002.5, 2.5);
    EXPECT_EQ(id, "2015060112345601");
    const TRecord lot = db->GetByID(id);
    const TRecord purchase = db->GetTransactionByID(id);
    for (const TRecord& r : {lot, purchase}) {
        EXPECT_EQ(r.ID, id);
        // A purchase links to nothing, so CONSTRAINT stays empty. A sale stores the sold lot's
        // identifier there, as SaleOfTheOnlyLot checks.
        EXPECT_TRUE(r.CONSTRAINT.isEmpty());
        EXPECT_EQ(r.Name, QStringLiteral("ŻYWIEC"));
        EXPECT_EQ(r.Wallet, QStringLiteral("Zażółć gęślą"));
        EXPECT_EQ(r.NumberOf, 100);
        EXPECT_DOUBLE_EQ(r.Investment, 1002.5);
    }
    // Saved at once: the files on disk hold one record each, the wallet file none.
    const QByteArray bytes = readFile(file("inwestycje.dat"));
    ASSERT_EQ(bytes.size(), 216);
    EXPECT_EQ(readFile(file("transakcje.dat")), bytes);
    EXPECT_TRUE(QFile::exists(file("portfele.dat")));
    EXPECT_EQ(bytes.mid(34, 7), QByteArray("\x06\xAFYWIEC", 7)); // Ż is 0xAF in Windows-1250
    EXPECT_EQ(qFromLittleEndian<double>(bytes.constData() + 184), 10.0);
    // Bytes 178 to 183 lie between the end of the date field and the price, and they must stay
    // zero.
    EXPECT_EQ(bytes.mid(178, 6), QByteArray(6, '\0'));
}

TEST_F(DataBaseTest, TextsAreCutToTheirFields) {
    auto db = open();
    const QString longName(40, QLatin1Char('N'));
    // Texts of 40, 100 and 30 characters are cut to 20, 80 and 20 rather than refused.
    db->Buy(longName, QString(100, QLatin1Char('W')), QStringLiteral("WIG"), QString(30, '1'), 1, 1,
            1, 1);
    const TRecord r = db->Get(0);
    EXPECT_EQ(r.Name.size(), 20);
    EXPECT_EQ(r.Wallet.size(), 80);
    EXPECT_EQ(r.DateTime.size(), 20);
}

TEST_F(DataBaseTest, SaleOfTheOnlyLot) {
    auto db = open();
    const QString id = db->Buy("PKOBP", "P", "WIG20", "d", 10, 10, 102.5, 2.5);
    // After the clock moves on, the time part of the sale's identifier changes, but the sequence
    // continues from the purchase's 01 to 02.
    platform::setNow(QDateTime(QDate(2015, 6, 2), QTime(9, 5, 1)));
    // Selling all 10 removes the lot. The sale's amount is the negated proceeds after commission,
    // −(10 × 12.5 − 2.5) = −122.5, and its count is −10.
    const QString saleId = db->Sale(id, 10, 12.5, 2.5);
    EXPECT_EQ(saleId, "2015060209050102");
    EXPECT_EQ(db->GetCount(), 0);
    ASSERT_EQ(db->GetTransactionCount(), 2);
    const TRecord sale = db->GetTransaction(1);
    EXPECT_EQ(sale.CONSTRAINT, id);
    EXPECT_EQ(sale.NumberOf, -10);
    EXPECT_DOUBLE_EQ(sale.Investment, -122.5);
    EXPECT_DOUBLE_EQ(sale.Tax, 2.5);
    EXPECT_EQ(sale.Wallet, "P");
    EXPECT_EQ(sale.DateTime, "2015-06-02 09:05:01");
    // An unknown identifier gives an empty string and records no transaction.
    EXPECT_EQ(db->Sale(QStringLiteral("nope"), 1, 1, 1), QString());
    EXPECT_EQ(db->GetTransactionCount(), 2);
}

TEST_F(DataBaseTest, RemovingALotMovesTheLastIntoItsSlot) {
    auto db = open();
    const QString a = db->Buy("A", "P", "WIG", "d", 1, 1, 1, 1);
    db->Buy("B", "P", "WIG", "d", 1, 1, 1, 1);
    db->Buy("C", "P", "WIG", "d", 1, 1, 1, 1);
    // The last lot, C, is copied into the freed slot 0 and the table shrinks, so order is not
    // kept: A, B, C becomes C, B.
    db->DeleteBuy(a);
    ASSERT_EQ(db->GetCount(), 2);
    EXPECT_EQ(db->Get(0).Name, "C");
    EXPECT_EQ(db->Get(1).Name, "B");
    EXPECT_EQ(db->GetTransactionCount(), 3); // transactions are left alone
}

TEST_F(DataBaseTest, DeleteBuyOfAnUnknownIdentifierWritesNothing) {
    auto db = open();
    db->Buy("A", "P", "WIG", "d", 1, 1, 1, 1);
    // With the file removed, any save would recreate it, so its absence shows that an unknown
    // identifier causes no save.
    QFile::remove(file("inwestycje.dat"));
    db->DeleteBuy(QStringLiteral("0"));
    EXPECT_FALSE(QFile::exists(file("inwestycje.dat")));
}

TEST_F(DataBaseTest, UpdateRulesForLotsAndTransactions) {
    auto db = open();
    const QString id = db->Buy("A", "P", "WIG", "d", 10, 100, 1002.5, 2.5);
    // A different inode shows the save put a new file in place rather than rewriting the old one.
    const auto inode = [&] {
        struct stat info {};
        ::stat(QFile::encodeName(file("inwestycje.dat")).constData(), &info);
        return info.st_ino;
    };
    const auto before = inode();
    // Empty texts and zero numbers leave the matching fields unchanged.
    db->Update(id, "", "", "", "", 0, 0, 0, 0);
    EXPECT_NE(inode(), before); // saved (a new file) even though nothing changed
    EXPECT_EQ(db->Get(0).Name, "A");
    EXPECT_EQ(db->Get(0).NumberOf, 100);

    // A non-empty name reaches both the lot and the purchase that shares its identifier.
    db->Update(id, "B", "", "", "", 0, -5, 0, 0);
    EXPECT_EQ(db->Get(0).Name, "B");
    EXPECT_EQ(db->Get(0).NumberOf, 100);           // negative counts never reach a lot
    EXPECT_EQ(db->GetTransaction(0).NumberOf, -5); // but do reach a transaction
    EXPECT_EQ(db->GetTransaction(0).Name, "B");
}

TEST_F(DataBaseTest, GetByIdFallsBackToSlotZero) {
    auto db = open();
    EXPECT_TRUE(db->GetByID("x").ID.isEmpty());
    const QString first = db->Buy("A", "P", "WIG", "d", 1, 1, 1, 1);
    db->Buy("B", "P", "WIG", "d", 1, 1, 1, 1);
    // With records present, an unknown identifier returns slot 0 rather than an empty record, for
    // lots and transactions alike.
    EXPECT_EQ(db->GetByID("unknown").ID, first);
    EXPECT_EQ(db->GetTransactionByID("unknown").ID, first);
}

TEST_F(DataBaseTest, Wallets) {
    auto db = open();
    db->AddWallet("one", 100);
    db->AddWallet("two", 200);
    db->AddWallet("three", 300);
    // Portfolio numbers start at 1, so updating and deleting number 0 change nothing.
    db->UpdateWallet(0, "zero", 1);
    db->DeleteWallet(0);
    EXPECT_EQ(db->GetWalletCount(), 3);
    // UpdateWallet sets the name and Capital but keeps Start at 200.
    db->UpdateWallet(2, "TWO", 50);
    EXPECT_EQ(db->GetWallet(2).Name, "TWO");
    EXPECT_DOUBLE_EQ(db->GetWallet(2).Start, 200);
    EXPECT_DOUBLE_EQ(db->GetWallet(2).Capital, 50);
    // The last portfolio moves into the freed number 1, leaving three at 1 and TWO at 2.
    db->DeleteWallet(1);
    ASSERT_EQ(db->GetWalletCount(), 2);
    EXPECT_EQ(db->GetWallet(1).Name, "three");
    EXPECT_EQ(db->GetWallet(2).Name, "TWO");
    db.reset();
    // Each portfolio record is 272 bytes, and reopening reads the saved order back.
    EXPECT_EQ(readFile(file("portfele.dat")).size(), 2 * 272);
    EXPECT_EQ(open()->GetWallet(1).Name, "three");
}

TEST_F(DataBaseTest, IdentifierSequenceWrapsAtOneHundred) {
    auto db = open();
    QStringList ids;
    for (int i = 0; i < 101; ++i)
        ids << db->NewID();
    EXPECT_EQ(ids[0], "2015060112345601");
    EXPECT_EQ(ids[1], "2015060112345602");
    // The sequence runs 01 to 99 and then 00, so the next call wraps to 01. NewID on its own
    // repeats identifiers it has already handed out.
    EXPECT_EQ(ids[99], "2015060112345600");
    EXPECT_EQ(ids[100], "2015060112345601");
}

TEST_F(DataBaseTest, IdentifiersInUseAreNotGivenAgain) {
    QString first;
    {
        auto db = open();
        first = db->Buy("A", "P", "WIG", "d", 1, 1, 1, 1);
    }
    // Started again within the same second, and more than a hundred records in that second.
    auto db = open();
    // The pinned second offers 100 identifiers, sequence 00 to 99. The reopened lots file already
    // holds 01, so Buy takes the other 99 and the remaining 51 of the 150 fall into the next
    // second, giving 151 distinct identifiers.
    QSet<QString> ids{first};
    for (int i = 0; i < 150; ++i)
        ids.insert(db->Buy("A", "P", "WIG", "d", 1, 1, 1, 1));
    EXPECT_EQ(ids.size(), 151);
    EXPECT_FALSE(ids.contains(QString()));
    EXPECT_TRUE(ids.contains("2015060112345602"));
    // The next second once this one is full.
    EXPECT_EQ(std::count_if(ids.begin(), ids.end(),
                            [](const QString& id) { return id.startsWith("20150601123457"); }),
              51);
}

TEST_F(DataBaseTest, ResetDataEmptiesEverythingAndDeletesTheFiles) {
    auto db = open();
    db->AddWallet("w", 1);
    db->Buy("A", "w", "WIG", "d", 1, 1, 1, 1);
    // All three tables are emptied, and their files are deleted rather than written empty.
    db->ResetData();
    EXPECT_EQ(db->GetCount() + db->GetTransactionCount() + db->GetWalletCount(), 0);
    for (const char* name : {"inwestycje.dat", "transakcje.dat", "portfele.dat"})
        EXPECT_FALSE(QFile::exists(file(name))) << name;
}

TEST_F(DataBaseTest, MissingOrDamagedFilesGiveEmptyTables) {
    // 100 bytes are less than one lot, so no lot is read; transakcje.dat is absent, so that table
    // is empty too.
    writeFile(file("inwestycje.dat"), QByteArray(100, '\xFF'));
    writeFile(file("portfele.dat"), QByteArray(272, '\xFF')); // garbage lengths and numbers
    auto db = open();
    EXPECT_EQ(db->GetCount(), 0);
    EXPECT_EQ(db->GetTransactionCount(), 0);
    ASSERT_EQ(db->GetWalletCount(), 1);
    // The 0xFF length byte gives 255, and all 255 characters are read from the record. The garbage
    // numbers do not cause the portfolio to be dropped.
    EXPECT_EQ(db->GetWallet(1).Name.size(), 255); // length byte 255 read within the field
}

TEST_F(DataBaseTest, FullTablesRefuseNewRecordsAndChangeNothing) {
    // A file holding more lots than the table: everything is kept, nothing is lost on save.
    QByteArray many;
    for (int i = 0; i < TDataBase::MaxLots + 2; ++i)
        many += handMadeLot();
    writeFile(file("inwestycje.dat"), many);
    auto db = open();
    // Loading keeps the records beyond MaxLots instead of truncating.
    EXPECT_EQ(db->GetCount(), TDataBase::MaxLots + 2);
    const QByteArray transactionsBefore = readFile(file("transakcje.dat"));
    // Buy refuses with an empty identifier, writes no purchase transaction and shows a single
    // error.
    EXPECT_TRUE(db->Buy("A", "P", "WIG", "d", 1, 1, 1, 1).isEmpty());
    EXPECT_EQ(db->GetCount(), TDataBase::MaxLots + 2);
    EXPECT_EQ(db->GetTransactionCount(), 0);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].icon, platform::Icon::Error);
    EXPECT_EQ(readFile(file("transakcje.dat")), transactionsBefore);

    for (int i = 0; i < TDataBase::MaxWallets; ++i)
        ASSERT_TRUE(db->AddWallet(QString::number(i), 1));
    EXPECT_FALSE(db->AddWallet("one too many", 1));
    EXPECT_EQ(db->GetWalletCount(), TDataBase::MaxWallets);
    db.reset();
    // Closing writes back all MaxLots + 2 lots unchanged.
    EXPECT_EQ(readFile(file("inwestycje.dat")), many);
}

TEST_F(DataBaseTest, FailedSaveKeepsThePreviousFile) {
    auto db = open();
    // One portfolio makes a 272-byte file, under the 300-byte limit set below, while two would
    // need 544 bytes.
    db->AddWallet("kept", 1);
    const QByteArray before = readFile(file("portfele.dat"));
    // A file size limit makes the next write of the wallets fail part-way, as a full disk would.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // Going past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. Ignoring it makes
    // the oversized write fail with an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 300;
    setrlimit(RLIMIT_FSIZE, &small);
    const bool added = db->AddWallet("lost", 2);
    const bool saved = db->lastSaveOk();
    // The limit and the handler are restored before any assertion, so the test framework and later
    // tests can write freely.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(added);
    EXPECT_FALSE(saved);
    EXPECT_EQ(readFile(file("portfele.dat")), before);
    // Undone in memory too, and the user is told.
    EXPECT_EQ(db->GetWalletCount(), 1);
    EXPECT_EQ(messages.texts(), QStringList{TDataBase::SaveFailedText()});
    EXPECT_FALSE(QFile::exists(file("portfele.dat.new")));
}

} // namespace
