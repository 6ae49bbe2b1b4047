#pragma once

#include "ui/FormBase.h"

class QLineEdit;
class QPushButton;
class TFormMain;

// A new portfolio with its name and starting pool of money.
class TFormWallet : public TFormBase {
    Q_OBJECT
public:
    explicit TFormWallet(TFormMain* main);

    // The opening: an empty name and 50000 zł proposed. Runs each time the dialog is shown.
    void FormShow();
    // The check of both fields.
    void EditChange();
    // Adds the portfolio.
    void Button1Click();

    QLineEdit* Edit = nullptr;  // name
    QLineEdit* Edit1 = nullptr; // starting amount
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void EnterPressed();

    TFormMain* FMain;
};
