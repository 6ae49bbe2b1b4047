/*
 * Builds and runs the portfolio-structure window: a portfolio chooser, a table and a bar chart
 * stacked on one another, and two tab bars that pick the grouping and the view. The constructor
 * lays out the widgets, restores the stored layout, connects the signals and starts one
 * asynchronous quote request. Nothing is grouped until Answer stores the prices and sets FLoaded.
 * BuildGroups then turns the chosen portfolio and grouping into FStructure and FRows, and ShowRows
 * and RedrawChart present them; the chart view repaints from FStructure and the scroll bar's value
 * on each paint. The destructor cancels the request and stores the layout back.
 */
#include "history/Struct.h"
#include "ui/Dialogs.h"

#include "archive/ListSort.h"
#include "data/DataBase.h"
#include "feed/Feed.h"
#include "feed/Quotes.h"
#include "history/StructChart.h"
#include "platform/IniFile.h"
#include "print/ListPrint.h"
#include "print/PrintWindow.h"
#include "state/ProgramState.h"
#include "trade/TradeUi.h"
#include "ui/AmountDelegate.h"
#include "ui/ListView.h"
#include "ui/Pictures.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

namespace {

// Ini section that holds this window's column widths, geometry, sort and grouping tab.
const QString Section = QStringLiteral("Struct");
const int DefaultWidths[structure::ColumnCount] = {150, 100, 100, 100, 150};
// Upper bound for a stored column width; ReadLayout clamps each width it reads to
// 0..MaxColumnWidth.
constexpr int MaxColumnWidth = 2000;
// Shown in the status label from construction until Answer replaces it.
const QString Waiting = QStringLiteral("Proszę czekać trwa pobieranie danych...");
// Shown when the quote request failed; every lot is then valued at its purchase price, because the
// price table is empty.
const QString NoQuotes =
    QStringLiteral("Brak aktualnych notowań: akcje wycenione według cen zakupu.");

// Makes a tab bar with its tabs on the bottom edge, no base line and tabs sized to their text. The
// tabs are added in the given order, so their indices match their positions in tabs.
QTabBar* TabBar(QWidget* parent, const QString& name, const QStringList& tabs) {
    auto* bar = new QTabBar(parent);
    bar->setObjectName(name);
    bar->setShape(QTabBar::TriangularSouth);
    bar->setDrawBase(false);
    bar->setExpanding(false);
    for (const QString& tab : tabs)
        bar->addTab(tab);
    return bar;
}

} // namespace

// The chart image: paints the structure at the scroll bar's position over its whole size.
class TStructChartView : public QWidget {
public:
    explicit TStructChartView(TFormStruct* form, QWidget* parent) : QWidget(parent), FForm(form) {
        setObjectName(QStringLiteral("I_Chart"));
        // Both paint branches cover the whole rectangle, so Qt need not erase the background
        // first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMinimumSize(120, 120);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (!FForm->FLoaded) {
            // Nothing to show until the quotes are answered: the empty framed picture.
            painter.fillRect(rect(), Qt::white);
            painter.setPen(structure::FrameColour);
            painter.drawRect(rect().adjusted(0, 0, -1, -1));
            return;
        }
        // The layout is recomputed on each paint from the scroll bar's current value, so scrolling
        // needs only update() and no rebuild.
        const structure::TChartLayout layout =
            structure::LayoutChart(FForm->FStructure, width(), height(), FForm->SB_Chart->value());
        structure::DrawChart(painter, FForm->FStructure, layout, size());
    }
    // A resize can change whether the bars fit, so RedrawChart recomputes the scroll bar's range
    // and visibility.
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        FForm->RedrawChart();
    }

private:
    // The owning form; the friend declaration lets the view read FLoaded, FStructure and SB_Chart.
    TFormStruct* FForm;
};

