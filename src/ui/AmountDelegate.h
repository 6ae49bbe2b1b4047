#pragma once

#include <QSet>
#include <QStyledItemDelegate>

class QTreeView;

// How a report list draws its cells: amounts grouped the Polish way ("1 234 567,89", with
// non-breaking spaces), stored dates in the user's short date format, and in the columns of
// gains and losses a positive number green and a negative one red. Only the drawing changes:
// the model's text stays as stored, so sorting and exports read it as it is.
class TAmountDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void setGainColumns(QSet<int> columns) { FGainColumns = std::move(columns); }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    QSet<int> FGainColumns;
};

namespace ui {
// The columns of a report list (set up by SetUpReportView) that show a gain or a loss.
void SetGainColumns(QTreeView* view, QSet<int> columns);
} // namespace ui
