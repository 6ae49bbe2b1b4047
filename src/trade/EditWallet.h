#pragma once

#include "trade/Wallet.h"

// The name and available funds of the portfolio chosen in the main window.
class TFormEditWallet : public TWalletForm {
    Q_OBJECT
public:
    TFormEditWallet(ProgramState& state, QWidget* parent);

    // The portfolio's name and funds.
    void FormShow() override;
    // The checks of the name and of the amount field.
    void EditChange();
    void Edit1Change();
    // Applies the changes after asking.
    void Button1Click() override;

    bool change = false;     // anything was edited
    bool changeName = false; // the name was edited

private:
    void Check();
};