TFormStruct::TFormStruct(ProgramState& state, QWidget* parent) : TFormBase(parent), FState(state) {
    setObjectName(QStringLiteral("FormStruct"));
    setWindowTitle(QStringLiteral("Struktura portfela"));
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("Panel1"));
    auto* topBar = new QHBoxLayout(top);
    topBar->setContentsMargins(8, 4, 8, 4);
    topBar->setSpacing(2);
    auto* walletLabel = new QLabel(QStringLiteral("Portfel"), top);
    ComboBoxPortfel = new QComboBox(top);
    ComboBoxPortfel->setObjectName(QStringLiteral("ComboBoxPortfel"));
    ComboBoxPortfel->setToolTip(
        QStringLiteral("Kliknij aby rozwinąć listę i przejść do innego portfela"));
    ComboBoxPortfel->setMinimumWidth(200);
    ComboBoxPortfel->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    walletLabel->setBuddy(ComboBoxPortfel);
    auto* walletBox = new QVBoxLayout;
    walletBox->addStretch();
    walletBox->addWidget(walletLabel);
    walletBox->addWidget(ComboBoxPortfel);
    walletBox->addStretch();
    topBar->addLayout(walletBox);
    topBar->addSpacing(12);
    ToolButton2 =
        ui::ListButton(top, QStringLiteral("ToolButton2"), QStringLiteral("&Drukuj"),
                       QIcon::fromTheme(QStringLiteral("document-print"),
                                        style()->standardIcon(QStyle::SP_FileDialogDetailedView)),
                       QStringLiteral("Wydrukuj bieżącą tabelę..."));
    ToolButton3 = ui::ListButton(top, QStringLiteral("ToolButton3"), QStringLiteral("&Pomoc"),
                                 pictures::ToolIcon(pictures::Tool::Help),
                                 QStringLiteral("Otwórz system pomocy..."));
    topBar->addWidget(ToolButton2);
    topBar->addWidget(ToolButton3);
    topBar->addStretch();
    layout->addWidget(top);

    // Holds the table and the chart panel; TabSet1Change brings one of them to the front.
    Views = new QStackedWidget(this);
    ListView = new TListView(Views);
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setImages(pictures::RowIcons());
    ListView->setColumns(structure::ColumnCaptions());
    ui::SetGainColumns(ListView, {structure::CProfit, structure::CProfitPercent});
    ListView->setColumnDefaults(QList<int>(std::begin(DefaultWidths), std::end(DefaultWidths)),
                                {QStringLiteral("WIG-BUDOWNICTWO"), QStringLiteral("1234567,89"),
                                 QStringLiteral("-123456,78"), QStringLiteral("-123,45"),
                                 QStringLiteral("100,00")});
    // The numeric columns, from CValue onward, are right-aligned in the header; ShowRows does the
    // same for each row's cells.
    for (int c = structure::CValue; c < structure::ColumnCount; ++c)
        ListView->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    Views->addWidget(ListView);
    Panel = new QWidget(Views);
    Panel->setObjectName(QStringLiteral("Panel"));
    auto* panelLayout = new QVBoxLayout(Panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    I_Chart = new TStructChartView(this, Panel);
    SB_Chart = new QScrollBar(Qt::Horizontal, Panel);
    SB_Chart->setObjectName(QStringLiteral("SB_Chart"));
    // The scroll bar stays empty and hidden until RedrawChart finds more bars than fit.
    SB_Chart->setRange(0, 0);
    SB_Chart->setSingleStep(structure::BarSpacing / 3);
    SB_Chart->hide();
    panelLayout->addWidget(I_Chart, 1);
    panelLayout->addWidget(SB_Chart);
    Views->addWidget(Panel);
    layout->addWidget(Views, 1);

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("StatusBar"));
    auto* bottomBar = new QHBoxLayout(bottom);
    bottomBar->setContentsMargins(2, 0, 16, 0);
    TabSet = TabBar(bottom, QStringLiteral("TabSet"),
                    {QStringLiteral("Według indeksów"), QStringLiteral("Według akcji")});
    TabSet1 = TabBar(
        bottom, QStringLiteral("TabSet1"),
        {QStringLiteral("Zestawienie tabelaryczne"), QStringLiteral("Zestawienie graficzne")});
    // Starts with the waiting text; Answer either clears it or shows NoQuotes.
    Status = new QLabel(Waiting, bottom);
    Status->setObjectName(QStringLiteral("Status"));
    Status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bottomBar->addWidget(TabSet);
    bottomBar->addSpacing(12);
    bottomBar->addWidget(TabSet1);
    bottomBar->addWidget(Status, 1);
    layout->addWidget(bottom);

    // The chooser is filled before its signal is connected, so filling it does not call
    // ComboBoxPortfelChange.
    trade::FillWalletChooser(ComboBoxPortfel, FState);
    // ReadLayout also runs before the connections are made, and it blocks TabSet's signals itself
    // while restoring the tab.
    ReadLayout();

    connect(ComboBoxPortfel, &QComboBox::currentIndexChanged, this,
            &TFormStruct::ComboBoxPortfelChange);
    connect(TabSet, &QTabBar::currentChanged, this, &TFormStruct::TabSetChange);
    connect(TabSet1, &QTabBar::currentChanged, this, &TFormStruct::TabSet1Change);
    connect(ListView, &TListView::headerClicked, this, &TFormStruct::ListViewColumnClick);
    // Scrolling only repaints, because the chart view reads SB_Chart's value in its paintEvent.
    connect(SB_Chart, &QScrollBar::valueChanged, I_Chart, qOverload<>(&QWidget::update));
    connect(ToolButton2, &QToolButton::clicked, this, &TFormStruct::ToolButton2Click);
    connect(ToolButton3, &QToolButton::clicked, this, &TFormStruct::ToolButton3Click);

    // The quotes of every company, once; the window paints and can be closed meanwhile.
    FCall = feed::GetAsync(feed::QuoteUrl(feed::CompanyListQuery(feed::AllCompanies)), this,
                           [this](const feed::FetchResult& result) { Answer(result); });
}

