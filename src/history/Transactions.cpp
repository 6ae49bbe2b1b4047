/*
 * Shows the database's transactions in one of several tabs, filtered by a date range, an index and
 * a portfolio, with totals in the status bar and buttons to edit, delete, export, print and open
 * related dialogs. The completed tab fills a second list with its own columns and its own sort,
 * while every other tab shares the first list. The constructor builds the widgets and reads the
 * stored settings, and ends with Locked set, so no handler acts until the first show. FormShow
 * then fills the portfolio list, applies the stored filter positions, unlocks and calls Refresh.
 * Refresh builds the rows through the history functions, keeps them in FRows or FRows1, and has
 * SortAndFill sort them and refill the shown list.
 */
#include "history/Transactions.h"

#include "history/PerformanceWindow.h"
#include "history/Pit38Window.h"
#include "platform/Clock.h"
#include "platform/Ui.h"
#include "print/ListPrint.h"
#include "state/ProgramState.h"
#include "trade/Information.h"
#include "trade/Ledger.h"
#include "trade/TradeUi.h"
#include "ui/AmountDelegate.h"
#include "ui/ListView.h"
#include "ui/Pictures.h"
#include "ui/WindowGeometry.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The ini section under which every setting of this window is read and written.
const QString Section = QStringLiteral("Transactions");

// Builds a flat button of fixed size 64x56 with a 24-pixel icon above its caption; its object name
// is the one given.
QToolButton* ToolButton(QWidget* parent, const QString& name, const QString& caption,
                        const QString& hint, const QIcon& icon) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    button->setIcon(icon);
    button->setIconSize(QSize(24, 24));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setFixedSize(64, 56);
    return button;
}

// The list is indexed by a row's picture number: row icons 0 to 17, then the buy picture at 18 and
// the sell picture at 19, which the comments tie to history's purchase and sale pictures.
QList<QIcon> RowPictures() {
    QList<QIcon> pictures;
    for (int i = 0; i < 18; ++i)
        pictures.push_back(pictures::RowIcon(i));
    pictures.push_back(pictures::ToolIcon(pictures::Tool::Buy));  // history::PurchasePicture
    pictures.push_back(pictures::ToolIcon(pictures::Tool::Sell)); // history::SalePicture
    return pictures;
}

// Amounts and counts stand at the right of their cells (the identifier column, last, does not).
class NumberAlignment : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Right-aligns the cells from FirstNumberColumn up to, but not including, the last column. If
    // FirstNumberColumn were 2 in an 8-column list, columns 2 to 6 would go right and column 7
    // would stay left.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.column() >= history::FirstNumberColumn &&
            index.column() < index.model()->columnCount() - 1)
            option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }
};

// The list raises a signal for its context menu instead of showing one itself; the form connects
// that signal to PopupMenu1.
TListView* MakeList(QWidget* parent, const QString& name, const QStringList& captions) {
    auto* list = new TListView(parent);
    list->setObjectName(name);
    list->setColumns(captions);
    list->setImages(RowPictures());
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // Aligns the header captions over the same range that NumberAlignment uses for the cells, so
    // captions and values line up as long as the model has as many columns as there are captions.
    for (int c = history::FirstNumberColumn; c < captions.size() - 1; ++c)
        list->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    list->setItemDelegate(new NumberAlignment(list));

    return list;
}

// std::clamp requires low <= high; every call in this file passes a fixed or column-count bound
// that keeps this.
int Clamp(int value, int low, int high) {
    return std::clamp(value, low, high);
}

} // namespace

