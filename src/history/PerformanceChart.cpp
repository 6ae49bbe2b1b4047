/*
 * Draws the performance chart onto any QPainter, renders it into an image and adds it to a
 * printout. DrawChart fits the value axis to both lines with a round step and maps session indices
 * to x and values to y through two lambdas. It then paints in layers: drawdown shading, grid and
 * value labels, date labels, frame, the index and portfolio lines, and the legend. RenderChart
 * runs DrawChart on a white RGB32 image, and PreparePrint appends that image, sized to the page,
 * after the listed figures.
 */
#include "history/PerformanceChart.h"

#include "platform/Numbers.h"
#include "print/Print.h"
#include "print/PrinterObjectsEx.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <memory>

namespace performance {

namespace {

// The four margins, in pixels, separate the area's edges from the plot rectangle; DrawChart
// refuses to plot when less than 10 pixels remain either way.
constexpr int Left = 86; // room for the value labels
constexpr int Right = 14;
constexpr int Top = 30;    // room for the legend
constexpr int Bottom = 26; // room for the date labels
constexpr int Lines = 5;   // horizontal grid lines

QFont LabelFont() {
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

// A round step of the value axis giving about `lines` intervals over the span.
double Step(double span, int lines) {
    // Example: span 38 over 5 lines gives raw 7.6 and power 1; the multipliers 1, 2, 2.5 and 5
    // fall short, so the step is 10. Span 3.6 gives raw 0.72, power 0.1 and step 1.
    const double raw = span / lines;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (m * power >= raw)
            return m * power;
    return 10 * power;
}

} // namespace

// The painter state is saved on entry and restored on each return, so the caller's pen, font and
// hints survive.
void DrawChart(QPainter& painter, const Result& result, const QString& indexName, QSize size) {
    painter.save();
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    painter.setFont(LabelFont());
    const QFontMetrics metrics(painter.font());
    const QRect plot(Left, Top, size.width() - Left - Right, size.height() - Top - Bottom);
    // A plot area too small to draw in, or an empty result, gets a centred message instead of axes
    // and lines.
    if (plot.width() < 10 || plot.height() < 10 || result.empty()) {
        painter.setPen(Qt::black);
        painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter,
                         QStringLiteral("Brak danych do wykresu."));
        painter.restore();
        return;
    }
    // The index line counts, both in the axis range and in the drawing, only when a name is given
    // and the result carries an index return.
    const bool withIndex = !indexName.isEmpty() && result.indexReturn.has_value();
    const std::vector<Point>& points = result.points;
    double low = points.front().value, high = low;
    for (const Point& p : points) {
        low = std::min(low, p.value);
        high = std::max(high, p.value);
        if (withIndex) {
            low = std::min(low, p.index);
            high = std::max(high, p.index);
        }
    }
    // A flat series, for example every value 1000, would give a zero span, which the log in Step
    // and the division in yOf cannot take; here it is widened to 999..1001.
    if (high - low < 0.01) {
        low -= 1;
        high += 1;
    }
    const double step = Step(high - low, Lines);
    // Snapping both ends outward to whole steps puts the bottom and top grid lines on round
    // values: values 103..141 with step 10 give an axis of 100..150.
    low = std::floor(low / step) * step;
    high = std::ceil(high / step) * step;
    const int last = int(points.size()) - 1;
    // With one session last is 0; the max keeps the divisor at 1, so that point sits at the left
    // edge.
    auto xOf = [&](int i) { return plot.left() + double(plot.width()) * i / std::max(last, 1); };
    auto yOf = [&](double v) {
        return plot.bottom() - double(plot.height()) * (v - low) / (high - low);
    };

    // The largest drawdown shaded behind the lines.
    if (result.drawdown.depth < 0 && result.drawdown.trough > result.drawdown.peak) {
        // peak and trough are session indices, so the band covers the sessions from peak to trough
        // over the full plot height; it is painted first so the grid and lines show over it.
        const double x1 = xOf(result.drawdown.peak), x2 = xOf(result.drawdown.trough);
        painter.fillRect(QRectF(x1, plot.top(), x2 - x1, plot.height()), DrawdownColour);
    }

