#pragma once

#include "print/ListDescription.h"

#include <QString>
#include <QStringList>

class QWidget;
class QTreeView;

// What the list shows now: column captions, on-screen widths (0: hidden) and alignments,
// and every row's cells and picture. A column's alignment is that of its header, else that
// of its first row.
TListDescription DescribeListView(const QTreeView& list);

// Exports the list to a file the user chooses (HTML page, comma- or tab-separated text).
void Eksport(QTreeView* list, const QString& title);
// Open the printer window / the print preview for the list, titled with the window caption.
// The list is read again whenever the document is built; sums, when given, print in bold under
// the table.
void Wydruk(QWidget* owner, QTreeView* list, const QString& title, const QStringList& sums = {});
void PodgladWydruku(QWidget* owner, QTreeView* list, const QString& title,
                    const QStringList& sums = {});
