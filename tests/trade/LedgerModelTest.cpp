#include "LedgerModel.h"
#include "data/DataBase.h"
#include "history/History.h"
#include "history/Pit38.h"
#include "trade/Editing.h"
#include "trade/Ledger.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>

namespace {

using ledgermodel::Driver;
const QString First = QStringLiteral("Portfel 1");
constexpr commission::Grosze Start = 5000000;

// Record files on a memory file system where there is one: thousands of commits a run.
QString FastTemp() {
    return QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/tarvelio-XXXXXX")
                                                     : QDir::tempPath() + "/tarvelio-XXXXXX";
}

struct Ledger : ::testing::Test {
    QTemporaryDir folder{FastTemp()};
    Driver d{folder.path(), 25, 250}; // 0.25 % with at least 2,50 zł, as the program starts

    void ExpectSound() {
        const QString broken = d.Check();
        EXPECT_TRUE(broken.isEmpty()) << broken.toStdString() << "\n"
                                      << d.log().join('\n').toStdString();
    }
};

// ---- the sequences the audit found --------------------------------------------------------

TEST_F(Ledger, DeletingAPartlySoldInvestmentGivesBackExactlyItsNet) {
    ASSERT_TRUE(d.Buy(First, 100, 500)); // 502,50 zł
    ASSERT_TRUE(d.Sell(0, 60, 1744));    // 1043,78 zł
    ASSERT_TRUE(d.Sell(0, 20, 1744));    // 346,30 zł
    EXPECT_EQ(d.Funds(First), Start - 50250 + 104378 + 34630);
    ASSERT_TRUE(d.Delete(0));
    EXPECT_EQ(d.Funds(First), Start); // as if it had never been made
    ExpectSound();
}

TEST_F(Ledger, EditedSalesAndEditedPurchasesMoveExactlyTheirDifference) {
    ASSERT_TRUE(d.Buy(First, 100, 12000));
    ASSERT_TRUE(d.Sell(0, 40, 13000));
    ASSERT_TRUE(d.EditSale(0, 0, 14000, First)); // 130 -> 140
    ExpectSound();
    ASSERT_TRUE(d.Delete(0));
    EXPECT_EQ(d.Funds(First), Start);

    // 100 shares at 100,00 with 40 sold: a price of 101 costs 100 x 1,00 + 0,25 more.
    ASSERT_TRUE(d.Buy(First, 100, 10000));
    ASSERT_TRUE(d.Sell(1, 40, 10000));
    const trade::EditOpening opening =
        trade::OpenEdit(d.db(), {trade::EditTarget::Kind::Lot, d.PurchaseId(1)});
    EXPECT_EQ(opening.shares, 100);
    EXPECT_TRUE(opening.countLocked);
    const commission::Grosze before = d.Funds(First);
    ASSERT_TRUE(d.EditPurchase(1, 10100, 60, First, true));
    EXPECT_EQ(d.Funds(First), before - 10025);
    ExpectSound();
}

TEST_F(Ledger, AnInvestmentMovesWholeAndNoPortfolioGoesBelowZero) {
    ASSERT_TRUE(d.Create(QStringLiteral("B"), 100000));
    ASSERT_TRUE(d.Buy(First, 100, 1000));
    ASSERT_TRUE(d.Sell(0, 100, 6000)); // a gain of about 5 000 zł
    ASSERT_TRUE(d.SetFunds(First, 0)); // and spent
    // Moving the sale would take its payout from a portfolio that has spent it.
    EXPECT_FALSE(d.EditSale(0, 0, 6000, QStringLiteral("B")));
    EXPECT_FALSE(d.Delete(0, 0));
    EXPECT_EQ(d.Funds(First), 0);
    EXPECT_EQ(d.Funds(QStringLiteral("B")), 100000);
    ExpectSound();

    // A sold purchase moved, then its sale deleted: each portfolio as its statement says.
    ASSERT_TRUE(d.SetFunds(First, 100000));
    ASSERT_TRUE(d.Buy(First, 10, 1000));
    ASSERT_TRUE(d.Sell(1, 4, 1500));
    ASSERT_TRUE(d.EditPurchase(1, 1000, 10, QStringLiteral("B")));
    ASSERT_TRUE(d.Delete(1, 0));
    EXPECT_EQ(d.Funds(First), 100000);
    EXPECT_EQ(d.Funds(QStringLiteral("B")), 100000);
    ExpectSound();
}

TEST_F(Ledger, ARenamedPortfolioKeepsItsCompletedInvestments) {
    const QString renamed = QStringLiteral("Dywidendowy żółw");
    ASSERT_TRUE(d.Buy(First, 10, 10000));
    ASSERT_TRUE(d.Sell(0, 10, 11000));
    ASSERT_TRUE(d.Rename(First, renamed));
    history::Filter filter;
    filter.start = QDate(2000, 1, 1);
    filter.end = QDate(2100, 1, 1);
    filter.wallet = renamed;
    const history::CompletedList list = history::ListCompleted(
        ledger::AllTransactions(d.db()), filter, ledger::OpenLotIds(d.db()), QLatin1Char(','));
    ASSERT_EQ(list.rows.size(), 1u);
    EXPECT_EQ(list.profit, 110000 - 275 - 100250);
    for (const TRecord& r : ledger::AllTransactions(d.db()))
        EXPECT_EQ(r.Wallet, renamed);
    ExpectSound();
}

TEST_F(Ledger, TheHistoryShowsEachPurchaseAsItWasMade) {
    ASSERT_TRUE(d.Buy(First, 50, 8988)); // 4505,24 zł
    ASSERT_TRUE(d.Sell(0, 20, 9000));
    history::Filter filter;
    filter.start = QDate(2000, 1, 1);
    filter.end = QDate(2100, 1, 1);
    const history::TransactionList list = history::ListTransactions(
        ledger::AllTransactions(d.db()), ledger::OpenLotIds(d.db()), 1, filter, QLatin1Char(','));
    ASSERT_EQ(list.rows.size(), 1u);
    const QStringList& cells = list.rows[0].cells;
    EXPECT_EQ(cells[history::TCount], QStringLiteral("50"));
    EXPECT_EQ(cells[history::TBuyValue], QStringLiteral("4505,24"));
    EXPECT_EQ(cells[history::TRemaining], QStringLiteral("30"));
    EXPECT_EQ(list.purchases, 450524);
}

// The purchase commission spread over its shares adds up to the grosz, however they are sold.
TEST_F(Ledger, CommissionSharesAddUpToTheCommission) {
    for (const int shares : {6, 3, 7}) {
        const int investment = shares == 6 ? 0 : shares == 3 ? 1 : 2;
        ASSERT_TRUE(d.Buy(First, shares, 1000)); // 2,50 zł commission
        for (int i = 0; i < shares; ++i)
            ASSERT_TRUE(d.Sell(investment, 1, 1000));
        const std::optional<ledger::Investment> inv =
            ledger::InvestmentOf(d.db(), d.PurchaseId(investment));
        ASSERT_TRUE(inv);
        commission::Grosze sum = 0;
        for (commission::Grosze part : inv->saleShares) {
            EXPECT_LE(std::abs(part * shares - 250), shares) << shares; // within a grosz
            sum += part;
        }
        EXPECT_EQ(sum, 250) << shares;
    }
    // The tax summary's costs are the purchases' and sales' own amounts.
    const std::vector<pit38::YearRow> rows =
        pit38::Summarise(ledger::AllTransactions(d.db()), ledger::OpenLotIds(d.db()));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].costs, (6 + 3 + 7) * (1000 + 250) + 3 * 250);
    ExpectSound();
}

