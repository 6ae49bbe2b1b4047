#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QHeaderView;
class QTreeView;

// Readable columns in any tree view: default widths grow to the fonts in use, headers that do
// not fit end in "…", and a double click on a header divider fits the column to its content.
namespace ui {

// The width a column needs to show its caption (in the header's font, with room for the sort
// mark) and a typical value (in the list's font, with the row picture in the first column).
int NeededWidth(const QTreeView* view, int column, const QString& typical);

// The width to give a column whose stored width is `width`: a width equal to the column's
// design default was never set by the user and grows to what the column needs; any other
// width (the user's own, or 0 for hidden) stays as it is.
int ReadableWidth(const QTreeView* view, int column, int width, int designDefault,
                  const QString& typical);

// Header behaviour every list shares: captions elided at the end with "…" and a double click
// on a divider fitting the column to its caption and content.
void SetUpHeader(QTreeView* view);

} // namespace ui
