#pragma once

#include "archive/ListSort.h"
#include "print/ListDescription.h"
#include "ui/FormBase.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class ProgramState;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QMenu;
class QTimer;
class QToolButton;
class TListView;

// What the archive quotes and the NBP rates windows share: a day chosen with the date picker
// or stepped with "&Poprzedni" / "&Następny", a sortable list of that day, the status line,
// the export, print, preview and help buttons and the layout kept in a settings section.
// A derived window loads its day (without blocking) in Load().
class TDayListForm : public TFormBase {
    Q_OBJECT
public:
    ~TDayListForm() override;

    QDateEdit* DateTimePicker = nullptr;
    QToolButton* SpeedButton1 = nullptr; // "&Poprzedni"
    QToolButton* SpeedButton2 = nullptr; // "&Następny"
    QToolButton* ToolButton1 = nullptr;  // "&Eksportuj"
    QToolButton* ToolButton2 = nullptr;  // "&Drukuj"
    QToolButton* ToolButton3 = nullptr;  // "&Pomoc"
    TListView* ListView = nullptr;
    QLabel* Status = nullptr;
    QMenu* ListMenu = nullptr; // export, print and preview on the list's context menu

    int Sort = 0;      // sort column
    int Direction = 0; // 0 ascending, 1 descending
    QDate LastGood;    // the day of the last successful load; invalid = none yet

    // Loads the chosen day (messages for days that cannot be loaded).
    virtual void Load() = 0;

    void SpeedButton1Click(); // a day back, then load
    void SpeedButton2Click(); // a day forward, then load
    void ListViewColumnClick(int column);
    void ToolButton1Click(); // export
    void ToolButton2Click(); // printer window
    void PodgladWydruku();   // print preview
    void ToolButton3Click(); // help

    // The rows as the list shows them.
    const QList<TListRow>& Rows() const { return FRows; }
    QString SelectedKey() const;

signals:
    // Each load has ended, well or not (the main window empties its status label).
    void loadFinished();

protected:
    TDayListForm(ProgramState& state, QWidget* parent, const QString& section,
                 const QString& helpTopic, const QStringList& captions,
                 const QList<int>& defaultWidths);

    // A typical value of each column, which the default widths show whole; before ReadLayout.
    void SetColumnSamples(const QStringList& samples);

    // How a column sorts, the status text of a failed sort, the export title and the column
    // whose text identifies a row for the selection.
    virtual listsort::KeyKind SortKind(int column) const = 0;
    // The numbers of a number column; empty: the cells' numbers.
    virtual listsort::NumberKey SortNumber() const { return {}; }
    virtual QString SortFailure() const = 0;
    virtual QString ExportTitle() const;
    virtual int IdentityColumn() const { return 0; }

    // Reads the layout keys of the section: column widths, bounds, "Sort", "Direction", "Date".
    // Without stored bounds the window opens as wide as its columns need (FittingWidth).
    void ReadLayout();
    int FittingWidth() const;
    // Writes them ("Date" only after a successful load); derived windows call it from their
    // destructor, inside an IniFile::Batch with their own keys.
    void WriteLayout();

    // Replaces the rows and shows them, keeping the selected row selected when it is there.
    void SetRows(QList<TListRow> rows);
    // Sorts the rows by Sort and Direction and shows them.
    void SortRows();
    void ClearRows();
    // The picker's date set by the program: no load follows.
    void SetPickerDate(QDate day);
    // "&Następny" only for a day before today.
    void UpdateNext();
    // A row selected or not (the archive's "&Wykres").
    virtual void SelectionChanged() {}

    void showEvent(QShowEvent* event) override;

    ProgramState& FState;
    QString FSection;
    QHBoxLayout* FBottomBar = nullptr;
    QHBoxLayout* FButtons = nullptr;
    int FChartSlot = 0; // where a button between "&Następny" and "&Eksportuj" goes
    QToolButton* AddButton(const QString& name, const QString& caption, const QIcon& icon,
                           const QString& hint);

private:
    void ShowRows();

    QString FHelpTopic;
    QList<int> FDefaultWidths;
    QList<TListRow> FRows;
    QTimer* FPickerTimer = nullptr;
    bool FShown = false;
};
