/*
 * Restyles each cell just before it is drawn. The base class fills the option from the model, and
 * the cell's display text is replaced by what platform::ShowCell makes of it. In the columns given
 * through setGainColumns, a nonzero parsed value colours the text. ui::SetGainColumns reaches the
 * delegate through the view's item delegate.
 */
#include "ui/AmountDelegate.h"

#include "platform/Numbers.h"

#include <QTreeView>

void TAmountDelegate::initStyleOption(QStyleOptionViewItem* option,
                                      const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // Only cells with display text are changed; any other cell keeps the option as the base class
    // filled it.
    if (!(option->features & QStyleOptionViewItem::HasDisplay))
        return;
    // The shown form is computed first, but the gain test below parses option->text, which still
    // holds the stored model text.
    const QString shown = platform::ShowCell(option->text);
    if (FGainColumns.contains(index.column())) {
        bool ok = false;
        const double value = platform::ParseNumber(option->text, &ok);
        // A parsed -12.5 turns the text red and 7 turns it green; zero or text that does not parse
        // keeps the palette's usual colour.
        if (ok && value != 0)
            option->palette.setColor(QPalette::Text,
                                     value > 0 ? QColor(0, 128, 0) : QColor(192, 0, 0));
    }
    option->text = shown;
}

namespace ui {

void SetGainColumns(QTreeView* view, QSet<int> columns) {
    // Does nothing when the view's delegate is not a TAmountDelegate.
    if (auto* delegate = qobject_cast<TAmountDelegate*>(view->itemDelegate()))
        delegate->setGainColumns(std::move(columns));
}

} // namespace ui
