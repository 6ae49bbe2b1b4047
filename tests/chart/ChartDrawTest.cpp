// The chart drawing against golden images of a small fixed series. Set TARVELIO_UPDATE_GOLDEN=1
// to write the images anew (then look at them before committing).
#include "chart/ChartDraw.h"
#include "chart/ChartPrint.h"
#include "print/PrintSurfaces.h"

#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

using namespace chart;

namespace {

const QSize Area(320, 200);

// Sixty sessions of a regular wave with a drift, volumes rising and falling: enough for RSI and
// MACD to show their lines.
TChartStore WaveSeries() {
    QString answer;
    QDate day(2024, 1, 2);
    for (int i = 0; i < 60; ++i) {
        const double close = 20 + i * 0.05 + 2 * std::sin(i / 5.0);
        const double open = 20 + (i - 1) * 0.05 + 2 * std::sin((i - 1) / 5.0);
        const auto n = [](double v) { return QString::number(v, 'f', 2).replace('.', ','); };
        answer += QStringLiteral("%1\n%2\n%3\n%4\n%5\n%6\n")
                      .arg(day.toString(QStringLiteral("yyyy-MM-dd")), n(open),
                           n(std::min(open, close) - 0.2), n(std::max(open, close) + 0.2), n(close),
                           QString::number(200 + (i * 37) % 900));
        day = day.addDays(day.dayOfWeek() == 5 ? 3 : 1);
    }
    TChartStore store;
    LoadPeriod(store, answer, ',', std::nullopt);
    return store;
}

// The values of the list over the store, the price scale widened by the lines over the prices
// as the window does it.
std::shared_ptr<const std::vector<IndicatorValues>> Values(TChartStore& store, const char* list) {
    auto values = ComputeIndicators(store, ParseIndicators(QString::fromUtf8(list)).indicators);
    ShowFrom(store, values, DateOfDay(store.Data[0].Date), std::nullopt);
    return std::make_shared<const std::vector<IndicatorValues>>(std::move(values));
}

// Six sessions: up, down, flat, up, down, up.
TChartStore PeriodSeries() {
    const QString answer = QStringLiteral("2024-03-04\n10,00\n9,60\n10,80\n10,60\n0\n"
                                          "2024-03-05\n10,60\n10,00\n10,90\n10,10\n0\n"
                                          "2024-03-06\n10,10\n9,80\n10,50\n10,10\n0\n"
                                          "2024-03-07\n10,10\n10,05\n11,40\n11,20\n0\n"
                                          "2024-03-08\n11,20\n10,40\n11,30\n10,50\n0\n"
                                          "2024-03-11\n10,50\n10,40\n11,90\n11,80\n0\n");
    TChartStore store;
    LoadPeriod(store, answer, ',', std::nullopt);
    return store;
}

TChartStore CourseSeries(double breakEven) {
    std::vector<MinuteValue> minutes;
    const double values[] = {20.0, 20.4, 20.1, 19.6, 19.9, 20.8, 21.3, 21.0, 21.6, 21.4};
    for (int k = 0; k < 10; ++k)
        minutes.push_back({1 + 30 * k, values[k]});
    TChartStore store;
    LoadIntraday(store, minutes, 20.2, breakEven);
    return store;
}

void ExpectGolden(const QImage& rendered, const QString& name) {
    const QString path = QStringLiteral(CHART_GOLDEN_DIR "/") + name + QStringLiteral(".png");
    if (qEnvironmentVariableIntValue("TARVELIO_UPDATE_GOLDEN") == 1) {
        QDir().mkpath(QStringLiteral(CHART_GOLDEN_DIR));
        ASSERT_TRUE(rendered.save(path)) << path.toStdString();
        return;
    }
    QImage golden(path);
    ASSERT_FALSE(golden.isNull()) << "missing " << path.toStdString();
    golden = golden.convertToFormat(QImage::Format_RGB32);
    const QImage actual = rendered.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(golden.size(), actual.size());
    int differing = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if (actual.pixel(x, y) != golden.pixel(x, y)) {
                if (differing++ == 0)
                    first = QPoint(x, y);
            }
    EXPECT_EQ(differing, 0) << name.toStdString() << ": first difference at " << first.x() << ","
                            << first.y();
}

QColor At(const QImage& image, int x, int y) {
    return image.pixelColor(x, y);
}

} // namespace

