/*
 * Computes technical indicators from the store's prices, and converts their settings to and from
 * text and the settings file. A series is a vector of doubles as long as its input, where a NaN
 * value is undefined; positions before an indicator has enough data stay undefined.
 * ComputeIndicators takes the closes, highs, lows and volumes out of the store and runs each
 * chosen indicator. WarmUpSessions and WarmUpStart tell how far before the shown period to load,
 * and ShowFrom then drops those extra points along with the same leading values of every line.
 * ParseIndicators and IndicatorList are inverses over a comma-separated list, which
 * ReadChartIndicators and WriteChartIndicators keep under two keys.
 */
#include "chart/Indicators.h"

#include "platform/IniFile.h"
#include "platform/Numbers.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace chart {
namespace {

using Series = std::vector<double>;

Series UndefinedSeries(std::size_t size) {
    return Series(size, Undefined);
}

std::size_t FirstDefined(const Series& values) {
    std::size_t i = 0;
    // Returns the size of the series when no value is defined.
    while (i < values.size() && !IsDefined(values[i]))
        ++i;
    return i;
}

// An exponential average with weight `alpha` seeded with the mean of the first `period` defined
// values: EMA and Wilder's smoothing differ only in the weight.
Series Smoothed(const Series& values, int period, double alpha) {
    Series out = UndefinedSeries(values.size());
    if (period < 1)
        return out;
    const std::size_t first = FirstDefined(values);
    const std::size_t n = std::size_t(period);
    // The seed needs `period` values from the first defined one. With period 3, alpha 0.5 and
    // values 1, 2, 3, 4, the output is undefined, undefined, 2, 3.
    if (values.size() < first + n)
        return out;
    double sum = 0;
    for (std::size_t i = first; i < first + n; ++i)
        sum += values[i];
    double average = sum / period;
    out[first + n - 1] = average;
    for (std::size_t i = first + n; i < values.size(); ++i) {
        if (!IsDefined(values[i]))
            return out; // a gap ends the series: what follows would not be an average
        average += alpha * (values[i] - average);
        out[i] = average;
    }
    return out;
}

const char* KindName(IndicatorKind kind) {
    switch (kind) {
    case IndicatorKind::Sma:
        return "sma";
    case IndicatorKind::Ema:
        return "ema";
    case IndicatorKind::Bollinger:
        return "bb";
    case IndicatorKind::Volume:
        return "wol";
    case IndicatorKind::Rsi:
        return "rsi";
    case IndicatorKind::Macd:
        return "macd";
    case IndicatorKind::Stochastic:
        return "stoch";
    }
    return "";
}

// Sessions until a seed's weight in an exponential average of weight alpha falls below 1e-6.
int Decay(double alpha) {
    // With alpha 0.1, ln(1e-6) / ln(0.9) = 131.1, so the result is 132.
    return int(std::ceil(std::log(1e-6) / std::log(1 - alpha)));
}

double EmaAlpha(int period) {
    // A period of 9 gives 0.2.
    return 2.0 / (period + 1);
}

// The section and key names the settings are read from and written to.
const QString IniSection = QStringLiteral("Wykres");
const QString ShownKey = QStringLiteral("Wskazniki");
const QString ParamsKey = QStringLiteral("ParametryWskaznikow");

} // namespace

bool IsDefined(double value) {
    return !std::isnan(value);
}

Series Sma(const Series& values, int period) {
    Series out = UndefinedSeries(values.size());
    if (period < 1)
        return out;
    const std::size_t n = std::size_t(period);
    // Each window summed on its own: no running sum whose rounding depends on where the series
    // starts.
    for (std::size_t i = n - 1; i < values.size(); ++i) {
        double sum = 0;
        std::size_t j = i + 1 - n;
        // The sum stops at the first undefined value. `j` then stays at or below `i`, so the
        // window gives no average. With period 3 on 1, 2, 3, 4, the output is undefined,
        // undefined, 2, 3.
        for (; j <= i && IsDefined(values[j]); ++j)
            sum += values[j];
        if (j > i)
            out[i] = sum / period;
    }
    return out;
}

