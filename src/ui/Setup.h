#pragma once

#include "state/MainSettings.h"
#include "ui/FormBase.h"

#include <array>

class ProgramState;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// The settings dialog: the columns of both lists, the commission, the theme, the tip of the
// day, the update check, the automatic refresh, the tray icon, and the restore of the initial
// state. It edits the state's Settings; the main window applies them on settingsChanged() and
// writes them to tarvset.ini at shutdown.
class TFormSetup : public TFormBase {
    Q_OBJECT
public:
    TFormSetup(ProgramState& state, QWidget* parent = nullptr);

    // Loads the controls from the settings and clears Change (done when the dialog is shown and
    // after a restore).
    void LoadControls();
    // Applies the controls to the settings and tells the main window. False when a commission
    // field is not a number in the user's format (nothing of the commission changes then).
    bool Apply();
    // "&Zamknij": asks whether to apply when something was changed, then closes.
    void Button1Click();
    // "Przywróc domyślne ustawienia programu".
    void SpeedButton1Click();

    bool Change = false; // something was edited since the controls were loaded
    bool theme = false;  // the theme choice was changed

    // Column boxes: CheckBox000 .. CheckBox020 of the company list, and those of the index list
    // in column order (CheckBox19 .. CheckBox24, CheckBox2, CheckBox25 .. CheckBox28).
    std::array<QCheckBox*, MainSettings::CompanyColumns> CompanyBoxes{};
    std::array<QCheckBox*, MainSettings::IndexColumns> IndexBoxes{};
    QLineEdit* Edit1 = nullptr; // Tax
    QLineEdit* Edit2 = nullptr; // MinTax
    QComboBox* CB_Theme = nullptr;
    QCheckBox* CheckBox30 = nullptr; // Hint
    QCheckBox* CheckBox31 = nullptr; // Update
    QCheckBox* CheckBox32 = nullptr; // AutoRefresh
    QCheckBox* CheckBox1 = nullptr;  // ToTrayIcon
    QPushButton* SpeedButton1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void changed();
    ProgramState& FState;
    bool FLoading = false;
};