TEST(ChartDraw, GoldenImages) {
    const TChartStore period = PeriodSeries();
    ASSERT_EQ(period.DataCount, 6);

    ChartOptions all;
    all.low = all.high = true;
    ExpectGolden(RenderChart(period, all, Area), QStringLiteral("line_all_series"));

    ChartOptions candles;
    candles.candles = true;
    ExpectGolden(RenderChart(period, candles, Area), QStringLiteral("candles_up_down_flat"));

    ChartOptions course;
    course.breakEven = 20.5;
    ExpectGolden(RenderChart(CourseSeries(20.5), course, Area),
                 QStringLiteral("course_break_even"));
}

// SMA, Bollinger and volume over the prices, RSI and MACD in two panels below, as a line and as
// candles.
TEST(ChartDraw, GoldenImagesWithIndicatorPanels) {
    TChartStore wave = WaveSeries();
    ASSERT_EQ(wave.DataCount, 60);
    ChartOptions line;
    line.indicators = Values(wave, "sma10,bb20,wol,rsi14,macd12_26_9");
    ExpectGolden(RenderChart(wave, line, QSize(480, 360)), QStringLiteral("indicators_two_panels"));
    ChartOptions candles = line;
    candles.candles = true;
    ExpectGolden(RenderChart(wave, candles, QSize(480, 360)), QStringLiteral("indicators_candles"));
}

// The panels share the plot's width and split its height; without panel indicators (or without
// any) the price panel is the whole plot and the picture is the one without indicators.
TEST(ChartDraw, PanelsBelowThePricesOnlyForPanelIndicators) {
    const TChartStore wave = WaveSeries();
    const QSize size(480, 360);
    ChartOptions plain;
    struct Case {
        const char* list;
        int panels;
    };
    for (const Case c : {Case{"", 0}, Case{"sma15,ema45,bb20", 0}, Case{"rsi14", 1},
                         Case{"rsi14,macd,sma15", 2}, Case{"rsi14,macd,stoch", 3}}) {
        SCOPED_TRACE(c.list);
        TChartStore store = wave;
        ChartOptions options;
        options.indicators = Values(store, c.list);
        const QRect plot = PlotArea(store, plain, size);
        const Panels layout = PanelLayout(store, options, size);
        EXPECT_EQ(PlotArea(store, options, size), plot);
        ASSERT_EQ(int(layout.panels.size()), c.panels);
        int bottom = layout.price.bottom();
        for (const QRect& panel : layout.panels) {
            EXPECT_EQ(panel.left(), plot.left());
            EXPECT_EQ(panel.width(), plot.width());
            EXPECT_EQ(panel.top(), bottom + 1);
            bottom = panel.bottom();
        }
        EXPECT_EQ(bottom, plot.bottom());
        if (c.panels > 0) {
            EXPECT_GE(layout.price.height(), plot.height() / 2);
        }
    }
    // An empty list draws exactly what no indicators draw.
    TChartStore store = wave;
    ChartOptions empty;
    empty.indicators = Values(store, "");
    EXPECT_EQ(RenderChart(store, empty, size), RenderChart(wave, plain, size));
    // Too low for panels: the prices alone.
    ChartOptions low;
    low.indicators = Values(store, "rsi14,macd,stoch");
    EXPECT_TRUE(PanelLayout(store, low, QSize(480, 110)).panels.empty());
}

