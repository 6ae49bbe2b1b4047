// Grouping of the open lots, the table's rows and the bar chart's layout.
#include "TestSupport.h"
#include "history/StructData.h"

#include <gtest/gtest.h>

using namespace structure;

namespace {

// Every lot gets the same ID and the portfolio given; the investment is the cost a group sums, so
// ALFA's two lots below cost 102.50 + 57.50 = 160.00.
TRecord Lot(const char* name, const char* index, const char* wallet, int shares, double price,
            double investment) {
    TRecord lot;
    lot.ID = QStringLiteral("2024031512000001");
    lot.Name = QString::fromUtf8(name);
    lot.Index = QString::fromUtf8(index);
    lot.Wallet = QString::fromUtf8(wallet);
    lot.NumberOf = shares;
    lot.Price = price;
    lot.Investment = investment;
    return lot;
}

// Two portfolios: ALFA bought twice in P1, BETA in P1, GAMMA (no price in the quotes) in P2,
// and a lot of the deleted portfolio that never counts.
const std::vector<TRecord> Lots = {
    Lot("ALFA", "WIG20", "P1", 10, 10.00, 102.50),
    Lot("BETA", "mWIG40", "P1", 20, 10.00, 202.50),
    Lot("ALFA", "WIG20", "P1", 5, 11.00, 57.50),
    Lot("GAMMA", "WIG20", "P2", 4, 12.50, 52.50),
    Lot("DELTA", "WIG20", "Usunięte", 100, 1.00, 102.50),
};
// There is no GAMMA entry, so GAMMA counts at its purchase price, 4 × 12.50 = 50.00. DELTA is
// priced, but its lot sits in the deleted portfolio and stays out of every group. ALFA's 15 shares
// give 180.00 and BETA's 20 give 180.00.
const PriceTable Prices = {{QStringLiteral("ALFA"), 12.00},
                           {QStringLiteral("BETA"), 9.00},
                           {QStringLiteral("DELTA"), 1.00}};

// One Build call and the groups it should yield, in Build's order. Shares and costs are summed
// from the lots, the value is taken at the last price, and the last field lists the names that had
// no price.
struct GroupCase {
    const char* name;
    WalletFilter wallet;
    Grouping grouping;
    struct Expected {
        const char* name;
        qint64 shares;
        double cost;
        double value;
        QStringList unpriced;
    };
    std::vector<Expected> groups;
};

// Builds a structure without Build. Every group is named X and is worth exactly what it cost, so
// each counts as even. Only the extremes are filled in, from the values; with no values they keep
// their defaults. Suma and the cash are left untouched.
TStructure Make(const std::vector<double>& values) {
    TStructure s;
    for (double v : values) {
        TPozycja p;
        p.Nazwa = QStringLiteral("X");
        p.WartoscPo = v;
        p.WartoscPrzed = v;
        s.Pozycje.push_back(p);
    }
    if (!values.empty()) {
        s.FMaxVal = *std::max_element(values.begin(), values.end());
        s.FMinVal = *std::min_element(values.begin(), values.end());
    }
    return s;
}

} // namespace

TEST(StructGroups, LotsGroupByCompanyOrIndexInDatabaseOrder) {
    const GroupCase cases[] = {
        {"by company, all portfolios",
         {true, {}},
         ByCompany,
         {{"ALFA", 15, 160.00, 180.00, {}},
          {"BETA", 20, 202.50, 180.00, {}},
          {"GAMMA", 4, 52.50, 50.00, {QStringLiteral("GAMMA")}}}},
        {"by company, one portfolio",
         {false, QStringLiteral("P1")},
         ByCompany,
         {{"ALFA", 15, 160.00, 180.00, {}}, {"BETA", 20, 202.50, 180.00, {}}}},
        {"by index, all portfolios",
         {true, {}},
         ByIndex,
         {{"WIG20", 19, 212.50, 230.00, {QStringLiteral("GAMMA")}},
          {"mWIG40", 20, 202.50, 180.00, {}}}},
        {"a portfolio without lots", {false, QStringLiteral("P3")}, ByCompany, {}},
        {"the deleted portfolio's lots never count",
         {false, QStringLiteral("Usunięte")},
         ByCompany,
         {}},
    };
    for (const GroupCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TStructure s = Build(Lots, c.wallet, c.grouping, Prices);
        // IloscPoz counts the groups; a mismatch stops this case before the loop reads past the
        // end of Pozycje.
        ASSERT_EQ(s.IloscPoz(), int(c.groups.size()));
        double total = 0;
        for (std::size_t i = 0; i < c.groups.size(); ++i) {
            const TPozycja& g = s.Pozycje[i];
            EXPECT_EQ(g.Nazwa, QString::fromUtf8(c.groups[i].name));
            EXPECT_EQ(g.Ilosc, c.groups[i].shares);
            EXPECT_DOUBLE_EQ(g.WartoscPrzed, c.groups[i].cost);
            EXPECT_DOUBLE_EQ(g.WartoscPo, c.groups[i].value);
            EXPECT_EQ(g.Unpriced, c.groups[i].unpriced);
            total += c.groups[i].value;
        }
        // The total is the sum of the group values, not of their costs.
        EXPECT_DOUBLE_EQ(s.Suma, total);
        EXPECT_TRUE(Rows(s).size() == qsizetype(c.groups.size()));
    }
}