TFormStruct::~TFormStruct() {
    // Cancelled first, so the callback cannot call Answer on a window that is being destroyed.
    FCall.cancel();
    if (!FState.loaded())
        return; // the program's state is already shut down: nothing to store into
    // The batch object stays alive across all the writes of WriteLayout.
    platform::IniFile::Batch batch(FState.Configuration());
    WriteLayout();
}

void TFormStruct::ReadLayout() {
    const platform::IniFile& ini = FState.Configuration();
    for (int c = 0; c < structure::ColumnCount; ++c) {
        const int width =
            ini.ReadInteger(Section, QStringLiteral("Column%1").arg(c), DefaultWidths[c]);
        // Widths round-trip with WriteLayout, which stores columnWidthOrZero; stored values that
        // are negative or too large are clamped to 0..MaxColumnWidth.
        ListView->setColumnWidthOrHide(c, std::clamp(width, 0, MaxColumnWidth));
    }
    QRect bounds(ini.ReadInteger(Section, QStringLiteral("Left"), 60),
                 ini.ReadInteger(Section, QStringLiteral("Top"), 60),
                 ini.ReadInteger(Section, QStringLiteral("Width"), 640),
                 ini.ReadInteger(Section, QStringLiteral("Height"), 480));
    // The size is clamped to 400..4000 by 300..3000; for example, a stored width of 100 becomes
    // 400.
    bounds.setWidth(std::clamp(bounds.width(), 400, 4000));
    bounds.setHeight(std::clamp(bounds.height(), 300, 3000));
    // A window stored on a screen that is no longer there comes back on the primary screen.
    if (!QGuiApplication::screenAt(bounds.topLeft() + QPoint(20, 20)) &&
        QGuiApplication::primaryScreen())
        bounds.moveCenter(QGuiApplication::primaryScreen()->availableGeometry().center());
    setGeometry(bounds);
    // Sort is kept to a valid column index; Direction is 0 for a stored 0 and 1 for any other
    // value.
    Sort = std::clamp(ini.ReadInteger(Section, QStringLiteral("Sort"), 0), 0,
                      structure::ColumnCount - 1);
    Direction = ini.ReadInteger(Section, QStringLiteral("Direction"), 0) == 0 ? 0 : 1;
    // Blocking TabSet's signals keeps setCurrentIndex from calling TabSetChange during
    // construction.
    const QSignalBlocker blocker(TabSet);
    // Only a stored value equal to ByIndex selects grouping by index; any other stored value, for
    // example 5, selects ByCompany.
    TabSet->setCurrentIndex(ini.ReadInteger(Section, QStringLiteral("TabIndex"), 1) ==
                                    structure::ByIndex
                                ? structure::ByIndex
                                : structure::ByCompany);
}