TEST(ChartDraw, CandleColoursFollowTheDaysMove) {
    const TChartStore period = PeriodSeries();
    ChartOptions o;
    o.candles = true;
    o.horizontalGrid = o.verticalGrid = false;
    const QImage image = RenderChart(period, o, Area);
    const QSize plot = PlotArea(period, o, Area).size();
    const CandleSlots layout = CandleLayout(period.DataCount, plot.width());
    const auto bodyMiddle = [&](int i) {
        const TChartPoint& p = period.Data[std::size_t(i)];
        return (YOf(period, p.Open, plot.height()) + YOf(period, p.Close, plot.height())) / 2;
    };
    // Up: green ramp from 250 at the centre; down: red; the centre column and the outer ones.
    const int x0 = CandleX(layout, 0);
    EXPECT_EQ(At(image, x0, bodyMiddle(0)), QColor(0, 250, 0));
    EXPECT_EQ(At(image, x0 + 3, bodyMiddle(0)), QColor(0, 190, 0));
    EXPECT_EQ(At(image, x0 - 3, bodyMiddle(0)), QColor(0, 190, 0));
    const int x1 = CandleX(layout, 1);
    EXPECT_EQ(At(image, x1, bodyMiddle(1)), QColor(250, 0, 0));
    // Flat: no body, only the grey wick (two steps in) and its ticks.
    const TChartPoint& flat = period.Data[2];
    const int x2 = CandleX(layout, 2);
    const int yClose = YOf(period, flat.Close, plot.height());
    EXPECT_EQ(At(image, x2 + 2, yClose), QColor(Qt::white));
    EXPECT_EQ(At(image, x2, yClose), QColor(40, 40, 40));
    EXPECT_EQ(At(image, x2 - 3, YOf(period, flat.High, plot.height())), QColor(40, 40, 40));
    EXPECT_EQ(At(image, x2 + 3, YOf(period, flat.Low, plot.height())), QColor(40, 40, 40));
    EXPECT_EQ(At(image, x2 + 4, YOf(period, flat.Low, plot.height())), QColor(Qt::white));
    // The newest candle is whole: its body's outer columns lie inside the frame.
    const int last = CandleX(layout, period.DataCount - 1);
    const TChartPoint& newest = period.Data[std::size_t(period.DataCount - 1)];
    const int middle =
        (YOf(period, newest.Open, plot.height()) + YOf(period, newest.Close, plot.height())) / 2;
    EXPECT_LT(last + 3, plot.width() - 1);
    EXPECT_EQ(At(image, last + 3, middle), QColor(0, 190, 0));
    EXPECT_EQ(At(image, plot.width() - 1, middle), Silver);
}

TEST(ChartDraw, LabelsBesideThePlotInTheListsFont) {
    const TChartStore period = PeriodSeries();
    ChartOptions o;
    QFont font = o.labelFont;
    font.setPixelSize(13);
    o.labelFont = font;
    const QRect plot = PlotArea(period, o, Area);
    const QFontMetrics metrics(font);
    // Room for the widest value right of the plot and a line of days below it.
    EXPECT_EQ(plot.topLeft(), QPoint(0, 0));
    EXPECT_GE(Area.width() - plot.width(),
              metrics.horizontalAdvance(QLocale().toString(period.Max, 'f', 2)));
    EXPECT_GE(Area.height() - plot.height(), metrics.height());
    const QImage image = RenderChart(period, o, Area);
    // The labels are in the label colour beside the plot, and none is drawn inside it.
    const auto count = [&](const QRect& r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += At(image, x, y) == LabelColour;
        return n;
    };
    EXPECT_GT(count(QRect(plot.right() + 1, 0, Area.width() - plot.width() - 1, plot.height())), 0);
    EXPECT_GT(count(QRect(0, plot.bottom() + 1, plot.width(), Area.height() - plot.height() - 1)),
              0);
    EXPECT_EQ(count(plot.adjusted(1, 1, -1, -1)), 0);
    // A larger font leaves a smaller plot.
    QFont larger = font;
    larger.setPixelSize(20);
    o.labelFont = larger;
    EXPECT_LT(PlotArea(period, o, Area).height(), plot.height());
    // Nothing to draw: the whole area.
    TChartStore failed = period;
    failed.Error = true;
    EXPECT_EQ(PlotArea(failed, o, Area), QRect(QPoint(0, 0), Area));
}