TEST(StructGroups, ExtremesAndTotalFollowTheGroupValues) {
    const TStructure s = Build(Lots, {true, {}}, ByCompany, Prices);
    // ALFA and BETA tie at 180.00 and GAMMA is the smallest at 50.00; 180 + 180 + 50 = 410.
    EXPECT_DOUBLE_EQ(s.FMaxVal, 180.00);
    EXPECT_DOUBLE_EQ(s.FMinVal, 50.00);
    EXPECT_DOUBLE_EQ(s.Suma, 410.00);
    // Group values above a billion zloty keep their real extremes.
    const TStructure big = Make({2e9, 3e9});
    // The 2e9 bar stands 400 × 2e9 / 3e9 × 0.9 = 240 pixels high, so its top is at 160.
    EXPECT_EQ(LayoutChart(big, 640, 400, 0).bars[0].y(), 400 - 240);
}

TEST(StructGroups, LastPricesTakeTheFirstQuoteOfANameWithATradablePrice) {
    // Builds a quote with only the name and the last price set.
    auto quote = [](const char* name, double last) {
        feed::CompanyQuote q;
        q.cells[feed::QName] = QString::fromLatin1(name);
        q.numbers[feed::QLast] = last;
        return q;
    };
    // ALFA's later 99 is ignored, BETA's zero last price leaves no entry, and GAMMA's 3 is kept.
    const PriceTable prices =
        LastPrices({quote("ALFA", 12.5), quote("BETA", 0), quote("ALFA", 99), quote("GAMMA", 3)});
    EXPECT_EQ(prices.value(QStringLiteral("ALFA")), 12.5);
    EXPECT_FALSE(prices.contains(QStringLiteral("BETA"))); // "-": valued at its purchase price
    EXPECT_EQ(prices.value(QStringLiteral("GAMMA")), 3.0);
    // Without quotes (a failed request) every lot counts at its purchase price.
    const TStructure s = Build(Lots, {true, {}}, ByIndex, {});
    // Group 0 is WIG20: 100.00 + 55.00 + 50.00 = 205.00, with every lot at its purchase price.
    EXPECT_DOUBLE_EQ(s.Pozycje[0].WartoscPo, 10 * 10.00 + 5 * 11.00 + 4 * 12.50);
    EXPECT_EQ(s.Pozycje[0].Unpriced,
              (QStringList{QStringLiteral("ALFA"), QStringLiteral("GAMMA")}));
    // Hint puts the unpriced names, in the group's order, after a fixed sentence.
    EXPECT_EQ(Hint(s.Pozycje[0]),
              QStringLiteral("Brak aktualnego kursu, wycena według ceny zakupu: ALFA, GAMMA"));
    // Group 1 is mWIG40, whose only company BETA has a price, so its hint is empty.
    EXPECT_TRUE(Hint(Build(Lots, {true, {}}, ByIndex, Prices).Pozycje[1]).isEmpty());
}