// The constructor builds the filter panel, two stacked lists, the tab bar, the status bar and the
// context menu, then wires the signals and reads the settings. It leaves Locked true, so filter
// and button handlers ignore events until FormShow has filled the filters.
TFormTransactions::TFormTransactions(ProgramState& state, QWidget* parent)
    : TFormBase(parent), FState(state) {
    setObjectName(QStringLiteral("FormTransactions"));
    setWindowTitle(QStringLiteral("Historia zawartych transakcji"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);

    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("Panel1"));
    auto* panel = new QHBoxLayout(top);
    panel->setContentsMargins(6, 4, 6, 4);
    // Each field gets its own column with its caption above it; the stretch below keeps the pairs
    // aligned to the top of the panel.
    auto labelled = [&](const QString& caption, QWidget* field) {
        auto* column = new QVBoxLayout;
        column->addWidget(new QLabel(caption, top));
        column->addWidget(field);
        column->addStretch(1);
        panel->addLayout(column);
    };
    DateTimePicker1 = new QDateEdit(top);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker2 = new QDateEdit(top);
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    // The pickers use the same yyyy-MM-dd format in which the start date is stored in the
    // settings.
    for (QDateEdit* picker : {DateTimePicker1, DateTimePicker2}) {
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    ComboBox1 = new QComboBox(top);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // Item 0 of the index list means no index filter, because CurrentFilter only filters on
    // positions above 0. The portfolio list stays empty until FormShow fills it.
    ComboBox1->addItems(history::IndexFilterItems());
    ComboBox2 = new QComboBox(top);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setMinimumWidth(170);
    labelled(QStringLiteral("Data początkwa"), DateTimePicker1);
    labelled(QStringLiteral("Data końcowa"), DateTimePicker2);
    labelled(QStringLiteral("Indeks"), ComboBox1);
    labelled(QStringLiteral("Portfel"), ComboBox2);
    panel->addStretch(1);
    using pictures::Tool;
    ToolButton4 = ToolButton(top, QStringLiteral("ToolButton4"), QStringLiteral("&Edycja"),
                             QStringLiteral("Dokonaj edycji zaznaczonej transakcji..."),
                             pictures::ToolIcon(Tool::EditTransaction));
    SpeedButton1 = ToolButton(top, QStringLiteral("SpeedButton1"), QStringLiteral("&Usuń"),
                              QStringLiteral("Usuń transakcję z listy..."),
                              pictures::ToolIcon(Tool::DeleteWallet));
    ToolButton1 = ToolButton(
        top, QStringLiteral("ToolButton1"), QStringLiteral("&Eksportuj"),
        QStringLiteral("Wyeksportuj aktualny widok danych do zewnętrznego pliku na dysku..."),
        style()->standardIcon(QStyle::SP_DialogSaveButton));
    ToolButton2 = ToolButton(top, QStringLiteral("ToolButton2"), QStringLiteral("&Drukuj"),
                             QStringLiteral("Wydrukuj bieżący widok..."),
                             style()->standardIcon(QStyle::SP_FileIcon));
    ToolButton5 = ToolButton(top, QStringLiteral("ToolButton5"), QStringLiteral("P&odgląd"),
                             QStringLiteral("Podgląd wydruku bieżącego widoku..."),
                             style()->standardIcon(QStyle::SP_FileDialogContentsView));
    ToolButton3 =
        ToolButton(top, QStringLiteral("ToolButton3"), QStringLiteral("&Pomoc"),
                   QStringLiteral("Otwórz system pomocy..."), pictures::ToolIcon(Tool::Help));
    ToolButton6 = ToolButton(top, QStringLiteral("ToolButton6"), QStringLiteral("P&IT-38"),
                             QStringLiteral("Rozliczenie roczne PIT-38 (symulacja)..."),
                             pictures::ToolIcon(Tool::Calculator));
    ToolButton7 = ToolButton(top, QStringLiteral("ToolButton7"), QStringLiteral("&Wyniki"),
                             QStringLiteral("Wyniki portfela na tle indeksu..."),
                             pictures::ToolIcon(Tool::Chart));
    // Buttons are placed in this order, not in the order they were created, so help ends up last.
    for (QToolButton* b : {ToolButton4, SpeedButton1, ToolButton1, ToolButton2, ToolButton5,
                           ToolButton6, ToolButton7, ToolButton3})
        panel->addWidget(b);
    // Edit and delete stay off until SelectionChanged finds a row that can be acted on.
    ToolButton4->setEnabled(false);
    SpeedButton1->setEnabled(false);

    ListView = MakeList(this, QStringLiteral("ListView"), history::TransactionCaptions());
    ListView1 = MakeList(this, QStringLiteral("ListView1"), history::InvestmentCaptions());
    ui::SetGainColumns(ListView1, {history::IProfit, history::IProfitPercent});
    // Default widths grow to show the caption and, in a date column, a stored date and time.
    const QString dateTime = QStringLiteral("2024-12-31 23:59:59");
    // Builds one empty sample text per column and puts a full date and time in the date column, so
    // the date column's default width fits one.
    QStringList typical(history::TransactionColumns);
    typical[history::TDate] = dateTime;
    ListView->setColumnDefaults(
        QList<int>(history::TransactionWidths().begin(), history::TransactionWidths().end()),
        typical);
    QStringList typical1(history::InvestmentColumns);
    typical1[history::IBuyDate] = typical1[history::ISellDate] = dateTime;
    ListView1->setColumnDefaults(
        QList<int>(history::InvestmentWidths().begin(), history::InvestmentWidths().end()),
        typical1);
    // Refresh finds this widget by the name "Lists" through findChild, so the name must not
    // change.
    auto* lists = new QStackedWidget(this);
    lists->setObjectName(QStringLiteral("Lists"));
    lists->addWidget(ListView);
    lists->addWidget(ListView1);

    // The tabs are added in order, so a tab's position in the bar is the same number that FTab
    // holds.
    TabSet = new QTabBar(this);
    TabSet->setObjectName(QStringLiteral("TabSet"));
    TabSet->setShape(QTabBar::RoundedSouth);
    TabSet->setDrawBase(false);
    TabSet->setExpanding(false);
    for (int t = 0; t < history::TabCount; ++t)
        TabSet->addTab(history::TabCaption(t));

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar"));
    status->setSizeGripEnabled(false);
    // Panel 0 shows the wait message during Refresh, and panels 1 to 3 show up to three sums in
    // bold. Only the last panel stretches with the window.
    const int widths[4] = {200, 150, 200, 200};
    for (int i = 0; i < 4; ++i) {
        StatusPanels[i] = new QLabel(status);
        StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        StatusPanels[i]->setMinimumWidth(widths[i]);
        if (i > 0) { // the sums, in bold
            QFont bold = StatusPanels[i]->font();
            bold.setBold(true);
            StatusPanels[i]->setFont(bold);
        }
        status->addWidget(StatusPanels[i], i == 3 ? 1 : 0);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    layout->addWidget(lists, 1);
    layout->addWidget(TabSet);
    layout->addWidget(status);

    // A single menu serves both lists; its actions run the same slots as the edit and delete
    // buttons.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    EditItem = PopupMenu1->addAction(QStringLiteral("&Edytuj zaznaczoną transakcję..."));
    EditItem->setObjectName(QStringLiteral("Edytujzaznaczontransakcj1"));
    EditItem->setShortcut(QKeySequence(Qt::Key_F2));
    DeleteItem = PopupMenu1->addAction(QStringLiteral("Usuń zaznaczoną transakcję..."));
    DeleteItem->setObjectName(QStringLiteral("Usuzaznaczontransakcj1"));
    DeleteItem->setShortcut(QKeySequence(Qt::Key_Delete));
    EditItem->setEnabled(false);
    DeleteItem->setEnabled(false);
    // The shortcuts work while either list has the focus. Character keys do nothing here: a
    // typing slip must not delete a transaction.
    for (TListView* list : {ListView, ListView1}) {
        for (QAction* action : {EditItem, DeleteItem}) {
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            list->addAction(action);
        }
        // The click point comes in viewport coordinates and is mapped to the screen so the menu
        // opens under the cursor.
        connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint& at) {
            PopupMenu1->popup(list->viewport()->mapToGlobal(at));
        });
        connect(list, &QTreeWidget::itemSelectionChanged, this,
                &TFormTransactions::SelectionChanged);
        // A double-click only edits when the edit button is enabled, which already rules out the
        // completed tab, the deleted portfolio and an empty selection.
        connect(list, &QTreeWidget::itemDoubleClicked, this, [this] {
            if (ToolButton4->isEnabled())
                ToolButton4Click();
        });
    }

    // Any change of the four filters rebuilds the list through ComboBox1Change, which does nothing
    // while Locked is set.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TFormTransactions::ComboBox1Change);
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, &TFormTransactions::ComboBox1Change);
    connect(DateTimePicker1, &QDateEdit::dateChanged, this, &TFormTransactions::ComboBox1Change);
    connect(DateTimePicker2, &QDateEdit::dateChanged, this, &TFormTransactions::ComboBox1Change);
    connect(TabSet, &QTabBar::currentChanged, this, &TFormTransactions::TabSetChange);
    connect(ListView, &TListView::headerClicked, this, &TFormTransactions::ListViewColumnClick);
    connect(ListView1, &TListView::headerClicked, this, &TFormTransactions::ListView1ColumnClick);
    connect(ToolButton4, &QToolButton::clicked, this, &TFormTransactions::ToolButton4Click);
    connect(EditItem, &QAction::triggered, this, &TFormTransactions::ToolButton4Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TFormTransactions::SpeedButton1Click);
    connect(DeleteItem, &QAction::triggered, this, &TFormTransactions::SpeedButton1Click);
    connect(ToolButton1, &QToolButton::clicked, this, &TFormTransactions::ToolButton1Click);
    connect(ToolButton2, &QToolButton::clicked, this, &TFormTransactions::ToolButton2Click);
    connect(ToolButton5, &QToolButton::clicked, this, &TFormTransactions::ToolButton5Click);
    connect(ToolButton3, &QToolButton::clicked, this, &TFormTransactions::ToolButton3Click);
    connect(ToolButton6, &QToolButton::clicked, this, &TFormTransactions::ToolButton6Click);
    connect(ToolButton7, &QToolButton::clicked, this, &TFormTransactions::ToolButton7Click);

    // Stored filter positions only go into the FStored fields here; FormShow applies them once the
    // portfolio list exists.
    ReadSettings();
    Locked = true;
}

