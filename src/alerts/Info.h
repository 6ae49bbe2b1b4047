#pragma once

#include "alerts/AlertRules.h"
#include "ui/FormBase.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The notice of one alert: what the price did, the user's note and whether the alert goes when
// the notice closes. Shown without blocking the program.
class TFormInfo : public TFormBase {
    Q_OBJECT
public:
    TFormInfo(const alerts::Notice& notice, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr; // the notice
    QLabel* Image1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr; // the note
    QCheckBox* CheckBox1 = nullptr;  // "Usuń alert po zamknięciu okna"
    QPushButton* Button1 = nullptr;  // "&Zamknij"
    QPushButton* Button2 = nullptr;  // "&Pomoc"

    QString FSpolka;
    QString FUwagi;
    double FMin = 0, FMax = 0, FKurs = 0;
    QString FKomunikat;

signals:
    // The notice closed; removeAlert: the check box was checked.
    void closed(const QString& company, bool removeAlert);

protected:
    void FormActivate() override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void ShowTexts();
    bool FCentred = false;
    bool FClosed = false;
};
