/*
 * Supplies the printouts' standard fonts, pens and text objects, and turns a list description into
 * a page document. PrepareListViewPrint first records whether the list fits an upright page.
 * Unless only that answer was asked for, it then builds a header table of captions and a body
 * table with one row per list row, all at one shared font size, plus an optional line of sums.
 * These go to the manager as header, body and foot objects. TwoLineCaption, PrintDoubleText and
 * the text objects measure on the current surface, so they must run while a surface is current.
 */
#include "print/PrinterObjectsEx.h"

#include "platform/Numbers.h"
#include "print/PageFit.h"

#include <QFontMetricsF>
#include <QImage>

namespace {
const QString PrintFamily = QStringLiteral("Arial");
} // namespace

// The three body fonts are 8 points and the large font is 12 points bold. The clear pen draws no
// line, the frame pen is black and 2 wide, and the gray brush fills the list's header row.
TPrinterObjectsEx::TPrinterObjectsEx()
    // Arial, as printouts have always used; Debian's fonts-liberation2 stands in for it.
    : FNormalFont(PrintFamily, 8), FItalicFont(PrintFamily, 8, {.Italic = true}),
      FBoldFont(PrintFamily, 8, {.Bold = true}), FLargeFont(PrintFamily, 12, {.Bold = true}),
      FClearPen(Qt::NoPen), FFramePen(Qt::black, 2, Qt::SolidLine),
      FGrayBrush(QColor(0xC0, 0xC0, 0xC0), Qt::SolidPattern) {}

// The four text makers differ only in their font. A null brush leaves the text's background
// unfilled.
std::unique_ptr<TPrinterText> TPrinterObjectsEx::PrintText(const QString& text,
                                                           TAlignment alignment, double width,
                                                           double height, double spacing,
                                                           bool textWrap) const {
    return std::make_unique<TPrinterText>(text, alignment, FNormalFont, nullptr, width, height,
                                          spacing, textWrap);
}

std::unique_ptr<TPrinterText> TPrinterObjectsEx::PrintItalicText(const QString& text,
                                                                 TAlignment alignment, double width,
                                                                 double height, double spacing,
                                                                 bool textWrap) const {
    return std::make_unique<TPrinterText>(text, alignment, FItalicFont, nullptr, width, height,
                                          spacing, textWrap);
}

std::unique_ptr<TPrinterText> TPrinterObjectsEx::PrintBoldText(const QString& text,
                                                               TAlignment alignment, double width,
                                                               double height, double spacing,
                                                               bool textWrap) const {
    return std::make_unique<TPrinterText>(text, alignment, FBoldFont, nullptr, width, height,
                                          spacing, textWrap);
}

std::unique_ptr<TPrinterText> TPrinterObjectsEx::PrintLargeText(const QString& text,
                                                                TAlignment alignment, double width,
                                                                double height, double spacing,
                                                                bool textWrap) const {
    return std::make_unique<TPrinterText>(text, alignment, FLargeFont, nullptr, width, height,
                                          spacing, textWrap);
}

std::unique_ptr<TPrinterTable>
TPrinterObjectsEx::PrintDoubleText(const QString& text1, const QString& text2, TAlignment alignment,
                                   double width, double height, double spacing,
                                   bool textWrap) const {
    TPrint& print = CurrentSurface();
    auto table = std::make_unique<TPrinterTable>(alignment, nullptr, nullptr);
    // The clear pen keeps the cells of this row from drawing frames.
    table->NewRow(nullptr, &FClearPen);
    const double w1 = print.TextWidth(text1, &FNormalFont);
    const double w2 = print.TextWidth(text2, &FBoldFont);
    // The rest is the width left over once both texts have their measured widths. For example,
    // width 60 with texts of 20 and 15 leaves 25. Right justification puts one 25-wide blank
    // first, centring puts 12.5 on each side, and left justification adds no blank, so the table
    // is then only 35 wide.
    const double rest = width - w1 - w2;
    const auto cell = [&](const QString& text, const TFont& font, double cellWidth) {
        table->AddPrintCell(std::make_unique<TPrinterText>(text, alignment, font, nullptr,
                                                           cellWidth, height, spacing, textWrap));
    };
    if (alignment == taRightJustify)
        cell(QStringLiteral(" "), FNormalFont, rest);
    else if (alignment == taCenter)
        cell(QStringLiteral(" "), FNormalFont, rest / 2);
    cell(text1, FNormalFont, w1);
    cell(text2, FBoldFont, w2);
    if (alignment == taCenter)
        cell(QStringLiteral(" "), FNormalFont, rest / 2);
    // Closing sums the cell widths and heights, so the table's size is known before it is placed.
    table->Close();
    return table;
}

namespace {
// Right wins when both flags are set. Any other alignment prints left.
TAlignment ToPrintAlignment(Qt::Alignment alignment) {
    if (alignment & Qt::AlignRight)
        return taRightJustify;
    if (alignment & Qt::AlignHCenter)
        return taCenter;
    return taLeftJustify;
}
} // namespace