// WriteSettings writes only once, so a window closed through done and then destroyed stores its
// settings a single time.
TFormTransactions::~TFormTransactions() {
    WriteSettings();
}

// Column widths are clamped to 0..2000 before setColumnWidthOrHide applies them. The second list's
// keys append the column number to "Column11", so its column 3 is stored as "Column113".
void TFormTransactions::ReadSettings() {
    const platform::IniFile& ini = FState.Configuration();
    auto read = [&](const QString& key, int def) { return ini.ReadInteger(Section, key, def); };
    const std::vector<int>& widths = history::TransactionWidths();
    for (int c = 0; c < int(widths.size()); ++c)
        ListView->setColumnWidthOrHide(
            c, Clamp(read(QStringLiteral("Column%1").arg(c), widths[std::size_t(c)]), 0, 2000));
    const std::vector<int>& widths1 = history::InvestmentWidths();
    for (int c = 0; c < int(widths1.size()); ++c)
        ListView1->setColumnWidthOrHide(
            c, Clamp(read(QStringLiteral("Column11%1").arg(c), widths1[std::size_t(c)]), 0, 2000));
    // A window stored on a screen that is gone comes back where it can be seen.
    ui::RestoreGeometry(this,
                        QRect(read(QStringLiteral("Left"), 60), read(QStringLiteral("Top"), 60),
                              Clamp(read(QStringLiteral("Width"), 900), 400, 10000),
                              Clamp(read(QStringLiteral("Height"), 600), 300, 10000)));
    // A sort column out of range is clamped to a valid column. Any stored direction other than 0
    // reads as 1.
    Sort = Clamp(read(QStringLiteral("Sort"), 1), 0, history::TransactionColumns - 1);
    Direction = read(QStringLiteral("Direction"), 1) == 0 ? 0 : 1;
    Sort1 = Clamp(read(QStringLiteral("Sort1"), 1), 0, history::InvestmentColumns - 1);
    Direction1 = read(QStringLiteral("Direction1"), 1) == 0 ? 0 : 1;
    // The tab bar is moved with its signals blocked, so TabSetChange does not run and refresh
    // before the filters are filled.
    FTab = Clamp(read(QStringLiteral("Type"), 0), 0, history::TabCount - 1);
    {
        const QSignalBlocker block(TabSet);
        TabSet->setCurrentIndex(FTab);
    }
    // Stored positions are kept as read; FormShow checks them against the lists' real sizes.
    FStoredIndex = read(QStringLiteral("Index"), 0);
    FStoredWallet = read(QStringLiteral("Wallet"), 0);
    // Only the first ten characters are parsed, so a stored value that carries a time still reads.
    // A missing or invalid value starts the range 24 months before now. The end date is never
    // stored: it is today on every show.
    const QDate date1 =
        QDate::fromString(ini.ReadString(Section, QStringLiteral("Date1"), QString()).left(10),
                          QStringLiteral("yyyy-MM-dd"));
    FStoredDate1 = date1.isValid() ? date1 : platform::Now().date().addMonths(-24);
}

