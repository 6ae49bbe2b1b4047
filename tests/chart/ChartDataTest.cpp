// The chart's store: period and intraday answers, the reference price, the scale, the candle
// layout and read-out positions, the tabs and the text export.
#include "chart/ChartData.h"
#include "TestSupport.h"
#include "feed/Feed.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace chart;

namespace {

// Builds one group of six newline-ended lines: date, open, low, high, close and extra, with extra
// 1000 by default. LoadPeriod walks the answer in steps of six lines.
QString Group(const char* date, const char* open, const char* low, const char* high,
              const char* close, const char* extra = "1000") {
    return QStringLiteral("%1\n%2\n%3\n%4\n%5\n%6\n")
        .arg(QString::fromUtf8(date), QString::fromUtf8(open), QString::fromUtf8(low),
             QString::fromUtf8(high), QString::fromUtf8(close), QString::fromUtf8(extra));
}

// Indexes Data by size_t, so i must be non-negative and below the array's size.
QDate DayOf(const TChartStore& store, int i) {
    return DateOfDay(store.Data[std::size_t(i)].Date);
}

// low and high are the raw extremes of the kept groups before the test adds the 10% margins. They
// matter only when result is Ok.
struct PeriodCase {
    const char* name;
    QString answer;
    QChar separator;
    LoadResult result;
    int count;
    QDate firstDate;  // the answer's first line
    QDate firstPoint; // date of point 0 (when count > 0)
    double low, high; // range before the margins (when the load succeeds)
    std::optional<double> breakEven;
};

} // namespace

