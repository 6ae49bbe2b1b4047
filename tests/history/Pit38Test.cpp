/*
 * Tests the PIT-38 simulation in four layers: the loss-carrying rules and rounding on bare year
 * figures, yearly summaries built from records made by the same trade functions the dialogs use,
 * the command-line summary read from a data folder, and the window with its portfolio filter. The
 * Pit38Records fixture shares a fixed clock, a temporary data folder and one TDataBase across its
 * helpers. Call order matters: buy dates a lot at the current clock, while sell moves the clock to
 * the sale day and leaves it there. So every buy made after a sale is dated on that sale's day.
 */
#include "history/Pit38.h"
#include "TestSupport.h"
#include "data/DataBase.h"
#include "history/Pit38Window.h"
#include "platform/Clock.h"
#include "state/ProgramState.h"
#include "trade/Ledger.h"
#include "trade/Trading.h"
#include "ui/ListView.h"

#include <QComboBox>
#include <QDir>
#include <QTextStream>
#include <gtest/gtest.h>

using pit38::Grosze;
using testing_support::LocaleScope;
using testing_support::TempFolders;

namespace {

// Every amount in these tests is in grosze, so 1000 * Zl is 1000 zł.
constexpr Grosze Zl = 100;

// Each case lists year results as {year, gain, loss} and expects one deduction per year, in the
// same order.
TEST(Pit38Losses, DeductedByTheRulesSince2019) {
    struct Case {
        const char* what;
        std::vector<pit38::YearResult> years;
        std::vector<Grosze> deductions;
    };
    // Worked case for the pre-2019 loss of 955 zł. In 2018 half of it, 477.50 zł, is deducted. In
    // 2019 only the 300 zł income can be absorbed. In 2020 the remaining 177.50 zł is deducted.
    const Case cases[] = {
        {"a year of gains", {{2024, 1000 * Zl, 0}}, {0}},
        {"a year of losses", {{2024, 0, 1000 * Zl}}, {0}},
        {"deducted in one go, up to 5 000 000 zł",
         {{2020, 0, 1000000 * Zl}, {2021, 2000000 * Zl, 0}},
         {0, 1000000 * Zl}},
        {"larger than the next income: what is left in the next year",
         {{2020, 0, 100000 * Zl}, {2021, 30000 * Zl, 0}, {2022, 100000 * Zl, 0}},
         {0, 30000 * Zl, 70000 * Zl}},
        {"the once-only 5 000 000 zł, then at most half a year",
         {{2019, 0, 8000000 * Zl}, {2020, 10000000 * Zl, 0}, {2021, 10000000 * Zl, 0}},
         {0, 5000000 * Zl, 3000000 * Zl}},
        {"a loss over 10 000 000 zł: half a year",
         {{2019, 0, 12000000 * Zl}, {2020, 20000000 * Zl, 0}, {2021, 20000000 * Zl, 0}},
         {0, 6000000 * Zl, 6000000 * Zl}},
        {"older than five years: no longer deductible",
         {{2015, 0, 1000 * Zl}, {2021, 2000 * Zl, 0}},
         {0, 0}},
        {"five years back still counts",
         {{2019, 0, 1000 * Zl}, {2024, 2000 * Zl, 0}},
         {0, 1000 * Zl}},
        {"a loss before 2019: at most half of it in any year",
         {{2017, 0, 955 * Zl}, {2018, 1990 * Zl, 0}, {2019, 300 * Zl, 0}, {2020, 1000 * Zl, 0}},
         {0, 47750, 30000, 17750}},
        {"oldest first",
         {{2019, 0, 300 * Zl}, {2020, 0, 500 * Zl}, {2021, 600 * Zl, 0}},
         {0, 0, 600 * Zl}},
    };
    // Deductions is compared as a whole vector, so the count of years must match as well as the
    // amounts.
    for (const Case& c : cases)
        EXPECT_EQ(pit38::Deductions(c.years), c.deductions) << c.what;

    // The optional second argument receives, for each year, the losses still unused after that
    // year.
    std::vector<std::vector<pit38::LossLeft>> left;
    pit38::Deductions({{2019, 0, 300 * Zl}, {2020, 0, 500 * Zl}, {2021, 600 * Zl, 0}}, &left);
    ASSERT_EQ(left.size(), 3u);
    // The 600 zł gain in 2021 first takes 300 zł from the older 2019 loss. It then takes 300 zł of
    // the 500 zł from 2020, which leaves 200 zł.
    ASSERT_EQ(left[2].size(), 1u); // 2019's loss is used up, 2020's keeps 200 zł
    EXPECT_EQ(left[2][0].year, 2020);
    EXPECT_EQ(left[2][0].left, 200 * Zl);
}

// Rounding is half up to whole złoty, expressed in grosze. So 1000.49 zł becomes 1000 zł and
// 1000.50 zł becomes 1001 zł.
TEST(Pit38Losses, BaseAndTaxInWholeZloty) {
    const std::pair<Grosze, Grosze> rounding[] = {
        {100049, 100000}, {100050, 100100}, {0, 0}, {49, 0}, {50, 100}};
    for (const auto& [amount, whole] : rounding)
        EXPECT_EQ(pit38::RoundToZloty(amount), whole) << amount;
}

// Records made as the trading dialogs make them, in two portfolios over three years.
class Pit38Records : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock is fixed before the database is opened, so the first purchases carry a known
        // date.
        platform::setNow(QDateTime(QDate(2022, 5, 2), QTime(10, 0, 0)));
        db = std::make_unique<TDataBase>(folders.data());
        db->AddWallet(QStringLiteral("A"), 100000);
        db->AddWallet(QStringLiteral("B"), 100000);
    }
    void TearDown() override { platform::setNow(std::nullopt); }
    // Records a purchase at the current clock time with cost n * price + fee. It returns the ID of
    // the last record, which is the lot just added.
    QString buy(int wallet, int n, double price, double fee) {
        trade::PurchaseOrder o{wallet,
                               QStringLiteral("KGHM"),
                               QStringLiteral("WIG20"),
                               platform::Now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                               price,
                               n,
                               n * price + fee,
                               fee};
        EXPECT_TRUE(trade::RecordPurchase(*db, o, db->GetWallet(wallet).Capital));
        return db->Get(db->GetCount() - 1).ID;
    }
    // Moves the clock to 11:00 on the sale day before recording, which also dates any later buy.
    // Proceeds are n * price - fee.
    void sell(const QString& lot, int n, double price, double fee, const QDate& day) {
        platform::setNow(QDateTime(day, QTime(11, 0, 0)));
        const TRecord r = db->GetByID(lot);
        trade::SaleOrder o{lot, r.Name, r.Wallet, price, n, fee, n * price - fee};
        EXPECT_TRUE(trade::RecordSale(*db, o).recorded);
    }
    // An empty wallet name summarises every portfolio.
    std::vector<pit38::YearRow> summary(const QString& wallet = {}) {
        return pit38::Summarise(ledger::AllTransactions(*db), ledger::OpenLotIds(*db), wallet);
    }
    TempFolders folders;
    std::unique_ptr<TDataBase> db;
};

