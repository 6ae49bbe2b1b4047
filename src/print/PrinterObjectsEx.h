#pragma once

#include "print/ListDescription.h"
#include "print/PrinterManager.h"
#include "print/PrinterObjects.h"

#include <QStringList>
#include <memory>

// Standard text objects and the shared drawing tools of the printouts. Every text object
// copies its font, so the factory may go as soon as the document is built.
class TPrinterObjectsEx {
public:
    TPrinterObjectsEx();

    std::unique_ptr<TPrinterText> PrintText(const QString& text, TAlignment alignment, double width,
                                            double height, double spacing, bool textWrap) const;
    std::unique_ptr<TPrinterText> PrintItalicText(const QString& text, TAlignment alignment,
                                                  double width, double height, double spacing,
                                                  bool textWrap) const;
    std::unique_ptr<TPrinterText> PrintBoldText(const QString& text, TAlignment alignment,
                                                double width, double height, double spacing,
                                                bool textWrap) const;
    std::unique_ptr<TPrinterText> PrintLargeText(const QString& text, TAlignment alignment,
                                                 double width, double height, double spacing,
                                                 bool textWrap) const;
    // A closed one-row table: text1 in the normal font followed by text2 in bold, padded
    // with blank cells to the width by the alignment.
    std::unique_ptr<TPrinterTable> PrintDoubleText(const QString& text1, const QString& text2,
                                                   TAlignment alignment, double width,
                                                   double height, double spacing,
                                                   bool textWrap) const;

    TFont FNormalFont;
    TFont FItalicFont;
    TFont FBoldFont;
    TFont FLargeFont;
    QPen FClearPen;
    QPen FFramePen;
    QBrush FGrayBrush;
};

// Fills the manager with a list: the title and the column headers at the top of every page,
// the rows flowing over the pages. Hidden columns are left out; the shown ones share the
// usable width in their on-screen proportions.
// A column caption as a header cell of the given width shows it: whole on one line when it
// fits, else broken in two lines ("\n\r") after a space or a full stop.
QString TwoLineCaption(const QString& caption, double width, const TFont& font);

void PrepareListViewPrint(const TListDescription& list, const QString& title,
                          TPrinterManager& printerManager, const QStringList& sums = {});