Series Ema(const Series& values, int period) {
    return Smoothed(values, period, EmaAlpha(period));
}

Bands Bollinger(const Series& closes, int period, double width) {
    Bands bands;
    bands.middle = Sma(closes, period);
    // The bands start as copies of the middle line, so wherever the mean is undefined, they stay
    // undefined too.
    bands.lower = bands.middle;
    bands.upper = bands.middle;
    const std::size_t n = std::size_t(std::max(period, 1));
    for (std::size_t i = 0; i < closes.size(); ++i) {
        const double mean = bands.middle[i];
        if (!IsDefined(mean))
            continue;
        double squares = 0;
        for (std::size_t j = i + 1 - n; j <= i; ++j)
            squares += (closes[j] - mean) * (closes[j] - mean);
        // The deviation divides by n, not n - 1. For closes 1, 2, 3 with period 3 and width 2, the
        // mean is 2, the deviation is 0.8165, and the bands are 0.367 and 3.633.
        const double deviation = std::sqrt(squares / double(n));
        bands.lower[i] = mean - width * deviation;
        bands.upper[i] = mean + width * deviation;
    }
    return bands;
}

Series Rsi(const Series& closes, int period) {
    Series out = UndefinedSeries(closes.size());
    if (period < 1 || closes.size() < std::size_t(period) + 1)
        return out;
    Series gains(closes.size(), Undefined);
    Series losses(closes.size(), Undefined);
    // Index 0 has no change and stays undefined. The smoothing therefore seeds from index 1, and
    // the first RSI falls at index `period`.
    for (std::size_t i = 1; i < closes.size(); ++i) {
        const double change = closes[i] - closes[i - 1];
        gains[i] = std::max(change, 0.0);
        losses[i] = std::max(-change, 0.0);
    }
    // Wilder's weight, 1 / period.
    const double alpha = 1.0 / period;
    const Series gain = Smoothed(gains, period, alpha);
    const Series loss = Smoothed(losses, period, alpha);
    for (std::size_t i = 0; i < closes.size(); ++i) {
        if (!IsDefined(gain[i]) || !IsDefined(loss[i]))
            continue;
        if (loss[i] == 0)
            out[i] = gain[i] == 0 ? 50 : 100;
        else
            out[i] = 100 - 100 / (1 + gain[i] / loss[i]);
    }
    return out;
}

MacdLines Macd(const Series& closes, int fast, int slow, int signal) {
    MacdLines lines;
    const Series fastAverage = Ema(closes, fast);
    const Series slowAverage = Ema(closes, slow);
    lines.macd = UndefinedSeries(closes.size());
    for (std::size_t i = 0; i < closes.size(); ++i)
        if (IsDefined(fastAverage[i]) && IsDefined(slowAverage[i]))
            lines.macd[i] = fastAverage[i] - slowAverage[i];
    // The signal seeds from the first defined MACD value. With 12/26/9, MACD starts at index 25
    // and the signal and histogram at index 33.
    lines.signal = Ema(lines.macd, signal);
    lines.histogram = UndefinedSeries(closes.size());
    for (std::size_t i = 0; i < closes.size(); ++i)
        if (IsDefined(lines.signal[i]))
            lines.histogram[i] = lines.macd[i] - lines.signal[i];
    return lines;
}