TEST_F(Pit38Records, YearsCommissionsDeletedAndPortfolio) {
    // 2022: 100 shares at 10.00 (commission 2.50), 40 sold at 12.00 (2.50) and 60 at 9.00
    // (2.50): the purchase commission splits 1.00 / 1.50.
    const QString a = buy(1, 100, 10.00, 2.50);
    // The 2.50 purchase commission is split by shares sold: 40 of 100 gives 1.00, and 60 gives
    // 1.50.
    sell(a, 40, 12.00, 2.50, QDate(2022, 6, 1));
    sell(a, 60, 9.00, 2.50, QDate(2022, 7, 1));
    // 2023 in portfolio B: a loss; 2024 in A: a gain partly offset by it.
    const QString b = buy(2, 100, 20.00, 5.00);
    sell(b, 100, 15.00, 3.75, QDate(2023, 3, 1));
    const QString c = buy(1, 10, 100.00, 2.50);
    sell(c, 10, 200.20, 5.01, QDate(2024, 3, 1));
    // A deleted investment does not count.
    const QString d = buy(1, 10, 10.00, 2.50);
    sell(d, 10, 50.00, 2.50, QDate(2024, 4, 1));
    // Both the lot and its sale transaction, the last one recorded, are marked deleted. This
    // leaves only lot c's sale in 2024.
    db->Update(d, {}, history::Deleted, {}, {}, 0, 0, 0, 0);
    db->Update(db->GetTransaction(db->GetTransactionCount() - 1).ID, {}, history::Deleted, {}, {},
               0, 0, 0, 0);

    const std::vector<pit38::YearRow> rows = summary();
    ASSERT_EQ(rows.size(), 3u);
    // 2022: income 480 + 540 = 1020.00; costs 401.00 + 2.50 + 601.50 + 2.50 = 1007.50.
    EXPECT_EQ(rows[0].year, 2022);
    EXPECT_EQ(rows[0].income, 102000);
    EXPECT_EQ(rows[0].costs, 100750);
    EXPECT_EQ(rows[0].profit, 1250);
    EXPECT_EQ(rows[0].base, 1300); // 12.50 -> 13 zł
    EXPECT_EQ(rows[0].tax, 200);   // 2.47 -> 2 zł
    // 2023: income 1500.00, costs 2005.00 + 3.75: a loss of 508.75.
    EXPECT_EQ(rows[1].loss, 50875);
    EXPECT_EQ(rows[1].profit, 0);
    // 2024: income 2002.00, costs 1002.50 + 5.01 = 1007.51: 994.49 less the 508.75 loss.
    EXPECT_EQ(rows[2].profit, 99449);
    // The 2024 profit of 994.49 exceeds the 2023 loss, so the whole 508.75 is deducted at once.
    EXPECT_EQ(rows[2].deduction, 50875);
    EXPECT_EQ(rows[2].base, 48600); // 485.74 -> 486 zł
    EXPECT_EQ(rows[2].tax, 9200);   // 92.34 -> 92 zł
    EXPECT_TRUE(rows[2].lossesLeft.empty());

    // Lot b is the only trade in index 2, so filtering by B keeps only its 2023 row.
    const std::vector<pit38::YearRow> onlyB = summary(QStringLiteral("B"));
    ASSERT_EQ(onlyB.size(), 1u);
    EXPECT_EQ(onlyB[0].year, 2023);

    // The fields follow the row above: year, income, costs, profit, loss, deduction, base and tax,
    // with dots and two decimals for amounts.
    EXPECT_EQ(pit38::Lines(rows, 2024),
              QStringList{QStringLiteral("2024;2002.00;1007.51;994.49;0.00;508.75;486;92")});
}

