// The indicators against hand-computed series, their independence of where the loaded series
// starts, the list form, the settings and the command line's export against the market server.
#include "chart/Indicators.h"
#include "MarketServer.h"
#include "TestSupport.h"
#include "chart/ChartCommand.h"
#include "platform/IniFile.h"
#include "platform/Numbers.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <memory>

using namespace chart;

namespace {

// Closes of twelve sessions; highs half a zloty above (the fourth 13), lows one below.
const std::vector<double> Closes{10, 11, 12, 11, 13, 14, 13, 15, 16, 15, 17, 18};
// Every high is the close plus 0.5 except index 3, set to 13. The stochastic window 1 to 3
// therefore tops at 13 rather than 12.5, which gives raw %K at 3 a denominator of 3.
std::vector<double> Highs() {
    std::vector<double> h;
    for (double c : Closes)
        h.push_back(c + 0.5);
    h[3] = 13;
    return h;
}
// Lows sit one below each close. The lowest low of any three-session window is then the lowest
// close minus one, e.g. 10 for sessions 1 to 3.
std::vector<double> Lows() {
    std::vector<double> l;
    for (double c : Closes)
        l.push_back(c - 1);
    return l;
}

// `series` must be a key that ReferenceSeries fills, since the test looks it up with `at` and an
// unknown name throws.
struct Reference {
    const char* series;
    std::size_t at;
    double value; // NaN: not defined yet
};

// Worked by hand from the definitions (short periods so that each value can be followed):
// SMA(3) at 3 = (11 + 12 + 11) / 3; EMA(3) seeds with SMA(3) = 11 at 2, then halves the gap:
// 11 + (13 - 11) / 2 = 12 at 4; RSI(3) at 3: gains 1, 1, 0 and losses 0, 0, 1 give 2/3 and
// 1/3, RS 2, RSI 66.67; at 4 Wilder's smoothing gives gains (2/3 * 2 + 2) / 3 = 10/9 and losses
// (1/3 * 2) / 3 = 2/9, RS 5, RSI 83.33; Bollinger(3, 2σ) at 2: mean 11, population σ sqrt(2/3).
const Reference References[] = {
    {"sma3", 1, NAN},
    {"sma3", 2, 11.0},
    {"sma3", 3, 34.0 / 3},
    {"sma3", 11, 50.0 / 3},
    {"ema3", 1, NAN},
    {"ema3", 2, 11.0},
    {"ema3", 3, 11.0},
    {"ema3", 4, 12.0},
    {"ema3", 11, 17.0},
    {"bb_dolna", 2, 11 - 2 * std::sqrt(2.0 / 3)},
    {"bb_gorna", 2, 11 + 2 * std::sqrt(2.0 / 3)},
    {"bb_dolna", 5, 10.172228408817},
    {"bb_gorna", 11, 19.161104924516},
    {"rsi3", 2, NAN},
    {"rsi3", 3, 200.0 / 3},
    {"rsi3", 4, 250.0 / 3},
    {"rsi3", 6, 62.365591397849},
    {"rsi3", 11, 84.318296615767},
    {"macd", 2, NAN},
    {"macd", 3, 0.166666666667},
    {"macd", 11, 0.865590335587},
    {"sygnal", 4, NAN},
    {"sygnal", 5, 0.512839506173},
    {"sygnal", 11, 0.750856257993},
    {"histogram", 5, 0.270123456790},
    {"histogram", 6, -0.083259259259},
    {"k", 2, NAN},
    {"k", 3, 59.523809523810},
    {"k", 5, 87.301587301587},
    {"d", 3, NAN},
    {"d", 4, 59.523809523810},
    {"d", 11, 75.079365079365},
};

// Each series keeps the input's twelve entries, with undefined ones at the front. Traced on from
// 12 at 4, EMA(3) gives 13, 13, 14, 15, 15, 16 and 17 at 11, each step halving the gap to the
// close. MACD(2, 4, 3) is first defined where its four-session EMA seeds, at 3. Its signal needs
// three MACD values, so the signal and the histogram start at 5.
std::map<std::string, std::vector<double>> ReferenceSeries() {
    std::map<std::string, std::vector<double>> all;
    all["sma3"] = Sma(Closes, 3);
    all["ema3"] = Ema(Closes, 3);
    Bands b = Bollinger(Closes, 3, 2);
    all["bb_dolna"] = b.lower;
    all["bb_gorna"] = b.upper;
    all["rsi3"] = Rsi(Closes, 3);
    MacdLines m = Macd(Closes, 2, 4, 3);
    all["macd"] = m.macd;
    all["sygnal"] = m.signal;
    all["histogram"] = m.histogram;
    // Expected %K at 3 is the two-session mean of the raw values at 2 and 3. At 2 that is (12 - 9)
    // / (12.5 - 9) = 85.71. At 3 it is (11 - 10) / (13 - 10) = 33.33. Their mean is 59.52.
    StochasticLines s = Stochastic(Highs(), Lows(), Closes, 3, 2, 2);
    all["k"] = s.k;
    all["d"] = s.d;
    return all;
}

// A store of `count` sessions from a deterministic walk, starting on 2020-01-02.
std::unique_ptr<TChartStore> Walk(int count) {
    auto store = std::make_unique<TChartStore>();
    double price = 50;
    quint32 seed = 12345;
    QDate day(2020, 1, 2);
    for (int i = 0; i < count; ++i) {
        // The step is a linear congruential one in quint32, so it wraps modulo 2^32 and the walk
        // is identical on every run and platform.
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits are scaled into [0, 1), then centred and doubled, so the step lies in
        // [-1, 1). For example, seed >> 8 equal to 2^23 gives a step of exactly 0.
        const double step = (double(seed >> 8) / double(1 << 24) - 0.5) * 2;
        const double open = price;
        // The price is floored at 1, so the low (price - 0.2) stays positive.
        price = std::max(1.0, price + step);
        // Entries are written by index. Only DataCount, set after the loop, tells readers how many
        // of them count.
        TChartPoint& p = store->Data[std::size_t(i)];
        p.Date = DayNumber(day);
        p.Open = open;
        p.Close = price;
        p.High = std::max(open, price) + 0.3;
        p.Low = std::min(open, price) - 0.2;
        // seed >> 20 is 0..4095, so the volume runs from 1000 to 5095.
        p.Extra = 1000 + (seed >> 20);
        // Friday (day 5) jumps three days to Monday, so every session falls on a weekday. Holidays
        // are not skipped.
        day = day.addDays(day.dayOfWeek() == 5 ? 3 : 1);
    }
    store->DataCount = count;
    return store;
}

} // namespace

