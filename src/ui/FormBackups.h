#pragma once

#include "data/Backups.h"
#include "ui/FormBase.h"

#include <vector>

class ProgramState;
class QLabel;
class QPushButton;
class TListView;

// "Przywróć kopię...": the automatic copies of the data with their day and what they hold; the
// chosen one is restored as a data file is imported, and the window closes.
class TFormBackups : public TFormBase {
    Q_OBJECT
public:
    enum Column { Day, Wallets, Transactions, Lots, ColumnCount };

    TFormBackups(ProgramState& state, QWidget* parent = nullptr);

    // Reads the copies again and shows them, the newest selected.
    void Refresh();
    // "&Przywróć": restores the selected copy (after the question); closes when it was.
    void Button1Click();

    TListView* ListView = nullptr;
    QLabel* Label2 = nullptr; // "Brak kopii zapasowych." when there is none
    // A copy that does not read whole is listed with " – uszkodzona" and cannot be restored.
    QPushButton* Button1 = nullptr; // restore
    QPushButton* Button2 = nullptr; // close

protected:
    void showEvent(QShowEvent* event) override;

private:
    const backups::Entry* Selected() const;
    void UpdateButtons();

    ProgramState& FState;
    std::vector<backups::Entry> FEntries; // in the order of the rows
};