TEST_F(Pit38Records, CommandLineReadsTheDataFolderAndWritesNothing) {
    const QString a = buy(1, 100, 10.00, 2.50);
    sell(a, 100, 13.00, 3.25, QDate(2023, 6, 1));
    // Destroying the database writes its files, so the summary and the snapshot below see the
    // records.
    db.reset(); // written
    const QByteArray before = testing_support::readFile(
        QDir(folders.data()).filePath(QString::fromLatin1(TDataBase::WalletsFile)));
    for (const char* locale : {"pl_PL", "en_US"}) {
        LocaleScope scope{QString::fromLatin1(locale)};
        QString out, err;
        QTextStream o(&out), e(&err);
        EXPECT_EQ(pit38::PrintSummary(folders.data(), {}, o, e), 0);
        // Worked line: 1300.00 income, costs 1002.50 + 3.25 = 1005.75, profit 294.25, base 294 zł,
        // tax 294 × 19% = 55.86, rounded to 56. The same text is expected in both locales.
        EXPECT_EQ(out, QStringLiteral("2023;1300.00;1005.75;294.25;0.00;0.00;294;56\n")) << locale;
        out.clear();
        // A year without trades prints nothing and still exits 0.
        EXPECT_EQ(pit38::PrintSummary(folders.data(), {QStringLiteral("2022")}, o, e), 0);
        EXPECT_EQ(out, QString());
        // A year that is not a number exits 2, and the message goes to the error stream.
        EXPECT_EQ(pit38::PrintSummary(folders.data(), {QStringLiteral("rok")}, o, e), 2);
        EXPECT_TRUE(err.contains(QStringLiteral("Niepoprawny rok")));
    }
    EXPECT_EQ(testing_support::readFile(
                  QDir(folders.data()).filePath(QString::fromLatin1(TDataBase::WalletsFile))),
              before);
}

