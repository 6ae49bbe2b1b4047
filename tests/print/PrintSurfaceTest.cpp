/*
 * Tests check two drawing surfaces: TPrintImage, which maps a virtual page of 100 by 100 units
 * onto a QImage, and TPrintPaper, which draws onto a QPdfWriter only between BeginDoc and EndDoc.
 * The image tests draw with Clear, Rectangle, HLine, VLine and TextOut, then read pixels back to
 * check position and rounding. The last test makes the image the current surface through
 * TCurrentPrintScope, so a TPrinterText table cell draws on it.
 */
#include "print/PrintSurfaces.h"
#include "print/PrinterObjects.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPdfWriter>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

const QBrush Black(Qt::black, Qt::SolidPattern);
const QPen NoPen(Qt::NoPen);

// Exact comparison: only pure black counts, so anti-aliased grey edge pixels read as not black.
bool IsBlack(const QImage& image, int x, int y) {
    return image.pixel(x, y) == qRgb(0, 0, 0);
}

// Each axis spans 100 virtual units whatever the aspect. 25 units across 800 pixels gives 200 (8
// per unit), and 50 down 1200 gives 600 (12 per unit); RealToVirtual turns both back.
TEST(PrintImage, ScalesVirtualUnitsToTheImage) {
    QImage image(800, 1200, QImage::Format_RGB32);
    const TPrintImage print(image);
    EXPECT_DOUBLE_EQ(print.RealWidth, 800);
    EXPECT_DOUBLE_EQ(print.RealHeight, 1200);
    double x = 25;
    double y = 50;
    print.VirtualToReal(x, y);
    EXPECT_DOUBLE_EQ(x, 200);
    EXPECT_DOUBLE_EQ(y, 600);
    print.RealToVirtual(x, y);
    EXPECT_DOUBLE_EQ(x, 25);
    EXPECT_DOUBLE_EQ(y, 50);
}

TEST(PrintImage, RectangleIncludesItsFarEdgesAndRoundsTiesToEven) {
    // 250 pixels on 100 units: 2.5 pixels a unit, so edges fall on halves.
    QImage image(250, 250, QImage::Format_RGB32);
    TPrintImage print(image);
    print.Clear();
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));

    print.Rectangle(1, 3, 1, 2, &Black, &NoPen); // x 2.5 -> 2 .. 5.0; y 7.5 -> 8 .. 12.5 -> 12
    // The window x 0..7, y 5..14 reaches at least one pixel past every edge, so both a missing far
    // edge and an overshoot fail.
    for (int x = 0; x < 8; ++x)
        for (int y = 5; y < 15; ++y)
            EXPECT_EQ(IsBlack(image, x, y), x >= 2 && x <= 5 && y >= 8 && y <= 12) << x << "," << y;
}

TEST(PrintImage, FramedRectangleAndLines) {
    QImage image(100, 100, QImage::Format_RGB32);
    TPrintImage print(image);
    print.Clear();
    const QPen pen(Qt::black, 1, Qt::SolidLine);
    const QBrush clear(Qt::NoBrush);
    // On 100 pixels one unit is one pixel, so the frame runs x 10..30 and y 10..20, and the clear
    // brush leaves the inside white.
    print.Rectangle(10, 10, 20, 10, &clear, &pen);
    EXPECT_TRUE(IsBlack(image, 10, 15));  // left edge
    EXPECT_TRUE(IsBlack(image, 30, 15));  // far edge included
    EXPECT_TRUE(IsBlack(image, 20, 20));  // bottom edge
    EXPECT_FALSE(IsBlack(image, 20, 15)); // inside stays clear
    EXPECT_FALSE(IsBlack(image, 31, 15));

    // Pixel 80 is not checked, so the line may end at 79 or 80; the same holds for pixel 30 of the
    // vertical line below.
    print.HLine(50, 60, 30, &pen);
    EXPECT_TRUE(IsBlack(image, 50, 60));
    EXPECT_TRUE(IsBlack(image, 79, 60));
    EXPECT_FALSE(IsBlack(image, 49, 60));
    EXPECT_FALSE(IsBlack(image, 81, 60));

    print.VLine(70, 20, 10, &pen);
    EXPECT_TRUE(IsBlack(image, 70, 20));
    EXPECT_TRUE(IsBlack(image, 70, 29));
    EXPECT_FALSE(IsBlack(image, 70, 31));
}

