#pragma once

#include "history/History.h"
#include "ui/FormBase.h"

#include <QDate>
#include <vector>

class ProgramState;
class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QStackedWidget;
class QTabBar;
class QToolButton;
class TListView;

// "Historia zawartych transakcji": every transaction of every portfolio, filtered by dates,
// index and portfolio, in four views (purchases and sales, purchases, sales, completed
// investments with profit and tax), with sums, deletion, correction, export, printing and help.
// Its layout is kept in the "Transactions" section of tarvset.ini: read when it is created,
// written when it closes.
class TFormTransactions : public TFormBase {
    Q_OBJECT
public:
    explicit TFormTransactions(ProgramState& state, QWidget* parent = nullptr);
    ~TFormTransactions() override;

    // The first showing: portfolio filter, stored positions, dates, the first refresh.
    void FormShow();
    // Rebuilds the current tab's list from the records.
    void Refresh();
    void ComboBox1Change();
    void TabSetChange(int tab);
    void ListViewColumnClick(int column);
    void ListView1ColumnClick(int column);
    void SpeedButton1Click(); // deletion
    void ToolButton4Click();  // correction
    void ToolButton1Click();  // export
    void ToolButton2Click();  // print
    void ToolButton5Click();  // print preview
    void ToolButton3Click();  // help
    void ToolButton6Click();  // the annual PIT-38 summary
    void ToolButton7Click();  // the portfolio's results against an index

    // The list of the current tab.
    TListView* ShownList() const;
    int tab() const { return FTab; }

    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QComboBox* ComboBox1 = nullptr;      // index filter
    QComboBox* ComboBox2 = nullptr;      // portfolio filter
    QToolButton* ToolButton4 = nullptr;  // "&Edycja"
    QToolButton* SpeedButton1 = nullptr; // "&Usuń"
    QToolButton* ToolButton1 = nullptr;  // "&Eksportuj"
    QToolButton* ToolButton2 = nullptr;  // "&Drukuj"
    QToolButton* ToolButton5 = nullptr;  // "&Podgląd"
    QToolButton* ToolButton3 = nullptr;  // "&Pomoc"
    QToolButton* ToolButton6 = nullptr;  // "P&IT-38"
    QToolButton* ToolButton7 = nullptr;  // "&Wyniki"
    TListView* ListView = nullptr;
    TListView* ListView1 = nullptr;
    QTabBar* TabSet = nullptr;
    QLabel* StatusPanels[4] = {};
    QStringList FSums; // the sums the status bar shows, for the printout
    QMenu* PopupMenu1 = nullptr;
    QAction* EditItem = nullptr;
    QAction* DeleteItem = nullptr;

    int Direction = 1, Sort = 1, Direction1 = 1, Sort1 = 1;
    bool Locked = true;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void ReadSettings();
    void WriteSettings();
    history::Filter CurrentFilter() const;
    QString PrintTitle() const;
    void FillList(TListView* list, const std::vector<history::Row>& rows, const QString& select);
    void SortAndFill(int selectPosition = -1);
    void SelectionChanged();
    void ReselectAt(int position);
    QString SelectedId() const;
    bool DeletedFilter() const;

    ProgramState& FState;
    int FTab = 0;
    int FStoredIndex = 0;
    int FStoredWallet = 0;
    QDate FStoredDate1;
    bool FShown = false;
    bool FSettingsWritten = false;
    std::vector<history::Row> FRows;  // the transaction list as shown
    std::vector<history::Row> FRows1; // the completed investments as shown
};