TEST(StructRows, CellsIconsAndZeroCost) {
    const testing_support::LocaleScope polish(QStringLiteral("pl_PL"));
    std::vector<TRecord> lots = Lots;
    lots.push_back(Lot("EPS", "sWIG80", "P1", 10, 5.00, 50.00)); // exactly even
    lots.push_back(Lot("ZERO", "sWIG80", "P1", 10, 0.00, 0.00)); // cost nothing
    lots.push_back(Lot("TINY", "sWIG80", "P1", 3, 1.00, 3.004)); // -0,004 shows as 0
    PriceTable prices = Prices;
    prices.insert(QStringLiteral("EPS"), 5.00);
    prices.insert(QStringLiteral("ZERO"), 1.00);
    prices.insert(QStringLiteral("TINY"), 1.00);
    // P1 holds ALFA, BETA and the three added lots; GAMMA and DELTA belong to other portfolios.
    const TStructure s = Build(lots, {false, QStringLiteral("P1")}, ByCompany, prices);
    const QList<TListRow> rows = Rows(s);
    ASSERT_EQ(rows.size(), 5);
    // Total 180 + 180 + 50 + 10 + 3 = 423.
    EXPECT_EQ(rows[0].Cells, (QStringList{"ALFA", "180,00", "20,00", "12,50", "42,55"}));
    EXPECT_EQ(rows[0].ImageIndex, GainIcon);
    // BETA: 180.00 − 202.50 = −22.50, and −22.50 / 202.50 = −11.11 %.
    EXPECT_EQ(rows[1].Cells, (QStringList{"BETA", "180,00", "-22,50", "-11,11", "42,55"}));
    EXPECT_EQ(rows[1].ImageIndex, LossIcon);
    EXPECT_EQ(rows[2].Cells, (QStringList{"EPS", "50,00", "0,00", "0,00", "11,82"}));
    EXPECT_EQ(rows[2].ImageIndex, EvenIcon);
    // With nothing paid the percentage shows 0,00, yet the profit of 10,00 still gives the gain
    // icon.
    EXPECT_EQ(rows[3].Cells, (QStringList{"ZERO", "10,00", "10,00", "0,00", "2,36"}));
    EXPECT_EQ(rows[3].ImageIndex, GainIcon);
    // −0.004 / 3.004 is −0.13 % and is shown with its sign, while the icon treats the −0.004
    // profit as even.
    EXPECT_EQ(rows[4].Cells, (QStringList{"TINY", "3,00", "0,00", "-0,13", "0,71"}));
    EXPECT_EQ(rows[4].ImageIndex, EvenIcon);
    // Under a decimal point the same amounts use it.
    const testing_support::LocaleScope english(QStringLiteral("en_US"));
    // Only the locale changes; the same structure s is turned into rows again.
    EXPECT_EQ(Rows(s)[0].Cells[CShare], QStringLiteral("42.55"));
}

