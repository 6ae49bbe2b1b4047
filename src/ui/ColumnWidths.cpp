/*
 * Works out column widths from font metrics and sets shared header behaviour for tree views.
 * NeededWidth measures a column's caption and a sample value. ReadableWidth uses it only to widen
 * a width that still equals its design default. SetUpHeader sets eliding and user resizing, and
 * adds fit-on-double-click for headers not owned by the view.
 */
#include "ui/ColumnWidths.h"

#include <QApplication>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTreeView>
#include <algorithm>

namespace ui {

int NeededWidth(const QTreeView* view, int column, const QString& typical) {
    const QHeaderView* header = view->header();
    // With no model there is no caption, so only the margins and the sort mark count towards the
    // header width.
    const QString caption =
        view->model() ? view->model()->headerData(column, Qt::Horizontal).toString() : QString();
    QStyleOptionHeader option;
    option.initFrom(header);
    const QStyle* style = header->style();
    const int margin = style->pixelMetric(QStyle::PM_HeaderMargin, &option, header);
    const int sortMark = style->pixelMetric(QStyle::PM_HeaderMarkSize, &option, header);
    // The caption text, a margin on each side, the sort indicator and one more margin beside it.
    const int captionWidth =
        header->fontMetrics().horizontalAdvance(caption) + 2 * margin + sortMark + margin;

    // Room for the focus frame on both sides of the cell, plus one pixel on each side.
    const int cellMargin =
        2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    int cellWidth = view->fontMetrics().horizontalAdvance(typical) + 2 * cellMargin + 4;
    // The first column also holds the row picture: the view's icon size when valid, else the
    // style's small icon size, plus 4 pixels.
    if (column == 0)
        cellWidth += view->iconSize().isValid() ? view->iconSize().width() + 4
                                                : style->pixelMetric(QStyle::PM_SmallIconSize) + 4;
    // The wider of the two wins, so neither the caption nor the typical value is cut.
    return std::max(captionWidth, cellWidth);
}

int ReadableWidth(const QTreeView* view, int column, int width, int designDefault,
                  const QString& typical) {
    // With a design default of 90, a stored 120 stays 120 and a stored 0 stays hidden, while a
    // stored 90 can grow to whatever NeededWidth reports. It never shrinks.
    if (width <= 0 || width != designDefault)
        return width;
    return std::max(width, NeededWidth(view, column, typical));
}

void SetUpHeader(QTreeView* view) {
    QHeaderView* header = view->header();
    header->setTextElideMode(Qt::ElideRight);
    // Lets the user drag dividers; widths set that way differ from the defaults, so ReadableWidth
    // keeps them.
    header->setSectionResizeMode(QHeaderView::Interactive);
    // QTreeView fits a column on a double click on its divider (content and caption) by
    // itself; a plain QHeaderView over another view gets the same here.
    if (header->parent() != view)
        QObject::connect(header, &QHeaderView::sectionHandleDoubleClicked, view,
                         [view](int column) { view->resizeColumnToContents(column); });
}

} // namespace ui