TEST(Indicators, MatchHandComputedValues) {
    const auto all = ReferenceSeries();
    for (const Reference& r : References) {
        SCOPED_TRACE(std::string(r.series) + " at " + std::to_string(r.at));
        // `at` rather than `[]`, so a misspelt key fails the test instead of creating an empty
        // series.
        const std::vector<double>& series = all.at(r.series);
        // The length is asserted first, so an index past a short series stops the test before it
        // is read.
        ASSERT_EQ(series.size(), Closes.size());
        // NaN in the table marks an undefined entry. EXPECT_NEAR cannot compare NaN, so those
        // entries go through IsDefined.
        if (std::isnan(r.value)) {
            EXPECT_FALSE(IsDefined(series[r.at]));
        } else {
            // 1e-9 allows for the reference literals being rounded to twelve decimal places.
            EXPECT_NEAR(series[r.at], r.value, 1e-9);
        }
    }
}

TEST(Indicators, EdgeCasesStayDefinedOrUndefinedAsTheyShould) {
    // Too short for the period: nothing defined, and no reading past the end.
    for (const auto& s : {Sma({1, 2}, 3), Ema({1, 2}, 3), Rsi({1, 2, 3}, 3)})
        for (double v : s)
            EXPECT_FALSE(IsDefined(v));
    // A flat price: RSI 50, the stochastic 50, Bollinger width zero.
    const std::vector<double> flat(10, 7.0);
    // A flat series has zero gains and zero losses. The expected RSI is 50 rather than a division
    // by zero.
    EXPECT_DOUBLE_EQ(Rsi(flat, 3).back(), 50);
    // With the highest high equal to the lowest low, %K would divide by zero. 50 is expected
    // instead.
    EXPECT_DOUBLE_EQ(Stochastic(flat, flat, flat, 3, 1, 1).k.back(), 50);
    // A flat series has zero deviation, so both bands fall onto the mean of 7.
    const Bands b = Bollinger(flat, 3, 2);
    EXPECT_DOUBLE_EQ(b.lower.back(), 7);
    EXPECT_DOUBLE_EQ(b.upper.back(), 7);
    // Only rises: RSI 100.
    EXPECT_DOUBLE_EQ(Rsi({1, 2, 3, 4, 5}, 3).back(), 100);
    // Period one: the values themselves.
    EXPECT_EQ(Sma(Closes, 1), Closes);
}

