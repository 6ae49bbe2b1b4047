#pragma once

#include "app/Views.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>
#include <QStringList>
#include <vector>

// The rows one of the main window's lists shows (views::Row: cells and picture), as a table
// model. The rows arrive built and ordered by the list rules; a refresh of the same number of
// rows changes cells in place, so that the view keeps its place and selection.
class TQuoteModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // captions: one per column (their number is the model's column count); alignments: one per
    // column.
    TQuoteModel(QStringList captions, QList<Qt::Alignment> alignments, QObject* parent = nullptr);

    void setImages(QList<QIcon> images);
    // The full name of each column, the header's tooltip.
    void setToolTips(QStringList toolTips) { FToolTips = std::move(toolTips); }
    void setRows(std::vector<views::Row> rows);
    // The row at a position, nullptr outside the rows.
    const views::Row* row(int position) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QStringList FCaptions;
    QStringList FToolTips;
    QList<Qt::Alignment> FAlignments;
    QList<QIcon> FImages;
    std::vector<views::Row> FRows;
};