// Writes back the same keys that ReadLayout reads.
void TFormStruct::WriteLayout() {
    platform::IniFile& ini = FState.Configuration();
    for (int c = 0; c < structure::ColumnCount; ++c)
        ini.WriteInteger(Section, QStringLiteral("Column%1").arg(c),
                         ListView->columnWidthOrZero(c));
    ini.WriteInteger(Section, QStringLiteral("TabIndex"), TabSet->currentIndex());
    const QRect bounds = geometry();
    ini.WriteInteger(Section, QStringLiteral("Left"), bounds.left());
    ini.WriteInteger(Section, QStringLiteral("Top"), bounds.top());
    ini.WriteInteger(Section, QStringLiteral("Width"), bounds.width());
    ini.WriteInteger(Section, QStringLiteral("Height"), bounds.height());
    ini.WriteInteger(Section, QStringLiteral("Sort"), Sort);
    ini.WriteInteger(Section, QStringLiteral("Direction"), Direction);
}

void TFormStruct::Answer(const feed::FetchResult& result) {
    // A failed request leaves FPrices empty, so Build values every lot at its purchase price and
    // lists the lot's company among its group's unpriced names.
    FQuotesFailed = !result.ok;
    FPrices = result.ok ? structure::LastPrices(
                              feed::ParseCompanies(feed::Normalise(result.text, FState.Separator)))
                        : structure::PriceTable();
    // FLoaded must be set before BuildGroups is called, because BuildGroups returns early while
    // FLoaded is false.
    FLoaded = true;
    Status->setText(FQuotesFailed ? NoQuotes : QString());
    BuildGroups();
    // Emitted only after the groups are shown, so a receiver sees the finished table and chart.
    emit loadFinished();
}

void TFormStruct::BuildGroups() {
    // Before the quotes arrive there are no prices to value the lots with, so nothing is built.
    // Tab and portfolio changes made in the meantime are picked up when Answer calls this method.
    if (!FLoaded)
        return;
    structure::WalletFilter wallet;
    // Chooser index 0, or -1 when nothing is chosen, means all portfolios; otherwise the chosen
    // text is matched against each lot's portfolio name.
    wallet.all = ComboBoxPortfel->currentIndex() <= 0;
    wallet.name = ComboBoxPortfel->currentText();
    FStructure = structure::Build(
        FState.OpenLots(), wallet,
        TabSet->currentIndex() == structure::ByIndex ? structure::ByIndex : structure::ByCompany,
        FPrices);
    // Cash is only added when at least one group exists; wallets are read by their numbers, from 1
    // up to GetWalletCount.
    if (FStructure.IloscPoz() > 0) {
        std::vector<TWallet> wallets;
        const TDataBase& db = FState.DataBase();
        for (int i = 1; i <= db.GetWalletCount(); ++i)
            wallets.push_back(db.GetWallet(i));
        FStructure.Gotowka = structure::Cash(wallets, wallet);
    }
    // FRows follows Build's group order.
    FRows = structure::Rows(FStructure);
    // A new grouping starts without a selection; the chart starts at its left edge.
    ListView->clearSelection();
    ListView->setCurrentItem(nullptr);
    {
        // Signals are blocked so that resetting the value does not trigger a repaint before
        // RedrawChart sets the new range.
        const QSignalBlocker blocker(SB_Chart);
        SB_Chart->setValue(0);
    }
    ShowRows();
    RedrawChart();
}

