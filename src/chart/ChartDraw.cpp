/*
 * Draws a price chart with any painter and composes a cached chart image with a crosshair.
 * DrawChart fills the background and computes the plot with PlotArea, which shrinks the area to
 * leave room for labels. It clips to the plot and splits its height with PanelLayout into the
 * price panel and the indicator panels. It draws the volume bars first, then the line chart or the
 * candles, then the price overlays and the panels, and the frame last. PointColumns is built once
 * per drawing, so the bars, overlay lines and panels put each point on the same column as the
 * price series. RenderChart draws into an image, and PaintOverlay copies parts of that image back
 * and draws the crosshair over them, so moving the pointer needs no redraw of the chart.
 */
#include "chart/ChartDraw.h"

#include "platform/Numbers.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace chart {
namespace {

// The dash pattern is one pixel drawn and one skipped. It is cosmetic, so the pattern stays in
// device pixels under any painter transform.
QPen DottedPen() {
    QPen pen(Silver, 1, Qt::CustomDashLine);
    pen.setDashPattern({1, 1});
    pen.setCosmetic(true);
    return pen;
}

void Frame(QPainter& painter, QSize size) {
    painter.setPen(QPen(Silver, 1));
    painter.setBrush(Qt::NoBrush);
    // The width and height are reduced by one, so the right and bottom edges fall on the last
    // pixels inside the size. For 100 x 50, the rectangle covers x 0..99 and y 0..49.
    painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
}

// A label beside the plot, never clipped by it.
void Label(QPainter& painter, const ChartOptions& options, int x, int top, const QString& text) {
    // DrawChart clips to the plot, but these labels sit right of it or below it. Clipping is
    // switched off here, and the save and restore bring back the clip and the pen for the caller.
    painter.save();
    painter.setClipping(false);
    painter.setPen(options.labelColour);
    const QFontMetrics metrics(painter.font());
    // drawText takes the baseline, so adding the ascent makes `top` the top edge of the text.
    painter.drawText(x, top + metrics.ascent(), text);
    painter.restore();
}

QString ValueLabel(const TChartStore& store, double at, int h) {
    // Turns a pixel height back into a value: Min plus Delta times (h - at) / h. At the top (at 0)
    // this gives Min + Delta, and at h it gives Min. With Min 10, Delta 20, h 110 and at 10, the
    // result is 100 * 20 / 110 + 10 = 28.18.
    return platform::FormatFixed((h - at) * store.Delta / h + store.Min, 2);
}

// Dotted lines across the plot at ten heights, their values right of the plot.
void HorizontalGrid(QPainter& painter, const TChartStore& store, const ChartOptions& options,
                    QSize size) {
    const int w = size.width();
    const int h = size.height();
    const QFontMetrics metrics(painter.font());
    for (int k = 1; k <= 10; ++k) {
        // Dividing by 11 for k 1..10 puts the lines strictly inside the plot and never on the
        // frame. For h = 220, the lines fall at 20, 40, ..., 200. The label uses the unrounded
        // height.
        const double at = h * k / 11.0;
        const int y = Round(at);
        if (options.horizontalGrid) {
            painter.setPen(DottedPen());
            painter.drawLine(0, y, w, y);
        }
        // The label is drawn even when the grid is switched off. It is centred on the line's
        // height, 4 pixels right of the plot.
        Label(painter, options, w + 4, y - metrics.height() / 2, ValueLabel(store, at, h));
    }
}

// Vertical grid lines with their day or time below the plot; a label that would run into the
// one before it is left out.
class VerticalLabels {
public:
    // `bottom`: the foot of the whole plot, below the indicator panels.
    VerticalLabels(QPainter& painter, const ChartOptions& options, int bottom)
        : FPainter(painter), FOptions(options), FBottom(bottom), FMetrics(painter.font()) {}
    // The grid line is always drawn. FRight holds the right end of the last label drawn, plus a
    // 4-pixel gap, and a label starting at or before it is skipped. With x = 100 and a label 30
    // wide, FRight becomes 137, so a line at x = 120 (left 123) gets no label. This works only
    // when calls come in increasing x.
    void line(int x, const QString& label) {
        if (FOptions.verticalGrid) {
            FPainter.setPen(DottedPen());
            FPainter.drawLine(x, 0, x, FBottom);
        }
        const int left = x + 3;
        if (left <= FRight)
            return;
        Label(FPainter, FOptions, left, FBottom + 2, label);
        FRight = left + FMetrics.horizontalAdvance(label) + 4;
    }

private:
    // The painter and options are held by reference, so the object must not outlive them.
    QPainter& FPainter;
    const ChartOptions& FOptions;
    int FBottom;
    QFontMetrics FMetrics;
    // The start is far left, so the first label is always drawn.
    int FRight = -1000;
};

void BreakEvenLine(QPainter& painter, const TChartStore& store, const ChartOptions& options,
                   QSize size) {
    if (!options.breakEven)
        return;
    // The price is placed with the same scale as the series. The flat cap stops the 2-pixel line
    // exactly at both edges of the plot.
    const int y = YOf(store, *options.breakEven, size.height());
    painter.setPen(QPen(BreakEvenColour, 2, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(0, y, size.width(), y);
}

void LineChart(QPainter& painter, const TChartStore& store, const ChartOptions& options, QSize size,
               int bottom) {
    const int w = size.width();
    const int h = size.height();
    const int n = store.DataCount;
    VerticalLabels vertical(painter, options, bottom);
    // Eleven vertical lines at w * k / 11 for k 0..10, each labelled from the point GridPoint
    // picks for that column.
    for (int k = 0; k <= 10; ++k)
        vertical.line(Round(w * k / 11.0), GridLabel(store, GridPoint(n, k, w)));
    // Both grids and the break-even line come before the series, so the series are painted over
    // them.
    HorizontalGrid(painter, store, options, size);
    BreakEvenLine(painter, store, options, size);

    // The last point on the last column inside the frame.
    const double step = n > 1 ? double(w - 1) / (n - 1) : 0;
    // The polygon and the segment list are shared by every series drawn below, so each series
    // overwrites them.
    QPolygon line(n);
    std::vector<QLine> segments;
    // The pointer to member picks which price of each point the series draws.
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
        // Separate segments do not join, so square caps extend each end by half the width to cover
        // the corners between neighbours.
        painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.drawLines(segments.data(), int(segments.size()));
    };
    // Close is drawn last, so its wide line lies over the other three series.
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
    // Each step darkens the shade by 20. A rising candle goes from green 250 at step 0 to 190 at
    // step 3. A flat candle goes the other way, from black at step 0 to grey 60 at step 3.
    if (p.Close > p.Open)
        return QColor(0, 250 - 20 * step, 0);
    if (p.Close < p.Open)
        return QColor(250 - 20 * step, 0, 0);
    return QColor(20 * step, 20 * step, 20 * step);
}

// A column from y0 towards y1, the end itself left out (as a pen moved to y1 draws it).
void Column(QPainter& painter, int x, int y0, int y1, const QColor& colour) {
    // Equal ends draw nothing, so the body of a flat candle leaves only its wick.
    if (y0 == y1)
        return;
    // With y0 = 10 and y1 = 15, rows 10..14 are filled. With y0 = 15 and y1 = 10, rows 11..15 are
    // filled. In both cases row y1 stays empty.
    const int top = y0 < y1 ? y0 : y1 + 1;
    const int bottom = y0 < y1 ? y1 - 1 : y0;
    painter.fillRect(QRect(x, top, 1, bottom - top + 1), colour);
}

void Candles(QPainter& painter, const TChartStore& store, const ChartOptions& options, QSize size,
             int bottom) {
    const int w = size.width();
    const int h = size.height();
    const int n = store.DataCount;
    HorizontalGrid(painter, store, options, size);
    const CandleSlots layout = CandleLayout(n, w);
    VerticalLabels vertical(painter, options, bottom);
    BreakEvenLine(painter, store, options, size);
    // A scrolling layout starts at `position`, clamped at 0. Otherwise the view starts at the
    // first point.
    const int first = layout.scrolling ? std::max(0, options.position) : 0;
    // q is the slot within the view and i is the point in the store. The loop stops once the
    // points run out.
    for (int q = 0; q <= layout.lastSlot; ++q) {
        const int i = first + q;
        if (i >= n)
            break;
        const TChartPoint& p = store.Data[std::size_t(i)];
        const int x = CandleX(layout, q);
        // A grid line goes on every fifth point, or on every point when the slots are wider than
        // 35 pixels. VerticalLabels may still drop its label.
        if (i % 5 == 0 || layout.width > 35)
            vertical.line(x, GridLabel(store, i));
        const int yHigh = YOf(store, p.High, h);
        const int yLow = YOf(store, p.Low, h);
        const QColor wick = Ramp(p, 2);
        // The wick is one pixel wide between high and low. min and max make the order of the two
        // heights irrelevant.
        painter.fillRect(QRect(QPoint(x, std::min(yHigh, yLow)), QPoint(x, std::max(yHigh, yLow))),
                         wick);
        // Ticks 7 pixels wide, centred on x, mark the high and the low.
        painter.fillRect(QRect(x - 3, yHigh, 7, 1), wick);
        painter.fillRect(QRect(x - 3, yLow, 7, 1), wick);
        const int yOpen = YOf(store, p.Open, h);
        const int yClose = YOf(store, p.Close, h);
        // The body spans x - 3 .. x + 3. It is brightest at the centre and darker towards both
        // edges. The centre column is filled twice, with the same colour.
        for (int k = 0; k < 4; ++k)
            Column(painter, x - k, yOpen, yClose, Ramp(p, k));
        for (int k = 0; k < 4; ++k)
            Column(painter, x + k, yOpen, yClose, Ramp(p, k));
    }
}

// The column of each point in the plot as the line chart or the candles place it; nothing for
// a point outside the candles in view.
class PointColumns {
public:
    // The step repeats LineChart's and the first point repeats Candles', so a column computed here
    // matches the series. The width must be the plot's width.
    PointColumns(const TChartStore& store, const ChartOptions& options, int width)
        : FCandles(options.candles), FPoints(store.DataCount),
          FStep(store.DataCount > 1 ? double(width - 1) / (store.DataCount - 1) : 0),
          FLayout(CandleLayout(store.DataCount, width)),
          FFirst(FLayout.scrolling ? std::max(0, options.position) : 0) {}
    // For candles, a point has a column only inside the slots in view. With position 40 and
    // lastSlot 29, points 40..69 have one.
    std::optional<int> x(int i) const {
        if (i < 0 || i >= FPoints)
            return std::nullopt;
        if (!FCandles)
            return Round(i * FStep);
        const int q = i - FFirst;
        if (q < 0 || q > FLayout.lastSlot)
            return std::nullopt;
        return CandleX(FLayout, q);
    }
    // Width of a bar (volume, histogram) at one point.
    int barWidth() const {
        // The bar takes 70% of a slot and is at least 1 pixel wide. A step of 8.2 gives 5, and a
        // candle slot of 35 gives 24.
        const double slot = FCandles ? FLayout.width : FStep;
        return std::max(1, int(slot * 0.7));
    }

private:
    bool FCandles;
    int FPoints;
    double FStep;
    CandleSlots FLayout;
    int FFirst;
};

// A line through the defined values, broken where a value is undefined.
void ValueLine(QPainter& painter, const PointColumns& columns, const std::vector<double>& values,
               const std::function<int(double)>& yOf, const QPen& pen) {
    painter.setPen(pen);
    QPolygon run;
    // A run of consecutive visible, defined points is drawn and then restarted. A run of one point
    // draws nothing, so an isolated value stays invisible.
    const auto flush = [&] {
        if (run.size() > 1)
            painter.drawPolyline(run);
        run.clear();
    };
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto x = columns.x(int(i));
        if (!x || !IsDefined(values[i])) {
            flush();
            continue;
        }
        run << QPoint(*x, yOf(values[i]));
    }
    flush();
}

QPen LinePen(const QColor& colour, Qt::PenStyle style = Qt::SolidLine) {
    return QPen(colour, 1, style);
}

// The volume bars in the lowest fifth of the price panel, scaled to the largest volume shown.
void VolumeBars(QPainter& painter, const PointColumns& columns, const std::vector<double>& volumes,
                QSize size) {
    // The largest volume is taken over the points in view only, so the bars rescale as the candles
    // scroll. Infinite and NaN volumes are skipped.
    double largest = 0;
    for (std::size_t i = 0; i < volumes.size(); ++i)
        if (columns.x(int(i)) && std::isfinite(volumes[i]))
            largest = std::max(largest, volumes[i]);
    // This also catches views where no volume is positive.
    if (!(largest > 0))
        return;
    const int band = size.height() / 5;
    const int bar = columns.barWidth();
    for (std::size_t i = 0; i < volumes.size(); ++i) {
        const auto x = columns.x(int(i));
        if (!x || !std::isfinite(volumes[i]) || volumes[i] <= 0)
            continue;
        // With a largest volume of 1000, a band of 60 and a volume of 250, the bar is 15 pixels
        // high. Any positive volume gets at least 1 pixel.
        const int height = std::max(1, Round(volumes[i] / largest * band));
        // The bar is centred on the point's column and stands on the bottom of the price panel.
        painter.fillRect(QRect(*x - bar / 2, size.height() - height, bar, height), VolumeColour);
    }
}

void PriceOverlays(QPainter& painter, const TChartStore& store, const ChartOptions& options,
                   const PointColumns& columns, QSize size) {
    // Overlays use the price panel's own scale, so they line up with the series.
    const auto yOf = [&](double v) { return YOf(store, v, size.height()); };
    for (const IndicatorValues& v : *options.indicators) {
        const std::vector<QColor> colours = IndicatorColours(v.indicator.kind);
        // Volume and the panel kinds are drawn elsewhere. Lines beyond the colour list are not
        // drawn.
        if (v.indicator.kind == IndicatorKind::Volume || InPanel(v.indicator.kind))
            continue;
        // Of the Bollinger lines, the middle one (k == 1) is dashed.
        for (std::size_t k = 0; k < v.lines.size() && k < colours.size(); ++k)
            ValueLine(painter, columns, v.lines[k], yOf,
                      LinePen(colours[k], v.indicator.kind == IndicatorKind::Bollinger && k == 1
                                              ? Qt::DashLine
                                              : Qt::SolidLine));
    }
}

// One indicator panel: its own vertical scale (0 .. 100 with the 30/70 or 20/80 levels for RSI
// and the stochastic, the shown range with the zero line for MACD), its lines, its caption at
// the top left and its scale's labels right of it.
void IndicatorPanel(QPainter& painter, const ChartOptions& options, const PointColumns& columns,
                    const IndicatorValues& v, QRect panel) {
    const IndicatorKind kind = v.indicator.kind;
    // RSI and the stochastic keep a fixed 0 .. 100 scale.
    double low = 0;
    double high = 100;
    std::vector<double> levels;
    if (kind == IndicatorKind::Rsi) {
        levels = {30, 70};
    } else if (kind == IndicatorKind::Stochastic) {
        levels = {20, 80};
    } else {
        // Of the panel kinds, only MACD reaches this branch. Starting both ends at 0 keeps the
        // zero line inside the scale, and only points in view count.
        low = 0;
        high = 0;
        for (const std::vector<double>& line : v.lines)
            for (std::size_t i = 0; i < line.size(); ++i)
                if (columns.x(int(i)) && IsDefined(line[i])) {
                    low = std::min(low, line[i]);
                    high = std::max(high, line[i]);
                }
        // With values from -2 to 3, the margin is 0.5 and the scale runs from -2.5 to 3.5.
        const double margin = (high - low) * 0.1;
        low -= margin;
        high += margin;
        // When every value is zero, the scale becomes 0 .. 1, so yOf never divides by zero.
        if (!(high > low))
            high = low + 1;
        levels = {0};
    }
    const int h = panel.height();
    const auto yOf = [&](double value) {
        // `high` maps to the panel's top row and `low` to its last row. For RSI with h = 101 and
        // top 300, the level 70 lands at row 330.
        return panel.top() + Round((high - value) / (high - low) * (h - 1));
    };
    const int w = panel.width();
    painter.setPen(QPen(Silver, 1));
    // A solid line marks the border between this panel and the one above.
    painter.drawLine(0, panel.top(), w, panel.top());
    const QFontMetrics metrics(painter.font());
    for (double level : levels) {
        const int y = yOf(level);
        painter.setPen(DottedPen());
        painter.drawLine(0, y, w, y);
        Label(painter, options, w + 4, y - metrics.height() / 2,
              platform::FormatFixed(level, kind == IndicatorKind::Macd ? 2 : 0));
    }
    // MACD's range changes with the data, so its ends are labelled as well.
    if (kind == IndicatorKind::Macd) {
        Label(painter, options, w + 4, panel.top() + 1, platform::FormatFixed(high, 2));
        Label(painter, options, w + 4, panel.bottom() - metrics.height(),
              platform::FormatFixed(low, 2));
    }
    const std::vector<QColor> colours = IndicatorColours(kind);
    std::size_t lines = v.lines.size();
    // The third MACD line is drawn as bars first, so the two lines lie over it. Setting lines to 2
    // keeps it from being drawn again as a line.
    if (kind == IndicatorKind::Macd && lines == 3) {
        // The histogram as bars from the zero line, under the two lines.
        const int zero = yOf(0);
        const int bar = columns.barWidth();
        const std::vector<double>& histogram = v.lines[2];
        for (std::size_t i = 0; i < histogram.size(); ++i) {
            const auto x = columns.x(int(i));
            if (!x || !IsDefined(histogram[i]))
                continue;
            const int y = yOf(histogram[i]);
            painter.fillRect(QRect(QPoint(*x - bar / 2, std::min(y, zero)),
                                   QPoint(*x - bar / 2 + bar - 1, std::max(y, zero))),
                             colours[2]);
        }
        lines = 2;
    }
    for (std::size_t k = 0; k < lines && k < colours.size(); ++k)
        ValueLine(painter, columns, v.lines[k], yOf, LinePen(colours[k]));
    painter.setPen(options.labelColour);
    // The caption is drawn last, over the lines.
    painter.drawText(4, panel.top() + 2 + metrics.ascent(), IndicatorCaption(v.indicator));
}

} // namespace

