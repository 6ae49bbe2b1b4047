#pragma once

#include "ui/FormBase.h"

class QLineEdit;
class QPushButton;
class TFormMain;

// The name and available funds of the portfolio chosen in the main window.
class TFormEditWallet : public TFormBase {
    Q_OBJECT
public:
    explicit TFormEditWallet(TFormMain* main);

    // The opening: the portfolio's name and funds. Runs each time the dialog is shown.
    void FormShow();
    // The checks of the name and of the amount field.
    void EditChange();
    void Edit1Change();
    // Applies the changes after asking.
    void Button1Click();

    QLineEdit* Edit = nullptr;  // name
    QLineEdit* Edit1 = nullptr; // available funds
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;

    bool change = false;     // anything was edited
    bool changeName = false; // the name was edited

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Check();
    void EnterPressed();

    TFormMain* FMain;
};