// The values at a session do not depend on where the loaded series starts, as long as the
// warm-up sessions come before it: exactly for the window indicators, to the recursive ones'
// bounded seed weight for EMA, RSI and MACD.
TEST(Indicators, DoNotDependOnWhereTheSeriesStarts) {
    // 2000 sessions, so even the start at 1500 leaves 500 sessions to compare.
    const auto whole = Walk(2000);
    // `wol` is included, so the volume line is compared too, and it must match exactly.
    const auto parse = ParseIndicators(QStringLiteral("sma15,ema45,bb20,rsi14,macd,stoch,wol"));
    ASSERT_TRUE(parse.error.isEmpty());
    // `warm` is the number of sessions that must precede the first one shown. The EMA(45) alone
    // needs 45, hence the lower bound.
    const int warm = WarmUpSessions(parse.indicators);
    EXPECT_GE(warm, 45);
    const auto full = ComputeIndicators(*whole, parse.indicators);
    // Three starts are tried. With shown = warm + 3, `from` is 3, so the part holds exactly `warm`
    // sessions before session `shown`.
    for (int shown : {warm + 3, warm + 250, 1500}) {
        SCOPED_TRACE(shown);
        auto part = std::make_unique<TChartStore>();
        const int from = shown - warm;
        // Copies from `from` to the end of the loaded data, so index i - from of the part is
        // session i of the whole.
        std::copy(whole->Data.begin() + from, whole->Data.begin() + whole->DataCount,
                  part->Data.begin());
        part->DataCount = whole->DataCount - from;
        const auto values = ComputeIndicators(*part, parse.indicators);
        for (std::size_t k = 0; k < values.size(); ++k) {
            // Window indicators see identical sessions and must match bit for bit. EMA, RSI and
            // MACD still carry a trace of their differing seeds, which is only bounded.
            const bool exact = values[k].indicator.kind != IndicatorKind::Ema &&
                               values[k].indicator.kind != IndicatorKind::Rsi &&
                               values[k].indicator.kind != IndicatorKind::Macd;
            for (std::size_t line = 0; line < values[k].lines.size(); ++line)
                for (int i = shown; i < whole->DataCount; ++i) {
                    const double a = full[k].lines[line][std::size_t(i)];
                    const double b = values[k].lines[line][std::size_t(i - from)];
                    // Both must be defined from `shown` on. This proves that `warm` sessions of
                    // history are enough.
                    ASSERT_TRUE(IsDefined(a) && IsDefined(b)) << k << " " << i;
                    if (exact) {
                        ASSERT_EQ(a, b) << k << " " << i;
                    } else {
                        ASSERT_NEAR(a, b, 1e-3) << k << " " << i;
                    }
                }
        }
    }
}

