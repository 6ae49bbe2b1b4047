/*
 * Helpers that build and style the widgets the trading and portfolio dialogs share: a portfolio
 * chooser filled from the program state, read-only fields for derived amounts with a red alarm
 * colour, red error frames, buttons that Enter does not press on its own, a row of report buttons
 * and the common dialog frame. Each widget is created with the given parent, so it is deleted with
 * that parent. A dialog is built in order: DialogFrame first, then its fields go into the returned
 * grid, then FixSize once everything is in place.
 */
#include "trade/TradeUi.h"

#include "platform/Ui.h"
#include "state/ProgramState.h"
#include "ui/Dialogs.h"
#include "ui/Help.h"
#include "ui/ListView.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace trade {

// A negative position is what an empty chooser or one with nothing selected reports as its current
// index, so it maps to the all-portfolios number 0.
int WalletAt(const QComboBox* chooser, int position) {
    if (position < 0)
        return 0;
    const QVariant number = chooser->itemData(position);
    // Items added by FillWalletChooser always carry data, so the position is returned only for
    // items added without it.
    return number.isValid() ? number.toInt() : position;
}

void FillWalletChooser(QComboBox* chooser, const ProgramState& state, WalletChoice choice) {
    // Blocking signals keeps listeners from reacting to the cleared chooser and to each item as it
    // is added; they see only the finished list.
    const QSignalBlocker block(chooser);
    chooser->clear();
    // The all-portfolios item carries 0, the same number WalletAt returns when nothing is chosen.
    if (choice == WalletChoice::WithAll)
        chooser->addItem(QStringLiteral("Moje wszystkie inwestycje"), 0);
    else
        chooser->setPlaceholderText(QStringLiteral("Wybierz portfel"));
    for (const ProgramState::WalletEntry& wallet : state.Wallets())
        chooser->addItem(wallet.name, wallet.number);
    // findData gives -1 when no item carries the state's number, for example when the state shows
    // all portfolios (0) and the chooser lists only real ones.
    const int at = chooser->findData(state.Wallet());
    // With WithAll, a -1 becomes 0 and selects "Moje wszystkie inwestycje"; otherwise -1 leaves
    // the chooser empty, showing its placeholder.
    chooser->setCurrentIndex(choice == WalletChoice::WithAll ? std::max(0, at) : at);
}

void OpenHelp(const QString& topic) {
    ui::OpenHelp(topic);
}

QLineEdit* DerivedField(QWidget* parent, const QString& name, bool bold) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setReadOnly(true);
    // ClickFocus keeps the field out of the Tab order while still letting the user click in and
    // copy.
    field->setFocusPolicy(Qt::ClickFocus);
    QPalette palette = field->palette();
    // Painting the base in the window colour makes the read-only field look greyed.
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    // Text is set to black explicitly so that SetAlarm's black matches the starting colour.
    palette.setColor(QPalette::Text, Qt::black);
    field->setPalette(palette);
    if (bold) {
        QFont font = field->font();
        font.setBold(true);
        field->setFont(font);
    }
    return field;
}

void SetAlarm(QLineEdit* field, bool red) {
    QPalette palette = field->palette();
    // Only the Text role changes, so the greyed base set by DerivedField stays.
    palette.setColor(QPalette::Text, red ? Qt::red : Qt::black);
    field->setPalette(palette);
}

void MarkField(QLineEdit* field, const QString& hint) {
    // An empty style sheet removes the red frame; the tooltip is cleared by the same empty hint.
    field->setStyleSheet(hint.isEmpty() ? QString()
                                        : QStringLiteral("QLineEdit { border: 1px solid red; }"));
    field->setToolTip(hint);
}

QPushButton* DialogButton(QWidget* parent, const QString& name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // With both off, Enter inside a dialog does not click this button; the portfolio forms handle
    // Enter through returnPressed instead.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setMinimumWidth(80);
    return button;
}

ReportButtons MakeReportButtons(QWidget* parent, const QString& helpCaption) {
    ReportButtons b;
    b.exportList = DialogButton(parent, QStringLiteral("Button1"), QStringLiteral("&Eksportuj"));
    b.print = DialogButton(parent, QStringLiteral("Button2"), QStringLiteral("&Drukuj"));
    b.preview = DialogButton(parent, QStringLiteral("Button3"), QStringLiteral("P&odgląd"));
    b.help = DialogButton(parent, QStringLiteral("Button4"), helpCaption);
    b.close = DialogButton(parent, QStringLiteral("Button5"), QStringLiteral("&Zamknij"));
    b.row = new QHBoxLayout; // owned by the layout that takes it
    // The stretch before the buttons pushes all five to the right edge.
    b.row->addStretch(1);
    for (QPushButton* button : {b.exportList, b.print, b.preview, b.help, b.close})
        b.row->addWidget(button);
    return b;
}

QGridLayout* DialogFrame(QWidget* dialog, const QString& groupCaption, const QIcon& picture,
                         QPushButton* button1, QPushButton* button2, QPushButton* button3) {
    auto* outer = new QVBoxLayout(dialog);
    auto* top = new QHBoxLayout;
    auto* group = new QGroupBox(groupCaption, dialog);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(group);
    // A minimum width for the field column; a dialog may raise it after the frame is built.
    grid->setColumnMinimumWidth(1, 150);
    top->addWidget(group, 1);
    auto* image = new QLabel(dialog);
    image->setObjectName(QStringLiteral("Image1"));
    image->setPixmap(picture.pixmap(48, 48));
    image->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    // 56 pixels leaves a margin around the 48-pixel picture.
    image->setMinimumWidth(56);
    top->addWidget(image);
    outer->addLayout(top);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // The buttons follow a stretch, so they sit at the right edge in the order given.
    for (QPushButton* b : {button1, button2, button3})
        if (b) // a dialog with fewer buttons passes null for the others
            buttons->addWidget(b);
    outer->addLayout(buttons);
    return grid;
}

void FixSize(QWidget* dialog) {
    // The dialog is fixed at its size hint at the time of the call, so widgets added afterwards do
    // not resize it.
    dialog->setFixedSize(dialog->sizeHint());
}

} // namespace trade