// The guard makes a second call do nothing. Until the window has been shown, the filter widgets
// are empty, so the stored filter values are written back unchanged instead of the widgets'
// values.
void TFormTransactions::WriteSettings() {
    if (FSettingsWritten)
        return;
    FSettingsWritten = true;
    platform::IniFile& ini = FState.Configuration();
    const platform::IniFile::Batch batch(ini);
    for (int c = 0; c < history::TransactionColumns; ++c)
        ini.WriteInteger(Section, QStringLiteral("Column%1").arg(c),
                         ListView->columnWidthOrZero(c));
    for (int c = 0; c < history::InvestmentColumns; ++c)
        ini.WriteInteger(Section, QStringLiteral("Column11%1").arg(c),
                         ListView1->columnWidthOrZero(c));
    const QRect place = ui::StoredGeometry(this);
    ini.WriteInteger(Section, QStringLiteral("Left"), place.x());
    ini.WriteInteger(Section, QStringLiteral("Top"), place.y());
    ini.WriteInteger(Section, QStringLiteral("Width"), place.width());
    ini.WriteInteger(Section, QStringLiteral("Height"), place.height());
    ini.WriteInteger(Section, QStringLiteral("Sort"), Sort);
    ini.WriteInteger(Section, QStringLiteral("Direction"), Direction);
    ini.WriteInteger(Section, QStringLiteral("Sort1"), Sort1);
    ini.WriteInteger(Section, QStringLiteral("Direction1"), Direction1);
    ini.WriteString(
        Section, QStringLiteral("Date1"),
        (FShown ? DateTimePicker1->date() : FStoredDate1).toString(QStringLiteral("yyyy-MM-dd")));
    ini.WriteInteger(Section, QStringLiteral("Type"), FTab);
    ini.WriteInteger(Section, QStringLiteral("Index"),
                     FShown ? ComboBox1->currentIndex() : FStoredIndex);
    ini.WriteInteger(Section, QStringLiteral("Wallet"),
                     FShown ? ComboBox2->currentIndex() : FStoredWallet);
}