TEST(Indicators, ShowFromDropsTheWarmUpAndScalesOverWhatIsShown) {
    auto store = Walk(300);
    const auto parse = ParseIndicators(QStringLiteral("bb20,rsi14"));
    auto values = ComputeIndicators(*store, parse.indicators);
    // Date, close and upper band of session 100 are taken before ShowFrom shifts everything down
    // to index 0.
    const QDate first = DateOfDay(store->Data[100].Date);
    const double close = store->Data[100].Close;
    const double band = values[0].lines[2][100];
    ASSERT_TRUE(ShowFrom(*store, values, first, std::nullopt));
    // 300 - 100 = 200 sessions remain, and session 100 becomes index 0.
    EXPECT_EQ(store->DataCount, 200);
    EXPECT_EQ(DateOfDay(store->Data[0].Date), first);
    EXPECT_EQ(store->Data[0].Close, close);
    // Indicator lines computed over the whole store are shifted along with it, not recomputed over
    // the shorter store.
    EXPECT_EQ(values[0].lines[2][0], band);
    for (const auto& v : values)
        for (const auto& line : v.lines)
            EXPECT_EQ(line.size(), 200u);
    // The bands widen the price scale; RSI in its own panel does not.
    double highest = -1e9;
    double lowest = 1e9;
    // The expected scale covers each shown session's High and Low plus the Bollinger upper and
    // lower bands. RSI is left out because it has its own panel.
    for (std::size_t i = 0; i < std::size_t(store->DataCount); ++i) {
        highest = std::max({highest, store->Data[i].High, values[0].lines[2][i]});
        lowest = std::min({lowest, store->Data[i].Low, values[0].lines[0][i]});
    }
    // The margin is a tenth of the range on each side. For example, highest 60 and lowest 40 give
    // Max 62 and Min 38.
    EXPECT_NEAR(store->Max, highest + 0.1 * (highest - lowest), 1e-9);
    EXPECT_NEAR(store->Min, lowest - 0.1 * (highest - lowest), 1e-9);
    // Nothing left: a failed load.
    auto few = Walk(10);
    std::vector<IndicatorValues> none;
    // A start after every session leaves nothing to show. ShowFrom then fails and marks the store
    // as an error.
    EXPECT_FALSE(ShowFrom(*few, none, QDate(2030, 1, 1), std::nullopt));
    EXPECT_TRUE(few->Error);
}

TEST(Indicators, WarmUpStartHoldsTheSessionsNeeded) {
    // Weekdays between the start and the day asked for cover the sessions with room for
    // holidays (about ten a year).
    for (int sessions : {1, 14, 45, 300, 600}) {
        const QDate start(2024, 3, 15);
        // The bound is sessions plus one per 25, plus 5. For 300 sessions that means at least 317
        // weekdays; for 1 session, at least 6.
        const QDate from = WarmUpStart(start, sessions);
        int weekdays = 0;
        for (QDate d = from; d < start; d = d.addDays(1))
            weekdays += d.dayOfWeek() <= 5;
        EXPECT_GE(weekdays, sessions + sessions / 25 + 5) << sessions;
    }
    // Zero sessions of warm-up starts on the day itself.
    EXPECT_EQ(WarmUpStart(QDate(2024, 3, 15), 0), QDate(2024, 3, 15));
}

