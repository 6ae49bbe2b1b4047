#include "WidgetSupport.h"

#include "ui/TableView.h"

#include <QApplication>
#include <QKeyEvent>

namespace testing_support {

void typeText(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    if (text.isEmpty()) {
        QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QApplication::sendEvent(edit, &backspace);
        return;
    }
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(edit, &press);
    }
}

int FindRow(const TTableView* list, const QString& text, int column, int occurrence) {
    for (int i = 0; i < list->rowCount(); ++i)
        if (list->cell(i, column) == text && occurrence-- == 0)
            return i;
    return -1;
}

} // namespace testing_support
