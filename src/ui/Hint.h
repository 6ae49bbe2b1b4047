#pragma once

#include "ui/FormBase.h"

class ProgramState;
class QCheckBox;
class QPlainTextEdit;
class QPushButton;

// The tip of the day: a tip drawn at random, another one on request, and the check box that
// decides whether the window opens by itself at start (the "Hint" setting).
class TFormHint : public TFormBase {
    Q_OBJECT
public:
    TFormHint(ProgramState& state, QWidget* parent = nullptr);

    // Every activation: the check box from "Hint" and a new tip.
    void FormActivate() override;
    // "&Następna porada": a tip drawn at random replaces the shown one.
    void Button2Click();
    // The number of the tip shown.
    int CurrentTip() const { return FTip; }

    // Closing by any way stores the check box in "Hint".
    void done(int result) override;

    QPlainTextEdit* Memo1 = nullptr;
    QCheckBox* CheckBox = nullptr;
    QPushButton* Button2 = nullptr; // next tip
    QPushButton* Button1 = nullptr; // close

protected:
    void showEvent(QShowEvent* event) override;

private:
    ProgramState& FState;
    int FTip = -1;
};