TEST(IndicatorList, ParsesWhatItWritesAndRefusesTheRest) {
    // A refused list must also yield an empty `expected`, so the test catches a partly parsed
    // list.
    struct Case {
        const char* list;
        bool ok;
        std::vector<Indicator> expected;
    };
    // The cases cover these rules. Bare names take default parameters. Case and spaces are
    // ignored. Bollinger's multiplier may be fractional but not 0 or 11. `wol` takes no number.
    // MACD with its periods reversed is refused, as is RSI with a second parameter and a
    // fractional stochastic smoothing. Only commas separate entries. An empty list is valid and
    // empty.
    const Case cases[] = {
        {"sma15,ema45,bb20,rsi14,macd,stoch",
         true,
         {{IndicatorKind::Sma, 15},
          {IndicatorKind::Ema, 45},
          {IndicatorKind::Bollinger, 20, 0, 0, 2},
          {IndicatorKind::Rsi, 14},
          {IndicatorKind::Macd, 12, 26, 9},
          {IndicatorKind::Stochastic, 14, 3, 3}}},
        {" SMA5 , sma50", true, {{IndicatorKind::Sma, 5}, {IndicatorKind::Sma, 50}}},
        {"sma,ema", true, {{IndicatorKind::Sma, 15}, {IndicatorKind::Ema, 45}}},
        {"bb10_2.5,wol",
         true,
         {{IndicatorKind::Bollinger, 10, 0, 0, 2.5}, {IndicatorKind::Volume, 0}}},
        {"macd5_35_5,stoch9_1_4",
         true,
         {{IndicatorKind::Macd, 5, 35, 5}, {IndicatorKind::Stochastic, 9, 1, 4}}},
        {"", true, {}},
        {"sma0", false, {}},
        {"sma501", false, {}},
        {"sma15x", false, {}},
        {"wma10", false, {}},
        {"macd26_12_9", false, {}},
        {"macd12_26", false, {}},
        {"rsi14_3", false, {}},
        {"bb20_0", false, {}},
        {"bb20_11", false, {}},
        {"wol5", false, {}},
        {"stoch14_3.5_3", false, {}},
        {"sma15;ema45", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        const IndicatorParse parse = ParseIndicators(QString::fromUtf8(c.list));
        // An empty error means the list was accepted. On a mismatch the error text is printed.
        EXPECT_EQ(parse.error.isEmpty(), c.ok) << parse.error.toStdString();
        EXPECT_EQ(parse.indicators, c.expected);
        if (c.ok) {
            // Writing the parsed list back with IndicatorList and parsing it again must give the
            // same indicators, including defaults that were never spelt out.
            EXPECT_EQ(ParseIndicators(IndicatorList(parse.indicators)).indicators, c.expected);
        }
    }
}

TEST(IndicatorList, SettingsKeepShownOnesAndParameters) {
    QTemporaryDir folder;
    platform::IniFile ini(folder.filePath(QStringLiteral("tarvset.ini")));
    // A settings file that does not exist yet reads as the defaults.
    EXPECT_EQ(ReadChartIndicators(ini), ChartIndicators());
    ChartIndicators settings;
    // SMA's parameter is changed but SMA is not shown. It is kept in the settings and left out of
    // the chosen list.
    settings.params[std::size_t(IndicatorKind::Sma)].a = 30;
    settings.params[std::size_t(IndicatorKind::Macd)] = {IndicatorKind::Macd, 8, 17, 9};
    settings.shown[std::size_t(IndicatorKind::Rsi)] = true;
    settings.shown[std::size_t(IndicatorKind::Macd)] = true;
    WriteChartIndicators(ini, settings);
    // A second IniFile on the same path must read back what the first wrote.
    platform::IniFile again(folder.filePath(QStringLiteral("tarvset.ini")));
    EXPECT_EQ(ReadChartIndicators(again), settings);
    // Only the shown kinds appear, each with its parameters. RSI keeps its default 14.
    EXPECT_EQ(IndicatorList(settings.chosen()), QStringLiteral("rsi14,macd8_17_9"));
    // A value written by hand that makes no sense reads as the defaults.
    again.WriteString(QStringLiteral("Wykres"), QStringLiteral("Wskazniki"),
                      QStringLiteral("rsi9999"));
    // Both keys now hold unreadable text, and reading gives back the plain defaults.
    again.WriteString(QStringLiteral("Wykres"), QStringLiteral("ParametryWskaznikow"),
                      QStringLiteral("x"));
    EXPECT_EQ(ReadChartIndicators(again), ChartIndicators());
}

TEST(IndicatorExport, ColumnsAndNumbers) {
    auto store = Walk(30);
    const auto values =
        ComputeIndicators(*store, ParseIndicators(QStringLiteral("sma3,macd2_4_3,wol")).indicators);
    // One header line plus one line per session: 30 sessions give 31 lines.
    const QStringList lines = SessionLines(*store, values);
    ASSERT_EQ(lines.size(), 31);
    // `wol` adds no column, since volume is already among the price columns. MACD adds three.
    EXPECT_EQ(lines[0], QStringLiteral(
                            "data;otwarcie;min;max;zamkniecie;wolumen;sma3;macd;sygnal;histogram"));
    // The first session's open is Walk's starting price of 50.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("2020-01-02;50;")));
    // At session 0 neither SMA(3) nor any MACD line is defined, so four empty fields close the
    // line.
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(";;;;"))); // nothing defined yet
    const QStringList fields = lines[6].split(';');
    ASSERT_EQ(fields.size(), 10);
    EXPECT_NEAR(fields[6].toDouble(), values[0].lines[0][5], 1e-10);
    // The histogram of MACD(2, 4, 3) is first defined at session 5, as in the hand-worked table.
    EXPECT_FALSE(fields[9].isEmpty());
    // PlainNumber writes no trailing zeros and no decimal point for whole values.
    EXPECT_EQ(PlainNumber(12.5), QStringLiteral("12.5"));
    EXPECT_EQ(PlainNumber(3), QStringLiteral("3"));
    // Binary noise is rounded away: 0.1 + 0.2 prints as 0.3, and 87.17999999999999 as 87.18.
    EXPECT_EQ(PlainNumber(0.1 + 0.2), QStringLiteral("0.3"));
    EXPECT_EQ(PlainNumber(87.17999999999999), QStringLiteral("87.18"));
    // A tiny negative value prints as "0", not "-0".
    EXPECT_EQ(PlainNumber(-0.00000000001), QStringLiteral("0"));
    EXPECT_EQ(PlainNumber(-1.25), QStringLiteral("-1.25"));
    EXPECT_EQ(PlainNumber(1234567), QStringLiteral("1234567"));
    // Undefined prints as an empty string, which is what leaves the CSV fields empty.
    EXPECT_EQ(PlainNumber(Undefined), QString());

    // The window's text export: the indicator columns after the prices, empty where undefined.
    const QByteArray text = ExportText(*store, ExportColumns(values));
    const QList<QByteArray> rows = text.split('\n');
    EXPECT_TRUE(rows[0].endsWith("\t\t\t\t\r"));
    EXPECT_EQ(rows[5].split('\t').size(), 10);
    // Here SMA(3) sits in column 5, while the semicolon lines hold it in field 6.
    EXPECT_EQ(rows[5].split('\t')[5], PlainNumber(values[0].lines[0][5]).toUtf8());
}