TEST_F(Ledger, FutureDatesAreRefused) {
    ASSERT_TRUE(d.Buy(First, 10, 1000));
    EXPECT_FALSE(d.EditPurchase(0, 1000, 10, First, false, QDate(2030, 1, 1)));
    EXPECT_TRUE(d.EditPurchase(0, 1000, 10, First, false, QDate(2024, 5, 31)));
    ExpectSound();
}

TEST_F(Ledger, OrdersHoldBackTheirFundsAndExecuteOnce) {
    // 50 000 zł; an order for 300 x 100 zł holds back 30 000 zł and its commission.
    ASSERT_TRUE(d.PlaceBuyOrder(First, 300, 10000));
    EXPECT_FALSE(d.PlaceBuyOrder(First, 200, 10000)); // the same money twice
    EXPECT_FALSE(d.Buy(First, 200, 10000));
    ASSERT_TRUE(d.Buy(First, 100, 10000));
    ASSERT_TRUE(d.PlaceSellOrder(0, 60, 12000));
    EXPECT_FALSE(d.PlaceSellOrder(0, 41, 13000)); // the same shares twice
    EXPECT_FALSE(d.Sell(0, 41, 10000));
    const commission::Grosze before = d.Funds(First);
    d.CheckOrders(10500); // neither limit reached
    EXPECT_EQ(d.Funds(First), before);
    d.CheckOrders(9000); // the purchase, at its limit
    const commission::Grosze after = d.Funds(First);
    EXPECT_LT(after, before - 3000000);
    d.CheckOrders(9000); // once only
    EXPECT_EQ(d.Funds(First), after);
    ASSERT_TRUE(d.CancelOrder(1));
    EXPECT_FALSE(d.CancelOrder(1));
    d.CheckOrders(13000); // the cancelled sale does not execute
    EXPECT_EQ(d.Funds(First), after);
    ExpectSound();
}

// ---- random sequences ---------------------------------------------------------------------

// Seeds that once broke a rule stay here as cases.
constexpr unsigned KeptSeeds[] = {1u, 2u, 3u};

QByteArray Choices(unsigned seed, int size) {
    std::mt19937 random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& b : bytes)
        b = char(random() & 0xff);
    return bytes;
}

TEST(LedgerModel, RandomSequencesKeepEveryPortfolioOnItsBankStatement) {
    // Seeds one after another until the steps or the time run out: thousands of operations.
    QElapsedTimer clock;
    clock.start();
    std::vector<unsigned> seeds(std::begin(KeptSeeds), std::end(KeptSeeds));
    const unsigned base = std::random_device{}();
    int steps = 0;
    for (unsigned i = 0; steps < 20000 && clock.elapsed() < 20000; ++i) {
        const unsigned seed = i < seeds.size() ? seeds[i] : base + i;
        QTemporaryDir folder(FastTemp());
        ASSERT_TRUE(folder.isValid());
        Driver driver(folder.path(), 39, 300);
        const QString broken = driver.Run(Choices(seed, 1200), 300);
        ASSERT_TRUE(broken.isEmpty()) << "seed " << seed << ": " << broken.toStdString() << "\n"
                                      << driver.log().join('\n').toStdString();
        steps += int(driver.log().size());
    }
    EXPECT_GE(steps, 1000);
}

} // namespace
