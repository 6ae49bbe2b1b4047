#pragma once

#include "chart/ChartData.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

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
};

inline const QColor Silver(192, 192, 192);
inline const QColor BreakEvenColour(230, 0, 0);
inline const QColor OpenColour(0, 0, 255);
inline const QColor LowColour(255, 0, 0);
inline const QColor HighColour(0, 128, 0);
inline const QColor CloseColour(128, 128, 128);
inline const QColor CrosshairColour(63, 63, 63);

// The plot inside an area of the given size: the values are labelled right of it and the days
// or times below it, so no label covers the series. The whole area while nothing is drawn (a
// failed or running load).
QRect PlotArea(const TChartStore& store, const ChartOptions& options, QSize size);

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