TEST(ChartPeriod, AnswersOfTheServer) {
    const QDate d1(2024, 3, 11), d2(2024, 3, 12), d3(2024, 3, 13);
    // Groups with a non-positive open, a dash, a non-number or an impossible date drop out whole.
    // Only a complete six-line group is read. A single usable group gives TooFew. In "a broken
    // group", 'abc' removes only the middle group; the third is still read from its own date line,
    // so high is 10.9. With '.' the same comma answer still parses. A break-even of 14 lifts high
    // from 11 to 14.
    const std::vector<PeriodCase> cases = {
        {"three sessions",
         Group("2024-03-11", "10,00", "9,50", "10,50", "10,20") +
             Group("2024-03-12", "10,20", "10,00", "11,00", "10,80") +
             Group("2024-03-13", "10,80", "10,10", "10,90", "10,30"),
         ',', LoadResult::Ok, 3, d1, d1, 9.5, 11.0, std::nullopt},
        {"non-positive first group left out",
         Group("2024-03-11", "0,00", "9,50", "10,50", "10,20") +
             Group("2024-03-12", "10,20", "10,00", "11,00", "10,80") +
             Group("2024-03-13", "10,80", "10,10", "10,90", "10,30"),
         ',', LoadResult::Ok, 2, d1, d2, 10.0, 11.0, std::nullopt},
        {"one valid session",
         Group("2024-03-11", "10,00", "9,50", "10,50", "10,20") +
             Group("2024-03-12", "-", "-", "-", "-"),
         ',', LoadResult::TooFew, 1, d1, d1, 0, 0, std::nullopt},
        {"trailing incomplete group dropped",
         Group("2024-03-11", "10,00", "9,50", "10,50", "10,20") +
             Group("2024-03-12", "10,20", "10,00", "11,00", "10,80") +
             QStringLiteral("2024-03-13\n10,80\n10,10\n99,00\n"),
         ',', LoadResult::Ok, 2, d1, d1, 9.5, 11.0, std::nullopt},
        {"a broken group in the middle keeps the walk aligned",
         Group("2024-03-11", "10,00", "9,50", "10,50", "10,20") +
             Group("2024-03-12", "10,20", "abc", "11,00", "10,80") +
             Group("2024-03-13", "10,80", "10,10", "10,90", "10,30"),
         ',', LoadResult::Ok, 2, d1, d1, 9.5, 10.9, std::nullopt},
        {"a bad date skips its group",
         Group("2024-02-30", "10,00", "9,50", "10,50", "10,20") +
             Group("2024-03-12", "10,20", "10,00", "11,00", "10,80") +
             Group("2024-03-13", "10,80", "10,10", "10,90", "10,30"),
         ',', LoadResult::Ok, 2, QDate(), d2, 10.0, 11.0, std::nullopt},
        {"decimal point locale reads commas",
         (Group("2024-03-11", "12,34", "12,00", "12,50", "12,40") +
          Group("2024-03-12", "12,40", "12,10", "13,00", "12,90")),
         '.', LoadResult::Ok, 2, d1, d1, 12.0, 13.0, std::nullopt},
        {"CR LF line ends",
         Group("2024-03-11", "10,00", "9,50", "10,50", "10,20").replace("\n", "\r\n") +
             Group("2024-03-12", "10,20", "10,00", "11,00", "10,80").replace("\n", "\r\n"),
         ',', LoadResult::Ok, 2, d1, d1, 9.5, 11.0, std::nullopt},
        {"break-even widens the range",
         Group("2024-03-11", "10,00", "9,50", "10,50", "10,20") +
             Group("2024-03-12", "10,20", "10,00", "11,00", "10,80"),
         ',', LoadResult::Ok, 2, d1, d1, 9.5, 14.0, 14.0},
        {"empty answer", QString(), ',', LoadResult::TooFew, 0, QDate(), QDate(), 0, 0,
         std::nullopt},
        {"a start later than the end gives nothing", QStringLiteral("\n"), ',', LoadResult::TooFew,
         0, QDate(), QDate(), 0, 0, std::nullopt},
    };
    for (const PeriodCase& c : cases) {
        SCOPED_TRACE(c.name);
        TChartStore store;
        // Index 5 lies past every case's count of at most three, so this stale point must not be
        // counted.
        store.Data[5].Close = 77; // left over from an earlier load
        const PeriodLoad load = LoadPeriod(store, c.answer, c.separator, c.breakEven);
        EXPECT_EQ(load.result, c.result);
        EXPECT_EQ(store.DataCount, c.count);
        // Error is set exactly when the result is not Ok, and a period load always clears
        // Intraday.
        EXPECT_EQ(store.Error, c.result != LoadResult::Ok);
        EXPECT_FALSE(store.Intraday);
        EXPECT_EQ(load.firstDate.value_or(QDate()), c.firstDate);
        if (c.count > 0) {
            EXPECT_EQ(DayOf(store, 0), c.firstPoint);
        }
        if (c.result == LoadResult::Ok) {
            // With three sessions, range = 11.0 − 9.5 = 1.5, so Min = 9.35, Max = 11.15 and Delta
            // = 1.8.
            const double range = c.high - c.low;
            EXPECT_NEAR(store.Min, c.low - 0.1 * range, 1e-9);
            EXPECT_NEAR(store.Max, c.high + 0.1 * range, 1e-9);
            EXPECT_NEAR(store.Delta, 1.2 * range, 1e-9);
        }
    }
}

// A group's lines are date, open, low, high, close, extra. Four-digit prices with a comma parse
// whole, and extra reaches Extra per point.
TEST(ChartPeriod, FieldsOfAGroupGoWhereTheyBelong) {
    TChartStore store;
    LoadPeriod(store,
               Group("2011-03-07", "1,10", "1,00", "1,50", "1,20", "345") +
                   Group("2011-03-08", "1234,56", "1200,00", "1300,00", "1250,25", "9"),
               ',', std::nullopt);
    ASSERT_EQ(store.DataCount, 2);
    const TChartPoint& p = store.Data[1];
    EXPECT_EQ(DayOf(store, 1), QDate(2011, 3, 8));
    EXPECT_DOUBLE_EQ(p.Open, 1234.56);
    EXPECT_DOUBLE_EQ(p.Low, 1200.0);
    EXPECT_DOUBLE_EQ(p.High, 1300.0);
    EXPECT_DOUBLE_EQ(p.Close, 1250.25);
    EXPECT_DOUBLE_EQ(p.Extra, 9);
    EXPECT_DOUBLE_EQ(store.Data[0].Extra, 345);
}