// Settings are written before the dialog closes, while its widgets and geometry are still current.
void TFormTransactions::done(int result) {
    WriteSettings();
    TFormBase::done(result);
}

// Only the first show fills the filters; later shows, such as after a restore from minimised, keep
// the user's choices.
void TFormTransactions::showEvent(QShowEvent* event) {
    TFormBase::showEvent(event);
    if (!FShown)
        FormShow();
}

// The portfolio list gets "all" first, then each portfolio name in order of its first transaction,
// skipping the deleted one, and finally the deleted portfolio last. For transactions in A, B, A
// and the deleted portfolio, the items are: all, A, B, deleted. Signals are blocked so that
// filling the widgets does not refresh once per change; a single Refresh follows.
void TFormTransactions::FormShow() {
    if (FShown)
        return;
    Locked = true;
    {
        const QSignalBlocker blockIndex(ComboBox1);
        const QSignalBlocker blockWallet(ComboBox2);
        const QSignalBlocker block1(DateTimePicker1);
        const QSignalBlocker block2(DateTimePicker2);
        ComboBox2->clear();
        ComboBox2->addItem(history::AllWallets);
        QStringList names;
        const TDataBase& db = FState.DataBase();
        for (int i = 0; i < db.GetTransactionCount(); ++i) {
            const QString name = db.GetTransaction(i).Wallet;
            if (name != history::Deleted && !names.contains(name))
                names.push_back(name);
        }
        ComboBox2->addItems(names);
        ComboBox2->addItem(history::Deleted);
        // A stored position past the end of a list (portfolios were removed) shows everything
        // rather than an empty list.
        ComboBox1->setCurrentIndex(
            FStoredIndex >= 0 && FStoredIndex < ComboBox1->count() ? FStoredIndex : 0);
        ComboBox2->setCurrentIndex(
            FStoredWallet >= 0 && FStoredWallet < ComboBox2->count() ? FStoredWallet : 0);
        DateTimePicker1->setDate(FStoredDate1);
        DateTimePicker2->setDate(platform::Now().date());
    }
    FShown = true;
    Locked = false;
    Refresh();
}

