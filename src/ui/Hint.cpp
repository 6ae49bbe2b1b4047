/*
 * The tip-of-the-day dialog, tied to ProgramState's settings. Each program-requested show centres
 * it and calls FormActivate, which loads the check box from Settings.Hint and draws a tip.
 * TFormBase also calls FormActivate on every activation, so returning to the window draws another
 * tip. done writes the check box back whichever way the dialog closes.
 */
#include "ui/Hint.h"

#include "state/ProgramState.h"
#include "ui/Dialogs.h"
#include "ui/Pictures.h"
#include "ui/Tips.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>

TFormHint::TFormHint(ProgramState& state, QWidget* parent) : TFormBase(parent), FState(state) {
    setObjectName(QStringLiteral("FormHint"));
    setWindowTitle(QStringLiteral("Brenvo Tarvelio"));

    auto* heading = new QLabel(QStringLiteral("Czy wiesz, że..."), this);
    heading->setObjectName(QStringLiteral("Label1"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    // The note area has a fixed size, and NoFocus keeps the keyboard on the buttons and check box.
    Memo1->setFixedSize(265, 108);
    Memo1->setFocusPolicy(Qt::NoFocus);
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSize(9);
    Memo1->setFont(arial);
    QPalette palette = Memo1->palette();
    palette.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xD9));
    palette.setColor(QPalette::Text, QColor(0, 0, 0x80));
    Memo1->setPalette(palette);
    // A theme's palette must not repaint the yellow note.
    Memo1->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #FFFFD9; color: navy; }"));

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(pictures::HintPicture(40));
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    CheckBox = new QCheckBox(
        QStringLiteral("Pokaż poradę dnia przy następnym uruchomieniu programu"), this);
    CheckBox->setObjectName(QStringLiteral("CheckBox"));

    Button2 = new QPushButton(QStringLiteral("&Następna porada"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Neither button becomes the default when focused; setDefault makes Enter always go to Close.
    Button2->setAutoDefault(false);
    Button1 = new QPushButton(QStringLiteral("&Zamknij"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    Button1->setDefault(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(heading, 0, 0);
    grid->addWidget(Memo1, 1, 0);
    grid->addWidget(picture, 1, 1);
    grid->addWidget(CheckBox, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button2);
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    grid->addLayout(buttons, 3, 0, 1, 2);
    // At least 321 by 208 pixels, computed after the grid is filled, and not resizable.
    setFixedSize(sizeHint().expandedTo(QSize(321, 208)));

    connect(Button2, &QPushButton::clicked, this, &TFormHint::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

void TFormHint::showEvent(QShowEvent* event) {
    TFormBase::showEvent(event);
    if (!event->spontaneous()) {
        ui::CentreOverOwner(this);
        // Together with the activation hook in TFormBase, this can run more than once for one
        // opening; each run draws a fresh tip.
        FormActivate();
        Button1->setFocus();
    }
}

void TFormHint::FormActivate() {
    CheckBox->setChecked(FState.Settings.Hint);
    Button2Click();
}

void TFormHint::Button2Click() {
    // FTip stays -1 until the first draw; tips::Tip turns the drawn number into its text.
    FTip = tips::Draw();
    Memo1->setPlainText(tips::Tip(FTip));
}

void TFormHint::done(int result) {
    // Stored before the base class closes; Close, Escape and the title bar's close button all end
    // in done.
    FState.Settings.Hint = CheckBox->isChecked();
    TFormBase::done(result);
}