// A zero range adds no margin: Min and Max stay at 5, and Delta falls back to 0.01 instead of
// zero.
TEST(ChartPeriod, EqualValuesGiveAHundredthAsDelta) {
    TChartStore store;
    LoadPeriod(store,
               Group("2024-03-11", "5,00", "5,00", "5,00", "5,00") +
                   Group("2024-03-12", "5,00", "5,00", "5,00", "5,00"),
               ',', std::nullopt);
    EXPECT_EQ(store.DataCount, 2);
    EXPECT_DOUBLE_EQ(store.Min, 5.0);
    EXPECT_DOUBLE_EQ(store.Max, 5.0);
    EXPECT_DOUBLE_EQ(store.Delta, 0.01);
}

TEST(ChartPeriod, MoreSessionsThanTheStoreKeepsTheNewest) {
    QString answer;
    const QDate first(2000, 1, 3);
    // The answer holds 904 sessions more than the store keeps, on consecutive calendar days.
    const int days = MaxPoints + 904;
    for (int i = 0; i < days; ++i) {
        // The oldest sessions hold extreme prices that must not stretch the kept scale.
        const double price = i < days - MaxPoints ? 900.0 : 10.0 + (i % 7);
        // The Polish locale writes a comma decimal with no grouping below 1000, matching the ','
        // separator.
        const QString v = QLocale(QLocale::Polish).toString(price, 'f', 2);
        answer += first.addDays(i).toString(Qt::ISODate) + "\n" + v + "\n" + v + "\n" + v + "\n" +
                  v + "\n1\n";
    }
    TChartStore store;
    const PeriodLoad load = LoadPeriod(store, answer, ',', std::nullopt);
    EXPECT_EQ(load.result, LoadResult::Ok);
    // validDays counts every usable group, while DataCount is capped at MaxPoints. firstDate is
    // the answer's first date, not the first kept point.
    EXPECT_EQ(load.validDays, days);
    ASSERT_EQ(store.DataCount, MaxPoints);
    EXPECT_EQ(DayOf(store, 0), first.addDays(days - MaxPoints));
    EXPECT_EQ(DayOf(store, MaxPoints - 1), first.addDays(days - 1));
    for (int i = 1; i < MaxPoints; ++i)
        ASSERT_EQ(DayOf(store, i), DayOf(store, i - 1).addDays(1)) << i;
    // Only kept points set the scale: range 16 − 10 = 6, margin 0.6, so the 900 prices are
    // ignored.
    EXPECT_NEAR(store.Max, 16.0 + 0.6, 1e-9);
    EXPECT_NEAR(store.Min, 10.0 - 0.6, 1e-9);
    EXPECT_EQ(load.firstDate, first);
}

TEST(ChartIntraday, ReductionTakesTheFirstTradeOfEveryMinute) {
    // Newest first, as the server writes them: the first of a minute in the text is its last.
    const QString answer = QStringLiteral(
        "17:00:05 99,00 \n16:59:59 12,40 \n16:59:01 12,30 \n10:05:30 12,20 \n10:05:10 12,10 \n"
        "10:04:00 xx \n09:00:02 12,00 \n08:59:59 50,00 \n");
    const auto minutes = ReduceIntraday(answer, ',');
    ASSERT_EQ(minutes.size(), 3u);
    EXPECT_EQ(minutes[0].n, 1); // 09:00 is minute 1, stamped 09:01
    EXPECT_DOUBLE_EQ(minutes[0].value, 12.0);
    EXPECT_EQ(minutes[1].n, 66);
    EXPECT_DOUBLE_EQ(minutes[1].value, 12.2);
    EXPECT_EQ(minutes[2].n, 480);
    EXPECT_DOUBLE_EQ(minutes[2].value, 12.4);

    // With '.' as separator, comma values still parse, and "12,5" reads as 12.5.
    const auto point = ReduceIntraday(QStringLiteral("09:30:00 12,34 \n09:31:00 12,5 \n"), '.');
    ASSERT_EQ(point.size(), 2u);
    EXPECT_DOUBLE_EQ(point[0].value, 12.34);
    EXPECT_DOUBLE_EQ(point[1].value, 12.5);
    // A line without both a valid time and a value yields no minute.
    EXPECT_TRUE(ReduceIntraday(QStringLiteral("garbage 12:3"), ',').empty());
    EXPECT_TRUE(ReduceIntraday(QStringLiteral("09:30:00"), ',').empty());
}

