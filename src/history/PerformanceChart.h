#pragma once

#include "history/Performance.h"
#include "print/ListDescription.h"
#include "print/PrinterManager.h"

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

class QPainter;

// The chart of "Wyniki portfela": the portfolio's value and the index with the same money as two
// lines over the sessions, drawn on any painter, and the window's printout.
namespace performance {

inline const QColor PortfolioColour(0, 70, 170);
inline const QColor IndexColour(220, 110, 0);
inline const QColor DrawdownColour(255, 228, 228);

// Draws the chart of a result in a size area with the painter's origin at its top-left corner;
// indexName names the second line (empty: the index is not drawn).
void DrawChart(QPainter& painter, const Result& result, const QString& indexName, QSize size);
QImage RenderChart(const Result& result, const QString& indexName, QSize size);

// The printout: the figures as the window lists them, then the chart across the page.
void PreparePrint(const TListDescription& figures, const Result& result, const QString& indexName,
                  const QString& title, TPrinterManager& manager);

} // namespace performance
