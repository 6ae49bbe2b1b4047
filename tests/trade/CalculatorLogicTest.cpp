// The profit calculator's figures: selling a whole lot at a typed price.
#include "TestSupport.h"
#include "trade/ProfitQuote.h"

#include <cmath>
#include <gtest/gtest.h>

using testing_support::LocaleScope;

// Table-driven: every case quotes the lot with a 0.25 % tax and a 2.50 minimum, and the invalid
// rows show which typed prices and counts are refused.
TEST(ProfitQuote, SaleOfTheLotAtATypedPrice) {
    // One row holds the typed price, the lot's count and cost, whether a quote is expected, and
    // the expected commission, payout, profit, percentage and sign of the profit.
    struct Case {
        const char* name;
        const char* price;
        int shares;
        double investment;
        bool valid;
        double commission, payout, profit, percent;
        int sign;
    };
    // Tax 0.25 %, minimum 2.50 zł.
    const Case cases[] = {
        // 1200.00 x 0.25 % = 3.00; 1197.00 - 1002.50 = 194.50; 194.50 x 100 / 1002.50 = 19.40 %.
        {"a profit", "12,00", 100, 1002.50, true, 3.00, 1197.00, 194.50, 19.4014962593516, 1},
        // 100.00 x 0.25 % = 0.25 < 2.50: the minimum; 97.50 is what the lot cost.
        {"exactly even", "10,00", 10, 97.50, true, 2.50, 97.50, 0, 0, 0},
        {"a loss", "9,00", 100, 1002.50, true, 2.50, 897.50, -105.00, -10.4738154613466, -1},
        {"a price of zero: the minimum is still charged", "0", 10, 97.50, true, 2.50, -2.50,
         -100.00, -102.564102564103, -1},
        {"a point reads as the decimal separator too", "12.00", 100, 1002.50, true, 3.00, 1197.00,
         194.50, 19.4014962593516, 1},
        {"blanks around the price", " 12,00 ", 100, 1002.50, true, 3.00, 1197.00, 194.50,
         19.4014962593516, 1},
        {"an empty price", "", 100, 1002.50, false, 0, 0, 0, 0, 0},
        {"letters", "abc", 100, 1002.50, false, 0, 0, 0, 0, 0},
        {"both separators", "1.200,00", 100, 1002.50, false, 0, 0, 0, 0, 0},
        {"a negative price", "-12,00", 100, 1002.50, false, 0, 0, 0, 0, 0},
        {"not a number", "nan", 100, 1002.50, false, 0, 0, 0, 0, 0},
        {"a negative count", "12,00", -5, 1002.50, false, 0, 0, 0, 0, 0},
    };
    // For example, in the loss row 900.00 x 0.25 % = 2.25 is under the minimum, so 2.50 is
    // charged. The payout is 897.50 and -105.00 x 100 / 1002.50 = -10.47 %. At a zero price the
    // payout is -2.50 and -100.00 / 97.50 gives -102.56 %.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const trade::ProfitQuote q =
            trade::QuoteProfit(QString::fromUtf8(c.price), c.shares, c.investment, 0.25, 2.50);
        // Validity is asserted first, and invalid cases skip the figures, which are not compared
        // for refused input.
        ASSERT_EQ(q.valid, c.valid);
        if (!c.valid)
            continue;
        EXPECT_NEAR(q.commission, c.commission, 1e-9);
        EXPECT_NEAR(q.payout, c.payout, 1e-9);
        EXPECT_NEAR(q.profit, c.profit, 1e-9);
        // Every valid row here has a nonzero cost, so a percentage must be present.
        ASSERT_TRUE(q.percent.has_value());
        EXPECT_NEAR(*q.percent, c.percent, 1e-9);
        EXPECT_EQ(q.sign, c.sign);
    }
}

TEST(ProfitQuote, AmountsAreWholeGrosze) {
    // 10.05 x 100 = 1005.00, 0.25 % = 2.5125 is charged as 2.51: payout 1002.49, a grosz below
    // the cost; a cost of 97.504 is 97.50 to the grosz, which 97.50 paid out covers exactly.
    const trade::ProfitQuote q =
        trade::QuoteProfit(QStringLiteral("10,05"), 100, 1002.50, 0.25, 2.50);
    // Exact comparisons: the amounts must come out as the doubles nearest their two-decimal
    // values, not merely close to them.
    EXPECT_EQ(q.commission, 2.51);
    EXPECT_EQ(q.payout, 1002.49);
    EXPECT_EQ(q.profit, -0.01);
    EXPECT_EQ(trade::QuoteProfit(QStringLiteral("10,05"), 100, 1002.50, 0.25, 2.50).sign, -1);
    // The sign is taken from grosze: a cost of 97.504 rounds to 97.50, which the 97.50 payout
    // matches exactly. A cost of 97.49 leaves one grosz of profit.
    EXPECT_EQ(trade::QuoteProfit(QStringLiteral("10,00"), 10, 97.504, 0.25, 2.50).sign, 0);
    EXPECT_EQ(trade::QuoteProfit(QStringLiteral("10,00"), 10, 97.49, 0.25, 2.50).sign, 1);
    // A lot that cost nothing has no percentage.
    const trade::ProfitQuote free = trade::QuoteProfit(QStringLiteral("1"), 10, 0, 0.25, 2.50);
    EXPECT_TRUE(free.valid);
    EXPECT_FALSE(free.percent.has_value());
}

TEST(ProfitQuote, BothSeparatorsUnderEitherLocale) {
    // The same texts are parsed under a decimal-comma and a decimal-point default, so the parse
    // must not depend on the default locale.
    for (const char* locale : {"pl_PL", "en_US"}) {
        SCOPED_TRACE(locale);
        const LocaleScope scope(QString::fromLatin1(locale));
        for (const char* text : {"12,5", "12.5"})
            EXPECT_EQ(trade::ParseTheoreticalPrice(QString::fromLatin1(text)), 12.5) << text;
        // A text with both separators is refused under either locale, even though en_US would read
        // it as a grouped number.
        EXPECT_FALSE(trade::ParseTheoreticalPrice(QStringLiteral("1,234.5")).has_value());
    }
}
