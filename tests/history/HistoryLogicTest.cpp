/*
 * Tests the history views built from the transaction records. These are the completed-investment
 * list with per-row and total profit, commission and tax; the transaction list with its per-tab
 * sums; and deleting a purchase or sale with what the portfolio gets back. They also cover the
 * date, index, portfolio and deleted filters, row sorting, and batched writes. The parametrised
 * suite runs every case under a Polish and an English locale, so expected numbers are built with
 * the detected decimal separator.
 */
#include "TestSupport.h"
#include "data/DataBase.h"
#include "history/History.h"
#include "platform/Clock.h"
#include "platform/Numbers.h"
#include "trade/Ledger.h"
#include "trade/Trading.h"

#include <QFile>
#include <gtest/gtest.h>

using testing_support::LocaleScope;
using testing_support::TempFolders;

namespace {

// The fixture's only portfolio; buy() compares a wallet name against it to pick portfolio 1, and
// sell() always sells from it.
const QString First = QStringLiteral("Mój pierwszy portfel");

// A bare record for the filter tests. As the filter cases show, a positive count lists under
// purchases, a negative one under sales, and zero under neither tab but still under all.
TRecord Record(const QString& id, int count, const QString& when,
               const QString& wallet = QStringLiteral("A"),
               const QString& index = QStringLiteral("WIG20")) {
    TRecord r;
    r.ID = id;
    r.Name = QStringLiteral("KGHM");
    r.Wallet = wallet;
    r.Index = index;
    r.DateTime = when;
    r.Price = 10;
    r.NumberOf = count;
    r.Investment = count * 10.0;
    r.Tax = 2.5;
    return r;
}

history::Filter Between(const QDate& start, const QDate& end) {
    history::Filter f;
    f.start = start;
    f.end = end;
    return f;
}

QStringList Ids(const std::vector<history::Row>& rows) {
    QStringList ids;
    for (const history::Row& r : rows)
        ids << r.id;
    return ids;
}

// A database in a fresh data folder with one portfolio of 50000 zł, trades stamped at a fixed
// moment; runs under the locale given as the parameter.
class HistoryDb : public ::testing::TestWithParam<const char*> {
protected:
    // The clock is pinned first so every trade recorded in a test gets the same stamp; the
    // separator is detected here, after the locale member has already been constructed.
    void SetUp() override {
        platform::setNow(QDateTime(QDate(2024, 3, 15), QTime(12, 0, 0)));
        db = std::make_unique<TDataBase>(folders.data());
        db->AddWallet(First, 50000);
        sep = platform::DetectSeparator();
    }
    // Releases the database before unpinning the clock, so the next test starts with neither.
    void TearDown() override {
        db.reset();
        platform::setNow(std::nullopt);
    }
    // For example, with a comma as separator "1_002.50" becomes 1, a non-breaking space, then
    // "002,50".
    QString num(const char* text) const {
        // "_" stands for the non-breaking space that groups thousands.
        return QString::fromLatin1(text)
            .replace(QLatin1Char('.'), sep)
            .replace(QLatin1Char('_'), QChar(0x00A0));
    }
    // Buys n shares at a price with a commission, paying from the first portfolio.
    QString buy(int n, double price, double commissionPaid, const QString& when,
                const QString& wallet = QStringLiteral("Mój pierwszy portfel")) {
        // The cash leaving the portfolio, e.g. 100 x 10.00 + 2.50 = 1002.50.
        const double amount = n * price + commissionPaid;
        const QString id = db->Buy(QStringLiteral("KGHM"), wallet, QStringLiteral("WIG20"), when,
                                   price, n, amount, commissionPaid);
        // Only two portfolios are told apart: the first is number 1 and any other name is taken to
        // be number 2.
        const int w = wallet == First ? 1 : 2;
        // Buy itself leaves the capital alone (funds() is 48997.50 after a 1002.50 purchase), so
        // the portfolio is debited here by hand.
        db->UpdateWallet(w, wallet, db->GetWallet(w).Capital - amount);
        return id;
    }
    double funds(int wallet = 1) const { return db->GetWallet(wallet).Capital; }
    // Sells shares of a lot as the sale dialog does (a part lowers the lot, the whole closes it).
    void sell(const QString& lot, int n, double price, double commissionPaid) {
        trade::SaleOrder order;
        order.lot = lot;
        order.company = QStringLiteral("KGHM");
        order.wallet = First;
        order.price = price;
        order.shares = n;
        order.commission = commissionPaid;
        // The payout is the value less commission, e.g. 100 x 13.00 - 3.25 = 1296.75.
        order.payout = n * price - commissionPaid;
        // An ASSERT inside a void helper ends only the helper; the calling test goes on after a
        // refused sale.
        ASSERT_TRUE(trade::RecordSale(*db, order).recorded);
    }
    // Completed investments over the wide all() range, given the ids of lots still open.
    history::CompletedList completed() const {
        return history::ListCompleted(ledger::AllTransactions(*db), all(), ledger::OpenLotIds(*db),
                                      sep);
    }
    history::Filter all() const { return Between(QDate(2000, 1, 1), QDate(2030, 1, 1)); }