StochasticLines Stochastic(const Series& highs, const Series& lows, const Series& closes,
                           int period, int smooth, int dPeriod) {
    // Only as many points as the shortest of the three inputs are used.
    const std::size_t size = std::min({highs.size(), lows.size(), closes.size()});
    Series raw = UndefinedSeries(size);
    if (period >= 1) {
        const std::size_t n = std::size_t(period);
        for (std::size_t i = n - 1; i < size; ++i) {
            const auto from = std::ptrdiff_t(i + 1 - n);
            const auto to = std::ptrdiff_t(i + 1);
            const double highest = *std::max_element(highs.begin() + from, highs.begin() + to);
            const double lowest = *std::min_element(lows.begin() + from, lows.begin() + to);
            // With a highest high of 12, a lowest low of 8 and a close of 11, the raw value is 75.
            // A window with no range gives 50.
            raw[i] = highest > lowest ? 100 * (closes[i] - lowest) / (highest - lowest) : 50;
        }
    }
    StochasticLines lines;
    // %K is the raw value smoothed by an SMA, and %D is an SMA of %K. Both inherit the undefined
    // start.
    lines.k = Sma(raw, smooth);
    lines.d = Sma(lines.k, dPeriod);
    return lines;
}

Indicator DefaultIndicator(IndicatorKind kind) {
    switch (kind) {
    case IndicatorKind::Sma:
        return {kind, 15};
    case IndicatorKind::Ema:
        return {kind, 45};
    case IndicatorKind::Bollinger:
        return {kind, 20, 0, 0, 2};
    case IndicatorKind::Volume:
        return {kind, 0};
    case IndicatorKind::Rsi:
        return {kind, 14};
    case IndicatorKind::Macd:
        return {kind, 12, 26, 9};
    case IndicatorKind::Stochastic:
        return {kind, 14, 3, 3};
    }
    return {};
}

bool InPanel(IndicatorKind kind) {
    return kind == IndicatorKind::Rsi || kind == IndicatorKind::Macd ||
           kind == IndicatorKind::Stochastic;
}

IndicatorParse ParseIndicators(const QString& list) {
    IndicatorParse parse;
    // An item is a name followed by an optional number of 1 to 3 digits, then up to two more
    // values each after '_'. Only the first of these may have up to 3 decimals, as in "bb20_2.5"
    // or "macd12_26_9".
    static const QRegularExpression item(
        QStringLiteral("^(sma|ema|bb|wol|rsi|macd|stoch)(\\d{1,3})?(?:_(\\d{1,3}(?:\\.\\d{1,3})?))?"
                       "(?:_(\\d{1,3}))?$"));
    // Empty items are skipped. An empty list gives no indicators and no error.
    const QStringList parts = list.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.size() > 32) {
        parse.error = QStringLiteral("za dużo wskaźników (najwięcej 32)");
        return parse;
    }
    for (const QString& raw : parts) {
        // Items are trimmed and lowercased, so " SMA15" is read as "sma15".
        const QString part = raw.trimmed().toLower();
        // Any failure clears what was already parsed, so the result is all or nothing. The item is
        // cut to 40 characters in the message.
        const auto fail = [&](const QString& why) {
            parse.indicators.clear();
            parse.error = QStringLiteral("„%1”: %2").arg(part.left(40), why);
        };
        const QRegularExpressionMatch m = item.match(part);
        if (!m.hasMatch()) {
            fail(QStringLiteral("nieznany wskaźnik"));
            return parse;
        }
        IndicatorKind kind = IndicatorKind::Sma;
        // The name is mapped back to its kind by comparing it with each kind's name.
        for (int k = 0; k < IndicatorKinds; ++k)
            if (m.captured(1) == QLatin1String(KindName(IndicatorKind(k))))
                kind = IndicatorKind(k);
        Indicator indicator = DefaultIndicator(kind);
        const bool hasA = m.hasCaptured(2);
        const bool hasB = m.hasCaptured(3);
        const bool hasC = m.hasCaptured(4);
        const bool three = kind == IndicatorKind::Macd || kind == IndicatorKind::Stochastic;
        bool shape = false; // the parameters this kind takes: none, or all of them
        // Volume takes no values. MACD and the stochastic take all three or none, which keeps the
        // defaults. Bollinger accepts "bb", "bb20" and "bb20_3", but not "bb_3". The others take
        // only the period.
        if (kind == IndicatorKind::Volume)
            shape = !hasA && !hasB && !hasC;
        else if (three)
            shape = hasA == hasB && hasB == hasC;
        else if (kind == IndicatorKind::Bollinger)
            shape = !hasC && (hasA || !hasB);
        else
            shape = !hasB && !hasC;
        if (!shape) {
            fail(QStringLiteral("zła liczba parametrów"));
            return parse;
        }
        if (hasA)
            indicator.a = m.captured(2).toInt();
        if (hasB) {
            // Only Bollinger's second value may have decimals.
            if (kind == IndicatorKind::Bollinger)
                indicator.width = m.captured(3).toDouble();
            else if (m.captured(3).contains(QLatin1Char('.'))) {
                fail(QStringLiteral("parametr musi być liczbą całkowitą"));
                return parse;
            } else
                indicator.b = m.captured(3).toInt();
        }
        if (hasC)
            indicator.c = m.captured(4).toInt();
        const auto period = [](int p) { return p >= MinPeriod && p <= MaxPeriod; };
        // Defaults also go through these checks. MACD's fast period must be below its slow one,
        // and the Bollinger width must lie in (0, 10].
        bool ok = kind == IndicatorKind::Volume || period(indicator.a);
        if (three)
            ok = ok && period(indicator.b) && period(indicator.c);
        if (kind == IndicatorKind::Macd)
            ok = ok && indicator.a < indicator.b;
        if (kind == IndicatorKind::Bollinger)
            ok = ok && indicator.width > 0 && indicator.width <= 10;
        if (!ok) {
            fail(QStringLiteral("parametr poza zakresem"));
            return parse;
        }
        parse.indicators.push_back(indicator);
    }
    return parse;
}