// A refused record file fails the summary with its reason; a commit marked but not finished (a
// kill right after the mark) is summarised as committed, and the folder stays as it was.
TEST_F(Pit38Records, CommandLineFailsOnARefusedFileAndReadsAMarkedCommit) {
    const QString a = buy(1, 100, 10.00, 2.50);
    sell(a, 50, 13.00, 3.25, QDate(2023, 6, 1));
    db.reset();
    const QDir folder(folders.data());
    // The same records and a second sale, committed elsewhere; here only marked, the new
    // files still beside the old ones.
    QTemporaryDir later;
    // The second database works on a copy, so the folder under test only ever receives the
    // finished files by hand.
    for (const char* name :
         {TDataBase::LotsFile, TDataBase::TransactionsFile, TDataBase::WalletsFile})
        testing_support::writeFile(QDir(later.path()).filePath(name),
                                   testing_support::readFile(folder.filePath(name)));
    {
        TDataBase other(later.path());
        platform::setNow(QDateTime(QDate(2024, 2, 1), QTime(11, 0, 0)));
        const TRecord r = other.GetByID(a);
        // The remaining 50 shares at 12.00 give 600.00 income, less 2.50 commission, which is
        // 597.50.
        trade::SaleOrder o{a, r.Name, r.Wallet, 12.00, 50, 2.50, 597.50};
        EXPECT_TRUE(trade::RecordSale(other, o).recorded);
    }
    // The new files sit beside the old ones with a .new suffix, as a commit in progress would
    // leave them.
    for (const char* name :
         {TDataBase::LotsFile, TDataBase::TransactionsFile, TDataBase::WalletsFile})
        testing_support::writeFile(folder.filePath(name + QStringLiteral(".new")),
                                   testing_support::readFile(QDir(later.path()).filePath(name)));
    // The commit marker names the three data files, which makes the .new copies count as
    // committed.
    testing_support::writeFile(folder.filePath(TDataBase::CommitFile),
                               "inwestycje.dat\ntransakcje.dat\nportfele.dat\n");
    const QStringList entries = folder.entryList(QDir::Files);
    QString out, err;
    QTextStream o(&out), e(&err);
    EXPECT_EQ(pit38::PrintSummary(folders.data(), {}, o, e), 0);
    EXPECT_EQ(out.count('\n'), 2) << out.toStdString(); // 2023 and the committed 2024
    EXPECT_TRUE(out.startsWith("2023;")) << out.toStdString();
    EXPECT_TRUE(out.contains("\n2024;600.00;")) << out.toStdString();
    // The same file names before and after show that reading a marked commit neither completes nor
    // cleans it up.
    EXPECT_EQ(folder.entryList(QDir::Files), entries);

    // A folder in place of the transactions: an error, not a year without trades.
    for (const QString& name : folder.entryList({QStringLiteral("*.new")}, QDir::Files))
        QFile::remove(folder.filePath(name));
    QFile::remove(folder.filePath(TDataBase::CommitFile));
    QFile::remove(folder.filePath(TDataBase::TransactionsFile));
    // A directory under the transactions file's name must fail the run with exit 1, naming the
    // file, and print no rows.
    ASSERT_TRUE(folder.mkdir(TDataBase::TransactionsFile));
    out.clear();
    EXPECT_EQ(pit38::PrintSummary(folders.data(), {}, o, e), 1);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_TRUE(err.contains(QStringLiteral("transakcje.dat"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("nie jest zwykłym plikiem"))) << err.toStdString();
}

TEST(Pit38Window, ShowsTheYearsAndFiltersByPortfolio) {
    TempFolders folders;
    LocaleScope locale{QStringLiteral("pl_PL")};
    platform::setNow(QDateTime(QDate(2023, 5, 2), QTime(10, 0, 0)));
    ProgramState state;
    state.Load();
    state.Net = false;
    TDataBase& db = state.DataBase();
    trade::PurchaseOrder o{1,
                           QStringLiteral("KGHM"),
                           QStringLiteral("WIG20"),
                           QStringLiteral("2023-05-02 10:00:00"),
                           10.00,
                           100,
                           1002.50,
                           2.50};
    ASSERT_TRUE(trade::RecordPurchase(db, o, 50000));
    // Sells the whole lot just bought, the first record, from wallet 1.
    trade::SaleOrder s{db.Get(0).ID, QStringLiteral("KGHM"), db.GetWallet(1).Name, 13.00, 100, 3.25,
                       1296.75};
    ASSERT_TRUE(trade::RecordSale(db, s).recorded);
    db.AddWallet(QStringLiteral("Pusty"), 10);
    TFormPit38 form(state);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Rozliczenie roczne PIT-38 (symulacja)"));
    ASSERT_EQ(form.ListView->topLevelItemCount(), 1);
    const QTreeWidgetItem* row = form.ListView->topLevelItem(0);
    EXPECT_EQ(row->text(0), QStringLiteral("2023"));
    // The window formats amounts in the pl_PL locale, with a decimal comma.
    EXPECT_EQ(row->text(1), QStringLiteral("1300,00"));
    EXPECT_EQ(row->text(3), QStringLiteral("294,25"));
    // Column 7 is the tax, 56 zł as in the command-line case with the same trades.
    EXPECT_EQ(row->text(7), QStringLiteral("56"));
    // Choosing a portfolio with no trades leaves no year rows.
    form.ComboBox->setCurrentIndex(form.ComboBox->findText(QStringLiteral("Pusty")));
    EXPECT_EQ(form.ListView->topLevelItemCount(), 0);
    platform::setNow(std::nullopt);
}

} // namespace
