#include "trade/Wallet.h"

#include "app/FormMain.h"
#include "ui/Pictures.h"
#include "platform/Ui.h"
#include "trade/TradeEntry.h"
#include "trade/TradeUi.h"
#include "trade/Trading.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

TFormWallet::TFormWallet(TFormMain* main) : TFormBase(main), FMain(main) {
    setObjectName(QStringLiteral("FormWallet"));
    setWindowTitle(QStringLiteral("Brenvo Tarvelio"));
    Edit = new QLineEdit(this);
    Edit->setObjectName(QStringLiteral("Edit"));
    Edit->setMaxLength(80);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Button1 = trade::DialogButton(this, QStringLiteral("Button1"), QStringLiteral("&Dodaj"));
    Button1->setEnabled(false);
    Button2 = trade::DialogButton(this, QStringLiteral("Button2"), QStringLiteral("&Anuluj"));
    Button3 = trade::DialogButton(this, QStringLiteral("Button3"), QStringLiteral("&Pomoc"));

    QGridLayout* grid = trade::DialogFrame(this, QStringLiteral(" Dodawanie nowego portfela "),
                                           pictures::ToolIcon(pictures::Tool::NewWallet), Button1,
                                           Button2, Button3);
    grid->addWidget(new QLabel(QStringLiteral("Nazwa nowego portfela"), this), 0, 0);
    grid->addWidget(Edit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Pula pieniędzy [zł]"), this), 1, 0);
    grid->addWidget(Edit1, 1, 1);
    grid->setColumnMinimumWidth(1, 220);

    trade::FixSize(this);

    connect(Edit, &QLineEdit::textChanged, this, &TFormWallet::EditChange);
    connect(Edit1, &QLineEdit::textChanged, this, &TFormWallet::EditChange);
    connect(Edit, &QLineEdit::returnPressed, this, &TFormWallet::EnterPressed);
    connect(Edit1, &QLineEdit::returnPressed, this, &TFormWallet::EnterPressed);
    connect(Button1, &QPushButton::clicked, this, &TFormWallet::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button3, &QPushButton::clicked, this,
            [] { trade::OpenHelp(QStringLiteral("Portfel")); });
}

void TFormWallet::showEvent(QShowEvent* event) {
    TFormBase::showEvent(event);
    if (!event->spontaneous()) {
        trade::CentreOnScreen(this);
        FormShow();
    }
}

void TFormWallet::FormShow() {
    Edit->clear();
    Edit1->setText(FMain->Separator == QLatin1Char('.') ? QStringLiteral("50000.00")
                                                        : QStringLiteral("50000,00"));
    Edit->setFocus();
}

void TFormWallet::EditChange() {
    Button1->setEnabled(trade::WalletEntryValid(Edit->text(), Edit1->text()));
}

void TFormWallet::EnterPressed() {
    if (Button1->isEnabled())
        Button1Click();
}

void TFormWallet::Button1Click() {
    if (!Button1->isEnabled())
        return;
    const QString name = trade::StoredWalletName(Edit->text());
    const std::optional<double> amount = trade::ParseAmount(Edit1->text());
    if (!trade::WalletEntryValid(name, Edit1->text()) || !amount)
        return;
    TDataBase& db = *FMain->DataBase;
    if (trade::FindWallet(db, name) > 0) {
        platform::MessageBox(QStringLiteral("Portfel o takiej nazwie już istnieje"),
                             platform::Icon::Error);
        return;
    }
    if (!db.AddWallet(name, *amount))
        return; // the table is full; the database has told the user
    // The menu and the chooser are rebuilt from the database so that they stay in step with it.
    FMain->RebuildPortfolios();
    trade::ShowPortfolio(*FMain, FMain->ComboBox->count() - 1);
    Edit->clear();
    accept();
}
