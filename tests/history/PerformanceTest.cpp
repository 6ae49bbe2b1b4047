#include "history/Performance.h"

#include <QDate>
#include <cmath>
#include <gtest/gtest.h>

using performance::Book;
using performance::DayClose;
using performance::Series;

namespace {

TRecord Purchase(const QString& id, const QString& wallet, const QString& name, QDate day,
                 double price, int shares, double commission) {
    TRecord r;
    r.ID = id;
    r.Name = name;
    r.Index = QStringLiteral("WIG20");
    r.Wallet = wallet;
    r.DateTime = day.toString(Qt::ISODate) + QStringLiteral(" 10:00:00");
    r.Price = price;
    r.NumberOf = shares;
    r.Investment = price * shares + commission;
    r.Tax = commission;
    return r;
}

TRecord Sale(const QString& id, const TRecord& purchase, QDate day, double price, int shares,
             double commission) {
    TRecord r = purchase;
    r.ID = id;
    r.CONSTRAINT = purchase.ID;
    r.DateTime = day.toString(Qt::ISODate) + QStringLiteral(" 11:00:00");
    r.Price = price;
    r.NumberOf = -shares;
    r.Investment = -(price * shares - commission);
    r.Tax = commission;
    return r;
}

TWallet Wallet(const QString& name, double start, double capital) {
    TWallet w;
    w.Name = name;
    w.Start = start;
    w.Capital = capital;
    return w;
}

Series Closes(std::initializer_list<std::pair<QDate, double>> closes) {
    Series s;
    for (const auto& [day, close] : closes)
        s.push_back({day.toJulianDay(), close});
    return s;
}

const QString Kghm = QStringLiteral("KGHM");
// 2023-12-29 is the session before 2024-01-02 (New Year's Day and a weekend between).
const QDate Base(2023, 12, 29), D1(2024, 1, 2), D2(2024, 1, 3), D3(2024, 1, 4), D4(2024, 1, 5);

double Npv(const std::vector<performance::Payment>& payments, double rate) {
    double sum = 0;
    for (const auto& p : payments)
        sum += p.amount / std::pow(1 + rate, payments.front().day.daysTo(p.day) / 365.0);
    return sum;
}

TEST(PerformanceReturns, SingleBuyAndHoldIsThePriceChangeLessCommission) {
    // 5 019 zł buys 100 shares at 50.00 with 19.00 commission; the price goes to 60.00.
    const TRecord buy = Purchase(QStringLiteral("1"), QStringLiteral("A"), Kghm, D1, 50, 100, 19);
    const Book book = performance::MakeBook({buy}, {buy.ID}, {Wallet(QStringLiteral("A"), 5019, 0)},
                                            QStringLiteral("A"));
    performance::Prices prices;
    prices.companies.insert(Kghm, Closes({{Base, 48}, {D1, 50}, {D2, 55}, {D3, 45}, {D4, 60}}));
    prices.index = Closes({{Base, 2000}, {D1, 2000}, {D2, 2050}, {D3, 2000}, {D4, 2100}});

    const performance::Result r = performance::Compute(book, D1, D4, prices);
    ASSERT_EQ(r.points.size(), 5u);
    EXPECT_EQ(r.points.front().day, Base);
    EXPECT_DOUBLE_EQ(r.startValue, 5019);
    EXPECT_DOUBLE_EQ(r.endValue, 6000);
    EXPECT_NEAR(r.twr, 6000.0 / 5019 - 1, 1e-12); // 20 % on the price less the commission
    EXPECT_FALSE(r.xirr); // 19.5 % in three days: beyond 1 000 000 % a year, not given
    ASSERT_TRUE(r.indexReturn);
    EXPECT_NEAR(*r.indexReturn, 0.05, 1e-12);
    EXPECT_NEAR(*r.difference, r.twr - 0.05, 1e-12);
    // The index line holds the same 5 019 zł in the index from the base on.
    EXPECT_NEAR(r.points.back().index, 5019 * 1.05, 1e-9);
    // From 55 to 45 after the peak: the worst fall, on the days it happened.
    EXPECT_NEAR(r.drawdown.depth, 45.0 / 55 - 1, 1e-12);
    EXPECT_EQ(r.peak, D2);
    EXPECT_EQ(r.trough, D3);
    EXPECT_EQ(r.commissions, 1900);
    EXPECT_EQ(r.realised, 0);
    EXPECT_EQ(r.unrealised, 98100); // 6 000 less 5 019
    EXPECT_TRUE(r.withoutPrices.isEmpty());
    EXPECT_EQ(performance::CommandLine(QStringLiteral("A"), r, QStringLiteral("WIG20")),
              QStringLiteral("A;2024-01-02;2024-01-05;5019.00;6000.00;19.55;;WIG20;5.00;-18.18;"
                             "2024-01-03;2024-01-04"));

    // Held for a year (366 days): the money-weighted annual rate is the same gain per 365 days.
    const QDate yearOn(2025, 1, 2);
    prices.companies[Kghm] = Closes({{D1, 50}, {yearOn, 60}});
    const performance::Result year = performance::Compute(book, D1, yearOn, prices);
    EXPECT_NEAR(year.twr, 6000.0 / 5019 - 1, 1e-12);
    ASSERT_TRUE(year.xirr);
    EXPECT_NEAR(*year.xirr, std::pow(6000.0 / 5019, 365.0 / 366) - 1, 1e-9);
}

TEST(PerformanceReturns, TwoDepositsAtDifferentTimesSplitTwrFromXirr) {
    // A puts 1 000 zł in at 100 in January; B puts 1 000 zł in at 200 in July, before the price
    // halves. The chained daily returns come back to zero; the money lost a quarter of what
    // went in, half of it put in late: the money-weighted rate is below zero.
    const QDate p1(2024, 1, 2), p2(2024, 4, 2), p3(2024, 7, 1), p4(2024, 10, 1);
    const TRecord a = Purchase(QStringLiteral("1"), QStringLiteral("A"), Kghm, p1, 100, 10, 0);
    const TRecord b = Purchase(QStringLiteral("2"), QStringLiteral("B"), Kghm, p3, 200, 5, 0);
    const std::vector<TWallet> wallets{Wallet(QStringLiteral("A"), 1000, 0),
                                       Wallet(QStringLiteral("B"), 1000, 0)};
    const Book book = performance::MakeBook({a, b}, {a.ID, b.ID}, wallets, QString());
    ASSERT_EQ(book.flows.size(), 2u);
    EXPECT_EQ(book.flows[1].day, p3);
    performance::Prices prices;
    prices.companies.insert(Kghm, Closes({{p1, 100}, {p2, 200}, {p3, 200}, {p4, 100}}));

    const performance::Result r = performance::Compute(book, p1, p4, prices);
    EXPECT_NEAR(r.twr, 0, 1e-12);
    EXPECT_DOUBLE_EQ(r.startValue, 1000);
    EXPECT_DOUBLE_EQ(r.endValue, 1500);
    ASSERT_TRUE(r.xirr);
    EXPECT_LT(*r.xirr, -0.3);
    EXPECT_NEAR(Npv({{p1, -1000}, {p3, -1000}, {p4, 1500}}, *r.xirr), 0, 1e-6);
    EXPECT_FALSE(r.indexReturn); // no index answer: no index figures
    // The fall from the doubled value: peak in April, trough in October.
    EXPECT_NEAR(r.drawdown.depth, -0.5, 1e-12);
    EXPECT_EQ(r.peak, p2);
    EXPECT_EQ(r.trough, p4);

    // The other way round (a rise after the late deposit) the money-weighted rate is the better.
    prices.companies[Kghm] = Closes({{p1, 100}, {p2, 50}, {p3, 50}, {p4, 100}});
    const TRecord late = Purchase(QStringLiteral("2"), QStringLiteral("B"), Kghm, p3, 50, 20, 0);
    const performance::Result up = performance::Compute(
        performance::MakeBook({a, late}, {a.ID, late.ID}, wallets, QString()), p1, p4, prices);
    EXPECT_NEAR(up.twr, 0, 1e-12);
    EXPECT_DOUBLE_EQ(up.endValue, 3000);
    ASSERT_TRUE(up.xirr);
    EXPECT_GT(*up.xirr, 0.3);
    EXPECT_NEAR(Npv({{p1, -1000}, {p3, -1000}, {p4, 3000}}, *up.xirr), 0, 1e-6);
}

TEST(PerformanceReturns, SalesCommissionsTaxAndCashAfterTheRange) {
    const TRecord buy = Purchase(QStringLiteral("1"), QStringLiteral("A"), Kghm, D1, 50, 100, 19);
    const TRecord sale = Sale(QStringLiteral("2"), buy, D3, 60, 100, 20);
    const Book book = performance::MakeBook(
        {buy, sale}, {}, {Wallet(QStringLiteral("A"), 10000, 10961)}, QStringLiteral("A"));
    performance::Prices prices;
    prices.companies.insert(Kghm, Closes({{D1, 50}, {D2, 55}, {D3, 60}, {D4, 70}}));
    const performance::Result r = performance::Compute(book, D1, D4, prices);
    EXPECT_DOUBLE_EQ(r.endValue, 10961); // the cash: 10 000 - 5 019 + 5 980
    EXPECT_EQ(r.realised, 96100);
    EXPECT_EQ(r.tax, 18259);
    EXPECT_EQ(r.commissions, 3900);
    EXPECT_EQ(r.unrealised, 0);
    // A range that ends before the sale values the shares still held.
    const performance::Result early = performance::Compute(book, D1, D2, prices);
    EXPECT_DOUBLE_EQ(early.endValue, 4981 + 5500);
    EXPECT_EQ(early.realised, 0);
    EXPECT_EQ(early.unrealised, 48100);
    EXPECT_EQ(early.commissions, 1900);
    // A range starting after the first day starts from the value at the session before it.
    const performance::Result later = performance::Compute(book, D3, D4, prices);
    EXPECT_DOUBLE_EQ(later.startValue, 4981 + 5500);
    EXPECT_NEAR(later.twr, 10961.0 / 10481 - 1, 1e-12);
}

TEST(PerformanceBook, AmountsSetLaterAreDatedSoTheCashNeverGoesBelowZero) {
    const TRecord buy = Purchase(QStringLiteral("1"), QStringLiteral("A"), Kghm, D1, 50, 100, 19);
    const TRecord sale = Sale(QStringLiteral("2"), buy, D3, 60, 100, 20);
    struct Case {
        const char* what;
        double capital;
        std::vector<performance::Flow> flows;
    };
    const Case cases[] = {
        {"nothing set", 10961, {{D1, 1000000}}},
        {"more set: a deposit with the start", 12961, {{D1, 1000000}, {D1, 200000}}},
        {"less set: a withdrawal after the last trade", 961, {{D1, 1000000}, {D3, -1000000}}},
    };
    for (const Case& c : cases) {
        const Book book = performance::MakeBook(
            {buy, sale}, {}, {Wallet(QStringLiteral("A"), 10000, c.capital)}, QStringLiteral("A"));
        ASSERT_EQ(book.flows.size(), c.flows.size()) << c.what;
        for (std::size_t i = 0; i < c.flows.size(); ++i) {
            EXPECT_EQ(book.flows[i].day, c.flows[i].day) << c.what;
            EXPECT_EQ(book.flows[i].amount, c.flows[i].amount) << c.what;
        }
    }
    // A portfolio without trades holds its funds from before any range; deleted trades and
    // those of other portfolios are left out.
    TRecord gone = Purchase(QStringLiteral("3"), QStringLiteral("Usunięte"), Kghm, D1, 1, 1, 0);
    const Book idle = performance::MakeBook(
        {buy, gone}, {buy.ID, gone.ID},
        {Wallet(QStringLiteral("B"), 500, 700), Wallet(QStringLiteral("A"), 5019, 0)},
        QStringLiteral("B"));
    ASSERT_EQ(idle.flows.size(), 1u);
    EXPECT_FALSE(idle.flows[0].day.isValid());
    EXPECT_EQ(idle.flows[0].amount, 70000);
    EXPECT_TRUE(idle.lots.empty());
    EXPECT_FALSE(performance::FirstDay(idle));
}

TEST(PerformanceBook, CompaniesHeldInTheRange) {
    const TRecord a = Purchase(QStringLiteral("1"), QStringLiteral("A"), Kghm, D1, 50, 10, 0);
    const TRecord aSold = Sale(QStringLiteral("2"), a, D2, 50, 10, 0);
    const TRecord b =
        Purchase(QStringLiteral("3"), QStringLiteral("A"), QStringLiteral("PKO"), D4, 50, 10, 0);
    const Book book = performance::MakeBook(
        {a, aSold, b}, {b.ID}, {Wallet(QStringLiteral("A"), 5000, 4500)}, QStringLiteral("A"));
    EXPECT_EQ(performance::CompaniesHeld(book, D1, D4), (QStringList{Kghm, QStringLiteral("PKO")}));
    // Sold on the base session: still needed for the base value.
    EXPECT_EQ(performance::CompaniesHeld(book, D3, D4), (QStringList{Kghm, QStringLiteral("PKO")}));
    EXPECT_EQ(performance::CompaniesHeld(book, D4, D4), QStringList{QStringLiteral("PKO")});
    EXPECT_EQ(performance::CompaniesHeld(book, D1, D3), QStringList{Kghm});
}

TEST(PerformanceMeasures, LargestDrawdownOnKnownSeries) {
    struct Case {
        std::vector<double> values;
        double depth;
        int peak, trough;
    };
    const Case cases[] = {
        {{100, 120, 90, 130, 65, 70}, -0.5, 3, 4},
        {{1, 2, 3}, 0, 0, 0},
        {{100, 50, 100, 75}, -0.5, 0, 1},
        {{100, 80, 120, 100, 90}, -0.25, 2, 4},
        {{}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const performance::Drawdown d = performance::LargestDrawdown(c.values);
        EXPECT_NEAR(d.depth, c.depth, 1e-12);
        EXPECT_EQ(d.peak, c.peak);
        EXPECT_EQ(d.trough, c.trough);
    }
}

TEST(PerformanceMeasures, XirrOfKnownFlowsAndNoRate) {
    const QDate t0(2023, 1, 2);
    struct Case {
        const char* what;
        std::vector<performance::Payment> payments;
        std::optional<double> rate;
    };
    const Case cases[] = {
        {"10 % in a year", {{t0, -100}, {t0.addDays(365), 110}}, 0.10},
        {"nothing in two years", {{t0, -1000}, {t0.addDays(730), 1000}}, 0.0},
        {"half lost in a year", {{t0, -1000}, {t0.addDays(365), 500}}, -0.5},
        {"two payments in", {{t0, -100}, {t0.addDays(365), -100}, {t0.addDays(730), 231}}, 0.10},
        {"money only in", {{t0, -100}, {t0.addDays(10), -5}}, std::nullopt},
        {"one payment", {{t0, -100}}, std::nullopt},
        {"beyond any bracket", {{t0, -1}, {t0.addDays(1), 1e12}}, std::nullopt},
        {"everything lost", {{t0, -100}, {t0.addDays(30), 0}}, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<double> rate = performance::Xirr(c.payments);
        ASSERT_EQ(rate.has_value(), c.rate.has_value()) << c.what;
        if (rate) {
            EXPECT_NEAR(*rate, *c.rate, 1e-9) << c.what;
        }
    }
}

TEST(PerformanceMeasures, VolatilityPercentAndParsing) {
    EXPECT_NEAR(performance::AnnualVolatility({0.01, -0.01}), std::sqrt(0.0002) * std::sqrt(252.0),
                1e-12);
    EXPECT_EQ(performance::AnnualVolatility({0.05}), 0);
    EXPECT_EQ(performance::Percent(0.04204), QStringLiteral("4.20"));
    EXPECT_EQ(performance::Percent(-0.12346), QStringLiteral("-12.35"));
    EXPECT_EQ(performance::Percent(std::nullopt), QString());

    // Out of order, a day twice, a bad group: oldest first, one close a day, the bad one left out.
    const Series s =
        performance::ParseSeries(QStringLiteral("2024-01-03\n10,00\n9,00\n11,00\n10,50\n100\n"
                                                "2024-01-02\n10,00\n9,00\n11,00\n10,00\n100\n"
                                                "2024-01-04\nx\n9,00\n11,00\n10,00\n100\n"
                                                "2024-01-03\n10,00\n9,00\n11,00\n10,75\n100\n"),
                                 QLatin1Char(','));
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].day, D1.toJulianDay());
    EXPECT_EQ(s[1].close, 10.75);
}

} // namespace
