/*
 * Reads a tree view into a list description and hands it to the export and to the print windows.
 * For printing, ListProcedure wraps the view in a procedure that describes it again each time the
 * document is built, so the printout shows the list as it is at that moment.
 */
#include "print/ListPrint.h"

#include "print/ListExport.h"
#include "print/PrintWindow.h"
#include "print/PrinterObjectsEx.h"
#include "ui/TableView.h"

#include <QPointer>

namespace {
Qt::Alignment ColumnAlignment(const QAbstractItemModel& model, int column) {
    QVariant alignment = model.headerData(column, Qt::Horizontal, Qt::TextAlignmentRole);
    // Without a header alignment, the first row's alignment stands for the whole column. An empty
    // model, or no alignment anywhere, gives left alignment.
    if (!alignment.isValid() && model.rowCount() > 0)
        alignment = model.index(0, column).data(Qt::TextAlignmentRole);
    return alignment.isValid() ? Qt::Alignment::fromInt(alignment.toInt()) : Qt::AlignLeft;
}

TPreparePrintProcedure ListProcedure(QTreeView* list, const QString& title,
                                     const QStringList& sums) {
    // The QPointer becomes null when the view is destroyed; the procedure then prints an empty
    // description instead of reading a destroyed widget.
    return [view = QPointer<QTreeView>(list), title, sums](TPrinterManager& manager) {
        PrepareListViewPrint(view ? DescribeListView(*view) : TListDescription(), title, manager,
                             sums);
    };
}
} // namespace

TListDescription DescribeListView(const QTreeView& list) {
    TListDescription description;
    const QAbstractItemModel* model = list.model();
    if (!model)
        return description;
    const int columns = model->columnCount();
    for (int c = 0; c < columns; ++c)
        description.Columns.push_back({model->headerData(c, Qt::Horizontal).toString(),
                                       list.isColumnHidden(c) ? 0 : list.columnWidth(c),
                                       ColumnAlignment(*model, c)});
    for (int r = 0; r < model->rowCount(); ++r) {
        TListRow row;
        // A row ends at its last cell: rows of fewer cells than the list has columns stay so.
        int cells = 0;
        for (int c = 0; c < columns; ++c) {
            const QVariant text = model->index(r, c).data();
            row.Cells.push_back(text.toString());
            // Only cells with valid data extend the row. With five columns and data in the first
            // three, cells is 3 and the two trailing empty strings are dropped, while an invalid
            // cell between valid ones stays as an empty string.
            if (text.isValid())
                cells = c + 1;
        }
        row.Cells.resize(cells);
        const QVariant image = model->index(r, 0).data(TTableView::ImageIndexRole);
        row.ImageIndex = image.isValid() ? image.toInt() : -1;
        description.Rows.push_back(std::move(row));
    }
    return description;
}

void Eksport(QTreeView* list, const QString& title) {
    if (list)
        ExportListToFile(DescribeListView(*list), title);
}

void Wydruk(QWidget* owner, QTreeView* list, const QString& title, const QStringList& sums) {
    ShowPrintWindow(owner, title, ListProcedure(list, title, sums));
}

void PodgladWydruku(QWidget* owner, QTreeView* list, const QString& title,
                    const QStringList& sums) {
    ShowPrintPreview(owner, title, ListProcedure(list, title, sums));
}