TEST(ChartDraw, EmptyAreaAndFailedLoad) {
    const TChartStore period = PeriodSeries();
    QImage image(50, 50, QImage::Format_RGB32);
    image.fill(Qt::blue);
    {
        QPainter painter(&image);
        DrawChart(painter, period, ChartOptions{}, QSize(0, 50));
        DrawChart(painter, period, ChartOptions{}, QSize(50, 0));
    }
    EXPECT_EQ(At(image, 10, 10), QColor(Qt::blue));

    TChartStore failed = period;
    failed.Error = true;
    const QImage errorImage = RenderChart(failed, ChartOptions{}, QSize(60, 40));
    EXPECT_EQ(At(errorImage, 0, 0), Silver);
    EXPECT_EQ(At(errorImage, 59, 39), Silver);
    for (int y = 1; y < 39; ++y)
        for (int x = 1; x < 59; ++x)
            ASSERT_EQ(At(errorImage, x, y), QColor(Qt::white)) << x << "," << y;
}

TEST(ChartDraw, CrosshairOverlayLeavesTheChartImageAlone) {
    const TChartStore period = PeriodSeries();
    const QImage chart = RenderChart(period, ChartOptions{}, Area);
    const QSize plot = PlotArea(period, ChartOptions{}, Area).size();
    const QImage before = chart.copy();
    QImage screen(Area, QImage::Format_RGB32);
    {
        QPainter painter(&screen);
        PaintOverlay(painter, chart, plot, screen.rect(), QPoint(100, 60));
    }
    EXPECT_EQ(chart, before);
    EXPECT_EQ(At(screen, 50, 60), CrosshairColour);
    EXPECT_EQ(At(screen, 100, 150), CrosshairColour);
    EXPECT_EQ(At(screen, 0, 60), Silver);                         // the frame stays
    EXPECT_NE(At(screen, plot.width() + 2, 60), CrosshairColour); // not over the labels
    // A pointer over the labels draws no crosshair.
    {
        QImage over = chart.copy();
        QPainter painter(&over);
        PaintOverlay(painter, chart, plot, over.rect(), QPoint(plot.width() + 3, 60));
        painter.end();
        EXPECT_EQ(over, chart);
    }
    // Repainting only the old strips without a crosshair restores the chart there.
    {
        QPainter painter(&screen);
        for (const QRect& r : {HorizontalStrip(plot, {100, 60}), VerticalStrip(plot, {100, 60})})
            PaintOverlay(painter, chart, plot, r, std::nullopt);
    }
    EXPECT_EQ(screen, chart);
}

TEST(ChartPrint, OnePageWithTheTitleAboveTheChart) {
    ChartOptions course;
    course.breakEven = 20.5;
    const QImage picture = RenderChart(CourseSeries(20.5), course, QSize(640, 400));
    QImage page(700, 1000, QImage::Format_RGB32);
    TPrintImage surface(page);
    TCurrentPrintScope scope(surface);
    surface.Clear();
    const auto manager = BuildDocument([&](TPrinterManager& m) {
        PrepareChartPrint(picture, QStringLiteral("ALFA - od 11.03.2024 do 15.03.2024"), m);
    });
    ASSERT_EQ(manager->PageCount(), 1);
    ASSERT_EQ(manager->PrintObjects.size(), 3u);
    const TPrinterObject& chart = *manager->PrintObjects[2];
    // The page is 700 x 1000 pixels on 100 x 100 units: the chart keeps its shape.
    EXPECT_NEAR(chart.Height * 10 / (chart.Width * 7), 400.0 / 640.0, 1e-9);
    manager->Prepare(1, false);
    if (const QString shots = qEnvironmentVariable("TARVELIO_SCREENSHOTS"); !shots.isEmpty())
        page.save(shots + QStringLiteral("/wydruk.png"));
    // The break-even line's red is on the page, below the title.
    int firstRed = -1;
    for (int y = 0; y < page.height() && firstRed < 0; ++y)
        for (int x = 0; x < page.width(); ++x)
            if (page.pixelColor(x, y) == BreakEvenColour) {
                firstRed = y;
                break;
            }
    EXPECT_GT(firstRed, 100);
    // A very tall picture is fitted to the page's height.
    const QImage tall = RenderChart(CourseSeries(20.5), course, QSize(100, 2000));
    const auto fitted =
        BuildDocument([&](TPrinterManager& m) { PrepareChartPrint(tall, QStringLiteral("X"), m); });
    EXPECT_EQ(fitted->PageCount(), 1);
}
