#pragma once

#include "ui/FormBase.h"

#include <QString>
#include <optional>

class QLineEdit;
class QPushButton;
class TFormMain;

// The sale of the purchase lot selected in the main list, or of some of its shares.
class TFormSale : public TFormBase {
    Q_OBJECT
public:
    explicit TFormSale(TFormMain* main);

    // The opening: caption, the whole lot proposed, its commission and payout. Runs each time
    // the dialog is shown.
    void FormShow();
    // Recomputation from the share count.
    void EditChange();
    // The sale.
    void Button1Click();

    QLineEdit* Edit = nullptr;
    QLineEdit* Edit1 = nullptr; // commission
    QLineEdit* Edit2 = nullptr; // payout
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void EnterPressed();

    TFormMain* FMain;
    // The selected row as it was when the dialog opened.
    QString FCompany;
    QString FLot;
    QString FWallet;
    std::optional<double> FPrice;
    std::optional<int> FHeld;
};