void TFormStruct::ShowRows() {
    // The selected row is remembered by its name cell, because all the items are replaced.
    const auto selected = ListView->selectedItems();
    const QString key = selected.isEmpty() ? QString() : selected.first()->text(structure::CName);
    QHash<QString, QString> hints;
    // Tooltips are looked up by group name, and only groups with unpriced lots have one.
    for (const structure::TPozycja& group : FStructure.Pozycje)
        if (const QString hint = structure::Hint(group); !hint.isEmpty())
            hints.insert(group.Nazwa, hint);
    // Rows are made apart from the list and added at once: one change for the view.
    QList<QTreeWidgetItem*> items;
    items.reserve(FRows.size());
    QTreeWidgetItem* reselect = nullptr;
    for (const TListRow& row : FRows) {
        QTreeWidgetItem* item = ListView->newRow(row.Cells, row.ImageIndex);
        for (int c = structure::CValue; c < structure::ColumnCount; ++c)
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        if (const QString hint = hints.value(row.Cell(structure::CName)); !hint.isEmpty())
            for (int c = 0; c < structure::ColumnCount; ++c)
                item->setToolTip(c, hint);
        // key.isNull() skips the match when nothing was selected. A null QString compares equal to
        // an empty name, so without the check an unnamed group would be reselected.
        if (!key.isNull() && !reselect && row.Cell(structure::CName) == key)
            reselect = item;
        items.push_back(item);
    }
    // reselect is null when the old selection is gone, for example after BuildGroups cleared it.
    ListView->replaceRows(items, reselect);
}

void TFormStruct::RedrawChart() {
    const structure::TChartLayout layout =
        structure::LayoutChart(FStructure, I_Chart->width(), I_Chart->height(), SB_Chart->value());
    // Before the answer arrives, FStructure is empty and the chart shows its blank framed picture,
    // so the scroll bar stays off.
    const bool scroll = FLoaded && layout.scroll;
    {
        // Blocked so that a range change which clamps the value does not emit valueChanged;
        // update() below repaints anyway.
        const QSignalBlocker blocker(SB_Chart);
        SB_Chart->setRange(0, scroll ? layout.scrollMax : 0);
        // One page is the chart's width, with a minimum of 1 so the step stays valid for a
        // zero-width chart.
        SB_Chart->setPageStep(std::max(1, I_Chart->width()));
        SB_Chart->setEnabled(scroll);
    }
    // Showing or hiding the bar changes the chart's height, which resizes the chart and calls this
    // method again through resizeEvent. Changing visibility only when it differs stops that from
    // repeating.
    if (SB_Chart->isVisibleTo(Panel) != scroll)
        SB_Chart->setVisible(scroll);
    I_Chart->update();
}

void TFormStruct::TabSetChange(int) {
    BuildGroups();
}

void TFormStruct::TabSet1Change(int newTab) {
    // Tab index 1 brings the chart panel forward; any other index brings the table forward.
    Views->setCurrentWidget(newTab == 1 ? Panel : static_cast<QWidget*>(ListView));
    // The chart's scroll range is recomputed for its current size as it comes forward.
    if (newTab == 1)
        RedrawChart();
}

void TFormStruct::ComboBoxPortfelChange(int) {
    BuildGroups();
}

void TFormStruct::ListViewColumnClick(int column) {
    // FRows is sorted in place by the new Sort and Direction. The name column compares as text and
    // all other columns as numbers, and ShowRows then keeps the selected group selected.
    listsort::ToggleSort(Sort, Direction, column);
    listsort::SelectionSort(FRows, Sort, Direction,
                            column == structure::CName ? listsort::KeyKind::Text
                                                       : listsort::KeyKind::Number);
    ShowRows();
}

void TFormStruct::ToolButton2Click() {
    // The print window calls this with its manager; the table description and FStructure supply
    // the printed table and the chart strips.
    ShowPrintWindow(this, windowTitle(), [this](TPrinterManager& manager) {
        structure::PrepareStructPrint(DescribeListView(*ListView), FStructure, windowTitle(),
                                      manager);
    });
}

void TFormStruct::ToolButton3Click() {
    // Opens help at this window's topic.
    trade::OpenHelp(QStringLiteral("Struktura"));
}
