#pragma once

#include "ui/FormBase.h"

class ProgramState;
class QComboBox;
class QPushButton;
class TListView;

// "Rozliczenie roczne PIT-38 (symulacja)": per tax year the income, costs, profit or loss, the
// deduction of earlier losses, the tax base and the tax, from the completed investments.
class TFormPit38 : public TFormBase {
    Q_OBJECT
public:
    explicit TFormPit38(ProgramState& state, QWidget* parent = nullptr);

    void Refresh();

    QComboBox* ComboBox = nullptr; // portfolio
    TListView* ListView = nullptr;
    QPushButton* Button1 = nullptr; // export
    QPushButton* Button2 = nullptr; // print
    QPushButton* Button3 = nullptr; // preview
    QPushButton* Button4 = nullptr; // help
    QPushButton* Button5 = nullptr; // close

private:
    ProgramState& FState;
};
