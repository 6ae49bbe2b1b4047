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
};

inline const QColor Silver(192, 192, 192);
inline const QColor BreakEvenColour(230, 0, 0);
inline const QColor OpenColour(0, 0, 255);
inline const QColor LowColour(255, 0, 0);
inline const QColor HighColour(0, 128, 0);
inline const QColor CloseColour(128, 128, 128);
inline const QColor CrosshairColour(63, 63, 63);

// The font of the axis labels (small, fixed pixel size so that every device draws it alike).
QFont LabelFont();

// Draws the chart of the store on the area (0, 0) .. size: background and frame, and unless the
// store holds a failed load, the grids and the series as a line or as candles. An empty area
// draws nothing.
void DrawChart(QPainter& painter, const TChartStore& store, const ChartOptions& options,
               QSize size);

// Renders the chart into a new image of the size.
QImage RenderChart(const TChartStore& store, const ChartOptions& options, QSize size);

// The crosshair over the area: a horizontal line at the pointer's row and a vertical one at its
// column, inside the frame.
void DrawCrosshair(QPainter& painter, QSize size, QPoint at);
// The strips of the area that a crosshair at this point covers (for partial repaints).
QRect HorizontalStrip(QSize size, QPoint at);
QRect VerticalStrip(QSize size, QPoint at);

// Paints the part `dirty` of a finished chart image and the crosshair over it.
void PaintOverlay(QPainter& painter, const QImage& chart, const QRect& dirty,
                  std::optional<QPoint> crosshair);

} // namespace chart
