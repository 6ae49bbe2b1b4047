/*
 * Tests the program's trade rules in four groups: the commission arithmetic, the parsing of the
 * trade and portfolio dialog fields, the recording of purchases, sales and renames in a database
 * kept in a temporary folder, and the texts announcing a done trade. The commission tests work on
 * plain numbers. The field tests run each case under a Polish and an English locale. The database
 * tests share a fixture that fixes the clock and opens a database with one 50000 portfolio. Most
 * of them buy a lot first and then sell or rename against it, so later checks depend on the funds
 * the purchase left.
 */
#include "TestSupport.h"
#include "data/DataBase.h"
#include "platform/Clock.h"
#include "trade/Commission.h"
#include "trade/TradeEntry.h"
#include "trade/Trading.h"

#include <QDir>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using testing_support::LocaleScope;
using testing_support::MessageRecorder;
using testing_support::writeFile;

namespace {

// Expected share count wherever a result too large for an int must saturate at the top of its
// range.
constexpr int IntMax = std::numeric_limits<int>::max();

// ---- the commission rule ----------------------------------------------------------------

struct CostCase {
    // Chooses between commission::Purchase and commission::Sale for the case.
    bool purchase;
    int shares;
    double price;
    double commission;
    // For a purchase this is the value plus the commission; for a sale it is the value less the
    // commission, e.g. 100 at 12.00 gives 1200 − 3.00 = 1197.00.
    double amount;
};

// All cases use 0.25 % with a 2.50 minimum: 1000 shares at 10.00 are worth 10000, whose 0.25 % is
// 25.00, above the minimum; 99 at 10.00 give 2.475, so the minimum applies and 990 + 2.50 =
// 992.50.
TEST(Commission, ExamplesWithTheDefaultRates) {
    const CostCase cases[] = {
        {true, 100, 10.00, 2.50, 1002.50},    // 0.25 % equals the minimum
        {true, 10, 10.00, 2.50, 102.50},      // 0.25 % is below the minimum
        {true, 1000, 10.00, 25.00, 10025.00}, // percentage
        {true, 99, 10.00, 2.50, 992.50},
        {false, 100, 10.00, 2.50, 997.50},
        {false, 10, 10.00, 2.50, 97.50},
        {false, 40, 12.00, 2.50, 477.50},
        {false, 100, 12.00, 3.00, 1197.00},
        {false, 1, 1.00, 2.50, -1.50}, // a sale worth less than the minimum pays out less than 0
    };
    for (const CostCase& c : cases) {
        // Names the failing case in the output, since a single loop runs every row.
        SCOPED_TRACE(testing::Message()
                     << (c.purchase ? "purchase " : "sale ") << c.shares << " at " << c.price);
        const commission::Cost cost = c.purchase
                                          ? commission::Purchase(c.shares, c.price, 0.25, 2.5)
                                          : commission::Sale(c.shares, c.price, 0.25, 2.5);
        // EXPECT_DOUBLE_EQ allows a few units in the last place, so these sums must match to the
        // grosz and not merely be close.
        EXPECT_DOUBLE_EQ(cost.commission, c.commission);
        EXPECT_DOUBLE_EQ(cost.amount, c.amount);
    }
}

// Cents rounds an amount to whole grosze the way it is displayed, so 1002.4951 rounds up to
// 1002.50.
TEST(Commission, CentsAreTheGroszeShown) {
    EXPECT_DOUBLE_EQ(commission::Cents(992.504), 992.50);
    EXPECT_DOUBLE_EQ(commission::Cents(1002.4951), 1002.50);
    // 992.505 is held as 992.50499..., which shows as 992.50.
    EXPECT_DOUBLE_EQ(commission::Cents(992.505), 992.50);
    // A tiny negative amount must round to plain zero, not negative zero, so it never displays
    // with a minus sign.
    EXPECT_FALSE(std::signbit(commission::Cents(-0.001)));
}

// Covers decides whether the funds pay an amount. The noise case matters because 0.7 − 0.4 is
// slightly below 0.30 in binary but must still pay 0.30.
TEST(Commission, FundsCoverTheAmountRecorded) {
    struct Case {
        double funds;
        double amount;
        bool covered;
    } cases[] = {
        {1002.49, 1002.50, false},
        {1002.50, 1002.50, true},
        {0.7 - 0.4, 0.30, true},     // binary noise of earlier trades does not count
        {100.0055, 100.0051, false}, // shown and recorded as 100.01
        {100.0049, 100.0049, true},  // shown and recorded as 100.00
        {-1, 0, false},
        {100, std::nan(""), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.funds << " for " << c.amount);
        EXPECT_EQ(commission::Covers(c.funds, c.amount), c.covered);
    }
}

// The rule as described: step down from the count the funds buy without commission until the
// funds cover the cost.
// The count stepped down one share at a time until its cost in grosze fits the funds.
int SteppingDown(double funds, double price, double tax, double minTax) {
    // The start is one above the count the funds buy without commission, because the do-while
    // steps down once before its first test; funds 1002.49 at 10.00 make the first candidate 100.
    long long n = static_cast<long long>(std::trunc(funds / price)) + 1;
    // A count fits when its cost in whole grosze is at most the funds in grosze; an empty cost
    // result counts as not fitting.
    const auto fits = [&](long long count) {
        const auto cost = commission::PurchaseGrosze(count, price, tax, minTax);
        return cost && cost->amount <= commission::ToGrosze(funds);
    };
    // Tracing 1002.49 at 10.00: 100 costs 1002.50 and fails, 99 costs 992.50 and fits, so the loop
    // stops at 99.
    do {
        --n;
    } while (n > 0 && !fits(n));
    // A count that reaches zero, or a start that was zero or below, returns 0.
    return n > 0 ? int(n) : 0;
}

// Invalid inputs (no funds, negative funds, zero or negative price, NaN funds) all give 0 rather
// than an error. Huge funds at a cheap price saturate at IntMax.
TEST(Commission, MaxAffordableExamples) {
    struct Case {
        double funds;
        double price;
        double tax;
        double minTax;
        int expected;
    } cases[] = {
        {1002.49, 10, 0.25, 2.5, 99}, // 100 would cost 1002.50
        {1002.50, 10, 0.25, 2.5, 100},
        {12.49, 10, 0.25, 2.5, 0}, // one share costs 12.50
        {12.50, 10, 0.25, 2.5, 1},
        {2.00, 0.01, 0.25, 2.5, 0}, // the minimum commission alone exceeds the funds
        {0, 10, 0.25, 2.5, 0},
        {-50, 10, 0.25, 2.5, 0},
        {100, 0, 0.25, 2.5, 0},
        {100, -1, 0.25, 2.5, 0},
        {std::nan(""), 10, 0.25, 2.5, 0},
        {1e15, 0.01, 0.25, 2.5, IntMax}, // share counts stay within 32 bits
        {99.99, 0.01, 0, 0, 9999},       // 9999 * 0.01 exceeds 99.99 only in binary
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.funds << " at " << c.price);
        EXPECT_EQ(commission::MaxAffordable(c.funds, c.price, c.tax, c.minTax), c.expected);
    }
}

