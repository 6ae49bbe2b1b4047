#pragma once

#include "history/StructData.h"
#include "print/ListDescription.h"
#include "print/PrinterManager.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>

class QPainter;

// The portfolio structure's bar chart, drawn on any painter, and its printout.
namespace structure {

inline const QColor FrameColour(128, 128, 128);
inline const QColor OutlineColour(192, 192, 192);

// The labels' font: a fixed pixel size so that every device draws it alike.
QFont LabelFont(bool bold);

// The pen colour of a bar's pixel column, the shade as its strength: green for a gain, red for a
// loss, grey for neither, blue for the cash.
QColor BarColour(BarKind kind, double shade);

// Draws the chart of a size x size area with the painter's origin at its top-left corner.
void DrawChart(QPainter& painter, const TStructure& structure, const TChartLayout& layout,
               QSize size);
// The chart at a scroll position, drawn into a new image.
QImage RenderChart(const TStructure& structure, QSize size, int scrollPosition);

// The printout: the table as the list windows print it, then the whole chart in strips of ten
// bars below it.
void PrepareStructPrint(const TListDescription& table, const TStructure& structure,
                        const QString& title, TPrinterManager& manager);

} // namespace structure