std::vector<QColor> IndicatorColours(IndicatorKind kind) {
    // The order follows the lines ComputeIndicators builds: Bollinger is lower, middle, upper, and
    // MACD is macd, signal, histogram. Any other value gives no colours, so no lines are drawn.
    switch (kind) {
    case IndicatorKind::Sma:
        return {QColor(230, 120, 0)};
    case IndicatorKind::Ema:
        return {QColor(150, 0, 170)};
    case IndicatorKind::Bollinger:
        return {QColor(0, 140, 140), QColor(0, 140, 140), QColor(0, 140, 140)};
    case IndicatorKind::Volume:
        return {VolumeColour};
    case IndicatorKind::Rsi:
        return {QColor(150, 0, 170)};
    case IndicatorKind::Macd:
        return {QColor(0, 0, 200), QColor(230, 120, 0), QColor(150, 150, 150)};
    case IndicatorKind::Stochastic:
        return {QColor(0, 0, 200), QColor(220, 0, 0)};
    }
    return {};
}

Panels PanelLayout(const TChartStore& store, const ChartOptions& options, QSize size) {
    Panels layout;
    const QRect plot = PlotArea(store, options, size);
    layout.price = plot;
    // The whole area comes back when nothing is drawn or labels do not fit, and then no panels are
    // added.
    if (!options.indicators || plot.size() == size)
        return layout; // nothing chosen, or nothing drawn
    std::vector<std::size_t> below;
    // The indexes of the panel kinds are kept in the options' order.
    for (std::size_t k = 0; k < options.indicators->size(); ++k)
        if (InPanel((*options.indicators)[k].indicator.kind))
            below.push_back(k);
    if (below.empty())
        return layout;
    const int count = int(below.size());
    // A single panel takes a quarter of the plot, and several panels share half of it, each at
    // least 36 pixels high. A 400-pixel plot with two panels gives 100 each and 200 for the
    // prices.
    const int each = std::max(36, int(plot.height() * (count == 1 ? 0.25 : 0.5 / count)));
    const int price = plot.height() - count * each;
    if (price < 60)
        return layout; // too low for panels: the prices alone
    // Every PlotArea result starts at y 0, so offsets from `price` serve as rows.
    layout.price = QRect(plot.left(), plot.top(), plot.width(), price);
    for (int k = 0; k < count; ++k) {
        const int top = price + k * each;
        // The last panel also takes the rows lost to rounding, so it ends at the plot's bottom.
        const int height = k == count - 1 ? plot.height() - top : each;
        layout.panels.emplace_back(plot.left(), top, plot.width(), height);
    }
    layout.values = std::move(below);
    return layout;
}

