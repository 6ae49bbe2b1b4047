#pragma once

#include "platform/Http.h"
#include "trade/Editing.h"
#include "ui/FormBase.h"

class ProgramState;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The correction of a recorded purchase or sale: date, price, share count (purchases only) and
// portfolio; the commission and amount are recomputed with the current settings and the money
// moves between the portfolios concerned. A record whose portfolio no longer exists is refused:
// exec() tells the user and returns Rejected without showing the dialog.
class TFormInformation : public TFormBase {
    Q_OBJECT
public:
    TFormInformation(ProgramState& state, const trade::EditTarget& target,
                     QWidget* parent = nullptr);

    int exec() override;
    // Whether the record can be corrected (otherwise the reason is in refusal()).
    bool ready() const { return FOpening.ok; }
    QString refusal() const { return FOpening.message; }

    // "&Zmień": asks, recomputes, checks the funds and writes.
    void ButtonClick();
    // The calendar closed on a day: offers to fetch that day's closing price.
    void DateTimePickerCloseUp();
    // Requests the closing price of the chosen day; the answer fills the price field.
    void FetchClosingPrice();

    QDateEdit* DateTimePicker = nullptr;
    QLineEdit* Edit1 = nullptr; // price
    QLineEdit* Edit2 = nullptr; // share count
    QComboBox* ComboBox = nullptr;
    QLabel* Label2 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QPushButton* Button = nullptr;  // "&Zmień"
    QPushButton* Button2 = nullptr; // "&Anuluj"
    QPushButton* Button1 = nullptr; // "&Pomoc"

    bool change = false;
    bool changeDate = false;

private:
    void FillFields();
    void Edit1Change();
    void DateTimePickerChange();
    void EnterPressed();

    ProgramState& FState;
    trade::EditTarget FTarget;
    trade::EditOpening FOpening;
    platform::HttpCall FCall;
};
