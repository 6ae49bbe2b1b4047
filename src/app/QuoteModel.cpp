/*
 * Serves one list's prebuilt rows to a table view. setRows resets the model when the row count
 * changes; otherwise it swaps only the changed rows and announces them as one span, so the view
 * keeps its scroll position and selection. data turns each row into display text, a per-column
 * alignment and, in column 0 only, the picture its icon index names. setImages may replace the
 * pictures at any time.
 */
#include "app/QuoteModel.h"

#include "ui/TableView.h"

TQuoteModel::TQuoteModel(QStringList captions, QList<Qt::Alignment> alignments, QObject* parent)
    : QAbstractTableModel(parent), FCaptions(std::move(captions)),
      FAlignments(std::move(alignments)) {}

void TQuoteModel::setImages(QList<QIcon> images) {
    FImages = std::move(images);
    // Only column 0's decoration depends on the images, so only that column is announced; with no
    // rows there is nothing to repaint.
    if (!FRows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
}

void TQuoteModel::setRows(std::vector<views::Row> rows) {
    // Rows cannot be matched one by one across different counts, so the whole model resets and the
    // view loses its selection.
    if (rows.size() != FRows.size()) {
        beginResetModel();
        FRows = std::move(rows);
        endResetModel();
        return;
    }
    // The same number of rows: only the rows that changed are announced.
    int first = -1, last = -1;
    for (int k = 0; k < int(rows.size()); ++k) {
        views::Row& now = FRows[std::size_t(k)];
        views::Row& next = rows[std::size_t(k)];
        if (now.cells == next.cells && now.icon == next.icon)
            continue;
        now = std::move(next);
        if (first < 0)
            first = k;
        last = k;
    }
    if (first >= 0)
        emit dataChanged(index(first, 0), index(last, columnCount() - 1));
}

const views::Row* TQuoteModel::row(int position) const {
    return position >= 0 && position < rowCount() ? &FRows[std::size_t(position)] : nullptr;
}

int TQuoteModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(FRows.size());
}

int TQuoteModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(FCaptions.size());
}

QVariant TQuoteModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const views::Row& row = FRows[std::size_t(index.row())];
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        // value() gives an empty string for a column the row has no cell for.
        return row.cells.value(column);
    case Qt::TextAlignmentRole:
        return int(FAlignments.value(column, Qt::AlignLeft | Qt::AlignVCenter));
    case Qt::DecorationRole:
        // An icon index outside the image list, such as -1, shows no picture.
        if (column == 0 && row.icon >= 0 && row.icon < FImages.size())
            return FImages[row.icon];
        return {};
    case TTableView::ImageIndexRole:
        return column == 0 ? QVariant(row.icon) : QVariant();
    default:
        return {};
    }
}

QVariant TQuoteModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= FCaptions.size())
        return {};
    if (role == Qt::DisplayRole)
        return FCaptions[section];
    // There may be fewer tooltips than captions; the columns without one get no tooltip.
    if (role == Qt::ToolTipRole && section < FToolTips.size())
        return FToolTips[section];
    return {};
}