TEST(ChartIntraday, StoreTakesTheSeriesRangeAndTheReference) {
    TChartStore store;
    // n = 1 is stamped 09:01 and n = 90 is stamped 10:30.
    const std::vector<MinuteValue> minutes = {{1, 10.0}, {2, 12.0}, {90, 11.0}};
    ASSERT_EQ(LoadIntraday(store, minutes, 9.0, std::nullopt), LoadResult::Ok);
    EXPECT_TRUE(store.Intraday);
    ASSERT_EQ(store.DataCount, 3);
    // Every point carries the whole series' low and high (10 and 12), and the reference price as
    // its open.
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(store.Data[std::size_t(i)].Low, 10.0);
        EXPECT_DOUBLE_EQ(store.Data[std::size_t(i)].High, 12.0);
        EXPECT_DOUBLE_EQ(store.Data[std::size_t(i)].Open, 9.0);
    }
    EXPECT_EQ(TimeOfDay(store.Data[0].Date), QTime(9, 1));
    EXPECT_EQ(TimeOfDay(store.Data[2].Date), QTime(10, 30));
    // The reference 9 is below the series, so the range is 9 to 12: width 3, margin 0.3.
    EXPECT_NEAR(store.Min, 9.0 - 0.3, 1e-9); // the reference widens the scale
    EXPECT_NEAR(store.Max, 12.0 + 0.3, 1e-9);

    ASSERT_EQ(LoadIntraday(store, minutes, 11.0, 20.0), LoadResult::Ok);
    // With reference 11 and break-even 20, the range is 10 to 20, so the margin is 1.0.
    EXPECT_NEAR(store.Max, 20.0 + 1.0, 1e-9); // break-even too

    const struct {
        std::vector<MinuteValue> minutes;
        std::optional<double> reference;
        LoadResult result;
    } failures[] = {{{}, 10.0, LoadResult::TooFew},
                    {{{5, 10.0}}, 10.0, LoadResult::TooFew},
                    {minutes, std::nullopt, LoadResult::NoReference},
                    {minutes, 0.0, LoadResult::NoReference}};
    for (const auto& f : failures) {
        EXPECT_EQ(LoadIntraday(store, f.minutes, f.reference, std::nullopt), f.result);
        EXPECT_TRUE(store.Error);
    }
}

TEST(ChartReference, CompanyAndIndexRules) {
    const struct {
        const char* tko;
        const char* reference;
        std::optional<double> expected;
    } companies[] = {
        {"11,00", "12,50", 11.0},      {"0,00", "12,50", 12.5}, {"0.00", "12.50", 12.5},
        {"-", "12,50", 12.5},          {"", "7,5", 7.5},        {"-", "-", std::nullopt},
        {"0,00", "0,00", std::nullopt}};
    for (const auto& c : companies)
        EXPECT_EQ(CompanyReference(QString::fromUtf8(c.tko), QString::fromUtf8(c.reference)),
                  c.expected)
            << c.tko << " " << c.reference;
    // IndexReference is value / (1 + change/100): 2200 / 1.10 = 2000 and 1900 / 0.95 = 2000. A
    // change of −100% or a zero value gives nothing.
    EXPECT_NEAR(IndexReference(2200.0, 10.0).value(), 2000.0, 1e-9);
    EXPECT_NEAR(IndexReference(1900.0, -5.0).value(), 2000.0, 1e-9);
    EXPECT_FALSE(IndexReference(1900.0, -100.0));
    EXPECT_FALSE(IndexReference(0.0, 1.0));
}

// A company list answer as the server writes it: 13 cells and the empty rest of the 21 lines.
QString CompanyList(const std::vector<std::array<const char*, 3>>& rows) { // name, TKO, Kurs odn.
    QString out;
    for (const auto& [name, tko, reference] : rows) {
        out +=
            QStringLiteral("%1\nABC\n09:03:10\n%2\n%3\n447,00\n446,00\n451,00\n450,00\n"
                           "0,84\n10\n2000\n900000,00\n")
                .arg(QString::fromUtf8(name), QString::fromUtf8(tko), QString::fromUtf8(reference));
        // Eight newlines pad the 13 newline-ended cells to the row's 21 lines.
        out += QString(8, QLatin1Char('\n'));
    }
    return out;
}

