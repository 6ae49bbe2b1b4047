#pragma once

#include "trade/Trading.h"
#include "ui/FormBase.h"

#include <QString>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ProgramState;

// The purchase of shares of the company selected in the main list: the amount to invest or the
// share count, the portfolio, and the cost with the commission.
class TFormPurchase : public TFormBase {
    Q_OBJECT
public:
    TFormPurchase(ProgramState& state, QWidget* parent);

    // The row the next opening buys from.
    void SetRow(const trade::SelectedQuote& row) { FRow = row; }
    // Whether the funds buy at least one share of the row's company; tells the user when not.
    bool SprawdzCzyMoznaKupic();

    // The opening: caption, portfolios, the largest affordable count and its cost. Runs each
    // time the dialog is shown.
    void FormShow();
    // Recomputation from the share count.
    void EditChange();
    // Recomputation from the amount to invest; the amount being typed is kept as typed.
    void EditKwotaInwChange();
    // A portfolio chosen: the main window switches to it and the funds are checked again.
    void ComboBoxChange();
    // The purchase.
    void Button1Click();

    QComboBox* ComboBoxRodzaj = nullptr; // "Po cenie rynkowej" or the kind of an order
    QLineEdit* EditKwotaInw = nullptr;
    QLineEdit* Edit = nullptr;
    QComboBox* ComboBox = nullptr;
    QLineEdit* Edit1 = nullptr;  // required amount
    QLineEdit* Edit2 = nullptr;  // commission
    QLabel* LabelKurs = nullptr; // the price used and the time of its quote
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;

    // While true every recomputation copies the required amount into the amount field.
    bool MoznaZmienicKwoteInw = true;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void EnterPressed();

    ProgramState& FState;
    // The selected row as it was when the command ran, so that a refresh of the list under
    // the open dialog cannot change what is being bought.
    trade::SelectedQuote FRow;
};
