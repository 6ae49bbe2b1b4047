#pragma once

#include "ui/FormBase.h"
#include "ui/Pictures.h"

class QLineEdit;
class QPushButton;
class ProgramState;

// The form the portfolio dialogs share: a name, a pool of money and the three buttons; Enter
// in a field confirms when the confirm button is enabled.
class TWalletForm : public TFormBase {
    Q_OBJECT
public:
    // Fills the fields. Runs each time the dialog is shown.
    virtual void FormShow() = 0;
    // Applies the form.
    virtual void Button1Click() = 0;

    QLineEdit* Edit = nullptr;  // name
    QLineEdit* Edit1 = nullptr; // pool of money
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;

protected:
    struct Look {
        const char* objectName;
        const char* group;       // caption of the group box
        const char* nameCaption; // caption of the name field
        const char* confirm;     // caption of Button1
        const char* helpTopic;
        pictures::Tool picture;
    };
    TWalletForm(ProgramState& state, QWidget* parent, const Look& look);
    void showEvent(QShowEvent* event) override;
    void EnterPressed();

    ProgramState& FState;
};

// A new portfolio with its name and starting pool of money.
class TFormWallet : public TWalletForm {
    Q_OBJECT
public:
    TFormWallet(ProgramState& state, QWidget* parent);

    // An empty name and 50000 zł proposed.
    void FormShow() override;
    // The check of both fields.
    void EditChange();
    // Adds the portfolio.
    void Button1Click() override;
};
