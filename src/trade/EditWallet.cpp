/*
 * Edits the chosen portfolio's name and funds on top of TWalletForm. FormShow fills both fields
 * and clears the edit flags. Typing in either field rechecks the entries and sets the flags, and
 * Button1Click reads those flags to decide whether to test the name for duplicates and whether to
 * ask before saving. A save rewrites the portfolio and its lots, then has the state rebuild its
 * wallet lists.
 */
#include "trade/EditWallet.h"

#include "platform/Numbers.h"
#include "platform/Ui.h"
#include "state/ProgramState.h"
#include "trade/TradeEntry.h"
#include "trade/TradeUi.h"
#include "trade/Trading.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

TFormEditWallet::TFormEditWallet(ProgramState& state, QWidget* parent)
    : TWalletForm(state, parent,
                  {"FormEditWallet", " Edycja parametrów portfela ", "Nazwa portfela", "&Zmień",
                   "EdycjaPortfel", pictures::Tool::EditWallet}) {
    connect(Edit, &QLineEdit::textChanged, this, &TFormEditWallet::EditChange);
    connect(Edit1, &QLineEdit::textChanged, this, &TFormEditWallet::Edit1Change);
}

void TFormEditWallet::FormShow() {
    const int wallet = FState.Wallet();
    // A wallet number below 1 means none is chosen, so the name field starts empty.
    Edit->setText(wallet > 0 ? FState.DataBase().GetWallet(wallet).Name : QString());
    Edit1->setText(platform::FormatFixed(FState.Capital()));
    setWindowTitle(Edit->text());
    Check();
    // Filling the fields is not an edit.
    change = false;
    // Both flags are reset after the setText calls, because those calls fire the textChanged slots
    // that set them.
    changeName = false;
}

void TFormEditWallet::Check() {
    Button1->setEnabled(trade::WalletEntryValid(Edit->text(), Edit1->text()));
}

void TFormEditWallet::EditChange() {
    Check();
    change = true;
    // A name edit sets both flags, since renaming is also a change to save.
    changeName = true;
}

void TFormEditWallet::Edit1Change() {
    Check();
    change = true;
}

void TFormEditWallet::Button1Click() {
    // The method returns without effect while Check keeps the button disabled.
    if (!Button1->isEnabled())
        return;
    TDataBase& db = FState.DataBase();
    const int wallet = FState.Wallet();
    const QString name = trade::StoredWalletName(Edit->text());
    const std::optional<double> amount = trade::ParseAmount(Edit1->text());
    // An out-of-range wallet number, or entries that no longer pass validation, rejects the dialog
    // and saves nothing.
    if (wallet < 1 || wallet > db.GetWalletCount() ||
        !trade::WalletEntryValid(name, Edit1->text()) || !amount) {
        reject();
        return;
    }
    // The duplicate test runs only after a name edit, so an unchanged name does not match the
    // portfolio itself; after the message the dialog stays open.
    if (changeName && trade::FindWallet(db, name) > 0) {
        platform::MessageBox(QStringLiteral("Portfel o takiej nazwie już istnieje"),
                             platform::Icon::Error);
        return;
    }
    // With nothing edited, or after a No, the dialog is accepted and nothing is written.
    if (change && platform::MessageBox(QStringLiteral("Czy chcesz zapamiętać wprowadzone "
                                                      "modyfikacje?"),
                                       platform::Icon::Question, platform::Buttons::YesNo,
                                       windowTitle()) == platform::Answer::Yes) {
        // The old name is read before the update replaces it.
        const QString oldName = db.GetWallet(wallet).Name;
        trade::UpdateWalletAndLots(db, wallet, oldName, name, *amount);
        // The menu and the chooser are rebuilt from the database, the portfolio stays chosen.
        FState.NotifyWalletsChanged();
        FState.ChooseWallet(wallet);
    }
    accept();
}