QString TwoLineCaption(const QString& caption, double width, const TFont& font) {
    TPrint& print = CurrentSurface();
    // This is the width less the 0.5 spacing on each side that PrepareListViewPrint gives its
    // header cells.
    const double room = width - 2 * 0.5;
    if (print.TextWidth(caption, &font) <= room)
        return caption;
    const qsizetype best = pagefit::CaptionBreak(
        caption, [&](const QString& line) { return print.TextWidth(line, &font); });
    // A negative position means no break was found, and the caption stays on one line.
    if (best < 0)
        return caption;
    // A break at a full stop keeps the stop at the end of the first line. At any other position
    // that character is dropped. For example, a break at the space of "Stan konta" (index 4) gives
    // "Stan" and "konta".
    const bool stop = caption[best] == QLatin1Char('.');
    return caption.left(best + (stop ? 1 : 0)).trimmed() + QStringLiteral("\n\r") +
           caption.mid(best + 1).trimmed();
}

namespace {
// Whether the list shows whole at the print font on an upright A4 page, measured in
// millimetres at a printer's resolution.
bool ListFitsPortrait(const TListDescription& list, const TFont& font) {
    // Measuring on a 1 x 1 image set to 1200 dots per inch makes the answer independent of the
    // current surface. Dots convert to millimetres as dots * 25.4 / 1200, so an advance of 600
    // dots is 12.7 mm.
    constexpr int Dpi = 1200;
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(qRound(Dpi / 0.0254));
    device.setDotsPerMeterY(qRound(Dpi / 0.0254));
    const QFontMetricsF metrics(font.Font, &device);
    return pagefit::ListFits(list, pagefit::PortraitWidthMm, [&](const QString& text) {
        return metrics.horizontalAdvance(text) * 25.4 / Dpi;
    });
}
} // namespace

void PrepareListViewPrint(const TListDescription& list, const QString& title,
                          TPrinterManager& printerManager, const QStringList& sums) {
    const TPrinterObjectsEx factory;
    // This is recorded before the FitOnly return, so a caller that wants only the fit gets it
    // without any tables being built.
    printerManager.FitsPortrait = ListFitsPortrait(list, factory.FNormalFont);
    if (printerManager.FitOnly)
        return;

    struct Shown {
        qsizetype column;
        double width;
        TAlignment alignment;
    };
    // Only columns with a positive width are shown and counted. The division below runs only for
    // those, so total is never 0 there.
    double total = 0;
    for (const TListColumn& column : list.Columns)
        if (column.Width > 0)
            total += column.Width;
    std::vector<Shown> shown;
    for (qsizetype c = 0; c < list.Columns.size(); ++c) {
        const TListColumn& column = list.Columns[c];
        if (column.Width > 0)
            shown.push_back({c, column.Width * printerManager.Width / total,
                             ToPrintAlignment(column.Alignment)});
    }

    auto header = std::make_unique<TPrinterTable>(taCenter, nullptr, nullptr);
    header->NewRow(&factory.FGrayBrush, &factory.FFramePen);
    // A caption too wide for its column takes two lines (also one without spaces, such as
    // "Wol.obr.skum."); what is still too wide shrinks, down to the smallest print size.
    for (const Shown& s : shown)
        header->AddPrintCell(factory.PrintText(
            TwoLineCaption(list.Columns[s.column].Caption, s.width, factory.FNormalFont), taCenter,
            s.width, 0, 0.5, false));
    header->Close();

    // One size for the whole table: the largest, down to the smallest print size, at which
    // every cell fits its column, so that no column comes out smaller than the others. Amounts
    // print grouped, as the list shows them.
    TPrint& print = CurrentSurface();
    // The scale only ever shrinks. For example, a column 20 wide has room 19, and a cell 38 wide
    // brings the scale to 0.5, which turns 8 points into 4 before the floor at MinPointSize
    // applies.
    double scale = 1;
    for (const TListRow& row : list.Rows)
        for (const Shown& s : shown) {
            const double needed =
                print.TextWidth(platform::ShowCell(row.Cell(s.column)), &factory.FNormalFont);
            const double room = s.width - 1.0; // the cell's spacing on both sides
            // Empty cells and columns no wider than their spacing leave the scale alone.
            if (needed > room && needed > 0 && room > 0)
                scale = std::min(scale, room / needed);
        }
    TFont bodyFont = factory.FNormalFont;
    bodyFont.Font.setPointSizeF(
        std::max(MinPointSize, factory.FNormalFont.Font.pointSizeF() * scale));
    auto body = std::make_unique<TPrinterTable>(taCenter, nullptr, nullptr);
    for (const TListRow& row : list.Rows) {
        body->NewRow(nullptr, &factory.FFramePen);
        for (const Shown& s : shown)
            body->AddPrintCell(
                std::make_unique<TPrinterText>(platform::ShowCell(row.Cell(s.column)), s.alignment,
                                               bodyFont, nullptr, s.width, 0, 0.5, true));
    }
    body->Close();

    // The two trailing breaks make the title three lines high, leaving two blank lines under it.
    printerManager.AddHeaderObject(
        factory.PrintLargeText(title + QStringLiteral("\n\r\n\r"), taCenter, 0, 0, 0, true));
    printerManager.AddHeaderObject(std::move(header));
    printerManager.AddPrintObject(std::move(body));
    // The list's sums, in bold under the table of every page.
    if (!sums.isEmpty())
        printerManager.AddFootObject(factory.PrintBoldText(sums.join(QStringLiteral("     ")),
                                                           taLeftJustify, 0, 0, 0.5, false));
}
