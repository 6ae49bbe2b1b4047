/*
 * Builds the pieces a page is made of: text blocks, pictures and empty cells, with cells grouped
 * into rows and rows into tables. Text is measured on the current surface when it is constructed,
 * so every size is fixed before a page manager lays anything out. Drawing happens later, through
 * each object's Prepare, at a point the caller picks. A table needs NewRow before its first cell
 * and Close after its last, because Close pads the rows and equalizes the column widths that the
 * table's Width, Height and drawing rely on.
 */
#include "print/PrinterObjects.h"

#include <algorithm>
#include <stdexcept>

TPrinterObject::TPrinterObject(TAlignment alignment, double width, double height)
    : Alignment(alignment), Width(width), Height(height) {}

// The base object draws nothing. An empty cell relies on this: only its box takes room, and the
// row around it draws the frame.
void TPrinterObject::Prepare(double, double) {}

TPrinterNull::TPrinterNull(double width, double height, TAlignment alignment)
    : TPrinterObject(alignment, width, height) {}

TPrinterPicture::TPrinterPicture(const QImage& picture, TAlignment alignment, double width,
                                 double height)
    : TPrinterObject(alignment, width, height), Picture(picture) {}

void TPrinterPicture::Prepare(double left, double top) {
    CurrentSurface().Picture(left, top, Width, Height, Picture);
}

TPrinterText::TPrinterText(const QString& text, TAlignment alignment, const TFont& font,
                           const QBrush* brush, double width, double height, double spacing,
                           bool textWrap)
    : TPrinterObject(alignment, width, height), Text(text), Spacing(spacing), Font(font),
      Brush(brush ? *brush : QBrush(Qt::NoBrush)) {
    TPrint& print = CurrentSurface();
    const double lineHeight = print.TextHeight(Text, &Font);
    qsizetype lineCount = 1;
    double widest = 0;
    // An empty text still counts as one line, so it gets one line's height. Its width stays 0
    // unless a width was given.
    if (!Text.isEmpty()) {
        // Wrapping needs a fixed width. With width 0 the text stays as given, and the object takes
        // the width of its widest line.
        if (Width > 0 && textWrap)
            Text = Wrap(Text, Width,
                        [&](const QString& line) { return print.TextWidth(line, &Font); });
        const QStringList lines = SplitLines(Text);
        lineCount = lines.size();
        for (const QString& line : lines)
            widest = std::max(widest, print.TextWidth(line, &Font));
    }
    // For example, lines measuring 20 and 35 with width 0 give Width 35.
    if (Width == 0)
        Width = widest;
    const double textHeight = lineHeight * double(lineCount);
    // For example, an asked height of 10 with three lines of 4 gives 12, and spacing 0.5 then
    // makes it 13. A smaller asked height never cuts the text short.
    Height = Height == 0 ? textHeight : std::max(Height, textHeight);
    // Spacing pads the top and bottom, and Prepare insets the text by the same amount.
    Height += 2 * Spacing;
}

TPrinterText::TPrinterText(const QString& text, TAlignment alignment, const QString& fontName,
                           int fontSize, TFontStyles fontStyle, QColor color, double width,
                           double height, double spacing, bool textWrap)
    : TPrinterText(text, alignment, TFont(fontName, fontSize, fontStyle, color), nullptr, width,
                   height, spacing, textWrap) {}

QStringList TPrinterText::SplitLines(const QString& text) {
    return text.split(QStringLiteral("\n\r"));
}

void TPrinterText::Prepare(double left, double top) {
    TPrint& print = CurrentSurface();
    // Every line moves down by the height measured for the whole text in the unscaled font, so a
    // shrunk line keeps its slot.
    const double lineHeight = print.TextHeight(Text, &Font);
    const QStringList lines = SplitLines(Text);
    // A line wider than its cell is drawn smaller so that it shows whole (a number cut short
    // would read as another number); what still does not fit is cut at the cell's edges
    // instead of covering its neighbours.
    const bool clipped = Width > 0 && Height > 0;
    if (clipped)
        print.SetClip(left, top, Width, Height);
    // The room is the cell's width less the spacing on both sides.
    const double room = Width - 2 * Spacing;
    for (qsizetype k = 0; k < lines.size(); ++k) {
        const QString& line = lines[k];
        double w = print.TextWidth(line, &Font);
        TFont font = Font;
        if (clipped && room > 0 && w > room && font.Font.pointSizeF() > 0) {
            font.Font.setPointSizeF(std::max(4.0, font.Font.pointSizeF() * room / w));
            w = print.TextWidth(line, &font);
        }
        // Left justification starts after the spacing and right justification ends before it.
        // Centring uses the full width and ignores the spacing.
        double x = left + Spacing;
        if (Alignment == taRightJustify)
            x = left + Width - w - Spacing;
        else if (Alignment == taCenter)
            x = left + Width / 2 - w / 2;
        // The line is drawn with the possibly shrunk copy, so the object's own Font stays
        // unchanged.
        print.TextOut(x, top + Spacing + double(k) * lineHeight, line, &font, &Brush);
    }
    if (clipped)
        print.ClearClip();
}

