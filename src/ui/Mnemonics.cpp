/*
 * Removes repeated Alt+letter marks in a window. For a QMainWindow, the menu bar's letters are
 * reserved first. Tool buttons are then visited in findChildren order: the first to claim a letter
 * keeps it, and any later one has its text rewritten without the marker by WithoutMnemonic.
 */
#include "ui/Mnemonics.h"

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenuBar>
#include <QSet>
#include <QToolButton>

namespace ui {

namespace {

// The text without the '&' that marks its letter ("&&" stays a plain '&').
QString WithoutMnemonic(const QString& text) {
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            // "A&&B" gives "A&B", "&Plik" gives "Plik", and a lone '&' at the end is dropped.
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
                plain += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        plain += text[i];
    }
    return plain;
}

} // namespace

void DropRepeatedMnemonics(QWidget* window) {
    QSet<int> taken;
    // Only a main window has menu letters reserved; in any other widget the buttons alone compete.
    if (auto* main = qobject_cast<QMainWindow*>(window))
        for (const QAction* menu : main->menuBar()->actions()) {
            const QKeySequence key = QKeySequence::mnemonic(menu->text());
            if (!key.isEmpty())
                taken.insert(key[0].toCombined());
        }
    // findChildren order decides which button counts as the earlier one and keeps the letter.
    for (QToolButton* button : window->findChildren<QToolButton*>()) {
        const QKeySequence key = QKeySequence::mnemonic(button->text());
        if (key.isEmpty())
            continue;
        if (taken.contains(key[0].toCombined()))
            button->setText(WithoutMnemonic(button->text()));
        else
            taken.insert(key[0].toCombined());
    }
}

} // namespace ui