TEST(PrintImage, TextIsMeasuredInVirtualUnits) {
    QImage narrow(400, 400, QImage::Format_RGB32);
    QImage wide(800, 200, QImage::Format_RGB32);
    TPrintImage onNarrow(narrow);
    TPrintImage onWide(wide);
    const TFont font(QString(), 10);
    const QString text = QStringLiteral("Brenvo Tarvelio");
    // On the 400-pixel image the width is pixels times 100/400. The 800 by 200 image has twice the
    // pixels per unit across and half down, so the width halves and the height doubles.
    const double pixels = QFontMetricsF(font.Font, &narrow).horizontalAdvance(text);
    EXPECT_NEAR(onNarrow.TextWidth(text, &font), pixels * 100 / 400, 1e-9);
    EXPECT_NEAR(onWide.TextWidth(text, &font), onNarrow.TextWidth(text, &font) / 2, 1e-9);
    EXPECT_NEAR(onWide.TextHeight(text, &font), onNarrow.TextHeight(text, &font) * 2, 1e-9);
    // A font given once stays for the next measurement, as on a canvas.
    EXPECT_DOUBLE_EQ(onNarrow.TextWidth(text, nullptr), onNarrow.TextWidth(text, &font));
}

TEST(PrintImage, TextOutDrawsInTheFontColourOnTheBrush) {
    QImage image(400, 400, QImage::Format_RGB32);
    TPrintImage print(image);
    print.Clear();
    const TFont font(QString(), 20, {}, Qt::red);
    const QBrush yellow(Qt::yellow, Qt::SolidPattern);
    // At 4 pixels a unit the text starts at device pixel (40, 40); the box spans its measured
    // advance and line height from there.
    print.TextOut(10, 10, QStringLiteral("WWW"), &font, &yellow);
    const QFontMetricsF metrics(font.Font, &image);
    const QRect box(40, 40, int(metrics.horizontalAdvance("WWW")), int(metrics.height()));
    bool red = false;
    for (int x = box.left(); x < box.right(); ++x)
        for (int y = box.top(); y < box.bottom(); ++y)
            red = red || (qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) < 60);
    EXPECT_TRUE(red);
    // The box's corner shows the yellow brush behind the glyphs, and two pixels to its left the
    // white page is untouched.
    EXPECT_EQ(image.pixel(box.left(), box.top()), QColor(Qt::yellow).rgb());
    EXPECT_EQ(image.pixel(box.left() - 2, box.top()), qRgb(255, 255, 255));
}

TEST(PrintPaper, DrawsOnlyInsideAJob) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    TPrintPaper paper(writer);
    EXPECT_DOUBLE_EQ(paper.RealWidth, writer.width());
    EXPECT_DOUBLE_EQ(paper.RealHeight, writer.height());
    const QPen pen(Qt::black);
    // Outside a job the paper has no open page, so drawing throws std::logic_error.
    EXPECT_THROW(paper.HLine(0, 0, 10, &pen), std::logic_error);
    paper.BeginDoc();
    paper.HLine(0, 0, 10, &pen);
    paper.NewPage();
    paper.HLine(0, 0, 10, &pen);
    paper.EndDoc();
    EXPECT_TRUE(buffer.data().startsWith("%PDF"));
    // [^s] keeps the /Pages tree node out of the count, leaving one match per page: the one opened
    // by BeginDoc and the one by NewPage.
    const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    EXPECT_EQ(QString::fromLatin1(buffer.data()).count(page), 2);
}

} // namespace

namespace {

// A number wider than its table cell is cut at the cell's edge: neighbouring cells stay clean.
TEST(PrintImage, CellTextStaysInsideItsCell) {
    QImage image(400, 400, QImage::Format_RGB32);
    TPrintImage print(image);
    print.Clear();
    // The scope makes `print` the surface the cell draws on for as long as it lives.
    TCurrentPrintScope scope(print);
    const TFont font(QString(), 20);
    TPrinterText cell(QStringLiteral("15313116,10"), taRightJustify, font, nullptr, 10, 10, 0,
                      false);
    cell.Prepare(50, 10); // device x 200 .. 240, the text far wider
    int outside = 0;
    int inside = 0;
    // Rows 40..79 are the cell's 10 units of height at 4 pixels a unit. Any dark pixel left of 200
    // or right of 240 means the right-justified number spilled into a neighbour.
    for (int y = 40; y < 80; ++y)
        for (int x = 0; x < 400; ++x)
            if (qGray(image.pixel(x, y)) < 128)
                (x >= 200 && x <= 240 ? inside : outside)++;
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
}

} // namespace
