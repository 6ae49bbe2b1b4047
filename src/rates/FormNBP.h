#pragma once

#include "archive/DayListForm.h"

#include <memory>

class TNBP;

// "Kursy walut NBP": the average rates of the bank's table A for one day, with the change of
// each rate against the previous table.
class TFormNBP : public TDayListForm {
    Q_OBJECT
public:
    explicit TFormNBP(ProgramState& state, QWidget* parent = nullptr);
    ~TFormNBP() override;

    void Load() override;

protected:
    listsort::KeyKind SortKind(int column) const override;
    listsort::NumberKey SortNumber() const override;
    QString SortFailure() const override;
    int IdentityColumn() const override { return 1; } // the currency code

private:
    void CurrentLoaded(bool ok);
    void PreviousLoaded(bool ok);
    void Fail();

    // The tables of the load in progress (or the last one).
    std::unique_ptr<TNBP> FCurrent;
    std::unique_ptr<TNBP> FPrevious;
};
