#include "ui/Mnemonics.h"

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>
#include <QShortcutEvent>
#include <QToolButton>

TMnemonicResolver::TMnemonicResolver(QWidget* window) : QObject(window), FWindow(window) {
    for (QToolButton* button : window->findChildren<QToolButton*>())
        button->installEventFilter(this);
    if (auto* main = qobject_cast<QMainWindow*>(window))
        main->menuBar()->installEventFilter(this);
}

bool TMnemonicResolver::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Shortcut)
        return QObject::eventFilter(watched, event);
    const auto* shortcut = static_cast<QShortcutEvent*>(event);
    const QKeySequence key = shortcut->key();
    // An Alt letter belongs to the first visible tool button that carries it. When that button
    // is disabled the letter does nothing: it must not fall through to another button that
    // shares it ("&Zakup" disabled must not reach "&Zlikwiduj").
    for (QToolButton* button : FWindow->findChildren<QToolButton*>())
        if (button->isVisible() && QKeySequence::mnemonic(button->text()) == key) {
            if (button->isEnabled())
                button->animateClick();
            return true;
        }
    if (!shortcut->isAmbiguous())
        return QObject::eventFilter(watched, event);
    if (auto* main = qobject_cast<QMainWindow*>(FWindow))
        for (QAction* menu : main->menuBar()->actions())
            if (menu->isEnabled() && menu->isVisible() &&
                QKeySequence::mnemonic(menu->text()) == key) {
                main->menuBar()->setActiveAction(menu);
                return true;
            }
    return true; // nothing enabled carries the letter: nothing happens
}
