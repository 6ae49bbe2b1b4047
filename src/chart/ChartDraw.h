#pragma once

#include "chart/ChartData.h"
#include "chart/Indicators.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

// The chart drawn on any painter (window, image, printer): the line chart with its four series,
// the candlesticks, both grids with their labels and the break-even line; and the crosshair
// drawn over a finished chart image.
namespace chart {

// The axis labels: dark grey, readable on the window's background.
inline const QColor LabelColour(64, 64, 64);

struct ChartOptions {
    bool candles = false;
    bool open = true; // the four series of the line chart
    bool low = false;
    bool high = false;
    bool close = true;
    bool horizontalGrid = true;
    bool verticalGrid = true;
    std::optional<double> breakEven; // the break-even line at this price, when shown
    int position = 0;                // first candle of a scrolling candle view
    QColor background = Qt::white;
    QFont labelFont; // the axis labels: the lists' font by default
    QColor labelColour = LabelColour;
    // Indicator values, one per point of the store: lines over the prices, the volume bars in
    // the price panel's lower band, and a panel below the prices for each of RSI, MACD and the
    // stochastic. Nothing: the chart alone.
    std::shared_ptr<const std::vector<IndicatorValues>> indicators;
};

inline const QColor Silver(192, 192, 192);
inline const QColor BreakEvenColour(230, 0, 0);
inline const QColor OpenColour(0, 0, 255);
inline const QColor LowColour(255, 0, 0);
inline const QColor HighColour(0, 128, 0);
inline const QColor CloseColour(128, 128, 128);
inline const QColor CrosshairColour(63, 63, 63);
inline const QColor VolumeColour(120, 120, 170, 110);

// The plot inside an area of the given size: the values are labelled right of it and the days
// or times below it, so no label covers the series. The whole area while nothing is drawn (a
// failed or running load).
QRect PlotArea(const TChartStore& store, const ChartOptions& options, QSize size);

// The price panel and the indicator panels below it, which share the plot's width, its time
// axis and its crosshair. Without panels (or where the area is too low for them) the price
// panel is the whole plot.
struct Panels {
    QRect price;
    std::vector<QRect> panels;
    std::vector<std::size_t> values; // index into options.indicators of each panel
};
Panels PanelLayout(const TChartStore& store, const ChartOptions& options, QSize size);

// The colours of an indicator's lines, in the order of its values' lines.
std::vector<QColor> IndicatorColours(IndicatorKind kind);

// Draws the chart of the store on the area (0, 0) .. size: background and frame, and unless the
// store holds a failed load, the grids and the series as a line or as candles in the plot
// (PlotArea) with their labels beside it. An empty area draws nothing.
void DrawChart(QPainter& painter, const TChartStore& store, const ChartOptions& options,
               QSize size);

// Renders the chart into a new image of the size.
QImage RenderChart(const TChartStore& store, const ChartOptions& options, QSize size);

// The crosshair over the plot (which starts at (0, 0)): a horizontal line at the pointer's row
// and a vertical one at its column, inside the frame.
void DrawCrosshair(QPainter& painter, QSize plot, QPoint at);
// The strips of the plot that a crosshair at this point covers (for partial repaints).
QRect HorizontalStrip(QSize plot, QPoint at);
QRect VerticalStrip(QSize plot, QPoint at);

// Paints the part `dirty` of a finished chart image and the crosshair over its plot.
void PaintOverlay(QPainter& painter, const QImage& chart, QSize plot, const QRect& dirty,
                  std::optional<QPoint> crosshair);

} // namespace chart