QRect PlotArea(const TChartStore& store, const ChartOptions& options, QSize size) {
    const QRect whole(QPoint(0, 0), size);
    // A failed load, fewer than two points or a non-positive range leaves the whole area, with no
    // labels.
    if (store.Error || store.DataCount < 2 || !(store.Delta > 0))
        return whole;
    // Room for the widest value label on the right and one line of labels below.
    const QFontMetrics metrics(options.labelFont);
    int labels = 0;
    for (double value : {store.Min, store.Max})
        labels = std::max(labels, metrics.horizontalAdvance(platform::FormatFixed(value, 2)));
    // The 8 pixels are the 4-pixel gap Label uses plus 4 more of margin. The 4 below cover
    // VerticalLabels' 2-pixel offset.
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
    // Without antialiasing, 1-pixel lines and fills land on whole pixels. Text stays smooth.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.fillRect(QRect(QPoint(0, 0), size), options.background);
    const QRect plot = PlotArea(store, options, size);
    // The frame is drawn even without data. It is drawn again at the end because the series may
    // cover it.
    Frame(painter, plot.size());
    if (!store.Error && store.DataCount >= 2 && store.Delta > 0) {
        painter.setFont(options.labelFont);
        // Clipping to the plot keeps the drawing inside the frame. Label switches clipping off for
        // the text beside the plot.
        painter.setClipRect(plot);
        const Panels layout = PanelLayout(store, options, size);
        const QSize price = layout.price.size();
        const PointColumns columns(store, options, plot.width());
        // The volume bars come first, so the series and candles are drawn over them.
        if (options.indicators)
            for (const IndicatorValues& v : *options.indicators)
                if (v.indicator.kind == IndicatorKind::Volume && !v.lines.empty())
                    VolumeBars(painter, columns, v.lines[0], price);
        if (options.candles)
            Candles(painter, store, options, price, plot.height());
        else
            LineChart(painter, store, options, price, plot.height());
        if (options.indicators) {
            PriceOverlays(painter, store, options, columns, price);
            for (std::size_t k = 0; k < layout.panels.size(); ++k)
                IndicatorPanel(painter, options, columns, (*options.indicators)[layout.values[k]],
                               layout.panels[k]);
        }
        Frame(painter, plot.size());
    }
    painter.restore();
}