// An index list answer: 7 cells and the empty rest of the 11 lines.
QString IndexList(const std::vector<std::array<const char*, 3>>& rows) { // name, value, change %
    QString out;
    for (const auto& [name, value, change] : rows)
        out +=
            QStringLiteral("%1\n09:03:00\n-\n%2\n%3\n-\n1000,00\n\n\n\n\n")
                .arg(QString::fromUtf8(name), QString::fromUtf8(value), QString::fromUtf8(change));
    return out;
}

TEST(ChartReference, TheListFetchedForTheChartThenTheRowItWasOpenedFor) {
    // The row the chart was opened for still holds the pre-opening TKO; the list fetched with
    // the session holds the session's reference price.
    feed::CompanyQuote staleRow;
    staleRow.cells[feed::QName] = QStringLiteral("ALFA");
    staleRow.cells[feed::QTko] = QStringLiteral("455,35");
    staleRow.cells[feed::QReference] = QStringLiteral("446,25");
    feed::CompanyQuote row = staleRow;
    row.cells[feed::QTko] = QStringLiteral("-");
    feed::IndexQuote indexRow;
    indexRow.numbers[feed::IQValue] = 2200;
    indexRow.numbers[feed::IQChange] = 10;

    // In the fetched list the company's TKO is a dash, so its reference comes from the reference
    // price 446.25.
    const QString companies = CompanyList({{"BETA", "-", "10,00"}, {"ALFA", "-", "446,25"}});
    const QString indices =
        IndexList({{"WIG20", "2 200,00", "10,00"}, {"WIG-BANKI", "1 900,00", "-5,00"}});
    // Positional aggregate: name, index flag, two members left empty here, then the company quote
    // and the index quote.
    const auto company = [](std::optional<feed::CompanyQuote> quote) {
        return ChartSubject{QStringLiteral("ALFA"), false, {}, {}, std::move(quote), {}};
    };
    const auto index = [](const char* name, std::optional<feed::IndexQuote> quote) {
        return ChartSubject{QString::fromUtf8(name), true, {}, {}, {}, std::move(quote)};
    };
    const struct Case {
        const char* what;
        ChartSubject subject;
        QString list;
        QChar separator;
        std::optional<double> expected;
    } cases[] = {
        {"the fetched list wins over a stale row", company(staleRow), companies, ',', 446.25},
        {"the row when the list failed", company(staleRow), {}, ',', 455.35},
        {"the row when the list lacks the company", company(row),
         CompanyList({{"BETA", "-", "10,00"}}), ',', 446.25},
        {"the row when the list's prices are none", company(row), CompanyList({{"ALFA", "-", "-"}}),
         ',', 446.25},
        {"from the archive: no row, the list", company({}), companies, ',', 446.25},
        {"a list read with a decimal point", company({}), companies, '.', 446.25},
        {"from the archive without a list", company({}), {}, ',', std::nullopt},
        {"an index from the index list", index("WIG20", {}), indices, ',', 2000.0},
        {"a sector index by its server name", index("WIG-banki", {}), indices, ',', 2000.0},
        {"an index row when the list failed", index("WIG20", indexRow), {}, ',', 2000.0},
        {"an index the list lacks, no row", index("mWIG40", {}), indices, ',', std::nullopt},
        {"a broken list is no list", company(row), QStringLiteral("<html>blad</html>"), ',',
         446.25},
    };
    for (const Case& c : cases) {
        // The separator is the user's: a point comes with a locale that writes one.
        testing_support::LocaleScope locale(
            c.separator == QLatin1Char('.') ? QStringLiteral("en_US") : QStringLiteral("pl_PL"));
        const auto reference = SubjectReference(c.subject, c.list, c.separator);
        ASSERT_EQ(reference.has_value(), c.expected.has_value()) << c.what;
        if (reference) {
            EXPECT_NEAR(*reference, *c.expected, 1e-9) << c.what;
        }
    }
    // A company is priced from the list of all companies, and an index from the index list.
    EXPECT_EQ(ReferenceListQuery(company({})), feed::CompanyListQuery(feed::AllCompanies));
    EXPECT_EQ(ReferenceListQuery(index("WIG20", {})), feed::IndexListQuery());
}

