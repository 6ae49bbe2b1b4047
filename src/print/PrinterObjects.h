#pragma once

#include "print/Print.h"

#include <QBrush>
#include <QImage>
#include <QPen>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

enum TAlignment { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

// Anything that can be placed on a page. Sizes are virtual units.
class TPrinterObject {
public:
    TPrinterObject(TAlignment alignment, double width, double height);
    virtual ~TPrinterObject() = default;
    TPrinterObject(const TPrinterObject&) = delete;
    TPrinterObject& operator=(const TPrinterObject&) = delete;

    // Draws the object on the current surface with its top-left corner at the given point.
    virtual void Prepare(double left, double top);

    TAlignment Alignment;
    double Width;
    double Height;
};

// An empty cell.
class TPrinterNull : public TPrinterObject {
public:
    TPrinterNull(double width, double height, TAlignment alignment);
};

// A picture drawn scaled into the object's box.
class TPrinterPicture : public TPrinterObject {
public:
    TPrinterPicture(const QImage& picture, TAlignment alignment, double width, double height);
    void Prepare(double left, double top) override;

    QImage Picture;
};

// A block of text, measured (and word-wrapped) on the current surface when it is created.
// Lines are separated by LF CR; a CR LF pair is not a line break.
class TPrinterText : public TPrinterObject {
public:
    // A width of 0 makes the object as wide as its widest line, a height of 0 as high as its
    // lines; a null brush draws no background.
    TPrinterText(const QString& text, TAlignment alignment, const TFont& font, const QBrush* brush,
                 double width, double height, double spacing, bool textWrap);
    TPrinterText(const QString& text, TAlignment alignment, const QString& fontName, int fontSize,
                 TFontStyles fontStyle, QColor color, double width, double height, double spacing,
                 bool textWrap);

    void Prepare(double left, double top) override;

    QString Text;
    double Spacing;
    TFont Font;
    QBrush Brush;

    // The text broken into lines at every LF CR.
    static QStringList SplitLines(const QString& text);
    // Word wrapping of the text to the width, measured with measure(line).
    template <typename Measure>
    static QString Wrap(const QString& text, double width, Measure&& measure);
};

// A horizontal row of cells, each drawn in a frame of the row's full height.
class TPrinterRow : public TPrinterObject {
public:
    // Null brush: clear; null pen: solid black, 1 pixel.
    TPrinterRow(TAlignment alignment, const QBrush* brush, const QPen* pen);

    void AddPrintCell(std::unique_ptr<TPrinterObject> cell);
    TPrinterObject& GetPrintCell(int column) const;
    int Count() const { return static_cast<int>(List.size()); }
    void Prepare(double left, double top) override;

    QBrush Brush;
    QPen Pen;
    std::vector<std::unique_ptr<TPrinterObject>> List;
};

// Rows of cells that get equal column widths when the table is closed.
class TPrinterTable : public TPrinterObject {
public:
    TPrinterTable(TAlignment alignment, const QBrush* brush, const QPen* pen);

    // Appends an empty row with the table's alignment and the given brush and pen.
    void NewRow(const QBrush* brush, const QPen* pen);
    // Overrides the cell's width and height when they are not 0 and appends it to the last
    // row; throws std::logic_error when no row has been started.
    void AddPrintCell(std::unique_ptr<TPrinterObject> cell, double width = 0, double height = 0);
    TPrinterRow& GetPrintRow(int row) const;
    int RowCount() const { return static_cast<int>(PrintRows.size()); }
    // Pads short rows with empty cells, gives every column the width of its widest cell and
    // sums the table's width and height. Call after the last cell.
    void Close();
    void Prepare(double left, double top) override;
    // Hands the rows over (to a page manager); the table is left empty.
    std::vector<std::unique_ptr<TPrinterRow>> TakeRows();

    QBrush Brush;
    QPen Pen;
    std::vector<std::unique_ptr<TPrinterRow>> PrintRows;
};

template <typename Measure>
QString TPrinterText::Wrap(const QString& text, double width, Measure&& measure) {
    const qsizetype firstSpace = text.indexOf(QLatin1Char(' '));
    if (firstSpace < 0)
        return text;
    QString result = text.left(firstSpace);
    QString line = result;
    QString word;
    const auto place = [&] {
        const QString candidate = line + QLatin1Char(' ') + word;
        if (measure(candidate) > width) {
            result += QStringLiteral("\n\r") + word;
            line = word;
        } else {
            result += QLatin1Char(' ') + word;
            line = candidate;
        }
        word.clear();
    };
    for (qsizetype i = firstSpace + 1; i < text.size(); ++i) {
        if (text[i] != QLatin1Char(' '))
            word += text[i];
        else
            place();
    }
    if (!word.isEmpty())
        place();
    return result;
}