QString IndicatorList(const std::vector<Indicator>& indicators) {
    QStringList parts;
    for (const Indicator& i : indicators) {
        // The inverse of ParseIndicators: Bollinger with period 20 and width 2.5 becomes
        // "bb20_2.5", and a width of 2 is left out.
        QString part = QLatin1String(KindName(i.kind));
        switch (i.kind) {
        case IndicatorKind::Volume:
            break;
        case IndicatorKind::Macd:
        case IndicatorKind::Stochastic:
            part += QStringLiteral("%1_%2_%3").arg(i.a).arg(i.b).arg(i.c);
            break;
        case IndicatorKind::Bollinger:
            part += QString::number(i.a);
            if (i.width != 2)
                part += QLatin1Char('_') + QString::number(i.width, 'g', 4);
            break;
        default:
            part += QString::number(i.a);
        }
        parts << part;
    }
    return parts.join(QLatin1Char(','));
}

QString IndicatorCaption(const Indicator& i) {
    // The locale's decimal separator is used for the Bollinger width.
    const QLocale locale;
    switch (i.kind) {
    case IndicatorKind::Sma:
        return QStringLiteral("SMA(%1)").arg(i.a);
    case IndicatorKind::Ema:
        return QStringLiteral("EMA(%1)").arg(i.a);
    case IndicatorKind::Bollinger:
        return QStringLiteral("Bollinger(%1; %2)").arg(i.a).arg(locale.toString(i.width));
    case IndicatorKind::Volume:
        return QStringLiteral("Wolumen");
    case IndicatorKind::Rsi:
        return QStringLiteral("RSI(%1)").arg(i.a);
    case IndicatorKind::Macd:
        return QStringLiteral("MACD(%1; %2; %3)").arg(i.a).arg(i.b).arg(i.c);
    case IndicatorKind::Stochastic:
        return QStringLiteral("Stochastyczny(%1; %2; %3)").arg(i.a).arg(i.b).arg(i.c);
    }
    return {};
}

ChartIndicators::ChartIndicators() {
    for (int k = 0; k < IndicatorKinds; ++k)
        params[std::size_t(k)] = DefaultIndicator(IndicatorKind(k));
}

std::vector<Indicator> ChartIndicators::chosen() const {
    std::vector<Indicator> list;
    for (std::size_t k = 0; k < params.size(); ++k)
        if (shown[k])
            list.push_back(params[k]);
    return list;
}