QImage RenderChart(const TChartStore& store, const ChartOptions& options, QSize size) {
    // At least 1 x 1, so an empty size still gives a usable image, left with the background fill
    // only.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(options.background);
    QPainter painter(&image);
    DrawChart(painter, store, options, size);
    return image;
}

QRect HorizontalStrip(QSize size, QPoint at) {
    // Starts at x 1 and ends one pixel short of the width, so the crosshair stays inside the
    // frame. The width never goes below 0.
    return QRect(1, at.y(), std::max(0, size.width() - 2), 1);
}

QRect VerticalStrip(QSize size, QPoint at) {
    return QRect(at.x(), 1, 1, std::max(0, size.height() - 2));
}

void DrawCrosshair(QPainter& painter, QSize size, QPoint at) {
    // The strips are exactly what HorizontalStrip and VerticalStrip return, so a repaint of those
    // strips removes an old crosshair.
    painter.fillRect(HorizontalStrip(size, at), CrosshairColour);
    painter.fillRect(VerticalStrip(size, at), CrosshairColour);
}

void PaintOverlay(QPainter& painter, const QImage& chart, QSize plot, const QRect& dirty,
                  std::optional<QPoint> crosshair) {
    // The crosshair never goes into the image, so the old strips are restored from it unchanged.
    const QRect area = dirty.intersected(chart.rect());
    if (!area.isEmpty())
        painter.drawImage(area.topLeft(), chart, area);
    // The crosshair is drawn only when the point lies inside both the plot and the image.
    if (crosshair && QRect(QPoint(0, 0), plot).intersected(chart.rect()).contains(*crosshair)) {
        painter.save();
        // The clip keeps the crosshair to the region being repainted.
        painter.setClipRect(dirty);
        DrawCrosshair(painter, plot, *crosshair);
        painter.restore();
    }
}

} // namespace chart