// True only when the last item is chosen and it reads as the deleted portfolio. An empty list
// fails the text test, because its current text is empty.
bool TFormTransactions::DeletedFilter() const {
    return ComboBox2->currentText() == history::Deleted &&
           ComboBox2->currentIndex() == ComboBox2->count() - 1;
}

// An empty wallet in the filter means "all" or the deleted portfolio, and then only the window
// title is printed.
QString TFormTransactions::PrintTitle() const {
    // The printout names the portfolio it is of, when one is chosen.
    const QString wallet = CurrentFilter().wallet;
    return wallet.isEmpty() ? windowTitle()
                            : windowTitle() + QStringLiteral(" - portfel: ") + wallet;
}

// Position 0 of either list means no filter. The deleted portfolio sets deleted instead of wallet.
// nothing is true when the portfolio list has no current item, for example before FormShow filled
// it.
history::Filter TFormTransactions::CurrentFilter() const {
    history::Filter filter;
    filter.start = DateTimePicker1->date();
    filter.end = DateTimePicker2->date();
    filter.index = ComboBox1->currentIndex() > 0 ? ComboBox1->currentText() : QString();
    filter.deleted = DeletedFilter();
    filter.wallet =
        ComboBox2->currentIndex() > 0 && !filter.deleted ? ComboBox2->currentText() : QString();
    filter.nothing = ComboBox2->currentIndex() < 0;
    return filter;
}

TListView* TFormTransactions::ShownList() const {
    return FTab == history::CompletedTab ? ListView1 : ListView;
}

// Reads the identifier from the id column of the first selected row, using the completed or
// transaction layout as FTab dictates. It returns an empty string when nothing is selected.
QString TFormTransactions::SelectedId() const {
    const QList<QTreeWidgetItem*> selected = ShownList()->selectedItems();
    if (selected.isEmpty())
        return {};
    const int column = FTab == history::CompletedTab ? int(history::IId) : int(history::TId);
    return selected.first()->text(column);
}

// The list is rebuilt with painting off and its signals blocked, so no selection signal fires per
// item; SelectionChanged runs once at the end. The raw picture number is stored even when it has
// no icon, and an icon is set only for numbers 0 to 19. The first row whose id equals select
// becomes current and is scrolled into view.
void TFormTransactions::FillList(TListView* list, const std::vector<history::Row>& rows,
                                 const QString& select) {
    list->setUpdatesEnabled(false);
    {
        const QSignalBlocker block(list);
        list->clear();
        QList<QTreeWidgetItem*> items;
        items.reserve(qsizetype(rows.size()));
        const QList<QIcon> pictures = RowPictures();
        QTreeWidgetItem* selected = nullptr;
        for (const history::Row& row : rows) {
            auto* item = new QTreeWidgetItem(row.cells);
            item->setData(0, TListView::ImageIndexRole, row.picture);
            if (row.picture >= 0 && row.picture < pictures.size())
                item->setIcon(0, pictures[row.picture]);
            if (!select.isEmpty() && !selected && row.id == select)
                selected = item;
            items.push_back(item);
        }
        list->addTopLevelItems(items); // the list owns the items
        if (selected) {
            list->setCurrentItem(selected);
            list->scrollToItem(selected);
        }
    }
    list->setUpdatesEnabled(true);
    SelectionChanged();
}