// With Min 0 and Max 10, y = (Max − value) / Delta · height, with halves rounded to even. At
// height 5: 7 → 1.5 → 2, 9 → 0.5 → 0, 5 → 2.5 → 2, 3 → 3.5 → 4, 1 → 4.5 → 4.
TEST(ChartScale, CoordinatesRoundHalvesToEven) {
    TChartStore store;
    store.Min = 0;
    store.Max = 10;
    store.Delta = 10;
    const struct {
        double value;
        int height;
        int y;
    } cases[] = {{7, 5, 2}, {9, 5, 0},    {5, 5, 2},    {3, 5, 4},
                 {1, 5, 4}, {10, 100, 0}, {0, 100, 100}};
    for (const auto& c : cases)
        EXPECT_EQ(YOf(store, c.value, c.height), c.y) << c.value << " " << c.height;
    // ValueAtY inverts this: y 25 of 100 gives 10 − 0.25 · 10 = 7.5.
    EXPECT_DOUBLE_EQ(ValueAtY(store, 0, 100), 10.0);
    EXPECT_DOUBLE_EQ(ValueAtY(store, 100, 100), 0.0);
    EXPECT_DOUBLE_EQ(ValueAtY(store, 25, 100), 7.5);
}

TEST(ChartCandles, LayoutScrollRangeAndReadoutsAtTheEdges) {
    // 100 sessions in 765 pixels scroll: 76 whole 10-pixel slots, 24 positions; the candle of
    // the last slot (7 pixels around 755) ends inside the frame at 764.
    const CandleSlots scrolling = CandleLayout(100, 765);
    EXPECT_TRUE(scrolling.scrolling);
    // Scrolling slots are 10 pixels wide with centres at 5 + 10·i, so the last slot, 75, is
    // centred at 755.
    EXPECT_EQ(CandleX(scrolling, 0), 5);
    EXPECT_EQ(CandleX(scrolling, 3), 35);
    EXPECT_EQ(scrolling.lastSlot, 75);
    EXPECT_LT(CandleX(scrolling, scrolling.lastSlot) + 3, 765 - 1);
    const ScrollRange range = CandleScrollRange(100, 765, true);
    EXPECT_TRUE(range.enabled);
    // The scroll maximum is points minus whole slots: 100 − 76 = 24, and 77 − 76 = 1.
    EXPECT_EQ(range.maximum, 24);
    EXPECT_FALSE(CandleScrollRange(100, 765, false).enabled); // the line chart fits
    EXPECT_EQ(CandleScrollRange(77, 760, true).maximum, 1);
    EXPECT_TRUE(CandleScrollRange(77, 760, true).enabled);
    EXPECT_FALSE(CandleScrollRange(76, 760, true).enabled); // 76 whole slots: they fit

    // Fitted candles are centred in their slots: the newest is whole inside the frame.
    const struct {
        int points, width;
    } fits[] = {{20, 760}, {76, 760}, {6, 318}, {1, 40}, {31, 319}};
    for (const auto& f : fits) {
        const CandleSlots fitted = CandleLayout(f.points, f.width);
        EXPECT_FALSE(fitted.scrolling) << f.points;
        EXPECT_GE(CandleX(fitted, 0) - 3, 1) << f.points;
        EXPECT_LE(CandleX(fitted, f.points - 1) + 3, f.width - 2) << f.points;
        EXPECT_EQ(fitted.lastSlot, f.points - 1);
    }
    const CandleSlots fitted = CandleLayout(20, 760);
    // Fitted slot width is width / points, here 760 / 20 = 38, with centres at 19 + 38·i.
    EXPECT_DOUBLE_EQ(fitted.width, 38);
    EXPECT_EQ(CandleX(fitted, 0), 19);
    EXPECT_EQ(CandleX(fitted, 19), 19 + 19 * 38);

    const struct {
        const char* name;
        int points, x, width;
        bool candles;
        int position;
        std::optional<int> point;
    } readouts[] = {
        {"line, left edge", 50, 0, 700, false, 0, 0},
        {"line, last column", 50, 699, 700, false, 0, 49},
        {"line, outside", 50, 700, 700, false, 0, std::nullopt},
        {"line, middle", 51, 350, 700, false, 0, 25},
        {"scrolling, first slot", 100, 5, 760, true, 3, 3},
        {"scrolling, left edge", 100, 0, 760, true, 0, 0},
        {"scrolling, the part slot after the last", 100, 764, 765, true, 24, 99},
        {"scrolling, right edge inside", 100, 759, 760, true, 24, 99},
        {"scrolling, last point", 100, 755, 760, true, 24, 99},
        {"fitted, left edge", 20, 0, 760, true, 0, 0},
        {"fitted, right edge", 20, 760, 760, true, 0, std::nullopt},
        {"fitted, last slot", 20, 759, 760, true, 0, 19},
        {"no width", 20, 5, 0, true, 0, std::nullopt},
    };
    for (const auto& r : readouts)
        EXPECT_EQ(PointAtX(r.points, r.x, r.width, r.candles, r.position), r.point) << r.name;
}