// The command run to its end on this thread's event loop, as the program runs it.
int RunExport(const QStringList& arguments, QTextStream& out, QTextStream& err,
              int timeoutMs = 20000) {
    // The command gets this object's lifetime, which lasts until RunExport returns.
    QObject context;
    std::optional<int> code;
    // A value returned at once means the command ended without waiting; RefusesBadArguments relies
    // on this. Otherwise the callback stores the exit code later.
    if (const std::optional<int> now = StartExportChart(
            arguments, out, err, &context, [&code](int exitCode) { code = exitCode; }, timeoutMs))
        return *now;
    // The wait spins this thread's event loop 5 s past the command's own time-out, so the
    // command's time-out path can still report first.
    EXPECT_TRUE(QTest::qWaitFor([&] { return code.has_value(); }, timeoutMs + 5000));
    // -1 stands for a callback that never came.
    return code.value_or(-1);
}

TEST(ExportCommand, RefusesBadArguments) {
    // Cases in order: no arguments, the symbol alone, one date, month 13, a non-ISO date, the end
    // before the start, a refused indicator list, an empty symbol, a 100-character symbol, and a
    // surplus argument.
    const QStringList cases[] = {
        {},
        {QStringLiteral("KGHM")},
        {QStringLiteral("KGHM"), QStringLiteral("2024-01-01")},
        {QStringLiteral("KGHM"), QStringLiteral("2024-13-01"), QStringLiteral("2024-03-15")},
        {QStringLiteral("KGHM"), QStringLiteral("1.1.2024"), QStringLiteral("2024-03-15")},
        {QStringLiteral("KGHM"), QStringLiteral("2024-03-15"), QStringLiteral("2024-01-01")},
        {QStringLiteral("KGHM"), QStringLiteral("2024-01-01"), QStringLiteral("2024-03-15"),
         QStringLiteral("sma0")},
        {QString(), QStringLiteral("2024-01-01"), QStringLiteral("2024-03-15")},
        {QString(100, 'A'), QStringLiteral("2024-01-01"), QStringLiteral("2024-03-15")},
        {QStringLiteral("KGHM"), QStringLiteral("2024-01-01"), QStringLiteral("2024-03-15"),
         QStringLiteral("sma15"), QStringLiteral("nadmiar")},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        QString outText, errText;
        QTextStream out(&outText), err(&errText);
        // Refused arguments end with 2, while a failed download ends with 1.
        EXPECT_EQ(RunExport(arguments, out, err), 2);
        EXPECT_TRUE(outText.isEmpty());
        EXPECT_TRUE(errText.startsWith(QStringLiteral("tarvelio: ")));
    }
}