// A negative position keeps the selected transaction by its id. A position of zero or more selects
// that row instead through ReselectAt, which is needed after a deletion, when the id is gone.
void TFormTransactions::SortAndFill(int selectPosition) {
    const QString selected = selectPosition < 0 ? SelectedId() : QString();
    if (FTab == history::CompletedTab) {
        history::SortRows(FRows1, Sort1, Direction1);
        FillList(ListView1, FRows1, selected);
    } else {
        history::SortRows(FRows, Sort, Direction);
        FillList(ListView, FRows, selected);
    }
    if (selectPosition >= 0)
        ReselectAt(selectPosition);
}

// Locked stays set while the rows are rebuilt, so filter signals raised meanwhile are ignored.
// Only the shown tab's rows are built; the other list and its rows are cleared so no stale data
// stays behind.
void TFormTransactions::Refresh() {
    Locked = true;
    StatusPanels[0]->setText(QStringLiteral("Proszę czekać..."));
    const std::vector<TRecord> records = ledger::AllTransactions(FState.DataBase());
    const history::Filter filter = CurrentFilter();
    const QChar separator = FState.Separator;
    QStringList status;
    auto* lists = findChild<QStackedWidget*>(QStringLiteral("Lists"));
    if (FTab == history::CompletedTab) {
        history::CompletedList list = history::ListCompleted(
            records, filter, ledger::OpenLotIds(FState.DataBase()), separator);
        // A moved-from vector is left valid but unspecified; clearing it leaves list in a known
        // state before the status function reads it.
        FRows1 = std::move(list.rows);
        list.rows.clear();
        status = history::CompletedStatus(list);
        lists->setCurrentWidget(ListView1);
        ListView->clear();
        FRows.clear();
    } else {
        history::TransactionList list = history::ListTransactions(
            records, ledger::OpenLotIds(FState.DataBase()), FTab, filter, separator);
        FRows = std::move(list.rows);
        list.rows.clear();
        status = history::TransactionStatus(list, FTab);
        lists->setCurrentWidget(ListView);
        ListView1->clear();
        FRows1.clear();
    }
    SortAndFill();
    // status.value gives an empty string for a missing sum, so with two sums the third panel is
    // blanked.
    for (int i = 0; i < 3; ++i)
        StatusPanels[i + 1]->setText(status.value(i));
    // Only the non-empty sums are kept for the printout.
    status.removeAll(QString());
    FSums = status; // printed under the list
    StatusPanels[0]->clear();
    setWindowTitle(history::Caption(FTab, filter.start, filter.end));
    Locked = false;
    SelectionChanged();
}

// Edit needs a selected row, a portfolio other than the deleted one, and a tab other than the
// completed one. Delete also works on the completed tab. The menu actions follow the buttons.
void TFormTransactions::SelectionChanged() {
    const TListView* list = ShownList();
    const bool selected = !list->selectedItems().isEmpty() && list->topLevelItemCount() > 0;
    const bool allowed = selected && !DeletedFilter();
    ToolButton4->setEnabled(allowed && FTab != history::CompletedTab);
    SpeedButton1->setEnabled(allowed);
    EditItem->setEnabled(ToolButton4->isEnabled());
    DeleteItem->setEnabled(SpeedButton1->isEnabled());
}

void TFormTransactions::ComboBox1Change() {
    if (Locked)
        return;
    Refresh();
}

// When the form is locked or the tab is out of range, the bar is put back on FTab with its signals
// blocked, so the tab shown and the data shown stay the same.
void TFormTransactions::TabSetChange(int tab) {
    if (Locked || tab < 0 || tab >= history::TabCount) {
        const QSignalBlocker block(TabSet);
        TabSet->setCurrentIndex(FTab);
        return;
    }
    FTab = tab;
    Refresh();
    // A new tab starts with no selection, so edit and delete are turned off after the refresh.
    ShownList()->clearSelection();
    ToolButton4->setEnabled(false);
    SpeedButton1->setEnabled(false);
    EditItem->setEnabled(false);
    DeleteItem->setEnabled(false);
}

