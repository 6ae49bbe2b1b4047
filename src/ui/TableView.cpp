#include "ui/TableView.h"

#include "ui/AmountDelegate.h"
#include "ui/ColumnWidths.h"

#include <QHeaderView>

namespace ui {

void SetUpReportView(QTreeView* view) {
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setAllColumnsShowFocus(true);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAlternatingRowColors(false);
    view->setItemDelegate(new TAmountDelegate(view)); // amounts grouped, gains coloured
    view->setSortingEnabled(false);                   // the lists sort by their own rules
    QHeaderView* header = view->header();
    header->setSectionsMovable(false);
    header->setStretchLastSection(false);
    header->setSectionsClickable(true);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    SetUpHeader(view);
}

void SetColumnWidthOrHide(QTreeView* view, int column, int width, int designDefault,
                          const QString& typical) {
    if (width <= 0) {
        view->setColumnHidden(column, true);
        return;
    }
    view->setColumnHidden(column, false);
    view->setColumnWidth(column, ReadableWidth(view, column, width, designDefault, typical));
}

} // namespace ui

TTableView::TTableView(QWidget* parent) : QTreeView(parent) {
    ui::SetUpReportView(this);
    connect(header(), &QHeaderView::sectionClicked, this, &TTableView::headerClicked);
}

void TTableView::setColumnDefaults(const QList<int>& widths, const QStringList& typical) {
    FDefaultWidths = widths;
    FTypical = typical;
}

void TTableView::setColumnWidthOrHide(int column, int width) {
    ui::SetColumnWidthOrHide(this, column, width, FDefaultWidths.value(column, -1),
                             FTypical.value(column));
}

int TTableView::columnWidthOrZero(int column) const {
    return isColumnHidden(column) ? 0 : columnWidth(column);
}

int TTableView::rowCount() const {
    return model() ? model()->rowCount() : 0;
}

int TTableView::columnCount() const {
    return model() ? model()->columnCount() : 0;
}

QString TTableView::cell(int row, int column) const {
    return model() ? model()->index(row, column).data().toString() : QString();
}

int TTableView::imageIndex(int row) const {
    const QVariant value = model() ? model()->index(row, 0).data(ImageIndexRole) : QVariant();
    return value.isValid() ? value.toInt() : -1;
}

QString TTableView::columnCaption(int column) const {
    return model() ? model()->headerData(column, Qt::Horizontal).toString() : QString();
}

int TTableView::selectedRow() const {
    if (!selectionModel() || rowCount() == 0)
        return -1;
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TTableView::selectRow(int row) {
    if (!selectionModel())
        return;
    if (row < 0 || row >= rowCount()) {
        selectionModel()->clear();
        return;
    }
    // A new current row is scrolled into view by the view itself; the same row stays where the
    // user scrolled to.
    selectionModel()->setCurrentIndex(model()->index(row, 0), QItemSelectionModel::ClearAndSelect |
                                                                  QItemSelectionModel::Rows);
}
