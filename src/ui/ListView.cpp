#include "ui/ListView.h"

#include "ui/TableView.h"

#include <QHeaderView>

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
    setHeaderLabels(captions);
}

void TListView::setColumnWidthOrHide(int column, int width) {
    ui::SetColumnWidthOrHide(this, column, width, FDefaultWidths.value(column, -1),
                             FTypical.value(column));
}

int TListView::columnWidthOrZero(int column) const {
    return isColumnHidden(column) ? 0 : columnWidth(column);
}

QTreeWidgetItem* TListView::addRow(const QStringList& cells, int imageIndex) {
    auto* item = new QTreeWidgetItem(this, cells); // owned by the list
    setImageIndex(item, imageIndex);
    return item;
}

int TListView::imageIndex(const QTreeWidgetItem* item) {
    const QVariant value = item->data(0, ImageIndexRole);
    return value.isValid() ? value.toInt() : -1;
}

void TListView::setImageIndex(QTreeWidgetItem* item, int imageIndex) {
    item->setData(0, ImageIndexRole, imageIndex);
    if (imageIndex >= 0 && imageIndex < FImages.size())
        item->setIcon(0, FImages[imageIndex]);
    else
        item->setIcon(0, QIcon());
}

QString TListView::columnCaption(int column) const {
    return headerItem() ? headerItem()->text(column) : QString();
}
