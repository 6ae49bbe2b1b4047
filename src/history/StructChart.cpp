#include "history/StructChart.h"

#include "platform/Numbers.h"
#include "print/Print.h"
#include "print/PrinterObjectsEx.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <memory>

namespace structure {

namespace {

constexpr int LineSpacing = 10;    // pixels between the lines of a label
constexpr double ShadeStart = 130; // the bar's edge
constexpr double ShadeStep = 1.7;  // per pixel column towards the centre
constexpr int StripBars = 10;      // bars of the printout's chart strips
constexpr int StripHeight = 450;
constexpr int CutGap = 6; // the gap across a cut bar

// A label split into lines at every blank, centred on x, its last line's top at `bottom`.
void Label(QPainter& painter, const QString& text, int x, int bottom) {
    const QStringList lines = text.split(QLatin1Char(' '));
    const QFontMetrics metrics(painter.font());
    const int count = int(lines.size());
    for (int k = 0; k < count; ++k) {
        const QString& line = lines[k];
        const int top = bottom - (count - 1 - k) * LineSpacing;
        const int left = x - metrics.horizontalAdvance(line) / 2;
        painter.drawText(left, top + metrics.ascent(), line);
    }
}

// A rectangle outline covering the pixels from (x1, y1) to (x2 - 1, y2 - 1).
void Outline(QPainter& painter, int x1, int y1, int x2, int y2) {
    painter.drawRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
}

int Round(double value) {
    return static_cast<int>(std::nearbyint(value));
}

} // namespace

QFont LabelFont(bool bold) {
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(10);
    font.setBold(bold);
    return font;
}

QColor BarColour(BarKind kind, double shade) {
    const int strength = std::clamp(Round(shade), 0, 255);
    switch (kind) {
    case BarKind::Gain:
        return QColor(0, strength, 0);
    case BarKind::Loss:
        return QColor(strength, 0, 0);
    case BarKind::Even:
        return QColor(strength, strength, strength);
    case BarKind::Cash:
        break;
    }
    return QColor(0, strength / 2, strength);
}

void DrawChart(QPainter& painter, const TStructure& structure, const TChartLayout& layout,
               QSize size) {
    const int w = size.width();
    const int h = size.height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setPen(Qt::white);
    painter.setBrush(Qt::white);
    painter.drawRect(QRect(0, 0, w, h));
    painter.setBrush(Qt::NoBrush);

    if (layout.empty) {
        painter.setFont(LabelFont(false));
        painter.setPen(Qt::red);
        painter.drawText(QRect(0, 0, w, h), Qt::AlignCenter,
                         QStringLiteral("Za mało danych do wykreślenia wykresu"));
    } else {
        const int n = std::min(structure.Bars(), int(layout.bars.size()));
        for (int i = 0; i < n; ++i) {
            const BarKind kind = KindOf(structure, i);
            const int x = layout.bars[std::size_t(i)].x();
            const int y = layout.bars[std::size_t(i)].y();
            // Bars wholly outside the area draw nothing.
            if (x + 2 * BarSpacing < 0 || x - 2 * BarSpacing > w)
                continue;
            painter.setPen(Qt::black);
            painter.setFont(LabelFont(false));
            if (kind == BarKind::Cash) {
                // The cash has no share of the invested value: its name and amount.
                Label(painter, QString::fromUtf8(CashName), x, y - 26);
                painter.setFont(LabelFont(true));
                Label(painter, platform::FormatFixed(BarValue(structure, i)) + QStringLiteral("zł"),
                      x, y - 14);
            } else {
                const TPozycja& group = structure.Pozycje[std::size_t(i)];
                Label(painter, group.Nazwa, x, y - 38);
                painter.setFont(LabelFont(true));
                Label(painter, platform::FormatFixed(group.WartoscPo) + QStringLiteral("zł"), x,
                      y - 26);
                Label(painter, platform::FormatFixed(structure.Share(group)) + QStringLiteral("%"),
                      x, y - 14);
            }

            // Shaded from the edges to the centre: lighter in the middle.
            double shade = ShadeStart;
            const int length = h - y + 1;
            for (int k = x - BarHalfWidth; k <= x; ++k) {
                painter.fillRect(QRect(k, y, 1, length), BarColour(kind, shade));
                shade += ShadeStep;
            }
            for (int k = x; k <= x + BarHalfWidth; ++k) {
                painter.fillRect(QRect(k, y, 1, length), BarColour(kind, shade));
                shade -= ShadeStep;
            }
            painter.setPen(OutlineColour);
            Outline(painter, x - BarHalfWidth, y, x + BarHalfWidth + 1, h + 1);
            if (kind == BarKind::Cash && layout.cashCut && h - y > 3 * CutGap) {
                // A gap across the bar: it goes on beyond the scale.
                const int gap = y + 2 * CutGap;
                painter.fillRect(QRect(x - BarHalfWidth, gap, 2 * BarHalfWidth + 1, CutGap),
                                 Qt::white);
                painter.drawLine(x - BarHalfWidth, gap, x + BarHalfWidth, gap);
                painter.drawLine(x - BarHalfWidth, gap + CutGap - 1, x + BarHalfWidth,
                                 gap + CutGap - 1);
            }
        }
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(FrameColour);
    Outline(painter, 0, 0, w, h);
    painter.restore();
}

QImage RenderChart(const TStructure& structure, QSize size, int scrollPosition) {
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawChart(painter, structure,
              LayoutChart(structure, size.width(), size.height(), scrollPosition), size);
    return image;
}

void PrepareStructPrint(const TListDescription& table, const TStructure& structure,
                        const QString& title, TPrinterManager& manager) {
    PrepareListViewPrint(table, title, manager);
    if (structure.IloscPoz() == 0)
        return;
    // The whole chart below the table: up to ten bars as on the screen; more in strips of
    // ten bars standing 90 pixels apart, each strip keeping the scale of the whole chart.
    const int n = structure.IloscPoz();
    const int total = structure.Bars(); // the groups and the cash
    const int fullWidth = StripBars * BarSpacing;
    const TPrint& surface = CurrentSurface();
    const double across = surface.RealWidth / surface.VirtualWidth;
    const double down = surface.RealHeight / surface.VirtualHeight;
    const double width = manager.Width;
    const double height = std::min(width * StripHeight / fullWidth * across / down,
                                   std::max(10.0, manager.Height - manager.HeaderHeight - 10));
    manager.AddPrintObject(std::make_unique<TPrinterNull>(width, 3, taLeftJustify));
    if (total <= StripBars) {
        manager.AddPrintObject(std::make_unique<TPrinterPicture>(
            RenderChart(structure, QSize(fullWidth, StripHeight), 0), taCenter, width, height));
        return;
    }
    for (int first = 0; first < total; first += StripBars) {
        const int m = std::min(StripBars, total - first);
        if (first > 0)
            manager.AddPrintObject(std::make_unique<TPrinterNull>(width, 2, taLeftJustify));
        TStructure strip = structure;
        const int groups = std::clamp(n - first, 0, m);
        strip.Pozycje.assign(structure.Pozycje.begin() + first,
                             structure.Pozycje.begin() + first + groups);
        if (groups == m)
            strip.Gotowka.reset(); // the cash stands after the last group
        manager.AddPrintObject(std::make_unique<TPrinterPicture>(
            RenderChart(strip, QSize(m * BarSpacing, StripHeight), 0), taLeftJustify,
            width * m / StripBars, height));
    }
}

} // namespace structure
