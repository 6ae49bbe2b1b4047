#pragma once

#include "trade/Trading.h"
#include "ui/FormBase.h"

#include <QString>
#include <optional>

class QLabel;
class QComboBox;
class QLineEdit;
class QPushButton;
class ProgramState;

// The sale of the purchase lot selected in the main list, or of some of its shares.
class TFormSale : public TFormBase {
    Q_OBJECT
public:
    TFormSale(ProgramState& state, QWidget* parent);

    // The row (its lot) the next opening sells from.
    void SetRow(const trade::SelectedQuote& row) { FRow = row; }

    // The opening: caption, the whole lot proposed, its commission and payout. Runs each time
    // the dialog is shown.
    void FormShow();
    // Recomputation from the share count.
    void EditChange();
    // The sale.
    void Button1Click();

    QComboBox* ComboBoxRodzaj = nullptr; // "Po cenie rynkowej" or the kind of an order
    QLineEdit* Edit = nullptr;
    QLineEdit* Edit1 = nullptr;  // commission
    QLineEdit* Edit2 = nullptr;  // payout
    QLabel* LabelKurs = nullptr; // the price used and the time of its quote
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void EnterPressed();

    ProgramState& FState;
    // The selected row as it was when the command ran.
    trade::SelectedQuote FRow;
};
