#pragma once

#include <QList>
#include <QStringList>
#include <QTreeView>

// A report-style list over a table model: one level of rows, whole rows selected one at a
// time, fixed columns whose width 0 hides them, readable default widths. The rows and their
// pictures come from the model (the picture's index under ImageIndexRole of column 0).
class TTableView : public QTreeView {
    Q_OBJECT
public:
    static constexpr int ImageIndexRole = Qt::UserRole + 1;

    explicit TTableView(QWidget* parent = nullptr);
    void setModel(QAbstractItemModel* model) override;

    // The design default width of each column and a typical value of its cells. A width set
    // later that equals the default grows to show the caption and the typical value whole in
    // the fonts in use; the user's own widths are kept as they are.
    void setColumnDefaults(const QList<int>& widths, const QStringList& typical = {});
    // Width in pixels; 0 hides the column, as the stored layouts expect.
    void setColumnWidthOrHide(int column, int width);
    int columnWidthOrZero(int column) const;

    int rowCount() const;
    int columnCount() const;
    QString cell(int row, int column) const;
    int imageIndex(int row) const;
    QString columnCaption(int column) const;
    // The selected row, -1 when none; selecting -1 clears the selection.
    int selectedRow() const;
    void selectRow(int row);

signals:
    void headerClicked(int column);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The name column stays in view when the list scrolls sideways: a second view of the same
    // rows and selection, showing the first column only, over the left edge.
    void placeFrozen();
    QTreeView* FFrozen = nullptr;
    QList<int> FDefaultWidths;
    QStringList FTypical;
};

namespace ui {
// The look and behaviour every report list shares (QTreeWidget lists too).
void SetUpReportView(QTreeView* view);
// Shows a column at a readable width (see TTableView::setColumnDefaults) or hides it (0).
void SetColumnWidthOrHide(QTreeView* view, int column, int width, int designDefault,
                          const QString& typical);
} // namespace ui