// Bar centres start 45 pixels from the left, less the scroll position when the bars scroll. That
// position is capped at the maximum, so 500 gives 45 − 81 = −36. Spread bars ignore the position,
// as the 40 in the seven-group case shows.
TEST(StructChartLayout, BarsScrollOrSpreadByTheWidth) {
    struct Case {
        const char* name;
        int groups;
        int width;
        int scrollPosition;
        bool scroll;
        int scrollMax;
        std::vector<int> xs;
    };
    const Case cases[] = {
        // 640 div 8 = 80 <= 90: 90 apart, scrolled; the maximum is 8 * 90 - 640 + 1.
        {"8 groups in 640 pixels", 8, 640, 0, true, 81, {45, 135, 225, 315, 405, 495, 585, 675}},
        {"8 groups scrolled by 30", 8, 640, 30, true, 81, {15, 105, 195, 285, 375, 465, 555, 645}},
        {"scroll position beyond the maximum",
         8,
         640,
         500,
         true,
         81,
         {-36, 54, 144, 234, 324, 414, 504, 594}},
        // 640 div 7 = 91 > 90: spread over the width, no scroll bar.
        {"7 groups in 640 pixels", 7, 640, 40, false, 0, {45, 137, 228, 320, 412, 503, 595}},
        {"one group stands in the middle", 1, 640, 0, false, 0, {320}},
        {"two groups at a third and two thirds", 2, 640, 0, false, 0, {213, 426}},
        {"90 pixels a group still scrolls",
         8,
         720,
         0,
         true,
         1,
         {45, 135, 225, 315, 405, 495, 585, 675}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> values;
        for (int i = 0; i < c.groups; ++i)
            values.push_back(100 + i);
        // The height is 400 and the scroll position is the case's own; only the x positions, the
        // scroll flag and the maximum are checked.
        const TChartLayout layout = LayoutChart(Make(values), c.width, 400, c.scrollPosition);
        EXPECT_FALSE(layout.empty);
        EXPECT_EQ(layout.scroll, c.scroll);
        EXPECT_EQ(layout.scrollMax, c.scrollMax);
        std::vector<int> xs;
        for (const QPoint& bar : layout.bars)
            xs.push_back(bar.x());
        EXPECT_EQ(xs, c.xs);
    }
}

TEST(StructChartLayout, BarsStartAtZeroAndTheLargestReachesNinetyPercent) {
    const TChartLayout spread = LayoutChart(Make({100, 300, 200, 150}), 640, 400, 0);
    std::vector<int> ys;
    for (const QPoint& bar : spread.bars)
        ys.push_back(bar.y());
    // 400 - v * 400 / 300 * 0.9: 280, 40, 160, 220.
    EXPECT_EQ(ys, (std::vector<int>{280, 40, 160, 220}));
    // Heights compare as the values do: 25 % of the largest is a quarter of its height.
    const TChartLayout quarter = LayoutChart(Make({25, 100}), 640, 400, 0);
    // 25 gives 90 pixels and 100 gives 360, and 360 / 4 = 90.
    EXPECT_EQ(400 - quarter.bars[0].y(), (400 - quarter.bars[1].y()) / 4);
    // Ties round to the even neighbour: 5 * 5 / 10 * 0.9 = 2.25 rounds to 2, 0 has no height.
    const TChartLayout small = LayoutChart(Make({0, 10, 5}), 640, 5, 0);
    EXPECT_EQ(small.bars[2].y(), 5 - 2);
    EXPECT_EQ(small.bars[0].y(), 5);
    // Each of n equal values gets 0.9 × 400 = 360 pixels, a top at 40, whatever the count and even
    // with an odd width.
    for (int n : {1, 3, 8}) {
        const TChartLayout equal =
            LayoutChart(Make(std::vector<double>(std::size_t(n), 250)), 641, 400, 0);
        for (const QPoint& bar : equal.bars)
            EXPECT_EQ(bar.y(), 40) << n << " equal groups";
    }
    // Nothing worth anything: every bar at the bottom.
    EXPECT_EQ(LayoutChart(Make({0, 0}), 640, 400, 0).bars[1].y(), 400);
}

TEST(StructChartLayout, TheCashLeftIsTheLastBarOnTheSameScale) {
    TStructure s = Make({100, 300});
    s.Gotowka = 150;
    TChartLayout layout = LayoutChart(s, 640, 400, 0);
    ASSERT_EQ(layout.bars.size(), 3u);
    EXPECT_EQ(layout.bars[2].y(), 400 - 180); // half the largest group
    EXPECT_EQ(layout.bars[1].y(), 400 - 360);
    EXPECT_FALSE(layout.cashCut);
    EXPECT_GT(layout.bars[2].x(), layout.bars[1].x());
    // More cash than the largest group: cut at its height, the groups keep theirs.
    s.Gotowka = 6000;
    // 6000 would be 20 times the largest group. The cash bar is held at 360 and flagged as cut,
    // while 100 still gets 100 / 300 × 360 = 120.
    layout = LayoutChart(s, 640, 400, 0);
    EXPECT_TRUE(layout.cashCut);
    EXPECT_EQ(layout.bars[2].y(), 400 - 360);
    EXPECT_EQ(layout.bars[0].y(), 400 - 120);
    // Groups worth nothing: the cash sets the scale.
    TStructure nothing = Make({0});
    nothing.Gotowka = 50;
    // With every group at 0, the 50 of cash is the largest value and takes the full 360.
    layout = LayoutChart(nothing, 640, 400, 0);
    EXPECT_EQ(layout.bars[1].y(), 400 - 360);
    EXPECT_FALSE(layout.cashCut);
    s.Gotowka = 600;
    // Index 2 is one past the last group, so it names the cash bar, and BarValue returns the cash.
    EXPECT_EQ(KindOf(s, 2), BarKind::Cash);
    EXPECT_DOUBLE_EQ(BarValue(s, 2), 600);
    // Gains, losses and neither are told apart.
    s.Pozycje[0].WartoscPrzed = 90;
    s.Pozycje[1].WartoscPrzed = 310;
    EXPECT_EQ(KindOf(s, 0), BarKind::Gain);
    EXPECT_EQ(KindOf(s, 1), BarKind::Loss);
    s.Pozycje[0].WartoscPrzed = s.Pozycje[0].WartoscPo;
    EXPECT_EQ(KindOf(s, 0), BarKind::Even);

    // The funds of the chosen portfolio, or of every one but the deleted lots' name.
    const std::vector<TWallet> wallets = {{QStringLiteral("P1"), 1000, 250.50},
                                          {QStringLiteral("P2"), 500, 100.25},
                                          {QStringLiteral("Usunięte"), 0, 77}};
    // All portfolios: 250.50 + 100.25 = 350.75, the third field of each, with nothing taken from
    // Usunięte. An unknown name gives 0.
    EXPECT_DOUBLE_EQ(Cash(wallets, {true, {}}), 350.75);
    EXPECT_DOUBLE_EQ(Cash(wallets, {false, QStringLiteral("P2")}), 100.25);
    EXPECT_DOUBLE_EQ(Cash(wallets, {false, QStringLiteral("P9")}), 0);
}

TEST(StructChartLayout, NoGroupsMeansNoBarsAndNoScrollBar) {
    // P3 holds no lots, so the structure has no groups.
    const TStructure none = Build(Lots, {false, QStringLiteral("P3")}, ByIndex, Prices);
    const TChartLayout layout = LayoutChart(none, 640, 400, 0);
    EXPECT_TRUE(layout.empty);
    EXPECT_FALSE(layout.scroll);
    EXPECT_TRUE(layout.bars.empty());
    EXPECT_TRUE(Rows(none).isEmpty());
}