// Against the market server: the sessions of the period, the indicators defined from its first
// session (the warm-up came before it), the same values whatever the start; a server that is
// gone fails with a message within the time-out.
TEST(ExportCommand, AgainstTheMarketServer) {
    // The test server answers as of 2024-03-15 17:30, the period's last day.
    testing_support::MarketServer server(QStringLiteral("2024-03-15 17:30:00"));
    ASSERT_TRUE(server.started());
    const auto run = [](const QStringList& arguments, QString* outText, QString* errText) {
        QTextStream out(outText), err(errText);
        return RunExport(arguments, out, err, 10000);
    };
    QString a, errA;
    ASSERT_EQ(run({QStringLiteral("KGHM"), QStringLiteral("2024-01-02"),
                   QStringLiteral("2024-03-15"), QStringLiteral("sma15,rsi14,macd,stoch,bb20")},
                  &a, &errA),
              0)
        << errA.toStdString();
    const QStringList lines = a.split('\n', Qt::SkipEmptyParts);
    // Jan 2 to Mar 15 spans over fifty weekdays, so at least 40 lines must come back.
    ASSERT_GE(lines.size(), 40);
    EXPECT_EQ(lines[0], QStringLiteral("data;otwarcie;min;max;zamkniecie;wolumen;sma15;rsi14;"
                                       "macd;sygnal;histogram;k;d;bb_dolna;bb_srodek;bb_gorna"));
    // The first exported session is the start date itself, not a warm-up session.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("2024-01-02;")));
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("2024-03-15;")));
    for (const QString& line : lines.mid(1)) {
        const QStringList fields = line.split(';');
        // 6 price fields, plus SMA, RSI, three MACD, two stochastic and three Bollinger fields,
        // make 16.
        ASSERT_EQ(fields.size(), 16) << line.toStdString();
        for (const QString& f : fields.mid(1)) {
            bool ok = false;
            f.toDouble(&ok);
            EXPECT_TRUE(ok) << line.toStdString(); // every value defined from the first session
            // Numbers use a decimal point, never a comma, whatever the locale.
            EXPECT_FALSE(f.contains(',')) << line.toStdString();
        }
    }
    // A later start: the shared sessions carry the same values.
    QString b, errB;
    // The start is a month later, while the warm-up still comes before it.
    ASSERT_EQ(run({QStringLiteral("KGHM"), QStringLiteral("2024-02-01"),
                   QStringLiteral("2024-03-15"), QStringLiteral("sma15,rsi14,macd,stoch,bb20")},
                  &b, &errB),
              0);
    const QStringList later = b.split('\n', Qt::SkipEmptyParts);
    ASSERT_GT(later.size(), 10);
    int offset = 0;
    // left(11) is "yyyy-MM-dd;", so the semicolon makes the date match whole.
    while (offset < lines.size() && !lines[offset].startsWith(later[1].left(11)))
        ++offset;
    ASSERT_LT(offset, lines.size()) << later[1].toStdString();
    // Line i of the later run is matched with line offset + i - 1 of the first run. Field 0, the
    // date, reads as 0 in both, so it compares equal.
    for (int i = 1; i < later.size(); ++i) {
        const QStringList x = lines[offset + i - 1].split(';');
        const QStringList y = later[i].split(';');
        for (int k = 0; k < x.size(); ++k)
            EXPECT_NEAR(x[k].toDouble(), y[k].toDouble(), 1e-3) << i << " " << k;
    }
}

