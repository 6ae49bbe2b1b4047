/*
 * Implements the shared portfolio form and the dialog that adds a portfolio. The base constructor
 * builds the frame from a Look (captions, picture, help topic), places the name and money fields,
 * and sends Enter in either field to the confirm action only while the confirm button is enabled.
 * Each programmatic show centres the dialog and calls FormShow, which the subclass uses to fill
 * the fields. TFormWallet re-checks both fields on every edit to enable the confirm button. On
 * confirm it rejects a name already in use, adds the portfolio, refreshes the program state and
 * chooses the new portfolio.
 */
#include "trade/Wallet.h"

#include "platform/Ui.h"
#include "state/ProgramState.h"
#include "trade/TradeEntry.h"
#include "trade/TradeUi.h"
#include "trade/Trading.h"
#include "ui/Dialogs.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

TWalletForm::TWalletForm(ProgramState& state, QWidget* parent, const Look& look)
    : TFormBase(parent), FState(state) {
    setObjectName(QString::fromLatin1(look.objectName));
    Edit = new QLineEdit(this);
    Edit->setObjectName(QStringLiteral("Edit"));
    Edit->setMaxLength(80);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Button1 = trade::DialogButton(this, QStringLiteral("Button1"), QString::fromUtf8(look.confirm));
    // Disabled until EditChange finds a valid name and amount.
    Button1->setEnabled(false);
    Button2 = trade::DialogButton(this, QStringLiteral("Button2"), QStringLiteral("&Anuluj"));
    Button3 = trade::DialogButton(this, QStringLiteral("Button3"), QStringLiteral("&Pomoc"));

    QGridLayout* grid =
        trade::DialogFrame(this, QString::fromUtf8(look.group), pictures::ToolIcon(look.picture),
                           Button1, Button2, Button3);
    grid->addWidget(new QLabel(QString::fromUtf8(look.nameCaption), this), 0, 0);
    grid->addWidget(Edit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Pula pieniędzy [zł]"), this), 1, 0);
    grid->addWidget(Edit1, 1, 1);
    // Widens the field column beyond the 150 pixels DialogFrame sets.
    grid->setColumnMinimumWidth(1, 220);

    trade::FixSize(this);

    connect(Edit, &QLineEdit::returnPressed, this, &TWalletForm::EnterPressed);
    connect(Edit1, &QLineEdit::returnPressed, this, &TWalletForm::EnterPressed);
    // The lambda drops the clicked argument and calls the virtual Button1Click, so the subclass's
    // override runs.
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // The topic is copied into a QString, so the lambda does not keep the Look, which is only
    // passed by reference to the constructor.
    connect(Button3, &QPushButton::clicked, this,
            [topic = QString::fromLatin1(look.helpTopic)] { trade::OpenHelp(topic); });
}

void TWalletForm::showEvent(QShowEvent* event) {
    TFormBase::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore after minimising;
    // skipping them keeps what the user typed.
    if (!event->spontaneous()) {
        ui::CentreOverOwner(this);
        FormShow();
    }
}

void TWalletForm::EnterPressed() {
    // Enter does nothing while the entry is invalid.
    if (Button1->isEnabled())
        Button1Click();
}

TFormWallet::TFormWallet(ProgramState& state, QWidget* parent)
    : TWalletForm(state, parent,
                  {"FormWallet", " Dodawanie nowego portfela ", "Nazwa nowego portfela", "&Dodaj",
                   "Portfel", pictures::Tool::NewWallet}) {
    setWindowTitle(QStringLiteral("Brenvo Tarvelio"));
    connect(Edit, &QLineEdit::textChanged, this, &TFormWallet::EditChange);
    connect(Edit1, &QLineEdit::textChanged, this, &TFormWallet::EditChange);
}

void TFormWallet::FormShow() {
    Edit->clear();
    // The proposed amount uses the state's decimal separator: "50000.00" when it is '.',
    // "50000,00" otherwise.
    Edit1->setText(FState.Separator == QLatin1Char('.') ? QStringLiteral("50000.00")
                                                        : QStringLiteral("50000,00"));
    Edit->setFocus();
}

void TFormWallet::EditChange() {
    Button1->setEnabled(trade::WalletEntryValid(Edit->text(), Edit1->text()));
}

void TFormWallet::Button1Click() {
    // The same check as EnterPressed, repeated because the button's click also arrives here.
    if (!Button1->isEnabled())
        return;
    // The name is checked and stored in the form StoredWalletName gives it, which is also how it
    // is compared with existing portfolios.
    const QString name = trade::StoredWalletName(Edit->text());
    const std::optional<double> amount = trade::ParseAmount(Edit1->text());
    // An amount that does not parse ends the action silently; the dialog stays open.
    if (!trade::WalletEntryValid(name, Edit1->text()) || !amount)
        return;
    TDataBase& db = FState.DataBase();
    // FindWallet compares names exactly; on a duplicate the dialog stays open with its fields as
    // typed.
    if (trade::FindWallet(db, name) > 0) {
        platform::MessageBox(QStringLiteral("Portfel o takiej nazwie już istnieje"),
                             platform::Icon::Error);
        return;
    }
    if (!db.AddWallet(name, *amount))
        return; // the table is full; the database has told the user
    // The menu and the chooser are rebuilt from the database; the new portfolio is chosen.
    FState.NotifyWalletsChanged();
    // The new portfolio is taken to be the last one, whose number equals the portfolio count.
    FState.ChooseWallet(db.GetWalletCount());
    Edit->clear();
    accept();
}
