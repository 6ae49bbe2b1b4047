/*
 * A QTreeWidget used as a flat report list. Each row stores a picture index under ImageIndexRole
 * in column 0 and shows the matching icon from FImages. Column widths go through
 * ui::SetColumnWidthOrHide with the defaults and typical values from setColumnDefaults, so those
 * must be set before setColumnWidthOrHide for a default to grow. Header clicks are re-emitted as
 * headerClicked.
 */
#include "ui/ListView.h"

#include "ui/TableView.h"

#include <QHeaderView>
#include <QSignalBlocker>

TListView::TListView(QWidget* parent) : QTreeWidget(parent) {
    ui::SetUpReportView(this);
    connect(header(), &QHeaderView::sectionClicked, this, &TListView::headerClicked);
}

void TListView::setColumnDefaults(const QList<int>& widths, const QStringList& typical) {
    FDefaultWidths = widths;
    FTypical = typical;
}

void TListView::setColumns(const QStringList& captions) {
    setColumnCount(int(captions.size()));
    // Each caption also becomes its column's tooltip, so a cut caption can still be read in full.
    setHeaderLabels(captions);
    // A narrow column's caption is cut: its tooltip says it whole.
    for (int c = 0; c < int(captions.size()); ++c)
        headerItem()->setToolTip(c, captions[c]);
}

void TListView::setColumnWidthOrHide(int column, int width) {
    // A column without a default passes -1 and an empty typical value.
    ui::SetColumnWidthOrHide(this, column, width, FDefaultWidths.value(column, -1),
                             FTypical.value(column));
}

int TListView::columnWidthOrZero(int column) const {
    // Gives 0 for a hidden column, the same value setColumnWidthOrHide takes to hide it, so a
    // saved width round-trips.
    return isColumnHidden(column) ? 0 : columnWidth(column);
}

QTreeWidgetItem* TListView::addRow(const QStringList& cells, int imageIndex) {
    QTreeWidgetItem* item = newRow(cells, imageIndex);
    addTopLevelItem(item); // owned by the list
    return item;
}

QTreeWidgetItem* TListView::newRow(const QStringList& cells, int imageIndex) {
    auto* item = new QTreeWidgetItem(cells); // the caller hands it to the list
    setImageIndex(item, imageIndex);
    return item;
}

void TListView::replaceRows(const QList<QTreeWidgetItem*>& items, QTreeWidgetItem* reselect) {
    // Repainting is paused during the swap, so the view draws once at the end.
    setUpdatesEnabled(false);
    {
        // Clearing and reselecting would otherwise emit selection and current-item signals; the
        // blocker ends before updates resume.
        const QSignalBlocker blocker(this);
        // clear deletes the old items, so any pointer to an earlier row is invalid afterwards.
        clear();
        addTopLevelItems(items);
        if (reselect) {
            reselect->setSelected(true);
            // NoUpdate moves the current item without touching the selection set just above.
            setCurrentItem(reselect, 0, QItemSelectionModel::NoUpdate);
            scrollToItem(reselect);
        }
    }
    setUpdatesEnabled(true);
}

int TListView::imageIndex(const QTreeWidgetItem* item) {
    const QVariant value = item->data(0, ImageIndexRole);
    // A row with no stored index reads as -1.
    return value.isValid() ? value.toInt() : -1;
}

void TListView::setImageIndex(QTreeWidgetItem* item, int imageIndex) {
    item->setData(0, ImageIndexRole, imageIndex);
    // An out-of-range index, including -1, stores the index but clears the icon. setImages later
    // does not update rows that already exist.
    if (imageIndex >= 0 && imageIndex < FImages.size())
        item->setIcon(0, FImages[imageIndex]);
    else
        item->setIcon(0, QIcon());
}

QString TListView::columnCaption(int column) const {
    // With no header item, the caption is empty.
    return headerItem() ? headerItem()->text(column) : QString();
}
