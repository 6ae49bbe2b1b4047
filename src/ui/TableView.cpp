/*
 * Builds the program's report lists on QTreeView. SetUpReportView gives every list the same flat,
 * row-selecting, read-only look, and SetColumnWidthOrHide treats width 0 as hidden. TTableView
 * adds a second view, FFrozen, which shares the model, delegate and selection model but shows only
 * column 0. placeFrozen lays it over the left edge while the list is scrolled sideways, and signal
 * links keep its vertical scroll, header clicks, double clicks and sort indicator in step with the
 * list. setColumnDefaults must be called before setColumnWidthOrHide, or every column is treated
 * as having no design default.
 */
#include "ui/TableView.h"

#include "ui/AmountDelegate.h"
#include "ui/ColumnWidths.h"

#include <QHeaderView>
#include <QScrollBar>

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
    // Any width of 0 or below hides the column.
    if (width <= 0) {
        view->setColumnHidden(column, true);
        return;
    }
    // The column is unhidden before its width is set, so a column hidden earlier comes back when a
    // positive width is given.
    view->setColumnHidden(column, false);
    // The width passes through ReadableWidth with the design default and typical text; per
    // setColumnDefaults, only a width equal to the default is enlarged.
    view->setColumnWidth(column, ReadableWidth(view, column, width, designDefault, typical));
}

} // namespace ui

TTableView::TTableView(QWidget* parent) : QTreeView(parent) {
    ui::SetUpReportView(this);
    connect(header(), &QHeaderView::sectionClicked, this, &TTableView::headerClicked);

    // FFrozen is a child of the list, so it is drawn over the list's own area and is deleted with
    // it.
    FFrozen = new QTreeView(this);
    FFrozen->setObjectName(QStringLiteral("FrozenColumn"));
    ui::SetUpReportView(FFrozen);
    // The shared delegate draws the frozen column's amounts the same way as the list's.
    FFrozen->setItemDelegate(itemDelegate());
    FFrozen->setFocusPolicy(Qt::NoFocus);
    FFrozen->setFrameShape(QFrame::NoFrame);
    FFrozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FFrozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FFrozen->setContextMenuPolicy(Qt::NoContextMenu); // the list's own menu
    FFrozen->hide();
    // Clicks on the overlay's header raise the list's headerClicked too, so sorting by the first
    // column still works while the overlay covers it.
    connect(FFrozen->header(), &QHeaderView::sectionClicked, this, &TTableView::headerClicked);
    // Double clicks on the overlay reach the list's own doubleClicked signal, so handlers
    // connected to the list see them.
    connect(FFrozen, &QAbstractItemView::doubleClicked, this, &QAbstractItemView::doubleClicked);
    // The two vertical scroll bars set each other. This does not loop, because a scroll bar emits
    // valueChanged only when its value really changes.
    connect(FFrozen->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(),
            &QScrollBar::setValue);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, FFrozen->verticalScrollBar(),
            &QScrollBar::setValue);
    // A sideways scroll, or a resized column, can show, hide or resize the overlay.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &TTableView::placeFrozen);
    connect(header(), &QHeaderView::sectionResized, this, &TTableView::placeFrozen);
    connect(header(), &QHeaderView::sortIndicatorChanged, FFrozen->header(),
            [this](int column, Qt::SortOrder order) {
                FFrozen->header()->setSortIndicatorShown(header()->isSortIndicatorShown());
                FFrozen->header()->setSortIndicator(column, order);
            });
}

void TTableView::setModel(QAbstractItemModel* model) {
    QTreeView::setModel(model);
    FFrozen->setModel(model);
    // After setModel the frozen view holds a selection model of its own. Giving it the list's
    // selection model keeps one selection and one current row across both views.
    FFrozen->setSelectionModel(selectionModel());
    // Columns 1 and on are hidden once here, for the columns the model has at this moment, so the
    // overlay shows column 0 alone.
    if (model)
        for (int c = 1; c < model->columnCount(); ++c)
            FFrozen->setColumnHidden(c, true);
    placeFrozen();
}

void TTableView::resizeEvent(QResizeEvent* event) {
    QTreeView::resizeEvent(event);
    placeFrozen();
}

void TTableView::placeFrozen() {
    // Only while the list is scrolled sideways: otherwise the first column is in its place.
    const bool needed = model() && !isColumnHidden(0) && horizontalScrollBar()->value() > 0;
    FFrozen->setVisible(needed);
    if (!needed)
        return;
    FFrozen->setColumnWidth(0, columnWidth(0));
    // The overlay's header keeps the list's header height, so its rows line up with the list's
    // rows.
    FFrozen->header()->setFixedHeight(header()->height());
    // The overlay sits inside the frame, as wide as column 0 and as tall as the header plus the
    // viewport. It therefore covers exactly the first column's visible strip.
    FFrozen->setGeometry(frameWidth(), frameWidth(), columnWidth(0),
                         header()->height() + viewport()->height());
    // The vertical position is copied at once, so the rows line up as soon as the overlay is
    // placed.
    FFrozen->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

void TTableView::setColumnDefaults(const QList<int>& widths, const QStringList& typical) {
    FDefaultWidths = widths;
    FTypical = typical;
}

void TTableView::setColumnWidthOrHide(int column, int width) {
    // A column with no default gets -1 as its design default and an empty typical text.
    ui::SetColumnWidthOrHide(this, column, width, FDefaultWidths.value(column, -1),
                             FTypical.value(column));
}

int TTableView::columnWidthOrZero(int column) const {
    // A hidden column reads as width 0, the same convention setColumnWidthOrHide accepts.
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
    // The result is -1 when there is no model, or when column 0 of that row has no ImageIndexRole
    // data.
    return value.isValid() ? value.toInt() : -1;
}

QString TTableView::columnCaption(int column) const {
    return model() ? model()->headerData(column, Qt::Horizontal).toString() : QString();
}

int TTableView::selectedRow() const {
    if (!selectionModel() || rowCount() == 0)
        return -1;
    const QModelIndexList rows = selectionModel()->selectedRows();
    // With single selection there is at most one selected row; the first one is taken.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TTableView::selectRow(int row) {
    if (!selectionModel())
        return;
    // Any row outside 0..rowCount-1, -1 included, clears the selection instead.
    if (row < 0 || row >= rowCount()) {
        selectionModel()->clear();
        return;
    }
    // A new current row is scrolled into view by the view itself; the same row stays where the
    // user scrolled to.
    selectionModel()->setCurrentIndex(model()->index(row, 0), QItemSelectionModel::ClearAndSelect |
                                                                  QItemSelectionModel::Rows);
}