TEST(Commission, MaxAffordableEqualsSteppingDown) {
    // 5 × 5 × 4 × 3 = 300 combinations, including a zero commission and a zero minimum, checked
    // against the slow reference above.
    for (double funds : {2.5, 99.99, 1002.49, 50000.0, 123456.78})
        for (double price : {0.01, 0.37, 10.0, 12.34, 999.99})
            for (double tax : {0.0, 0.25, 0.39, 19.0})
                for (double minTax : {0.0, 2.5, 5.0}) {
                    SCOPED_TRACE(testing::Message() << funds << " at " << price << ", " << tax
                                                    << " %, min " << minTax);
                    // ASSERT stops at the first mismatch, so one failing combination does not
                    // flood the output with the rest.
                    ASSERT_EQ(commission::MaxAffordable(funds, price, tax, minTax),
                              SteppingDown(funds, price, tax, minTax));
                }
}

// SharesForAmount subtracts a commission estimate from the amount and divides by the price,
// truncating toward zero. For 1000 at 10 the estimate is the 2.50 minimum, giving 997.50 / 10 =
// 99.75 → 99. A negative amount gets the same subtraction: −102.50 / 10 → −10.
TEST(Commission, SharesForAnAmount) {
    struct Case {
        double amount;
        double price;
        int expected;
    } cases[] = {
        {1000, 10, 99},  // commission estimated at 2.50: 997.50 / 10
        {50, 10, 4},     // 47.50 / 10
        {2, 10, 0},      // -0.05 truncated toward zero
        {-100, 10, -10}, // -102.50 / 10
        {1e15, 0.01, IntMax}, {-1e15, 0.01, std::numeric_limits<int>::min()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << " at " << c.price);
        EXPECT_EQ(commission::SharesForAmount(c.amount, c.price, 0.25, 2.5), c.expected);
    }
}

// ---- the fields of the dialogs ----------------------------------------------------------

