#pragma once

#include "ui/TableView.h"

#include <QStringList>
#include <QTreeWidget>

// A report-style list: one level of rows, fixed columns with captions, a width of 0 hides a
// column, every row carries the index of its picture in the list's picture set (-1: none).
class TListView : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr int ImageIndexRole = TTableView::ImageIndexRole;

    explicit TListView(QWidget* parent = nullptr);

    void setColumns(const QStringList& captions);
    // The design default width of each column and a typical value of its cells. A width set
    // later that equals the default grows to show the caption and the typical value whole in
    // the fonts in use; the user's own widths are kept as they are.
    void setColumnDefaults(const QList<int>& widths, const QStringList& typical = {});
    // Width in pixels; 0 hides the column, as the stored layouts expect.
    void setColumnWidthOrHide(int column, int width);
    int columnWidthOrZero(int column) const;

    // Appends a row: cells[0] is the caption, the rest the sub-items.
    QTreeWidgetItem* addRow(const QStringList& cells, int imageIndex = -1);
    // A row not yet in the list (for replaceRows).
    QTreeWidgetItem* newRow(const QStringList& cells, int imageIndex = -1);
    // Replaces every row at once (one change for the view, no selection signals meanwhile) and
    // selects reselect, one of the new rows, again when given.
    void replaceRows(const QList<QTreeWidgetItem*>& items, QTreeWidgetItem* reselect);
    static int imageIndex(const QTreeWidgetItem* item);
    void setImageIndex(QTreeWidgetItem* item, int imageIndex);

    // Pictures by image index; rows show the picture of their index.
    void setImages(QList<QIcon> images) { FImages = std::move(images); }

    QString columnCaption(int column) const;

signals:
    void headerClicked(int column);

private:
    QList<QIcon> FImages;
    QList<int> FDefaultWidths;
    QStringList FTypical;
};