ChartIndicators ReadChartIndicators(const platform::IniFile& ini) {
    ChartIndicators settings;
    const auto read = [&ini](const QString& key) {
        const QString list = ini.ReadString(IniSection, key, {});
        // A list over 1000 characters is ignored. A failing parse returns nothing, so one bad item
        // leaves every kind at its default.
        return list.size() > 1000 ? std::vector<Indicator>{} : ParseIndicators(list).indicators;
    };
    // The shown list is read second and overrides the stored parameters of its kinds. A kind named
    // twice keeps its last entry.
    for (const Indicator& i : read(ParamsKey))
        settings.params[std::size_t(i.kind)] = i;
    for (const Indicator& i : read(ShownKey)) {
        settings.params[std::size_t(i.kind)] = i;
        settings.shown[std::size_t(i.kind)] = true;
    }
    return settings;
}

void WriteChartIndicators(platform::IniFile& ini, const ChartIndicators& settings) {
    platform::IniFile::Batch batch(ini);
    // The parameters of every kind are written, shown or not, so hidden choices are kept.
    ini.WriteString(IniSection, ParamsKey,
                    IndicatorList({settings.params.begin(), settings.params.end()}));
    ini.WriteString(IniSection, ShownKey, IndicatorList(settings.chosen()));
}

QString IndicatorReadout(const IndicatorValues& v, int point) {
    QStringList parts;
    const bool volume = v.indicator.kind == IndicatorKind::Volume;
    for (const Series& line : v.lines) {
        const double value =
            point >= 0 && std::size_t(point) < line.size() ? line[std::size_t(point)] : Undefined;
        if (!IsDefined(value))
            parts << QStringLiteral("–");
        else if (volume) // whole shares, grouped as the user writes numbers
            parts << QLocale().toString(qint64(std::llround(value)));
        else
            parts << platform::FormatFixed(value, 2);
    }
    // One value per line, joined with " / " after the caption.
    return IndicatorCaption(v.indicator) + QStringLiteral(": ") + parts.join(QStringLiteral(" / "));
}

int WarmUpSessions(const Indicator& i) {
    switch (i.kind) {
    case IndicatorKind::Sma:
    case IndicatorKind::Bollinger:
        // Sessions before the value is usable and settled. SMA 15 needs 14. EMA 45 needs its
        // 44-session seed plus Decay(2 / 46) = 311, which makes 355.
        return i.a - 1;
    case IndicatorKind::Volume:
        return 0;
    case IndicatorKind::Ema:
        return i.a - 1 + Decay(EmaAlpha(i.a));
    case IndicatorKind::Rsi:
        // RSI needs one more session than its period, for the first change.
        return i.a + Decay(1.0 / i.a);
    case IndicatorKind::Macd: {
        const int slow = std::max(i.a, i.b);
        // The larger period is the slow EMA. The signal EMA then needs its own seed and decay on
        // top of it.
        return slow - 1 + Decay(EmaAlpha(slow)) + i.c - 1 + Decay(EmaAlpha(i.c));
    }
    case IndicatorKind::Stochastic:
        return i.a - 1 + i.b - 1 + i.c - 1;
    }
    return 0;
}

int WarmUpSessions(const std::vector<Indicator>& indicators) {
    // An empty list gives 0.
    int sessions = 0;
    for (const Indicator& i : indicators)
        sessions = std::max(sessions, WarmUpSessions(i));
    return sessions;
}

QDate WarmUpStart(QDate start, int sessions) {
    if (sessions <= 0)
        return start;
    // About 250 sessions in 365 days; the rest covers holidays.
    return start.addDays(-(qint64(sessions) * 3 / 2 + 10));
}

