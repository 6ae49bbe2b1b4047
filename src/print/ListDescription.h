#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <Qt>

// What a report list shows, without the widget: the columns with their on-screen widths and
// the rows with their cells and picture. Printing and export work on this.
struct TListColumn {
    QString Caption;
    int Width = 0; // pixels; 0 or less: hidden
    Qt::Alignment Alignment = Qt::AlignLeft;
};

struct TListRow {
    // Cells[0] is the caption, Cells[c] the sub-item c - 1; a row may hold fewer cells than
    // the list has columns.
    QStringList Cells;
    int ImageIndex = -1; // -1: no picture

    bool HasCell(qsizetype column) const { return column >= 0 && column < Cells.size(); }
    QString Cell(qsizetype column) const { return HasCell(column) ? Cells[column] : QString(); }
};

struct TListDescription {
    QList<TListColumn> Columns;
    QList<TListRow> Rows;
};
