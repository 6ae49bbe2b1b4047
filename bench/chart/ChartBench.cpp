// The chart's hot paths. Goals: reading a 4096-session period answer and reducing a full
// session's intraday answer under 2 ms each; all indicators over 4096 sessions under 2 ms;
// drawing a 4096-point line chart and a scrolling
// candle chart at 1920 x 1080 under 16 ms each (one frame); a crosshair move under 2 ms.
#include "chart/ChartData.h"
#include "chart/ChartDraw.h"
#include "chart/Indicators.h"
#include "server/Answers.h"
#include "server/Market.h"

#include <QImage>
#include <QPainter>
#include <QStringDecoder>
#include <benchmark/benchmark.h>

namespace {

const QSize FullHd(1920, 1080);

// 4096 sessions of a company up to 2024-03-15, as the market server writes them.
QString PeriodAnswer() {
    static const QString answer = [] {
        const market::Market market(2015);
        const market::Moment moment = market::MomentAt(QDateTime(QDate(2024, 3, 15), QTime(18, 0)));
        const auto company = market.find(u"KGHM");
        const market::Instrument instrument = company ? *company : market::Instrument{false, 0};
        return QString::fromLatin1(
            market::PeriodAnswer(market, instrument, QDate(2000, 1, 1), moment.day, moment));
    }();
    return answer;
}

QString IntradayAnswer() {
    static const QString answer = [] {
        const market::Market market(2015);
        const market::Moment moment = market::MomentAt(QDateTime(QDate(2024, 3, 15), QTime(18, 0)));
        // The busiest company of the day: the longest answer.
        QByteArray longest;
        for (int c = 0; c < market.companyCount(); ++c) {
            QByteArray a = market::IntradayAnswer(market, market::Instrument{false, c}, moment);
            if (a.size() > longest.size())
                longest = std::move(a);
        }
        return QString::fromLatin1(longest);
    }();
    return answer;
}

chart::TChartStore& PeriodStore() {
    static chart::TChartStore store = [] {
        chart::TChartStore s;
        chart::LoadPeriod(s, PeriodAnswer(), QLatin1Char(','), std::nullopt);
        return s;
    }();
    return store;
}

void BM_ReadPeriodAnswer(benchmark::State& state) {
    const QString answer = PeriodAnswer();
    chart::TChartStore store;
    for (auto _ : state) {
        chart::LoadPeriod(store, answer, QLatin1Char(','), std::nullopt);
        benchmark::DoNotOptimize(store.DataCount);
    }
    state.SetLabel(QStringLiteral("%1 sessions; goal: < 2 ms").arg(store.DataCount).toStdString());
}
BENCHMARK(BM_ReadPeriodAnswer)->Unit(benchmark::kMicrosecond);

void BM_ReduceIntradayAnswer(benchmark::State& state) {
    const QString answer = IntradayAnswer();
    std::size_t minutes = 0;
    for (auto _ : state) {
        const auto reduced = chart::ReduceIntraday(answer, QLatin1Char(','));
        minutes = reduced.size();
        benchmark::DoNotOptimize(minutes);
    }
    state.SetLabel(QStringLiteral("%1 trades, %2 minutes; goal: < 2 ms")
                       .arg(answer.count(QLatin1Char('\n')))
                       .arg(minutes)
                       .toStdString());
}
BENCHMARK(BM_ReduceIntradayAnswer)->Unit(benchmark::kMicrosecond);

void Draw(benchmark::State& state, bool candles) {
    const chart::TChartStore& store = PeriodStore();
    chart::ChartOptions options;
    options.candles = candles;
    options.low = options.high = true;
    options.position = candles ? store.DataCount / 2 : 0;
    QImage image(FullHd, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        chart::DrawChart(painter, store, options, FullHd);
    }
    state.SetLabel(QStringLiteral("%1 points; goal: < 16 ms").arg(store.DataCount).toStdString());
}

// Goal: every indicator (SMA, EMA, Bollinger, RSI, MACD, stochastic, volume) over 4096
// sessions under 2 ms.
void BM_AllIndicators(benchmark::State& state) {
    const chart::TChartStore& store = PeriodStore();
    const auto indicators =
        chart::ParseIndicators(QStringLiteral("sma15,ema45,bb20,rsi14,macd,stoch,wol")).indicators;
    for (auto _ : state) {
        const auto values = chart::ComputeIndicators(store, indicators);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetLabel(QStringLiteral("%1 sessions; goal: < 2 ms").arg(store.DataCount).toStdString());
}
BENCHMARK(BM_AllIndicators)->Unit(benchmark::kMicrosecond);

// Goal: the line chart at 1920 x 1080 with SMA, Bollinger and volume over the prices and two
// indicator panels (RSI, MACD) below under 16 ms.
void BM_DrawTwoIndicatorPanels(benchmark::State& state) {
    const chart::TChartStore& store = PeriodStore();
    chart::ChartOptions options;
    options.indicators =
        std::make_shared<const std::vector<chart::IndicatorValues>>(chart::ComputeIndicators(
            store, chart::ParseIndicators(QStringLiteral("sma15,bb20,wol,rsi14,macd")).indicators));
    QImage image(FullHd, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        chart::DrawChart(painter, store, options, FullHd);
    }
    state.SetLabel(QStringLiteral("%1 points; goal: < 16 ms").arg(store.DataCount).toStdString());
}
BENCHMARK(BM_DrawTwoIndicatorPanels)->Unit(benchmark::kMillisecond);

void BM_DrawLineChart(benchmark::State& state) {
    Draw(state, false);
}
BENCHMARK(BM_DrawLineChart)->Unit(benchmark::kMillisecond);

void BM_DrawScrollingCandles(benchmark::State& state) {
    Draw(state, true);
}
BENCHMARK(BM_DrawScrollingCandles)->Unit(benchmark::kMillisecond);

// A crosshair move as the window does it: the strips of the old and the new crosshair are
// repainted from the finished chart image, and the new crosshair drawn over them.
void BM_CrosshairMove(benchmark::State& state) {
    const QImage chart = chart::RenderChart(PeriodStore(), chart::ChartOptions{}, FullHd);
    const QSize plot = chart::PlotArea(PeriodStore(), chart::ChartOptions{}, FullHd).size();
    QImage screen = chart.copy();
    QPoint at(100, 100);
    for (auto _ : state) {
        const QPoint next(at.x() % (plot.width() - 20) + 7, at.y() % (plot.height() - 20) + 5);
        QPainter painter(&screen);
        for (const QRect& r :
             {chart::HorizontalStrip(plot, at), chart::VerticalStrip(plot, at),
              chart::HorizontalStrip(plot, next), chart::VerticalStrip(plot, next)})
            chart::PaintOverlay(painter, chart, plot, r, next);
        at = next;
    }
    state.SetLabel("goal: < 2 ms");
}
BENCHMARK(BM_CrosshairMove)->Unit(benchmark::kMicrosecond);

} // namespace
