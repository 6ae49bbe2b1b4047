#pragma once

#include "chart/ChartData.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <limits>
#include <optional>
#include <vector>

namespace platform {
class IniFile;
}

// Technical indicators of a period series: the calculations (no drawing), the textual list that
// names them (settings and command line) and the extra sessions each needs before the first one
// shown.
//
// Every series has one value per session of its input. A value that is not defined yet (the
// first sessions, before an indicator has seen enough of them) is a quiet NaN: test it with
// IsDefined, never compare it.
namespace chart {

inline constexpr double Undefined = std::numeric_limits<double>::quiet_NaN();
bool IsDefined(double value);

// Simple moving average of `period` values; NaN inputs make every window holding them undefined.
std::vector<double> Sma(const std::vector<double>& values, int period);
// Exponential moving average, weight 2 / (period + 1), seeded with the simple average of the
// first `period` defined values (so its first value is at the period's last session). Leading
// NaN inputs are skipped.
std::vector<double> Ema(const std::vector<double>& values, int period);

struct Bands {
    std::vector<double> lower, middle, upper;
};
// Bollinger bands: the simple average of `period` closes and, above and below it, `width` times
// the population standard deviation of the same closes (divided by the period, not period - 1).
Bands Bollinger(const std::vector<double>& closes, int period, double width);

// Relative strength index with Wilder's smoothing: the first average gain and loss are the
// simple means of the first `period` changes, after that avg = (avg * (period - 1) + x) / period.
// 100 when there were no losses, 50 when the price did not move at all.
std::vector<double> Rsi(const std::vector<double>& closes, int period);

struct MacdLines {
    std::vector<double> macd, signal, histogram;
};
// MACD: EMA(fast) - EMA(slow) of the closes, its signal line EMA(signal) of the MACD line, and
// the histogram MACD - signal.
MacdLines Macd(const std::vector<double>& closes, int fast, int slow, int signal);

struct StochasticLines {
    std::vector<double> k, d;
};
// Slow (full) stochastic: the raw %K = 100 * (close - lowest low) / (highest high - lowest low)
// over `period` sessions (50 when the range is empty), %K its simple average over `smooth`
// sessions and %D the simple average of %K over `dPeriod`.
StochasticLines Stochastic(const std::vector<double>& highs, const std::vector<double>& lows,
                           const std::vector<double>& closes, int period, int smooth, int dPeriod);

// One indicator with its parameters.
enum class IndicatorKind { Sma, Ema, Bollinger, Volume, Rsi, Macd, Stochastic };
inline constexpr int IndicatorKinds = 7;

struct Indicator {
    IndicatorKind kind = IndicatorKind::Sma;
    int a = 15;       // SMA/EMA/Bollinger/RSI period; MACD fast; stochastic period
    int b = 0;        // MACD slow; stochastic smoothing of %K
    int c = 0;        // MACD signal; stochastic %D
    double width = 2; // Bollinger: standard deviations
    bool operator==(const Indicator&) const = default;
};

inline constexpr int MinPeriod = 1;
inline constexpr int MaxPeriod = 500;

// The default parameters of each kind: SMA 15, EMA 45, Bollinger 20 and 2σ, RSI 14, MACD 12, 26,
// 9, stochastic 14, 3, 3.
Indicator DefaultIndicator(IndicatorKind kind);
// The indicator drawn in a panel of its own below the prices (RSI, MACD, stochastic).
bool InPanel(IndicatorKind kind);

// The list form "sma15,ema45,bb20,rsi14,macd,stoch,wol": a period after the name; MACD, the
// stochastic and Bollinger take all their parameters after "_" ("macd12_26_9", "stoch14_3_3",
// "bb20_2.5"); a bare name takes the defaults. Nothing and the reason when a part is not known
// or a parameter is out of range (periods 1 .. 500, MACD fast below slow, width above 0 up to 10).
struct IndicatorParse {
    std::vector<Indicator> indicators;
    QString error; // empty when the whole list was understood
};
IndicatorParse ParseIndicators(const QString& list);
// The list form of the indicators; parsed back it gives them again.
QString IndicatorList(const std::vector<Indicator>& indicators);
// "SMA(15)", "Bollinger(20; 2)", "MACD(12; 26; 9)", ... as captions and legends show it.
QString IndicatorCaption(const Indicator& indicator);

// The chart window's indicators: the parameters of each kind and which are shown, kept in
// tarvset.ini; a bad value reads as the default.
struct ChartIndicators {
    std::array<Indicator, IndicatorKinds> params;
    std::array<bool, IndicatorKinds> shown{};
    ChartIndicators();
    // The shown ones, in the order of the kinds.
    std::vector<Indicator> chosen() const;
    bool operator==(const ChartIndicators&) const = default;
};
ChartIndicators ReadChartIndicators(const platform::IniFile& ini);
void WriteChartIndicators(platform::IniFile& ini, const ChartIndicators& indicators);

// Sessions an indicator needs before a point for that point's value not to depend on where the
// loaded series starts: exactly the window for averages and the stochastic; for the recursive
// ones (EMA, RSI, MACD) so many that the seed's weight is below 1e-6 of the value.
int WarmUpSessions(const Indicator& indicator);
int WarmUpSessions(const std::vector<Indicator>& indicators);
// A calendar day early enough to hold `sessions` sessions before `start` (weekends and holidays
// counted generously).
QDate WarmUpStart(QDate start, int sessions);

// The values of one indicator over a series: its lines (one for SMA, three for Bollinger,
// MACD..., the volumes for the volume bars), each with a column name for exports.
struct IndicatorValues {
    Indicator indicator;
    std::vector<std::vector<double>> lines;
    QStringList columns; // "sma15", "bb_dolna", "macd", "k", ...; none for the volume
};
std::vector<IndicatorValues> ComputeIndicators(const TChartStore& store,
                                               const std::vector<Indicator>& indicators);

// The read-out of an indicator at a point: "RSI(14): 55,23", "MACD(12; 26; 9): 0,12 / 0,10 /
// 0,02", with "–" where a value is not defined yet.
QString IndicatorReadout(const IndicatorValues& values, int point);

// Drops the sessions before `first` from the store and from the values (loaded only for the
// indicators' sake), and sets the scale over what is left with its margins, widened by the
// values drawn over the prices and by the break-even price. Fewer than two sessions left make
// the store a failed load; returns whether two or more remain.
bool ShowFrom(TChartStore& store, std::vector<IndicatorValues>& values, QDate first,
              std::optional<double> breakEven);

// The lines of the values that have a column in exports, in order.
std::vector<const std::vector<double>*> ExportColumns(const std::vector<IndicatorValues>& values);

} // namespace chart