    // Grid and value labels.
    painter.setPen(QColor(220, 220, 220));
    // The half-step slack keeps the top line when repeated addition of step lands a hair above
    // high.
    for (double v = low; v <= high + step / 2; v += step) {
        const double y = std::round(yOf(v));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
    painter.setPen(Qt::black);
    for (double v = low; v <= high + step / 2; v += step) {
        const QString text = platform::FormatAmount(v);
        const double y = std::round(yOf(v));
        painter.drawText(QPointF(plot.left() - 6 - metrics.horizontalAdvance(text),
                                 y + metrics.ascent() / 2.0 - 1),
                         text);
    }
    // Date labels: every step-th session from the first, so that none overlap, and the last
    // when there is room for it.
    const int labelWidth = metrics.horizontalAdvance(QStringLiteral("00.00.0000")) + 16;
    const double perPoint = double(plot.width()) / std::max(last, 1);
    // Example: labels 80 px wide on a 600 px plot with 100 sessions give perPoint about 6.06 and
    // every 14, so labels fall on sessions 0, 14, ..., 98.
    const int every = std::max(1, int(std::ceil(labelWidth / perPoint)));
    auto dateLabel = [&](int i) {
        const QString text = points[std::size_t(i)].day.toString(QStringLiteral("dd.MM.yyyy"));
        const double x = xOf(i);
        painter.setPen(QColor(220, 220, 220));
        painter.drawLine(QPointF(std::round(x), plot.top()), QPointF(std::round(x), plot.bottom()));
        painter.setPen(Qt::black);
        const double w = metrics.horizontalAdvance(text);
        // Clamping keeps the first and last labels inside the image instead of cut off at its
        // edges.
        const double left = std::clamp(x - w / 2, 0.0, double(size.width()) - w);
        painter.drawText(QPointF(left, plot.bottom() + 4 + metrics.ascent()), text);
    };
    int lastLabel = 0;
    for (int i = 0; i <= last; i += every) {
        dateLabel(i);
        lastLabel = i;
    }
    // In the example the last session 99 lies only about 6 px past label 98, so it gets no label
    // of its own.
    if (last > lastLabel && (last - lastLabel) * perPoint >= labelWidth)
        dateLabel(last);
    painter.setPen(QColor(128, 128, 128));
    painter.drawRect(plot);

    // The two lines, the index first so that the portfolio stays on top.
    painter.setRenderHint(QPainter::Antialiasing, true);
    // index picks which field of each point is plotted; both lines share the one y scale computed
    // above.
    auto line = [&](bool index) {
        QPainterPath path;
        for (int i = 0; i <= last; ++i) {
            const Point& p = points[std::size_t(i)];
            const QPointF at(xOf(i), yOf(index ? p.index : p.value));
            if (i == 0)
                path.moveTo(at);
            else
                path.lineTo(at);
        }
        painter.setPen(QPen(index ? IndexColour : PortfolioColour, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    };
    if (withIndex)
        line(true);
    line(false);
    painter.setRenderHint(QPainter::Antialiasing, false);

    // The legend.
    int x = plot.left();
    // Each entry is a colour bar in the top margin followed by its text; x then moves past the
    // text and a 20 px gap for the next entry.
    auto legend = [&](const QColor& colour, const QString& text) {
        painter.fillRect(QRect(x, 10, 18, 4), colour);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(x + 24, 12 + metrics.ascent() / 2.0), text);
        x += 24 + metrics.horizontalAdvance(text) + 20;
    };
    legend(PortfolioColour, QStringLiteral("Portfel"));
    if (withIndex)
        legend(IndexColour, indexName + QStringLiteral(" (te same wpłaty i wypłaty)"));
    if (result.drawdown.depth < 0)
        legend(DrawdownColour.darker(115), QStringLiteral("Największy spadek"));
    painter.restore();
}

// The image is filled white before DrawChart paints the same size area onto it.
QImage RenderChart(const Result& result, const QString& indexName, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawChart(painter, result, indexName, size);
    return image;
}

void PreparePrint(const TListDescription& figures, const Result& result, const QString& indexName,
                  const QString& title, TPrinterManager& manager) {
    // The figures always print; with an empty result nothing follows them.
    PrepareListViewPrint(figures, title, manager);
    if (result.empty())
        return;
    const TPrint& surface = CurrentSurface();
    // across and down convert virtual units to real ones on each axis; dividing by their ratio
    // below keeps the chart's 2:1 shape on paper when the two axes use different scales.
    const double across = surface.RealWidth / surface.VirtualWidth;
    const double down = surface.RealHeight / surface.VirtualHeight;
    const QSize chart(900, 450);
    const double width = manager.Width;
    // Example: a width of 1000 with equal scales gives 500, unless the page height less the header
    // and a 10-unit gap is smaller; the floor of 10 keeps the height positive when that remainder
    // is tiny or negative.
    const double height = std::min(width * chart.height() / chart.width() * across / down,
                                   std::max(10.0, manager.Height - manager.HeaderHeight - 10));
    // A 3-unit high empty object separates the chart from the list above it.
    manager.AddPrintObject(std::make_unique<TPrinterNull>(width, 3, taLeftJustify));
    manager.AddPrintObject(std::make_unique<TPrinterPicture>(RenderChart(result, indexName, chart),
                                                             taCenter, width, height));
}

} // namespace performance
