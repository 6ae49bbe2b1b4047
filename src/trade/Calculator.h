#pragma once

#include "data/Records.h"
#include "ui/FormBase.h"

#include <optional>

class QLineEdit;
class QPushButton;
class ProgramState;

// "Kalkulator potencjalnych zysków": what selling a whole lot at a typed price would bring,
// recomputed as the price is typed. Changes nothing.
class TFormCalculator : public TFormBase {
    Q_OBJECT
public:
    // The price proposed at opening is the company's last price among the quotes last
    // received (none: the field starts empty).
    TFormCalculator(ProgramState& state, const TRecord& lot, QWidget* parent);
    // The price proposed at opening is the one given (the selected row's last price).
    TFormCalculator(ProgramState& state, const TRecord& lot, std::optional<double> lastPrice,
                    QWidget* parent);

    QLineEdit* Edit1 = nullptr;     // theoretical sale price
    QLineEdit* Edit2 = nullptr;     // commission
    QLineEdit* Edit3 = nullptr;     // payout
    QLineEdit* Edit4 = nullptr;     // profit [zł]
    QLineEdit* Edit5 = nullptr;     // profit [%]
    QPushButton* Button2 = nullptr; // "&Zamknij"
    QPushButton* Button3 = nullptr; // "&Pomoc"

    // What the lot cost, commission included.
    double Inwestycja = 0;

    // Recomputes the results from the price typed.
    void EditChange();

protected:
    void showEvent(QShowEvent* event) override;

private:
    ProgramState& FState;
    TRecord FLot;
};