TEST(ChartTabs, StartDatesEndToday) {
    const QDate today(2024, 3, 31);
    // Tabs 1 to 7 step back one week, two weeks, one month, three months, six months, one year and
    // two years. A month back from March 31 is clamped to February 29.
    const std::pair<int, QDate> cases[] = {{0, today},
                                           {1, QDate(2024, 3, 24)},
                                           {2, QDate(2024, 3, 17)},
                                           {3, QDate(2024, 2, 29)},
                                           {4, QDate(2023, 12, 31)},
                                           {5, QDate(2023, 9, 30)},
                                           {6, QDate(2023, 3, 31)},
                                           {7, QDate(2022, 3, 31)}};
    for (const auto& [tab, start] : cases)
        EXPECT_EQ(TabStart(tab, today), start) << tab;
    // Tab indices outside 0 to 7 give no start date.
    EXPECT_FALSE(TabStart(-1, today));
    EXPECT_FALSE(TabStart(8, today));
}

TEST(ChartRequests, ServerNamesAndQueries) {
    // Only the exact spellings are converted: lower-case "techwig" stays as it is, so this is not
    // general upper-casing.
    EXPECT_EQ(ConvertWalor(QStringLiteral("WIG-spożywczy")), QStringLiteral("WIG-SPOZYW"));
    EXPECT_EQ(ConvertWalor(QStringLiteral("TechWIG")), QStringLiteral("TECHWIG"));
    EXPECT_EQ(ConvertWalor(QStringLiteral("techwig")), QStringLiteral("techwig"));
    EXPECT_EQ(ConvertWalor(QStringLiteral("KGHM")), QStringLiteral("KGHM"));
    EXPECT_EQ(PeriodQuery(QStringLiteral("KGHM"), QDate(2011, 3, 7), QDate(2011, 12, 1)),
              QStringLiteral("name=KGHM&date1=2011-03-07&date2=2011-12-01"));
    // A later start goes to the server as it is.
    EXPECT_EQ(PeriodQuery(QStringLiteral("A&B"), QDate(2012, 1, 2), QDate(2011, 1, 2)),
              QStringLiteral("name=A%26B&date1=2012-01-02&date2=2011-01-02"));
    EXPECT_EQ(IntradayQuery(QStringLiteral("WIG20")), QStringLiteral("name=WIG20"));
}

