#pragma once

#include "history/StructData.h"
#include "platform/Http.h"
#include "ui/FormBase.h"

#include <QList>
#include <QString>

class ProgramState;
class QComboBox;
class QLabel;
class QScrollBar;
class QStackedWidget;
class QTabBar;
class QToolButton;
class TListView;
class TStructChartView;
namespace feed {
struct FetchResult;
}

// "Struktura portfela": the open lots of one portfolio, or of all, grouped by index or by
// company, as a table and as a bar chart. The quotes of all companies are asked for once when
// the window opens; until they arrive the window shows that it waits.
class TFormStruct : public TFormBase {
    Q_OBJECT
public:
    explicit TFormStruct(ProgramState& state, QWidget* parent = nullptr);
    ~TFormStruct() override;

    QComboBox* ComboBoxPortfel = nullptr;
    QToolButton* ToolButton2 = nullptr; // "&Drukuj"
    QToolButton* ToolButton3 = nullptr; // "&Pomoc"
    QStackedWidget* Views = nullptr;    // the table or the chart panel in front
    TListView* ListView = nullptr;
    QWidget* Panel = nullptr;
    QWidget* I_Chart = nullptr; // the chart picture
    QScrollBar* SB_Chart = nullptr;
    QTabBar* TabSet = nullptr;  // 0 by index, 1 by company
    QTabBar* TabSet1 = nullptr; // 0 table, 1 chart
    QLabel* Status = nullptr;

    int Sort = 0;      // table sort column
    int Direction = 0; // 0 ascending, 1 descending

    // Whether the quotes were answered (or failed) and the groups are built.
    bool Loaded() const { return FLoaded; }
    const structure::TStructure& Structure() const { return FStructure; }
    // The table's rows as shown.
    const QList<TListRow>& Rows() const { return FRows; }

    void TabSetChange(int newTab);   // regroups
    void TabSet1Change(int newTab);  // table or chart in front
    void ComboBoxPortfelChange(int); // another portfolio
    void ListViewColumnClick(int column);
    void ToolButton2Click(); // printer window
    void ToolButton3Click(); // help

    // The end of the quote request: the prices (none when it failed) value the lots.
    void Answer(const feed::FetchResult& result);

signals:
    // The quotes have been answered, well or not, and the groups are shown.
    void loadFinished();

private:
    void ReadLayout();
    void WriteLayout();
    // Builds the groups of the chosen portfolio and grouping and shows them.
    void BuildGroups();
    // Shows FRows, keeping the selected group selected.
    void ShowRows();
    // The chart's scroll bar and picture for the chart's current size.
    void RedrawChart();
    friend class TStructChartView;

    ProgramState& FState;
    platform::HttpCall FCall;
    structure::PriceTable FPrices;
    structure::TStructure FStructure;
    QList<TListRow> FRows;
    bool FLoaded = false;
    bool FQuotesFailed = false;
};
