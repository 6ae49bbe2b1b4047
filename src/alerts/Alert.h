#pragma once

#include "ui/FormBase.h"

#include <QString>

class ProgramState;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QGroupBox;

// The alert dialog of one company: a lower and an upper threshold and a note; defines a new
// alert or changes the company's existing one.
class TFormAlert : public TFormBase {
    Q_OBJECT
public:
    // company: the selected company's name; currentPrice: its last price, stored as the price
    // already reported so that a price beyond a threshold now is not reported until it changes.
    TFormAlert(ProgramState& state, const QString& company, double currentPrice,
               QWidget* parent = nullptr);

    QLineEdit* E_Min = nullptr;
    QLineEdit* E_Max = nullptr;
    QPlainTextEdit* M_Info = nullptr;
    QPushButton* Button1 = nullptr; // "&Dodaj" / "&Zmień"
    QPushButton* Button2 = nullptr; // "&Anuluj"
    QPushButton* Button3 = nullptr; // "&Pomoc"
    QGroupBox* GroupBox1 = nullptr;
    bool Nowy = true; // defining a new alert, not changing one

    void Button1Click();

protected:
    void FormActivate() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Change();

    ProgramState& FState;
    const QString FCompany;
    const double FPrice;
    bool FCentred = false;
};