TEST(ChartExport, TextWithPointsTabsAndCrLf) {
    TChartStore period;
    LoadPeriod(period,
               Group("2024-03-11", "1234,5", "1200,00", "1300,00", "1250,25") +
                   Group("2024-03-12", "10,00", "9,00", "11,00", "10,00"),
               ',', std::nullopt);
    // Each line is the date (or the time for intraday), then open, low, high and close with two
    // decimals and a point, each followed by a tab, and ends with CR LF.
    EXPECT_EQ(ExportText(period), QByteArray("11.03.2024\t1234.50\t1200.00\t1300.00\t1250.25\t\r\n"
                                             "12.03.2024\t10.00\t9.00\t11.00\t10.00\t\r\n"));
    TChartStore intraday;
    // Intraday rows export the reference 9.5 as open, the series' 10.00 and 10.46 as low and high,
    // and each minute's own value as close; 10.456 rounds to 10.46.
    LoadIntraday(intraday, {{1, 10.0}, {61, 10.456}}, 9.5, std::nullopt);
    EXPECT_EQ(ExportText(intraday), QByteArray("09:01:00\t9.50\t10.00\t10.46\t10.00\t\r\n"
                                               "10:01:00\t9.50\t10.00\t10.46\t10.46\t\r\n"));
}

TEST(ChartTexts, CaptionsAndReadouts) {
    const Captions ci = BoxCaptions(true, true);
    EXPECT_EQ(ci.open, QStringLiteral("Wartość odniesienia"));
    EXPECT_EQ(ci.close, QStringLiteral("Wartość indeksu"));
    EXPECT_EQ(ci.time, QStringLiteral("Czas"));
    // RangeMessage is empty while the start is not after the end. Otherwise it names both dates in
    // the locale's short format.
    EXPECT_TRUE(RangeMessage(QDate(2024, 3, 4), QDate(2024, 3, 4)).isEmpty());
    EXPECT_TRUE(RangeMessage(QDate(2024, 3, 1), QDate(2024, 3, 4)).isEmpty());
    EXPECT_EQ(RangeMessage(QDate(2024, 3, 5), QDate(2024, 3, 4)),
              QStringLiteral("Data początkowa (%1) jest późniejsza niż data końcowa (%2). "
                             "Wybierz wcześniejszą datę początkową.")
                  .arg(QLocale().toString(QDate(2024, 3, 5), QLocale::ShortFormat),
                       QLocale().toString(QDate(2024, 3, 4), QLocale::ShortFormat)));
    const Captions pc = BoxCaptions(false, false);
    EXPECT_EQ(pc.open, QStringLiteral("Kurs na otwarciu"));
    EXPECT_EQ(pc.close, QStringLiteral("Kurs na zamknięciu"));
    EXPECT_EQ(pc.value, QStringLiteral("Wartość kursu"));
    EXPECT_EQ(pc.time, QStringLiteral("Data"));
    EXPECT_EQ(LoadedCaption(QStringLiteral("KGHM"), QDate(2024, 3, 11), QDate(2024, 3, 15)),
              QStringLiteral("KGHM - od 11.03.2024 do 15.03.2024"));
    // When start and end are the same day, the caption carries a single word instead of the range.
    EXPECT_EQ(LoadedCaption(QStringLiteral("KGHM"), QDate(2024, 3, 15), QDate(2024, 3, 15)),
              QStringLiteral("KGHM - Dzisiaj"));

    TChartStore intraday;
    LoadIntraday(intraday, {{1, 10.0}, {61, 11.0}}, 10.0, std::nullopt);
    // 10.5 against the reference 10 is +5%. The flag only switches the unit text.
    EXPECT_EQ(ValueReadout(intraday, 10.5, false), QStringLiteral("10,50 zł (5,00 %)"));
    EXPECT_EQ(ValueReadout(intraday, 10.5, true), QStringLiteral("10,50 pkt (5,00 %)"));
    EXPECT_EQ(DateReadout(intraday, 1), QStringLiteral("10:01:00"));
    // Index 2 lies past the two loaded points, so the readout is empty.
    EXPECT_EQ(DateReadout(intraday, 2), QString()); // outside the points: nothing
    EXPECT_EQ(GridLabel(intraday, 1), QStringLiteral("10:01"));
    // The profit is the difference and its percentage of the second argument: (9 − 10) / 10 =
    // −10%.
    EXPECT_EQ(ProfitReadout(11.0, 10.0), QStringLiteral("1,00 zł (10,00 %)"));
    EXPECT_EQ(ProfitReadout(9.0, 10.0), QStringLiteral("-1,00 zł (-10,00 %)"));
    EXPECT_NE(TooFewMessage(true, true), TooFewMessage(true, false));
}
