#include "trade/EditWallet.h"

#include "app/FormMain.h"
#include "ui/Pictures.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"
#include "trade/TradeEntry.h"
#include "trade/TradeUi.h"
#include "trade/Trading.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

TFormEditWallet::TFormEditWallet(TFormMain* main) : TFormBase(main), FMain(main) {
    setObjectName(QStringLiteral("FormEditWallet"));
    Edit = new QLineEdit(this);
    Edit->setObjectName(QStringLiteral("Edit"));
    Edit->setMaxLength(80);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Button1 = trade::DialogButton(this, QStringLiteral("Button1"), QStringLiteral("&Zmień"));
    Button1->setEnabled(false);
    Button2 = trade::DialogButton(this, QStringLiteral("Button2"), QStringLiteral("&Anuluj"));
    Button3 = trade::DialogButton(this, QStringLiteral("Button3"), QStringLiteral("&Pomoc"));

    QGridLayout* grid = trade::DialogFrame(this, QStringLiteral(" Edycja parametrów portfela "),
                                           pictures::ToolIcon(pictures::Tool::EditWallet), Button1,
                                           Button2, Button3);
    grid->addWidget(new QLabel(QStringLiteral("Nazwa portfela"), this), 0, 0);
    grid->addWidget(Edit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Pula pieniędzy [zł]"), this), 1, 0);
    grid->addWidget(Edit1, 1, 1);
    grid->setColumnMinimumWidth(1, 220);

    trade::FixSize(this);

    connect(Edit, &QLineEdit::textChanged, this, &TFormEditWallet::EditChange);
    connect(Edit1, &QLineEdit::textChanged, this, &TFormEditWallet::Edit1Change);
    connect(Edit, &QLineEdit::returnPressed, this, &TFormEditWallet::EnterPressed);
    connect(Edit1, &QLineEdit::returnPressed, this, &TFormEditWallet::EnterPressed);
    connect(Button1, &QPushButton::clicked, this, &TFormEditWallet::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button3, &QPushButton::clicked, this,
            [] { trade::OpenHelp(QStringLiteral("EdycjaPortfel")); });
}

void TFormEditWallet::showEvent(QShowEvent* event) {
    TFormBase::showEvent(event);
    if (!event->spontaneous()) {
        trade::CentreOnScreen(this);
        FormShow();
    }
}

void TFormEditWallet::FormShow() {
    Edit->setText(FMain->ComboBox->currentText());
    Edit1->setText(platform::FormatFixed(FMain->Capital));
    setWindowTitle(Edit->text());
    Check();
    // Filling the fields is not an edit.
    change = false;
    changeName = false;
}

void TFormEditWallet::Check() {
    Button1->setEnabled(trade::WalletEntryValid(Edit->text(), Edit1->text()));
}

void TFormEditWallet::EditChange() {
    Check();
    change = true;
    changeName = true;
}

void TFormEditWallet::Edit1Change() {
    Check();
    change = true;
}

void TFormEditWallet::EnterPressed() {
    if (Button1->isEnabled())
        Button1Click();
}

void TFormEditWallet::Button1Click() {
    if (!Button1->isEnabled())
        return;
    TDataBase& db = *FMain->DataBase;
    const int position = FMain->ComboBox->currentIndex();
    const int wallet = trade::WalletAt(FMain->ComboBox, position);
    const QString name = trade::StoredWalletName(Edit->text());
    const std::optional<double> amount = trade::ParseAmount(Edit1->text());
    if (wallet < 1 || wallet > db.GetWalletCount() ||
        !trade::WalletEntryValid(name, Edit1->text()) || !amount) {
        reject();
        return;
    }
    if (changeName && trade::FindWallet(db, name) > 0) {
        platform::MessageBox(QStringLiteral("Portfel o takiej nazwie już istnieje"),
                             platform::Icon::Error);
        return;
    }
    if (change && platform::MessageBox(QStringLiteral("Czy chcesz zapamiętać wprowadzone "
                                                      "modyfikacje?"),
                                       platform::Icon::Question, platform::Buttons::YesNo,
                                       windowTitle()) == platform::Answer::Yes) {
        const QString oldName = db.GetWallet(wallet).Name;
        trade::UpdateWalletAndLots(db, wallet, oldName, name, *amount);
        // The menu and the chooser are rebuilt from the database, the portfolio stays chosen.
        FMain->RebuildPortfolios();
        trade::ShowPortfolio(*FMain, position);
    }
    accept();
}
