#include "chart/ChartDraw.h"

#include "platform/Numbers.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <array>
#include <vector>

namespace chart {
namespace {

QPen DottedPen() {
    QPen pen(Silver, 1, Qt::CustomDashLine);
    pen.setDashPattern({1, 1});
    pen.setCosmetic(true);
    return pen;
}

void Frame(QPainter& painter, QSize size) {
    painter.setPen(QPen(Silver, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
}

// A label beside the plot, never clipped by it.
void Label(QPainter& painter, const ChartOptions& options, int x, int top, const QString& text) {
    painter.save();
    painter.setClipping(false);
    painter.setPen(options.labelColour);
    const QFontMetrics metrics(painter.font());
    painter.drawText(x, top + metrics.ascent(), text);
    painter.restore();
}

QString ValueLabel(const TChartStore& store, double at, int h) {
    return platform::FormatFixed((h - at) * store.Delta / h + store.Min, 2);
}

// Dotted lines across the plot at ten heights, their values right of the plot.
void HorizontalGrid(QPainter& painter, const TChartStore& store, const ChartOptions& options,
                    QSize size) {
    const int w = size.width();
    const int h = size.height();
    const QFontMetrics metrics(painter.font());
    for (int k = 1; k <= 10; ++k) {
        const double at = h * k / 11.0;
        const int y = Round(at);
        if (options.horizontalGrid) {
            painter.setPen(DottedPen());
            painter.drawLine(0, y, w, y);
        }
        Label(painter, options, w + 4, y - metrics.height() / 2, ValueLabel(store, at, h));
    }
}

// Vertical grid lines with their day or time below the plot; a label that would run into the
// one before it is left out.
class VerticalLabels {
public:
    VerticalLabels(QPainter& painter, const ChartOptions& options, QSize size)
        : FPainter(painter), FOptions(options), FSize(size), FMetrics(painter.font()) {}
    void line(int x, const QString& label) {
        if (FOptions.verticalGrid) {
            FPainter.setPen(DottedPen());
            FPainter.drawLine(x, 0, x, FSize.height());
        }
        const int left = x + 3;
        if (left <= FRight)
            return;
        Label(FPainter, FOptions, left, FSize.height() + 2, label);
        FRight = left + FMetrics.horizontalAdvance(label) + 4;
    }

private:
    QPainter& FPainter;
    const ChartOptions& FOptions;
    QSize FSize;
    QFontMetrics FMetrics;
    int FRight = -1000;
};

void BreakEvenLine(QPainter& painter, const TChartStore& store, const ChartOptions& options,
                   QSize size) {
    if (!options.breakEven)
        return;
    const int y = YOf(store, *options.breakEven, size.height());
    painter.setPen(QPen(BreakEvenColour, 2, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(0, y, size.width(), y);
}

void LineChart(QPainter& painter, const TChartStore& store, const ChartOptions& options,
               QSize size) {
    const int w = size.width();
    const int h = size.height();
    const int n = store.DataCount;
    VerticalLabels vertical(painter, options, size);
    for (int k = 0; k <= 10; ++k)
        vertical.line(Round(w * k / 11.0), GridLabel(store, GridPoint(n, k, w)));
    HorizontalGrid(painter, store, options, size);
    BreakEvenLine(painter, store, options, size);

    // The last point on the last column inside the frame.
    const double step = n > 1 ? double(w - 1) / (n - 1) : 0;
    QPolygon line(n);
    std::vector<QLine> segments;
    const auto series = [&](double TChartPoint::*field, const QColor& colour, int width) {
        for (int j = 0; j < n; ++j)
            line.setPoint(j, Round(j * step), YOf(store, store.Data[std::size_t(j)].*field, h));
        if (width == 1) {
            painter.setPen(QPen(colour, 1));
            painter.drawPolyline(line);
            return;
        }
        // A wide line as separate segments: one long wide path costs far more to fill.
        segments.clear();
        for (int j = 1; j < n; ++j)
            if (line[j] != line[j - 1] || n == 2)
                segments.emplace_back(line[j - 1], line[j]);
        painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.drawLines(segments.data(), int(segments.size()));
    };
    if (options.open)
        series(&TChartPoint::Open, OpenColour, 1);
    if (options.low)
        series(&TChartPoint::Low, LowColour, 1);
    if (options.high)
        series(&TChartPoint::High, HighColour, 1);
    if (options.close)
        series(&TChartPoint::Close, CloseColour, 2);
}

// The colour ramp of a candle: green when it rose, red when it fell, grey when flat.
QColor Ramp(const TChartPoint& p, int step) {
    if (p.Close > p.Open)
        return QColor(0, 250 - 20 * step, 0);
    if (p.Close < p.Open)
        return QColor(250 - 20 * step, 0, 0);
    return QColor(20 * step, 20 * step, 20 * step);
}

// A column from y0 towards y1, the end itself left out (as a pen moved to y1 draws it).
void Column(QPainter& painter, int x, int y0, int y1, const QColor& colour) {
    if (y0 == y1)
        return;
    const int top = y0 < y1 ? y0 : y1 + 1;
    const int bottom = y0 < y1 ? y1 - 1 : y0;
    painter.fillRect(QRect(x, top, 1, bottom - top + 1), colour);
}

void Candles(QPainter& painter, const TChartStore& store, const ChartOptions& options, QSize size) {
    const int w = size.width();
    const int h = size.height();
    const int n = store.DataCount;
    HorizontalGrid(painter, store, options, size);
    const CandleSlots layout = CandleLayout(n, w);
    VerticalLabels vertical(painter, options, size);
    BreakEvenLine(painter, store, options, size);
    const int first = layout.scrolling ? std::max(0, options.position) : 0;
    for (int q = 0; q <= layout.lastSlot; ++q) {
        const int i = first + q;
        if (i >= n)
            break;
        const TChartPoint& p = store.Data[std::size_t(i)];
        const int x = CandleX(layout, q);
        if (i % 5 == 0 || layout.width > 35)
            vertical.line(x, GridLabel(store, i));
        const int yHigh = YOf(store, p.High, h);
        const int yLow = YOf(store, p.Low, h);
        const QColor wick = Ramp(p, 2);
        painter.fillRect(QRect(QPoint(x, std::min(yHigh, yLow)), QPoint(x, std::max(yHigh, yLow))),
                         wick);
        painter.fillRect(QRect(x - 3, yHigh, 7, 1), wick);
        painter.fillRect(QRect(x - 3, yLow, 7, 1), wick);
        const int yOpen = YOf(store, p.Open, h);
        const int yClose = YOf(store, p.Close, h);
        for (int k = 0; k < 4; ++k)
            Column(painter, x - k, yOpen, yClose, Ramp(p, k));
        for (int k = 0; k < 4; ++k)
            Column(painter, x + k, yOpen, yClose, Ramp(p, k));
    }
}

} // namespace

QRect PlotArea(const TChartStore& store, const ChartOptions& options, QSize size) {
    const QRect whole(QPoint(0, 0), size);
    if (store.Error || store.DataCount < 2 || !(store.Delta > 0))
        return whole;
    // Room for the widest value label on the right and one line of labels below.
    const QFontMetrics metrics(options.labelFont);
    int labels = 0;
    for (double value : {store.Min, store.Max})
        labels = std::max(labels, metrics.horizontalAdvance(platform::FormatFixed(value, 2)));
    const int right = labels + 8;
    const int bottom = metrics.height() + 4;
    if (size.width() - right < 40 || size.height() - bottom < 30)
        return whole; // too small for labels beside the plot
    return QRect(0, 0, size.width() - right, size.height() - bottom);
}

void DrawChart(QPainter& painter, const TChartStore& store, const ChartOptions& options,
               QSize size) {
    if (size.width() <= 0 || size.height() <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.fillRect(QRect(QPoint(0, 0), size), options.background);
    const QRect plot = PlotArea(store, options, size);
    Frame(painter, plot.size());
    if (!store.Error && store.DataCount >= 2 && store.Delta > 0) {
        painter.setFont(options.labelFont);
        painter.setClipRect(plot);
        if (options.candles)
            Candles(painter, store, options, plot.size());
        else
            LineChart(painter, store, options, plot.size());
        Frame(painter, plot.size());
    }
    painter.restore();
}

QImage RenderChart(const TChartStore& store, const ChartOptions& options, QSize size) {
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(options.background);
    QPainter painter(&image);
    DrawChart(painter, store, options, size);
    return image;
}

QRect HorizontalStrip(QSize size, QPoint at) {
    return QRect(1, at.y(), std::max(0, size.width() - 2), 1);
}

QRect VerticalStrip(QSize size, QPoint at) {
    return QRect(at.x(), 1, 1, std::max(0, size.height() - 2));
}

void DrawCrosshair(QPainter& painter, QSize size, QPoint at) {
    painter.fillRect(HorizontalStrip(size, at), CrosshairColour);
    painter.fillRect(VerticalStrip(size, at), CrosshairColour);
}

void PaintOverlay(QPainter& painter, const QImage& chart, QSize plot, const QRect& dirty,
                  std::optional<QPoint> crosshair) {
    const QRect area = dirty.intersected(chart.rect());
    if (!area.isEmpty())
        painter.drawImage(area.topLeft(), chart, area);
    if (crosshair && QRect(QPoint(0, 0), plot).intersected(chart.rect()).contains(*crosshair)) {
        painter.save();
        painter.setClipRect(dirty);
        DrawCrosshair(painter, plot, *crosshair);
        painter.restore();
    }
}

} // namespace chart