TEST(TradeEntry, ShareCounts) {
    // ParseShares accepts only whole numbers in int range. Blanks, non-breaking blanks or
    // apostrophes may group digits, but only in full groups of three, so "1 00" and "1000 000"
    // fail. Decimal marks of either kind are refused.
    const struct {
        const char* text;
        std::optional<int> expected;
    } cases[] = {
        {"100", 100},
        {" 7 ", 7},
        {"0", 0},
        {"-5", -5},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"12a", std::nullopt},
        {"1,5", std::nullopt},
        {"1.5", std::nullopt},
        {"2147483647", IntMax},
        {"2147483648", std::nullopt},
        {"1 000", 1000},
        {"1\xC2\xA0"
         "000",
         1000}, // a non-breaking blank
        {"12'500", 12500},
        {"1 00", std::nullopt},
        {"1000 000", std::nullopt},
        {"99999999999", std::nullopt},
    };
    // Each case runs under both locales, so a share count must not depend on the locale's decimal
    // or grouping marks.
    for (const char* locale : {"pl_PL", "en_US"}) {
        LocaleScope scope(QString::fromLatin1(locale));
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(locale) + " " + c.text);
            EXPECT_EQ(trade::ParseShares(QString::fromUtf8(c.text)), c.expected);
        }
    }
}

// Amounts are typed the Polish way or not, and mean the same under either locale.
TEST(TradeEntry, AmountsTypedAnyCommonWay) {
    // ParseAmount takes a comma or a dot as the decimal mark. When a mark is followed by exactly
    // three digits and no other mark follows, it is read as grouping, so "1.000" is 1000.
    // "1,0000", a trailing mark, repeated marks, exponents, inf and nan are refused.
    const struct {
        const char* text;
        std::optional<double> expected;
    } cases[] = {
        {"25000,50", 25000.5},
        {"25000.50", 25000.5},
        {"25 000,50", 25000.5},
        {"25\xC2\xA0"
         "000,50",
         25000.5},
        {"100 000", 100000},
        {"1'000", 1000},
        {"1.000", 1000}, // three digits after the mark: grouping
        {"1,000.5", 1000.5},
        {"1.000,5", 1000.5},
        {"0,5", 0.5},
        {" 992,50 ", 992.5},
        {"-12,30", -12.3},
        {"0", 0},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"12a", std::nullopt},
        {"1,2,3", std::nullopt},
        {"12,", std::nullopt},
        {"1 00", std::nullopt},
        {"10000 000", std::nullopt},
        {"1,0000", std::nullopt},
        {"99999999999999999999", std::nullopt}, // beyond any amount
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"1e5", std::nullopt},
    };
    // The same expectations under both locales show that the amount parser ignores the locale.
    for (const char* locale : {"pl_PL", "en_US"}) {
        LocaleScope scope(QString::fromLatin1(locale));
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(locale) + " '" + c.text + "'");
            EXPECT_EQ(trade::ParseAmount(QString::fromUtf8(c.text)), c.expected);
        }
    }
}