// Every click flips the direction, even on a new column: with Direction 1, a click on column 3
// gives Sort 3 and Direction 0. Rows are re-sorted only when this list is the one shown; otherwise
// the new order applies at the next refresh.
void TFormTransactions::ListViewColumnClick(int column) {
    if (Locked)
        return;
    Locked = true;
    Direction = Direction == 0 ? 1 : 0;
    Sort = column;
    if (FTab != history::CompletedTab)
        SortAndFill();
    Locked = false;
}

void TFormTransactions::ListView1ColumnClick(int column) {
    if (Locked)
        return;
    Locked = true;
    Direction1 = Direction1 == 0 ? 1 : 0;
    Sort1 = column;
    if (FTab == history::CompletedTab)
        SortAndFill();
    Locked = false;
}

// A position past the end selects the last row. After deleting row 4 of 5, the 4 rows left select
// row 3.
void TFormTransactions::ReselectAt(int position) {
    TListView* list = ShownList();
    const int count = list->topLevelItemCount();
    if (count == 0 || position < 0)
        return;
    QTreeWidgetItem* item = list->topLevelItem(std::min(position, count - 1));
    list->setCurrentItem(item);
    list->scrollToItem(item);
    SelectionChanged();
}

// The row position and id are taken before the confirmation, and Locked is set during the question
// so other handlers stay idle.
void TFormTransactions::SpeedButton1Click() {
    if (Locked || !SpeedButton1->isEnabled())
        return;
    TListView* list = ShownList();
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    if (selected.isEmpty())
        return;
    const int position = list->indexOfTopLevelItem(selected.first());
    const QString id = SelectedId();
    Locked = true;
    if (!platform::ConfirmDestructive(
            QStringLiteral("Czy jesteś pewien, że chcesz usunąć zaznaczoną transakcję z listy?"))) {
        Locked = false;
        return;
    }
    const history::DeleteResult result = history::DeleteTransaction(FState.DataBase(), id);
    Locked = false;
    // When nothing was deleted, the result's message is shown and the list is left as it is.
    if (!result.done) {
        platform::MessageBox(result.message);
        return;
    }
    // A failed save is reported, but the list is still rebuilt, because the deletion has already
    // been made in the database held by the program.
    if (!result.saved)
        platform::MessageBox(trade::SaveFailedText(), platform::Icon::Error);
    Refresh();
    FState.NotifyDataChanged();
    // Selecting the same position again lands on the row that followed the deleted one, or on the
    // last row.
    ReselectAt(position);
}

// Edits only transactions on the transaction tabs, and rebuilds the list only when the dialog was
// accepted.
void TFormTransactions::ToolButton4Click() {
    if (Locked || !ToolButton4->isEnabled() || FTab == history::CompletedTab)
        return;
    const QString id = SelectedId();
    if (id.isEmpty())
        return;
    TFormInformation dialog(FState, {trade::EditTarget::Kind::Transaction, id}, this);
    if (dialog.exec() == QDialog::Accepted)
        Refresh();
}

// Exports the shown list under a title built from the tab and the two dates.
void TFormTransactions::ToolButton1Click() {
    if (Locked)
        return;
    Eksport(ShownList(),
            history::ExportTitle(FTab, DateTimePicker1->date(), DateTimePicker2->date()));
}

// Prints the shown list with the sums from the last Refresh under it.
void TFormTransactions::ToolButton2Click() {
    if (Locked)
        return;
    Wydruk(this, ShownList(), PrintTitle(), FSums);
}

void TFormTransactions::ToolButton5Click() {
    if (Locked)
        return;
    PodgladWydruku(this, ShownList(), PrintTitle(), FSums);
}

// Help opens even while the form is locked.
void TFormTransactions::ToolButton3Click() {
    trade::OpenHelp(QStringLiteral("Historia"));
}

// The summary opens as a modal dialog owned by this window and is destroyed when it closes.
void TFormTransactions::ToolButton6Click() {
    if (Locked)
        return;
    TFormPit38 summary(FState, this);
    summary.exec();
}

void TFormTransactions::ToolButton7Click() {
    if (Locked)
        return;
    TFormPerformance results(FState, this);
    results.exec();
}
