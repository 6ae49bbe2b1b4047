#include "print/ListPrint.h"

#include "print/ListExport.h"
#include "print/PrintWindow.h"
#include "print/PrinterObjectsEx.h"
#include "ui/ListView.h"

#include <QPointer>

namespace {
Qt::Alignment ColumnAlignment(const TListView& list, int column) {
    QVariant alignment;
    if (const QTreeWidgetItem* header = list.headerItem())
        alignment = header->data(column, Qt::TextAlignmentRole);
    if (!alignment.isValid() && list.topLevelItemCount() > 0)
        alignment = list.topLevelItem(0)->data(column, Qt::TextAlignmentRole);
    return alignment.isValid() ? Qt::Alignment::fromInt(alignment.toInt()) : Qt::AlignLeft;
}

TPreparePrintProcedure ListProcedure(TListView* list, const QString& title) {
    return [view = QPointer<TListView>(list), title](TPrinterManager& manager) {
        PrepareListViewPrint(view ? DescribeListView(*view) : TListDescription(), title, manager);
    };
}
} // namespace

TListDescription DescribeListView(const TListView& list) {
    TListDescription description;
    for (int c = 0; c < list.columnCount(); ++c)
        description.Columns.push_back(
            {list.columnCaption(c), list.columnWidthOrZero(c), ColumnAlignment(list, c)});
    for (int r = 0; r < list.topLevelItemCount(); ++r) {
        const QTreeWidgetItem* item = list.topLevelItem(r);
        TListRow row;
        for (int c = 0; c < item->columnCount(); ++c)
            row.Cells.push_back(item->text(c));
        row.ImageIndex = TListView::imageIndex(item);
        description.Rows.push_back(std::move(row));
    }
    return description;
}

void Eksport(TListView* list, const QString& title) {
    if (list)
        ExportListToFile(DescribeListView(*list), title);
}

void Wydruk(QWidget* owner, TListView* list, const QString& title) {
    ShowPrintWindow(owner, title, ListProcedure(list, title));
}

void PodgladWydruku(QWidget* owner, TListView* list, const QString& title) {
    ShowPrintPreview(owner, title, ListProcedure(list, title));
}