// Unlike amounts, prices follow the locale's decimal mark, since the quote list shows them in that
// form.
TEST(TradeEntry, PricesOfTheQuoteListFollowTheLocale) {
    {
        LocaleScope polish(QStringLiteral("pl_PL"));
        EXPECT_EQ(trade::ParsePrice(QStringLiteral("12,00")), 12.0);
        EXPECT_EQ(trade::ParsePrice(QStringLiteral("0,1234")), 0.1234);
    }
    LocaleScope english(QStringLiteral("en_US"));
    EXPECT_EQ(trade::ParsePrice(QStringLiteral("12.00")), 12.0);
    // Zero and negative prices are refused as well as text that is not a number.
    for (const char* text : {"0", "0.00", "-1", "-", "", "abc", "inf", "nan"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(trade::ParsePrice(QString::fromLatin1(text)), std::nullopt);
    }
}

// QuotePurchase takes the typed count, an optional price, the funds, the percentage and the
// minimum. A missing price or a count that is empty, zero, negative or not a number makes the
// quote invalid.
TEST(TradeEntry, PurchaseQuotes) {
    for (const char* text : {"", "0", "-3", "abc"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(trade::QuotePurchase(QString::fromLatin1(text), 10.0, 50000, 0.25, 2.5).valid);
    }
    EXPECT_FALSE(trade::QuotePurchase(QStringLiteral("5"), std::nullopt, 50000, 0.25, 2.5).valid);

    // 99 at 10.00 costs 990 + 2.50 = 992.50, which 1002.49 covers.
    const trade::PurchaseQuote fits =
        trade::QuotePurchase(QStringLiteral("99"), 10.0, 1002.49, 0.25, 2.5);
    EXPECT_TRUE(fits.valid);
    EXPECT_TRUE(fits.covered);
    EXPECT_EQ(fits.shares, 99);
    EXPECT_DOUBLE_EQ(fits.amount, 992.5);
    EXPECT_DOUBLE_EQ(fits.commission, 2.5);

    // 100 shares cost 1002.50, one grosz more than the funds, so the quote stays valid but
    // uncovered.
    const trade::PurchaseQuote over =
        trade::QuotePurchase(QStringLiteral("100"), 10.0, 1002.49, 0.25, 2.5);
    EXPECT_TRUE(over.valid);
    EXPECT_FALSE(over.covered);
    EXPECT_DOUBLE_EQ(over.amount, 1002.5);
}

// QuoteSale takes the typed count, an optional price, the optional number of shares held, the
// percentage and the minimum.
TEST(TradeEntry, SaleQuotesRefuseNothingToSell) {
    for (const char* text : {"", "0", "-1", "abc"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(trade::QuoteSale(QString::fromLatin1(text), 10.0, 100, 0.25, 2.5).valid);
    }
    // Without the held count, or without a price, no sale can be quoted.
    EXPECT_FALSE(trade::QuoteSale(QStringLiteral("5"), 10.0, std::nullopt, 0.25, 2.5).valid);
    EXPECT_FALSE(trade::QuoteSale(QStringLiteral("5"), std::nullopt, 100, 0.25, 2.5).valid);

    // Selling all 100 at 10.00 pays 1000 − 2.50 = 997.50.
    const trade::SaleQuote whole = trade::QuoteSale(QStringLiteral("100"), 10.0, 100, 0.25, 2.5);
    EXPECT_TRUE(whole.valid && whole.covered);
    EXPECT_DOUBLE_EQ(whole.payout, 997.5);
    // One share more than held gives a valid quote that is marked uncovered, not an invalid one.
    const trade::SaleQuote tooMany = trade::QuoteSale(QStringLiteral("101"), 10.0, 100, 0.25, 2.5);
    EXPECT_TRUE(tooMany.valid);
    EXPECT_FALSE(tooMany.covered);
}

// WalletEntryValid needs a non-empty name and an amount of zero or more in either notation under
// either locale.
TEST(TradeEntry, PortfolioFields) {
    const struct {
        const char* locale;
        const char* name;
        const char* amount;
        bool valid;
    } cases[] = {
        {"pl_PL", "Nowy", "0", true},        {"pl_PL", "Nowy", "50000,00", true},
        {"pl_PL", "Nowy", "50000.00", true}, {"en_US", "Nowy", "50000.00", true},
        {"en_US", "Nowy", "50000,00", true}, {"pl_PL", "Nowy", "-1", false},
        {"pl_PL", "", "100", false},         {"pl_PL", "Nowy", "abc", false},
        {"pl_PL", "Nowy", "", false},        {"en_US", "Nowy", "inf", false},
        {"en_US", "Nowy", "nan", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.locale << " '" << c.name << "' '" << c.amount << "'");
        // The locale is set per case, because each row names its own locale.
        LocaleScope locale(QString::fromLatin1(c.locale));
        EXPECT_EQ(
            trade::WalletEntryValid(QString::fromLatin1(c.name), QString::fromLatin1(c.amount)),
            c.valid);
    }
}

// StoredWalletName gives the name as the record files will hold it, so names can be compared in
// that form.
TEST(TradeEntry, StoredWalletNames) {
    EXPECT_EQ(trade::StoredWalletName(QStringLiteral("Zażółć gęślą jaźń")),
              QStringLiteral("Zażółć gęślą jaźń"));
    // Characters the record files cannot hold are stored as '?', so they are compared so too.
    EXPECT_EQ(trade::StoredWalletName(QStringLiteral("Portfel ☺")), QStringLiteral("Portfel ?"));
    // Names are cut to their first 80 characters.
    EXPECT_EQ(trade::StoredWalletName(QString(100, QLatin1Char('a'))),
              QString(80, QLatin1Char('a')));
}

// ViewName returns the text after the " - " separator in the window caption, or an empty string
// when there is none.
TEST(TradeEntry, ViewFromTheCaption) {
    const struct {
        const char* caption;
        const char* view;
    } cases[] = {
        {"Brenvo Tarvelio - WIG20", "WIG20"},
        {"Brenvo Tarvelio - Moje inwestycje", "Moje inwestycje"},
        {"Brenvo Tarvelio - indeksy GPW", "indeksy GPW"},
        {"Brenvo Tarvelio", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(trade::ViewName(QString::fromLatin1(c.caption)), QString::fromLatin1(c.view));
}

// ---- the changes to the database --------------------------------------------------------

class TradingTest : public ::testing::Test {
protected:
    // The clock is fixed so the stored date and time can be checked exactly; TearDown releases it
    // again so other tests see the real clock.
    void SetUp() override {
        platform::setNow(QDateTime(QDate(2015, 6, 1), QTime(12, 34, 56)));
        db = std::make_unique<TDataBase>(folder.path());
        // This becomes portfolio 1, the one most tests buy into and expect to hold 50000 before
        // their trades.
        db->AddWallet(QStringLiteral("Mój pierwszy portfel"), 50000);
    }
    void TearDown() override { platform::setNow(std::nullopt); }

    // 100 shares of KGHM at 10.00 for 1002.50 into portfolio 1.
    QString buyHundred() {
        // The lot is written into the fixture's database, and its ID is returned for the sales
        // that follow.
        trade::PurchaseOrder order;
        order.wallet = 1;
        order.company = QStringLiteral("KGHM");
        order.index = QStringLiteral("WIG20");
        order.dateTime = QStringLiteral("2015-06-01 12:34:56");
        order.price = 10;
        order.shares = 100;
        order.amount = 1002.5;
        order.commission = 2.5;
        // The funds passed in are the portfolio's own capital, so the remainder can be checked
        // against it.
        const double funds = db->GetWallet(1).Capital;
        const std::optional<double> left = trade::RecordPurchase(*db, order, funds);
        EXPECT_EQ(left, funds - 1002.5);
        // The new lot is read as the last one, which assumes RecordPurchase appends its lot at the
        // end.
        return db->Get(db->GetCount() - 1).ID;
    }

    // Builds a sale at the default rates, with the commission and payout rounded to grosze as the
    // dialog would show them. For 40 at 12.00: 480 × 0.25 % = 1.20, raised to the 2.50 minimum, so
    // the payout is 477.50.
    trade::SaleOrder sale(const QString& lot, int shares, double price) const {
        const commission::Cost cost = commission::Sale(shares, price, 0.25, 2.5);
        trade::SaleOrder order;
        order.lot = lot;
        order.company = QStringLiteral("KGHM");
        order.wallet = QStringLiteral("Mój pierwszy portfel");
        order.price = price;
        order.shares = shares;
        order.commission = commission::Cents(cost.commission);
        order.payout = commission::Cents(cost.amount);
        return order;
    }

    // Members are destroyed in reverse order, so the database is destroyed before the temporary
    // folder holding its files is removed.
    QTemporaryDir folder;
    // Collects the messages the code under test shows, so tests can count refusals.
    MessageRecorder messages;
    std::unique_ptr<TDataBase> db;
};

TEST_F(TradingTest, PurchaseRecordsLotTransactionAndFunds) {
    // The lot and its purchase transaction share one ID and must carry the same fields.
    const QString id = buyHundred();
    for (const TRecord& r : {db->GetByID(id), db->GetTransactionByID(id)}) {
        EXPECT_EQ(r.ID, id);
        EXPECT_EQ(r.Name, "KGHM");
        EXPECT_EQ(r.Wallet, QStringLiteral("Mój pierwszy portfel"));
        EXPECT_EQ(r.Index, "WIG20");
        EXPECT_EQ(r.NumberOf, 100);
        EXPECT_DOUBLE_EQ(r.Investment, 1002.5);
        EXPECT_DOUBLE_EQ(r.Tax, 2.5);
    }
    // 50000 − 1002.50 = 48997.50. The starting amount stays 50000, since only the capital moves.
    EXPECT_DOUBLE_EQ(db->GetWallet(1).Capital, 48997.5);
    EXPECT_DOUBLE_EQ(db->GetWallet(1).Start, 50000);
}

TEST_F(TradingTest, PurchaseNotCoveredRecordsNothing) {
    trade::PurchaseOrder order;
    order.wallet = 1;
    order.company = QStringLiteral("KGHM");
    order.price = 10;
    order.shares = 100;
    order.amount = 1002.5;
    order.commission = 2.5;
    // The cases cover funds one grosz short, portfolio 0 and a portfolio 2 that does not exist, no
    // shares, no price, a price with too many decimals and an implausibly high price.
    const struct {
        int wallet;
        int shares;
        double price;
        double funds;
    } cases[] = {
        {1, 100, 10, 1002.49}, {0, 100, 10, 50000},         {2, 100, 10, 50000}, {1, 0, 10, 50000},
        {1, 100, 0, 50000},    {1, 100, 10.0012345, 50000}, // more decimals than a tick has
        {1, 100, 2e9, 1e12}};                               // beyond any share's price
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.wallet << " " << c.shares << " " << c.price << " " << c.funds);
        // The shared order is rewritten per case; its amount and commission stay those of 100 at
        // 10.00.
        order.wallet = c.wallet;
        order.shares = c.shares;
        order.price = c.price;
        EXPECT_EQ(trade::RecordPurchase(*db, order, c.funds), std::nullopt);
        // Each refusal must leave both tables empty and the capital untouched.
        EXPECT_EQ(db->GetCount(), 0);
        EXPECT_EQ(db->GetTransactionCount(), 0);
        EXPECT_DOUBLE_EQ(db->GetWallet(1).Capital, 50000);
    }
}

TEST_F(TradingTest, PurchaseToTheLastGroszLeavesZero) {
    trade::PurchaseOrder order;
    order.wallet = 1;
    order.company = QStringLiteral("KGHM");
    order.price = 0.1;
    order.shares = 3;
    order.amount = 0.3;
    // 0.7 − 0.4 falls just short of 0.3 in binary, so a plain subtraction would leave a tiny
    // negative remainder.
    const std::optional<double> left = trade::RecordPurchase(*db, order, 0.7 - 0.4);
    ASSERT_TRUE(left.has_value());
    EXPECT_EQ(*left, 0.0);
    // The remainder must be a true zero with no sign, both as returned and as stored.
    EXPECT_FALSE(std::signbit(*left));
    EXPECT_EQ(db->GetWallet(1).Capital, 0.0);
}

TEST_F(TradingTest, FullLotTableDebitsNothing) {
    // The open database is closed before its lot file is replaced, and a new one is opened
    // afterwards so it reads a full lot table.
    db.reset();
    // Every slot is zero bytes, so the table holds its maximum number of lots.
    writeFile(QDir(folder.path()).filePath(QStringLiteral("inwestycje.dat")),
              QByteArray(TDataBase::MaxLots * TRecord::Size, '\0'));
    db = std::make_unique<TDataBase>(folder.path());
    trade::PurchaseOrder order;
    order.wallet = 1;
    order.company = QStringLiteral("KGHM");
    order.price = 10;
    order.shares = 10;
    order.amount = 102.5;
    order.commission = 2.5;
    EXPECT_EQ(trade::RecordPurchase(*db, order, 50000), std::nullopt);
    EXPECT_DOUBLE_EQ(db->GetWallet(1).Capital, 50000);
    // Exactly one message is expected: the database refuses the lot, and the purchase adds no
    // message of its own.
    EXPECT_EQ(messages.shown().size(), 1u); // the database's refusal
}

TEST_F(TradingTest, PartialSaleKeepsCostLessPayout) {
    const QString id = buyHundred();
    const trade::SaleResult result = trade::RecordSale(*db, sale(id, 40, 12.0));
    EXPECT_TRUE(result.recorded);
    EXPECT_EQ(result.wallet, 1);
    // The result names the credited portfolio and its new capital: 48997.50 + 477.50.
    EXPECT_DOUBLE_EQ(result.capital, 48997.5 + 477.5);

    // Checked in the record files, as the next start reads them.
    db.reset();
    // Reopening reads the stored files, so the checks below see what was saved rather than what is
    // held in memory.
    db = std::make_unique<TDataBase>(folder.path());
    ASSERT_EQ(db->GetCount(), 1);
    const TRecord lot = db->Get(0);
    EXPECT_EQ(lot.ID, id);
    EXPECT_EQ(lot.NumberOf, 60);
    // The lot's cost drops by the payout: 1002.50 − 477.50 = 525.00. The purchase transaction is
    // lowered the same way.
    EXPECT_DOUBLE_EQ(lot.Investment, 525.0);
    const TRecord purchase = db->GetTransactionByID(id);
    EXPECT_EQ(purchase.NumberOf, 60);
    EXPECT_DOUBLE_EQ(purchase.Investment, 525.0);
    ASSERT_EQ(db->GetTransactionCount(), 2);
    // The sale is a second transaction whose CONSTRAINT holds the lot's ID. Its count and
    // investment are negative, the investment being the payout, and its Tax is the commission.
    const TRecord sold = db->GetTransaction(1);
    EXPECT_EQ(sold.CONSTRAINT, id);
    EXPECT_EQ(sold.Name, "KGHM");
    EXPECT_EQ(sold.Wallet, QStringLiteral("Mój pierwszy portfel"));
    EXPECT_EQ(sold.Index, "WIG20");
    EXPECT_EQ(sold.DateTime, "2015-06-01 12:34:56");
    EXPECT_DOUBLE_EQ(sold.Price, 12.0);
    EXPECT_EQ(sold.NumberOf, -40);
    EXPECT_DOUBLE_EQ(sold.Investment, -477.5);
    EXPECT_DOUBLE_EQ(sold.Tax, 2.5);
    EXPECT_DOUBLE_EQ(db->GetWallet(1).Capital, 49475.0);
}

TEST_F(TradingTest, WholeLotSaleClosesTheLot) {
    const QString id = buyHundred();
    const trade::SaleResult result = trade::RecordSale(*db, sale(id, 100, 12.0));
    EXPECT_TRUE(result.recorded);
    EXPECT_EQ(db->GetCount(), 0);
    ASSERT_EQ(db->GetTransactionCount(), 2);
    const TRecord sold = db->GetTransaction(1);
    EXPECT_EQ(sold.CONSTRAINT, id);
    EXPECT_EQ(sold.NumberOf, -100);
    // 100 at 12.00 carries a 3.00 commission, so the stored investment is 3.00 − 1200 = −1197.00.
    EXPECT_DOUBLE_EQ(sold.Investment, 3.0 - 1200.0);
    EXPECT_DOUBLE_EQ(sold.Tax, 3.0);
    // 48997.50 + 1197.00 = 50194.50.
    EXPECT_DOUBLE_EQ(db->GetWallet(1).Capital, 48997.5 + 1197.0);
}

TEST_F(TradingTest, SaleTheLotDoesNotCoverRecordsNothing) {
    const QString id = buyHundred();
    const struct {
        const char* what;
        QString lot;
        int shares;
        double price;
    } cases[] = {{"nothing", id, 0, 12},
                 {"negative", id, -1, 12},
                 {"more than held", id, 101, 12},
                 {"unknown lot", QStringLiteral("x"), 10, 12},
                 {"no price", id, 10, 0},
                 {"seven decimals", id, 10, 26.8712345},
                 {"beyond any share's price", id, 10, 999999999999.99}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a valid sale of 10 at 12.00 and breaks one field, so only that
        // field can cause the refusal.
        trade::SaleOrder order = sale(id, 10, 12);
        order.lot = c.lot;
        order.shares = c.shares;
        order.price = c.price;
        EXPECT_FALSE(trade::RecordSale(*db, order).recorded);
        // A refused sale must leave the lot, the transaction count and the capital as the purchase
        // left them.
        EXPECT_EQ(db->Get(0).NumberOf, 100);
        EXPECT_EQ(db->GetTransactionCount(), 1);
        EXPECT_DOUBLE_EQ(db->GetWallet(1).Capital, 48997.5);
    }
}

TEST_F(TradingTest, PayoutGoesToTheLotsPortfolio) {
    db->AddWallet(QStringLiteral("Drugi"), 1000);
    trade::PurchaseOrder order;
    order.wallet = 2;
    order.company = QStringLiteral("KGHM");
    order.price = 10;
    order.shares = 10;
    order.amount = 102.5;
    order.commission = 2.5;
    // 1000 − (100 + 2.50 minimum) = 897.50.
    ASSERT_EQ(trade::RecordPurchase(*db, order, 1000), 897.5);
    trade::SaleOrder s = sale(db->Get(0).ID, 10, 10.0);
    s.wallet = QStringLiteral("Drugi");
    const trade::SaleResult result = trade::RecordSale(*db, s);
    EXPECT_EQ(result.wallet, 2);
    // Selling 10 at 10.00 pays 100 − 2.50 = 97.50 into portfolio 2, while portfolio 1 keeps its
    // 50000.
    EXPECT_DOUBLE_EQ(db->GetWallet(2).Capital, 897.5 + 97.5);
    EXPECT_DOUBLE_EQ(db->GetWallet(1).Capital, 50000);
}

// The payout goes to the lot's own portfolio, whatever the row names: a purchase and its sales
// stay in one portfolio.
TEST_F(TradingTest, SaleCreditsTheLotsOwnPortfolio) {
    const QString id = buyHundred();
    trade::SaleOrder s = sale(id, 100, 10.0);
    // A portfolio name that does not exist in the database; the credit must still find portfolio 1
    // through the lot.
    s.wallet = QStringLiteral("Usunięte");
    const trade::SaleResult result = trade::RecordSale(*db, s);
    EXPECT_TRUE(result.recorded);
    EXPECT_EQ(result.wallet, 1);
    EXPECT_EQ(db->GetCount(), 0);
    EXPECT_DOUBLE_EQ(db->GetWallet(1).Capital, 48997.5 + 997.5);
    // The sale transaction stores the lot's portfolio name, not the one given in the order.
    EXPECT_EQ(db->GetTransaction(1).Wallet, db->GetWallet(1).Name);
}

TEST_F(TradingTest, FullTransactionTableLeavesThePartlySoldLotWhole) {
    const QString id = buyHundred();
    // The database is closed and its transaction file filled to the maximum, so the reopened
    // database cannot store the sale's transaction.
    db.reset();
    writeFile(QDir(folder.path()).filePath(QStringLiteral("transakcje.dat")),
              QByteArray(TDataBase::MaxTransactions * TRecord::Size, '\0'));
    db = std::make_unique<TDataBase>(folder.path());
    EXPECT_FALSE(trade::RecordSale(*db, sale(id, 40, 12.0)).recorded);
    // The lot keeps its 100 shares and its 1002.50 cost, so a lot is never left lowered without a
    // transaction recording why.
    EXPECT_EQ(db->Get(0).NumberOf, 100);
    EXPECT_DOUBLE_EQ(db->Get(0).Investment, 1002.5);
    EXPECT_DOUBLE_EQ(db->GetWallet(1).Capital, 48997.5);
}

TEST_F(TradingTest, RenamingMovesEveryRecordOfThePortfolio) {
    db->AddWallet(QStringLiteral("Drugi"), 1000);
    // Portfolio 1 gets two lots and portfolio 2 one; one lot of portfolio 1 is then partly sold,
    // so the rename must also reach a sale transaction.
    const QString kept = buyHundred();
    const QString sold = buyHundred();
    trade::PurchaseOrder other;
    other.wallet = 2;
    other.company = QStringLiteral("PKN");
    other.price = 10;
    other.shares = 10;
    other.amount = 102.5;
    other.commission = 2.5;
    ASSERT_TRUE(trade::RecordPurchase(*db, other, 1000));
    ASSERT_TRUE(trade::RecordSale(*db, sale(sold, 40, 12.0)).recorded);

    // UpdateWalletAndLots takes the portfolio number, its old name, its new name and its new
    // capital.
    trade::UpdateWalletAndLots(*db, 1, QStringLiteral("Mój pierwszy portfel"),
                               QStringLiteral("Emerytura"), 1234.56);
    EXPECT_EQ(db->GetWallet(1).Name, "Emerytura");
    EXPECT_DOUBLE_EQ(db->GetWallet(1).Capital, 1234.56);
    // The starting amount is kept while the capital is replaced.
    EXPECT_DOUBLE_EQ(db->GetWallet(1).Start, 50000);
    for (const QString& id : {kept, sold}) {
        EXPECT_EQ(db->GetByID(id).Wallet, "Emerytura");
        EXPECT_EQ(db->GetTransactionByID(id).Wallet, "Emerytura");
    }
    // The third lot belongs to portfolio 2 and must keep that portfolio's name.
    EXPECT_EQ(db->Get(2).Wallet, "Drugi");
    const TRecord saleRecord = db->GetTransaction(db->GetTransactionCount() - 1);
    EXPECT_EQ(saleRecord.CONSTRAINT, sold);
    EXPECT_EQ(saleRecord.Wallet, QStringLiteral("Emerytura"));
}

TEST_F(TradingTest, RenamingFindsLotsUnderALongName) {
    // A portfolio name longer than a lot's portfolio field, as a data file may bring.
    const QString longName = QString(100, QLatin1Char('p'));
    // The long name is given to the portfolio directly, bypassing any dialog check of its length.
    db->UpdateWallet(1, longName, 50000);
    const QString id = buyHundred();
    // The lot stores only the first 80 characters, so the rename must match lots by the stored
    // form of the old name.
    ASSERT_EQ(db->GetByID(id).Wallet, QString(80, QLatin1Char('p')));
    trade::UpdateWalletAndLots(*db, 1, longName, QStringLiteral("Krótka"), 100);
    EXPECT_EQ(db->GetByID(id).Wallet, QStringLiteral("Krótka"));
    EXPECT_EQ(db->GetTransactionByID(id).Wallet, QStringLiteral("Krótka"));
}

TEST_F(TradingTest, FindWalletComparesExactly) {
    db->AddWallet(QStringLiteral("Drugi"), 1000);
    EXPECT_EQ(trade::FindWallet(*db, QStringLiteral("Drugi")), 2);
    // A different case or a trailing blank finds nothing, reported as 0. Portfolios are numbered
    // from 1.
    EXPECT_EQ(trade::FindWallet(*db, QStringLiteral("drugi")), 0);
    EXPECT_EQ(trade::FindWallet(*db, QStringLiteral("Drugi ")), 0);
    EXPECT_EQ(trade::FindWallet(*db, QStringLiteral("Mój pierwszy portfel")), 1);
}

} // namespace

namespace {

// What the status bar says after a trade, with the Polish form of the count.
TEST(TradeAnnouncements, SayWhatWasDone) {
    // Polish formatting groups thousands with a non-breaking blank, as in 4 505,24.
    const QChar nb(0x00A0);
    LocaleScope locale{QStringLiteral("pl_PL")};
    EXPECT_EQ(trade::PurchaseDoneText(50, QStringLiteral("PKOBP"), 4505.24),
              QStringLiteral("Kupiono 50 akcji PKOBP za 4") + nb + QStringLiteral("505,24 zł"));
    // Polish plural forms: 1 takes its own form; counts ending in 2–4 take a second form, except
    // 12–14; all other counts take a third. So 22 and 104 take the second form, while 12 and 112
    // take the third.
    const std::pair<int, const char*> forms[] = {
        {1, "akcję"},  {2, "akcje"},  {4, "akcje"},  {5, "akcji"},   {12, "akcji"},
        {14, "akcji"}, {22, "akcje"}, {25, "akcji"}, {112, "akcji"}, {104, "akcje"}};
    for (const auto& [n, word] : forms)
        EXPECT_EQ(
            trade::SaleDoneText(n, QStringLiteral("KGHM"), 97.5),
            QStringLiteral("Sprzedano %1 %2 KGHM za 97,50 zł").arg(n).arg(QString::fromUtf8(word)))
            << n;
}

} // namespace