    // First member, so the locale is in force before the folders and database exist and is
    // restored only after they are destroyed.
    LocaleScope locale{QString::fromLatin1(GetParam())};
    TempFolders folders;
    std::unique_ptr<TDataBase> db;
    QChar sep;
};

// Cost 1002.50 against payout 1296.75 gives profit 294.25. That is 294.25 / 1002.50 = 29.35 %,
// with tax at 19 %: 55.9075 rounded to 55.91. Commission is 2.50 + 3.25 = 5.75.
TEST_P(HistoryDb, CompletedInvestmentWithProfitAndTax) {
    const QString id = buy(100, 10.00, 2.50, QStringLiteral("2024-03-01 10:00:00"));
    sell(id, 100, 13.00, 3.25);
    const auto records = ledger::AllTransactions(*db);
    // The sale is stored with the payout as a negative investment.
    ASSERT_EQ(records.back().Investment, -1296.75);
    const history::CompletedList list = completed();
    ASSERT_EQ(list.rows.size(), 1u);
    const QStringList& c = list.rows[0].cells;
    EXPECT_EQ(c[history::ICount], QStringLiteral("100"));
    EXPECT_EQ(c[history::IBuyValue], num("1002.50"));
    EXPECT_EQ(c[history::ISellValue], num("1296.75"));
    EXPECT_EQ(c[history::ICommission], num("5.75"));
    EXPECT_EQ(c[history::IProfit], num("294.25"));
    EXPECT_EQ(c[history::IProfitPercent], num("29.35"));
    EXPECT_EQ(c[history::ITax], num("55.91"));
    EXPECT_EQ(c[history::IId], records.back().ID);
    EXPECT_EQ(list.rows[0].picture, history::GainPicture);
    const QStringList status = history::CompletedStatus(list);
    EXPECT_EQ(status[0], QStringLiteral("Zysk: ") + num("294.25") + QStringLiteral(" zł"));
    EXPECT_EQ(status[1], QStringLiteral("Suma prowizji: ") + num("5.75") + QStringLiteral(" zł"));
    EXPECT_EQ(status[2], QStringLiteral("Podatek Belki: ") + num("55.91") + QStringLiteral(" zł"));
}

// Each row's tax is 19 % of its own profit, with a loss taxed at zero.
TEST_P(HistoryDb, LossesOffsetGainsInTheTotalButNotPerRow) {
    const QString gain = buy(10, 10.00, 0, QStringLiteral("2024-03-01 10:00:00"));
    const QString loss = buy(10, 20.00, 0, QStringLiteral("2024-03-01 11:00:00"));
    sell(gain, 10, 20.00, 0); // payout 200, cost 100
    sell(loss, 10, 5.00, 0);  // payout 50, cost 200
    const history::CompletedList list = completed();
    ASSERT_EQ(list.rows.size(), 2u);
    EXPECT_EQ(list.rows[0].cells[history::IProfit], num("100.00"));
    EXPECT_EQ(list.rows[0].cells[history::ITax], num("19.00"));
    EXPECT_EQ(list.rows[1].cells[history::IProfit], num("-150.00"));
    EXPECT_EQ(list.rows[1].cells[history::ITax], num("0.00"));
    EXPECT_EQ(list.rows[1].picture, history::LossPicture);
    const QStringList status = history::CompletedStatus(list);
    // The total is 100 - 150 = -50, reported as "Strata" with its magnitude, and the tax in the
    // sum is 0 even though the first row alone shows 19.00.
    EXPECT_EQ(status[0], QStringLiteral("Strata: ") + num("50.00") + QStringLiteral(" zł"));
    EXPECT_EQ(status[2], QStringLiteral("Podatek Belki: ") + num("0.00") + QStringLiteral(" zł"));
}

TEST_P(HistoryDb, PartSalesCarryTheirShareOfThePurchaseCommission) {
    const QString id = buy(100, 10.00, 2.50, QStringLiteral("2024-03-01 10:00:00"));
    sell(id, 40, 12.00, 2.50); // the lot, and its purchase transaction, keep 60 shares
    {
        // Cp = 40 / 100 x 2.50 = 1.00: B = 401.00, commission 3.50, profit 76.50.
        const history::CompletedList list = completed();
        ASSERT_EQ(list.rows.size(), 1u);
        EXPECT_EQ(list.rows[0].cells[history::IBuyValue], num("401.00"));
        EXPECT_EQ(list.rows[0].cells[history::ICommission], num("3.50"));
        EXPECT_EQ(list.rows[0].cells[history::IProfit], num("76.50"));
    }
    sell(id, 60, 12.00, 2.50); // the rest: the lot closes
    const history::CompletedList list = completed();
    ASSERT_EQ(list.rows.size(), 2u);
    EXPECT_EQ(list.rows[0].cells[history::IBuyValue], num("401.00"));
    // The second row carries the remaining 60 / 100 x 2.50 = 1.50 of the purchase commission: 600
    // + 1.50. The sum below is in grosze: 1.00 + 1.50 of purchase commission and 2.50 for each
    // sale.
    EXPECT_EQ(list.rows[1].cells[history::IBuyValue], num("601.50"));
    // The purchase commission is counted once over both rows and in the sum.
    EXPECT_EQ(list.commissions, 250 + 250 + 250);
}

TEST_P(HistoryDb, TransactionListSumsPerTab) {
    const QString id = buy(100, 10.00, 2.50, QStringLiteral("2024-03-01 10:00:00"));
    sell(id, 100, 13.00, 3.25);
    const auto records = ledger::AllTransactions(*db);
    struct Case {
        int tab;
        std::size_t rows;
        QString p1, p2, p3;
    };
    const QString zl = QStringLiteral(" zł");
    // Tab 0 is all transactions, 1 purchases and 2 sales; a tab leaves the sum it does not cover
    // empty, and the commission sum counts only its own rows.
    const Case cases[] = {
        {0, 2, QStringLiteral("Suma zakupu: ") + num("1_002.50") + zl,
         QStringLiteral("Suma sprzedaży: ") + num("1_296.75") + zl,
         QStringLiteral("Suma prowizji: ") + num("5.75") + zl},
        {1, 1, QStringLiteral("Suma zakupu: ") + num("1_002.50") + zl, QString(),
         QStringLiteral("Suma prowizji: ") + num("2.50") + zl},
        {2, 1, QString(), QStringLiteral("Suma sprzedaży: ") + num("1_296.75") + zl,
         QStringLiteral("Suma prowizji: ") + num("3.25") + zl},
    };
    for (const Case& c : cases) {
        const history::TransactionList list =
            history::ListTransactions(records, ledger::OpenLotIds(*db), c.tab, all(), sep);
        EXPECT_EQ(list.rows.size(), c.rows) << c.tab;
        EXPECT_EQ(history::TransactionStatus(list, c.tab), (QStringList{c.p1, c.p2, c.p3}))
            << c.tab;
    }
    const history::TransactionList both =
        history::ListTransactions(records, ledger::OpenLotIds(*db), 0, all(), sep);
    // Records keep their order, so row 1 of the all tab is the sale; its purchase price is shown
    // as "-".
    const QStringList& sale = both.rows[1].cells;
    EXPECT_EQ(sale[history::TKind], QStringLiteral("Sprzedaż"));
    EXPECT_EQ(sale[history::TBuyPrice], QStringLiteral("-"));
    EXPECT_EQ(sale[history::TSellPrice], num("13.00"));
    EXPECT_EQ(sale[history::TSellValue], num("1296.75"));
    EXPECT_EQ(both.rows[0].cells[history::TKind], QStringLiteral("Zakup"));
    EXPECT_EQ(both.rows[0].picture, history::PurchasePicture);
}

// Deleting an unsold purchase: the lot goes, the amount comes back, the transaction stays
// marked; all of it on disk as a new database reads it.
TEST_P(HistoryDb, DeletingAnUnsoldPurchaseGivesItsAmountBack) {
    const QString id = buy(100, 10.00, 2.50, QStringLiteral("2024-03-01 10:00:00"));
    // 50000 - 1002.50, debited by buy().
    ASSERT_EQ(funds(), 48997.50);
    const history::DeleteResult result = history::DeleteTransaction(*db, id);
    ASSERT_TRUE(result.done) << result.message.toStdString();
    EXPECT_TRUE(result.saved);
    EXPECT_EQ(result.wallet, 1);
    // A second instance reads the record files, so this checks what was saved, not what the first
    // one holds in memory.
    const TDataBase disk(folders.data());
    EXPECT_EQ(disk.GetCount(), 0);
    EXPECT_EQ(disk.GetWallet(1).Capital, 50000.00);
    ASSERT_EQ(disk.GetTransactionCount(), 1);
    // The purchase record stays, marked with the deleted portfolio, and keeps its original amount.
    EXPECT_EQ(disk.GetTransaction(0).Wallet, history::Deleted);
    EXPECT_EQ(disk.GetTransaction(0).Investment, 1002.50);
}

// A sold purchase, or any sale of it, removes the whole investment: every record marked, the
// rest of a partly sold lot too, and the portfolio gets the cost less the payouts.
TEST_P(HistoryDb, DeletingASoldInvestmentGivesBackCostLessPayouts) {
    enum class Pick { Purchase, FirstSale, LastSale };
    for (const bool closed : {false, true}) {
        for (Pick pick : {Pick::Purchase, Pick::FirstSale, Pick::LastSale}) {
            // A new instance and ResetData for each of the six combinations, so no records from
            // the previous round remain.
            db = std::make_unique<TDataBase>(folders.data());
            db->ResetData();
            db->AddWallet(First, 50000);
            const QString id = buy(100, 10.00, 2.50, QStringLiteral("2024-03-01 10:00:00"));
            sell(id, 40, 12.00, 2.50); // payout 477.50, the lot keeps 60
            sell(id, 20, 12.00, 2.50); // payout 237.50, the lot keeps 40
            if (closed)
                sell(id, 40, 11.00, 2.50); // payout 437.50, the lot closes
            const double before = funds();
            // Record 0 is the purchase and 1 the first sale. The last is record 2 while the lot
            // stays open and record 3 once the third sale closes it.
            const int at = pick == Pick::Purchase    ? 0
                           : pick == Pick::FirstSale ? 1
                                                     : db->GetTransactionCount() - 1;
            const history::DeleteResult result =
                history::DeleteTransaction(*db, db->GetTransaction(at).ID);
            ASSERT_TRUE(result.done);
            const TDataBase disk(folders.data());
            // Open: 1002.50 - 477.50 - 237.50 = 287.50 comes back. Closed: a further 437.50 is
            // taken off, giving -150.00, so the portfolio loses what the sales brought above the
            // cost.
            const double back = 1002.50 - 477.50 - 237.50 - (closed ? 437.50 : 0);
            EXPECT_DOUBLE_EQ(disk.GetWallet(1).Capital, before + back) << closed << int(pick);
            // The purchase and two or three sales; deletion marks records but removes none.
            ASSERT_EQ(disk.GetTransactionCount(), closed ? 4 : 3);
            for (int i = 0; i < disk.GetTransactionCount(); ++i)
                EXPECT_EQ(disk.GetTransaction(i).Wallet, history::Deleted) << i;
            // The rest of a partly sold lot is no holding any more.
            EXPECT_EQ(disk.GetCount(), 0);
            // Deleted once: a second deletion is refused and changes nothing.
            EXPECT_FALSE(history::DeleteTransaction(*db, db->GetTransaction(0).ID).done);
            // The refused second deletion leaves the in-memory capital where the first one put it.
            EXPECT_DOUBLE_EQ(db->GetWallet(1).Capital, before + back);
        }
    }
}

TEST_P(HistoryDb, ASaleWithoutItsPurchaseIsNotDeleted) {
    db->AddTransaction(QStringLiteral("2024010100000001"), QStringLiteral("KGHM"), First,
                       QStringLiteral("WIG20"), 12.00, 40, 477.50, 2.50);
    // The raw bytes of the file are kept so the refusal can be checked as writing nothing at all.
    const QByteArray before = testing_support::readFile(db->path(TDataBase::TransactionsFile));
    const history::DeleteResult result = history::DeleteTransaction(*db, db->GetTransaction(0).ID);
    EXPECT_FALSE(result.done);
    EXPECT_FALSE(result.message.isEmpty());
    EXPECT_EQ(testing_support::readFile(db->path(TDataBase::TransactionsFile)), before);
    EXPECT_EQ(funds(), 50000.00);
}

// Every HistoryDb test runs once per locale.
INSTANTIATE_TEST_SUITE_P(Locales, HistoryDb, ::testing::Values("pl_PL", "en_US"));

TEST(HistoryFilter, BothEndDaysAreIncludedWhateverTheLocale) {
    for (const char* name : {"pl_PL", "en_US", "de_DE"}) {
        LocaleScope locale{QString::fromLatin1(name)};
        const history::Filter f = Between(QDate(2024, 3, 1), QDate(2024, 3, 15));
        // The end day counts up to 23:59:59, and a date without a time is accepted. An empty
        // string, a word or month 13 never passes, under any of the three locales.
        const std::pair<const char*, bool> cases[] = {{"2024-03-15 23:59:59", true},
                                                      {"2024-03-16 00:00:00", false},
                                                      {"2024-03-01 00:00:00", true},
                                                      {"2024-02-29 23:59:59", false},
                                                      {"2024-03-15", true},
                                                      {"2024-03-16", false},
                                                      {"", false},
                                                      {"jutro", false},
                                                      {"2024-13-01 10:00:00", false}};
        for (const auto& [when, passes] : cases)
            EXPECT_EQ(
                history::PassesRest(Record(QStringLiteral("1"), 1, QString::fromLatin1(when)), f),
                passes)
                << name << " " << when;
    }
}

TEST(HistoryFilter, DeletedIndexAndPortfolio) {
    const QString when = QStringLiteral("2024-03-10 10:00:00");
    const std::vector<TRecord> records{
        Record(QStringLiteral("1"), 10, when, QStringLiteral("A"), QStringLiteral("WIG20")),
        Record(QStringLiteral("2"), 10, when, QStringLiteral("B"), QStringLiteral("mWIG40")),
        Record(QStringLiteral("3"), 10, when, history::Deleted, QStringLiteral("WIG20")),
        Record(QStringLiteral("4"), 0, when, QStringLiteral("A"), QStringLiteral("WIG20")),
        Record(QStringLiteral("5"), -5, when, QStringLiteral("A"), QStringLiteral("WIG20"))};
    struct Case {
        const char* what;
        int tab;
        QString index, wallet;
        bool deleted;
        QStringList ids;
    };
    // The deleted record shows only when deleted is set, and then alone. The zero-count record
    // appears under all and under its portfolio but in neither the purchases nor the sales tab.
    const Case cases[] = {
        {"all", 0, {}, {}, false, {"1", "2", "4", "5"}},
        {"purchases", 1, {}, {}, false, {"1", "2"}},
        {"sales", 2, {}, {}, false, {"5"}},
        {"index", 0, QStringLiteral("mWIG40"), {}, false, {"2"}},
        {"portfolio", 0, {}, QStringLiteral("A"), false, {"1", "4", "5"}},
        {"deleted only", 0, {}, {}, true, {"3"}},
    };
    for (const Case& c : cases) {
        history::Filter f = Between(QDate(2024, 3, 1), QDate(2024, 3, 15));
        f.index = c.index;
        f.wallet = c.wallet;
        f.deleted = c.deleted;
        // No open lot ids and a comma separator are passed directly, since there is no fixture
        // here.
        EXPECT_EQ(Ids(history::ListTransactions(records, {}, c.tab, f, QLatin1Char(',')).rows),
                  c.ids)
            << c.what;
    }
}

TEST(HistorySort, TextByCodeNumbersByValueTiesKeepTheirOrder) {
    auto row = [](const QString& id, const QString& name, double count) {
        history::Row r;
        r.id = id;
        r.cells = QStringList(history::TransactionColumns, QString());
        r.cells[history::TName] = name;
        r.numbers.assign(history::TransactionColumns, 0);
        r.numbers[history::TCount] = count;
        return r;
    };
    const std::vector<history::Row> rows{
        row("a", QStringLiteral("b"), 5), row("b", QStringLiteral("B"), 10),
        row("c", QStringLiteral("b"), 5), row("d", QStringLiteral("Ą"), 2)};
    struct Case {
        int column, direction;
        QStringList ids;
    };
    // Direction 0 is ascending and 1 descending. Names compare by character code, so "B" (66) <
    // "b" (98) < "Ą" (0x104). Equal keys keep their input order, so a stays before c in both
    // directions.
    const Case cases[] = {
        {history::TName, 0, {"b", "a", "c", "d"}}, // "B" < "b" < "Ą" by character code
        {history::TName, 1, {"d", "a", "c", "b"}},
        {history::TCount, 0, {"d", "a", "c", "b"}}, // 2 < 5 = 5 < 10, equal values in order
        {history::TCount, 1, {"b", "a", "c", "d"}},
        {99, 0, {"a", "b", "c", "d"}}, // no such column: unchanged
    };
    for (const Case& c : cases) {
        std::vector<history::Row> sorted = rows;
        history::SortRows(sorted, c.column, c.direction);
        EXPECT_EQ(Ids(sorted), c.ids) << c.column << "/" << c.direction;
    }
}

TEST(HistoryBatch, RecordFilesAreWrittenOnceWhenTheBatchEnds) {
    TempFolders folders;
    TDataBase db(folders.data());
    db.AddWallet(First, 100);
    const QString wallets = db.path(TDataBase::WalletsFile);
    const QByteArray before = testing_support::readFile(wallets);
    {
        // While the batch lives, changes stay in memory; commit writes the record files once.
        TDataBase::Batch batch(db);
        db.UpdateWallet(1, First, 200);
        db.AddWallet(QStringLiteral("B"), 5);
        EXPECT_EQ(testing_support::readFile(wallets), before); // nothing written yet
        EXPECT_TRUE(batch.commit());
    }
    // Fresh instances read back both wallets and the new capital, so the commit reached the disk.
    EXPECT_EQ(TDataBase(folders.data()).GetWalletCount(), 2);
    EXPECT_EQ(TDataBase(folders.data()).GetWallet(1).Capital, 200);
}

} // namespace