TEST(ExportCommand, FailsWhenTheServerDoesNotAnswer) {
    // A port with nobody listening: the request fails, the command says so and ends.
    const QByteArray old = qgetenv("TARVELIO_QUOTE_HOST");
    qputenv("TARVELIO_QUOTE_HOST", "http://127.0.0.1:9");
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    // 1 is the exit code of a failure at run time, within the 5 s time-out.
    EXPECT_EQ(RunExport({QStringLiteral("KGHM"), QStringLiteral("2024-01-02"),
                         QStringLiteral("2024-03-15")},
                        out, err, 5000),
              1);
    // Restored before the remaining checks.
    qputenv("TARVELIO_QUOTE_HOST", old);
    EXPECT_TRUE(outText.isEmpty());
    EXPECT_TRUE(errText.contains(QStringLiteral("błąd"))) << errText.toStdString();
}

TEST(IndicatorExport, ReadoutsNameTheIndicatorAndItsValues) {
    auto store = Walk(30);
    // A six-digit volume at session 10, so the readout must group its digits.
    store->Data[10].Extra = 904339;
    const auto values =
        ComputeIndicators(*store, ParseIndicators(QStringLiteral("rsi3,macd2_4_3,wol")).indicators);
    // Session 0 has no RSI(3) yet, so the readout shows a dash.
    EXPECT_EQ(IndicatorReadout(values[0], 0), QStringLiteral("RSI(3): –"));
    EXPECT_EQ(IndicatorReadout(values[0], 10),
              QStringLiteral("RSI(3): ") + platform::FormatFixed(values[0].lines[0][10], 2));
    // At session 3 MACD is defined but its signal and histogram are not. Each undefined part is
    // shown as a dash.
    EXPECT_EQ(IndicatorReadout(values[1], 3), QStringLiteral("MACD(2; 4; 3): ") +
                                                  platform::FormatFixed(values[1].lines[0][3], 2) +
                                                  QStringLiteral(" / – / –"));
    const QString volume = IndicatorReadout(values[2], 10);
    // The group separator is not fixed here, so only the two ends are checked.
    EXPECT_TRUE(volume.startsWith(QStringLiteral("Wolumen: 904"))) << volume.toStdString();
    EXPECT_TRUE(volume.endsWith(QStringLiteral("339")));
    EXPECT_FALSE(volume.contains(QStringLiteral("904339"))); // grouped
    // An index past the 30 sessions reads as undefined rather than out of range.
    EXPECT_EQ(IndicatorReadout(values[0], 99), QStringLiteral("RSI(3): –"));
}