TPrinterRow::TPrinterRow(TAlignment alignment, const QBrush* brush, const QPen* pen)
    : TPrinterObject(alignment, 0, 0), Brush(brush ? *brush : QBrush(Qt::NoBrush)),
      Pen(pen ? *pen : QPen(Qt::black, 1, Qt::SolidLine)) {}

// The row's width is the sum of its cells and its height is the tallest cell. These are updated
// only here, which is why Close sets the row's width itself after it changes cell widths.
void TPrinterRow::AddPrintCell(std::unique_ptr<TPrinterObject> cell) {
    Width += cell->Width;
    Height = std::max(Height, cell->Height);
    List.push_back(std::move(cell));
}

TPrinterObject& TPrinterRow::GetPrintCell(int column) const {
    return *List.at(size_t(column));
}

void TPrinterRow::Prepare(double left, double top) {
    TPrint& print = CurrentSurface();
    double x = left;
    for (const auto& cell : List) {
        // Each frame takes the row's height rather than the cell's, so the cells of a row form one
        // band. The cell then draws over its frame.
        print.Rectangle(x, top, cell->Width, Height, &Brush, &Pen);
        cell->Prepare(x, top);
        x += cell->Width;
    }
}

TPrinterTable::TPrinterTable(TAlignment alignment, const QBrush* brush, const QPen* pen)
    : TPrinterObject(alignment, 0, 0), Brush(brush ? *brush : QBrush(Qt::NoBrush)),
      Pen(pen ? *pen : QPen(Qt::black, 1, Qt::SolidLine)) {}

void TPrinterTable::NewRow(const QBrush* brush, const QPen* pen) {
    PrintRows.push_back(std::make_unique<TPrinterRow>(Alignment, brush, pen));
}

void TPrinterTable::AddPrintCell(std::unique_ptr<TPrinterObject> cell, double width,
                                 double height) {
    if (PrintRows.empty())
        throw std::logic_error("TPrinterTable::AddPrintCell before NewRow");
    // The sizes are overridden before the row takes the cell, so the row's width and height sums
    // see the new size.
    if (width != 0)
        cell->Width = width;
    if (height != 0)
        cell->Height = height;
    PrintRows.back()->AddPrintCell(std::move(cell));
}

TPrinterRow& TPrinterTable::GetPrintRow(int row) const {
    return *PrintRows.at(size_t(row));
}

void TPrinterTable::Close() {
    // The column count is the length of the longest row.
    int columns = 0;
    for (const auto& row : PrintRows)
        columns = std::max(columns, row->Count());
    // Zero-size empty cells pad the short rows, so that GetPrintCell(c) exists in every row for
    // the width loop below.
    for (const auto& row : PrintRows)
        while (row->Count() < columns)
            row->AddPrintCell(std::make_unique<TPrinterNull>(0, 0, taLeftJustify));
    // For example, a column whose cells are 10 and 14 wide in two rows becomes 14 wide in both.
    for (int c = 0; c < columns; ++c) {
        double widest = 0;
        for (const auto& row : PrintRows)
            widest = std::max(widest, row->GetPrintCell(c).Width);
        for (const auto& row : PrintRows)
            row->GetPrintCell(c).Width = widest;
    }
    // After equalization every row has the same columns, so the first row's width is the table's
    // width. An empty table ends up 0 by 0.
    Width = 0;
    if (!PrintRows.empty())
        for (const auto& cell : PrintRows.front()->List)
            Width += cell->Width;
    Height = 0;
    for (const auto& row : PrintRows) {
        row->Width = Width;
        Height += row->Height;
    }
}

void TPrinterTable::Prepare(double left, double top) {
    double y = top;
    // Rows are stacked without gaps, each starting at the table's left edge.
    for (const auto& row : PrintRows) {
        row->Prepare(left, y);
        y += row->Height;
    }
}

std::vector<std::unique_ptr<TPrinterRow>> TPrinterTable::TakeRows() {
    std::vector<std::unique_ptr<TPrinterRow>> rows = std::move(PrintRows);
    // The width and height are reset to match the emptied table.
    PrintRows.clear();
    Width = 0;
    Height = 0;
    return rows;
}