std::vector<IndicatorValues> ComputeIndicators(const TChartStore& store,
                                               const std::vector<Indicator>& indicators) {
    // A negative count is treated as an empty store.
    const std::size_t size = std::size_t(std::max(store.DataCount, 0));
    Series closes(size), highs(size), lows(size), volumes(size);
    for (std::size_t i = 0; i < size; ++i) {
        const TChartPoint& p = store.Data[i];
        closes[i] = p.Close;
        highs[i] = p.High;
        lows[i] = p.Low;
        volumes[i] = p.Extra;
    }
    std::vector<IndicatorValues> all;
    all.reserve(indicators.size());
    for (const Indicator& i : indicators) {
        // Column names are set per kind. Volume gets none, so ExportColumns leaves it out.
        IndicatorValues v{i, {}, {}};
        const QString name = QLatin1String(KindName(i.kind)) + QString::number(i.a);
        switch (i.kind) {
        case IndicatorKind::Sma:
            v.lines = {Sma(closes, i.a)};
            v.columns = {name};
            break;
        case IndicatorKind::Ema:
            v.lines = {Ema(closes, i.a)};
            v.columns = {name};
            break;
        case IndicatorKind::Bollinger: {
            Bands b = Bollinger(closes, i.a, i.width);
            v.lines = {std::move(b.lower), std::move(b.middle), std::move(b.upper)};
            v.columns = {QStringLiteral("bb_dolna"), QStringLiteral("bb_srodek"),
                         QStringLiteral("bb_gorna")};
            break;
        }
        case IndicatorKind::Volume:
            v.lines = {volumes};
            break;
        case IndicatorKind::Rsi:
            v.lines = {Rsi(closes, i.a)};
            v.columns = {name};
            break;
        case IndicatorKind::Macd: {
            MacdLines m = Macd(closes, i.a, i.b, i.c);
            v.lines = {std::move(m.macd), std::move(m.signal), std::move(m.histogram)};
            v.columns = {QStringLiteral("macd"), QStringLiteral("sygnal"),
                         QStringLiteral("histogram")};
            break;
        }
        case IndicatorKind::Stochastic: {
            StochasticLines s = Stochastic(highs, lows, closes, i.a, i.b, i.c);
            v.lines = {std::move(s.k), std::move(s.d)};
            v.columns = {QStringLiteral("k"), QStringLiteral("d")};
            break;
        }
        }
        all.push_back(std::move(v));
    }
    return all;
}

bool ShowFrom(TChartStore& store, std::vector<IndicatorValues>& values, QDate first,
              std::optional<double> breakEven) {
    const double day = DayNumber(first);
    int drop = 0;
    // Drops the points dated before `first`. The remaining points move to the front and only
    // DataCount shrinks.
    while (drop < store.DataCount && store.Data[std::size_t(drop)].Date < day)
        ++drop;
    if (drop > 0) {
        std::copy(store.Data.begin() + drop, store.Data.begin() + store.DataCount,
                  store.Data.begin());
        store.DataCount -= drop;
        // The same number of leading values is removed from each line, so index i still matches
        // point i.
        for (IndicatorValues& v : values)
            for (Series& line : v.lines)
                line.erase(line.begin(), line.begin() + std::min<std::ptrdiff_t>(
                                                            drop, std::ptrdiff_t(line.size())));
    }
    // The overlay lines, without panels and volume, are passed with the break-even to
    // RescalePeriod, whose result is returned.
    Series over;
    for (const IndicatorValues& v : values)
        if (!InPanel(v.indicator.kind) && v.indicator.kind != IndicatorKind::Volume)
            for (const Series& line : v.lines)
                over.insert(over.end(), line.begin(), line.end());
    return RescalePeriod(store, over, breakEven);
}

std::vector<const Series*> ExportColumns(const std::vector<IndicatorValues>& values) {
    std::vector<const Series*> columns;
    for (const IndicatorValues& v : values)
        for (qsizetype k = 0; k < v.columns.size() && std::size_t(k) < v.lines.size(); ++k)
            columns.push_back(&v.lines[std::size_t(k)]);
    return columns;
}

} // namespace chart
