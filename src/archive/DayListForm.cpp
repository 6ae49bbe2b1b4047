/*
 * Builds the window shared by day lists: a top panel with the date picker and buttons, the list, a
 * status line and a context menu. These are wired to the derived window's Load. A date the user
 * changes in the picker starts a debounce timer, while the day buttons and SetPickerDate set the
 * date with signals blocked and load directly. ReadLayout restores column widths, bounds, sort and
 * day from the settings section, and WriteLayout stores them back. The rows live in FRows.
 * SetRows, SortRows and ClearRows all end in ShowRows, which rebuilds the list items and keeps the
 * selection by the identity column's text.
 */
#include "archive/DayListForm.h"
#include "ui/Dialogs.h"

#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "print/ListPrint.h"
#include "state/ProgramState.h"
#include "trade/TradeUi.h"
#include "ui/ListView.h"
#include "ui/Mnemonics.h"
#include "ui/Pictures.h"

#include <QAction>
#include <QDateEdit>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int PickerDelayMs = 400; // typing a date: load once the user pauses
// The upper bound ReadLayout puts on a stored column width, so an oversized settings value cannot
// make one column fill the list.
constexpr int MaxColumnWidth = 2000;
} // namespace

TDayListForm::TDayListForm(ProgramState& state, QWidget* parent, const QString& section,
                           const QString& helpTopic, const QStringList& captions,
                           const QList<int>& defaultWidths)
    : TFormBase(parent), FState(state), FSection(section), FHelpTopic(helpTopic),
      FDefaultWidths(defaultWidths) {
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("Panel1"));
    top->setFixedHeight(75);
    FButtons = new QHBoxLayout(top);
    FButtons->setContentsMargins(8, 4, 8, 4);
    FButtons->setSpacing(2);
    auto* dateLabel = new QLabel(QStringLiteral("Data"), top);
    DateTimePicker = new QDateEdit(top);
    DateTimePicker->setObjectName(QStringLiteral("DateTimePicker"));
    DateTimePicker->setCalendarPopup(true);
    DateTimePicker->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    DateTimePicker->setToolTip(
        QStringLiteral("Kliknij aby otworzyć kalendarz i wybrać date archiwalnego notowania"));
    DateTimePicker->setMinimumWidth(110);
    dateLabel->setBuddy(DateTimePicker);
    auto* dateBox = new QVBoxLayout;
    dateBox->addStretch();
    dateBox->addWidget(dateLabel);
    dateBox->addWidget(DateTimePicker);
    dateBox->addStretch();
    FButtons->addLayout(dateBox);
    FButtons->addSpacing(12);

    SpeedButton1 = AddButton(QStringLiteral("SpeedButton1"), QStringLiteral("&Poprzedni"),
                             style()->standardIcon(QStyle::SP_ArrowLeft),
                             QStringLiteral("Przejdź do poprzedniego dnia"));
    SpeedButton2 = AddButton(QStringLiteral("SpeedButton2"), QStringLiteral("&Następny"),
                             style()->standardIcon(QStyle::SP_ArrowRight),
                             QStringLiteral("Przejdź do następnego dnia"));
    FButtons->addWidget(SpeedButton1);
    FButtons->addWidget(SpeedButton2);
    // The index in the button row right after "&Następny", counted once the date box, its spacing
    // and the two day buttons are added. A derived window inserts its own button there, before the
    // spacing and "&Eksportuj".
    FChartSlot = FButtons->count();
    ToolButton1 =
        AddButton(QStringLiteral("ToolButton1"), QStringLiteral("&Eksportuj"),
                  style()->standardIcon(QStyle::SP_DialogSaveButton),
                  QStringLiteral("Wyeksportuj aktualną tabelę do zewnętrznego pliku na dysku..."));
    ToolButton2 =
        AddButton(QStringLiteral("ToolButton2"), QStringLiteral("&Drukuj"),
                  QIcon::fromTheme(QStringLiteral("document-print"),
                                   style()->standardIcon(QStyle::SP_FileDialogDetailedView)),
                  QStringLiteral("Wydrukuj bieżącą tabelę..."));
    ToolButton3 = AddButton(QStringLiteral("ToolButton3"), QStringLiteral("&Pomoc"),
                            pictures::ToolIcon(pictures::Tool::Help),
                            QStringLiteral("Otwórz system pomocy..."));
    FButtons->addSpacing(12);
    FButtons->addWidget(ToolButton1);
    FButtons->addWidget(ToolButton2);
    FButtons->addWidget(ToolButton3);
    FButtons->addStretch();
    layout->addWidget(top);

    ListView = new TListView(this);
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setImages(pictures::RowIcons());
    ListView->setColumns(captions);
    ListView->setColumnDefaults(FDefaultWidths);
    ListView->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(ListView, 1);

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("StatusBar"));
    bottom->setFixedHeight(20);
    FBottomBar = new QHBoxLayout(bottom);
    FBottomBar->setContentsMargins(2, 0, 6, 0);
    Status = new QLabel(QStringLiteral("Proszę czekać trwa pobieranie danych..."), bottom);
    Status->setObjectName(QStringLiteral("Status"));
    Status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FBottomBar->addStretch();
    FBottomBar->addWidget(Status, 1);
    layout->addWidget(bottom);

    ListMenu = new QMenu(this);
    ListMenu->setObjectName(QStringLiteral("ListMenu"));
    ListMenu->addAction(QStringLiteral("&Eksportuj..."), this, &TDayListForm::ToolButton1Click);
    ListMenu->addAction(QStringLiteral("&Drukuj..."), this, &TDayListForm::ToolButton2Click);
    ListMenu->addAction(QStringLiteral("&Podgląd wydruku..."), this, &TDayListForm::PodgladWydruku);
    // The list reports the request position in viewport coordinates, hence the mapping through the
    // viewport rather than the list itself.
    connect(ListView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ListMenu->popup(ListView->viewport()->mapToGlobal(at)); });

    // Every dateChanged restarts this single-shot timer. Typing a date changes it several times,
    // but Load runs only once, 400 ms after the last change.
    FPickerTimer = new QTimer(this);
    FPickerTimer->setSingleShot(true);
    FPickerTimer->setInterval(PickerDelayMs);
    connect(FPickerTimer, &QTimer::timeout, this, [this] { Load(); });
    // qOverload<> picks the no-argument start, which restarts a timer that is already running.
    connect(DateTimePicker, &QDateEdit::dateChanged, FPickerTimer, qOverload<>(&QTimer::start));

    connect(SpeedButton1, &QToolButton::clicked, this, &TDayListForm::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TDayListForm::SpeedButton2Click);
    connect(ToolButton1, &QToolButton::clicked, this, &TDayListForm::ToolButton1Click);
    connect(ToolButton2, &QToolButton::clicked, this, &TDayListForm::ToolButton2Click);
    connect(ToolButton3, &QToolButton::clicked, this, &TDayListForm::ToolButton3Click);
    connect(ListView, &TListView::headerClicked, this, &TDayListForm::ListViewColumnClick);
    connect(ListView, &QTreeWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
}

TDayListForm::~TDayListForm() = default;

QToolButton* TDayListForm::AddButton(const QString& name, const QString& caption, const QIcon& icon,
                                     const QString& hint) {
    return ui::ListButton(this, name, caption, icon, hint, QSize(64, 56));
}

void TDayListForm::SetColumnSamples(const QStringList& samples) {
    ListView->setColumnDefaults(FDefaultWidths, samples);
}

void TDayListForm::ReadLayout() {
    const platform::IniFile& ini = FState.Configuration();
    for (int c = 0; c < ListView->columnCount(); ++c) {
        // A missing key falls back to the default width, or to 70 for a column beyond the
        // defaults.
        const int width = ini.ReadInteger(FSection, QStringLiteral("Column%1").arg(c),
                                          FDefaultWidths.value(c, 70));
        ListView->setColumnWidthOrHide(c, std::min(width, MaxColumnWidth));
    }
    QRect bounds(ini.ReadInteger(FSection, QStringLiteral("Left"), 60),
                 ini.ReadInteger(FSection, QStringLiteral("Top"), 60),
                 ini.ReadInteger(FSection, QStringLiteral("Width"), FittingWidth()),
                 ini.ReadInteger(FSection, QStringLiteral("Height"), 480));
    // Stored sizes are clamped and the position is kept: a stored width of 200 opens at 480, and a
    // height of 5000 opens at 3000.
    bounds.setWidth(std::clamp(bounds.width(), 480, 4000));
    bounds.setHeight(std::clamp(bounds.height(), 300, 3000));
    // A window stored on a screen that is no longer there comes back on the primary screen.
    const QScreen* screen = QGuiApplication::screenAt(bounds.topLeft() + QPoint(20, 20));
    // The test point lies 20 pixels inside the top-left corner. Only when no screen holds that
    // point is the window centred on the primary screen's available area; it keeps its clamped
    // size.
    if (!screen && QGuiApplication::primaryScreen()) {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        bounds.moveCenter(area.center());
    }
    setGeometry(bounds);
    // An out-of-range sort column is clamped into 0..columnCount-1, and any nonzero Direction
    // reads as descending.
    Sort = std::clamp(ini.ReadInteger(FSection, QStringLiteral("Sort"), 0), 0,
                      ListView->columnCount() - 1);
    Direction = ini.ReadInteger(FSection, QStringLiteral("Direction"), 0) == 0 ? 0 : 1;
    const QDate yesterday = platform::Now().date().addDays(-1);
    QDate day = QDate::fromString(ini.ReadString(FSection, QStringLiteral("Date"), QString()),
                                  QStringLiteral("yyyy-MM-dd"));
    // A date that does not parse, or one before 1990, opens yesterday instead.
    if (!day.isValid() || day.year() < 1990)
        day = yesterday;
    // The date is set with signals blocked, so no load starts here; the first load comes from
    // showEvent.
    SetPickerDate(day);
}

int TDayListForm::FittingWidth() const {
    // Every column whole, with room for the vertical scroll bar of a long list, and every
    // button of the top panel; no wider than the screen.
    int columns = 2 * ListView->frameWidth() + ListView->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < ListView->columnCount(); ++c)
        columns += ListView->columnWidthOrZero(c);
    // For example, a frame of 1, a scroll bar of 16 and seven columns of 70 give 2 + 16 + 490 =
    // 508, plus 4 is 512. The 640 floor, or the panel's minimum hint, then wins. On a screen 1366
    // wide the cap is 1306.
    int width = std::max({640, columns + 4, minimumSizeHint().width()});
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        width = std::min(width, screen->availableGeometry().width() - 60);
    // Even a very narrow screen still gets 480, the same lower bound ReadLayout clamps to.
    return std::max(width, 480);
}

void TDayListForm::WriteLayout() {
    platform::IniFile& ini = FState.Configuration();
    for (int c = 0; c < ListView->columnCount(); ++c)
        ini.WriteInteger(FSection, QStringLiteral("Column%1").arg(c),
                         ListView->columnWidthOrZero(c));
    const QRect bounds = geometry();
    ini.WriteInteger(FSection, QStringLiteral("Left"), bounds.left());
    ini.WriteInteger(FSection, QStringLiteral("Top"), bounds.top());
    ini.WriteInteger(FSection, QStringLiteral("Width"), bounds.width());
    ini.WriteInteger(FSection, QStringLiteral("Height"), bounds.height());
    ini.WriteInteger(FSection, QStringLiteral("Sort"), Sort);
    ini.WriteInteger(FSection, QStringLiteral("Direction"), Direction);
    // The last successfully loaded day is written, not the picker's current day. Until some load
    // succeeds, the stored "Date" is left as it was.
    if (LastGood.isValid())
        ini.WriteString(FSection, QStringLiteral("Date"),
                        LastGood.toString(QStringLiteral("yyyy-MM-dd")));
}

void TDayListForm::showEvent(QShowEvent* event) {
    TFormBase::showEvent(event);
    // This runs only on the first show; hiding the window and showing it again loads nothing.
    if (!FShown) {
        FShown = true;
        // Alt+P is "&Poprzedni"; "Pomoc" gives up the letter.
        ui::DropRepeatedMnemonics(this);
        // The first load runs once the window is on the screen, so a message about the day
        // appears over a drawn window.
        QTimer::singleShot(0, this, [this] { Load(); });
    }
}

void TDayListForm::SetPickerDate(QDate day) {
    // Blocking dateChanged keeps the debounce timer from starting, so a date set by the program
    // never triggers a load on its own.
    const QSignalBlocker blocker(DateTimePicker);
    DateTimePicker->setDate(day);
    UpdateNext();
}

void TDayListForm::UpdateNext() {
    // The button stays enabled while the picked day is before today, so from yesterday one more
    // step reaches today. Turning such a day away is left to Load.
    SpeedButton2->setEnabled(DateTimePicker->date() < platform::Now().date());
}

void TDayListForm::SpeedButton1Click() {
    // A typed date still waiting on the timer is dropped, so it cannot load a second time after
    // this step.
    FPickerTimer->stop();
    SetPickerDate(DateTimePicker->date().addDays(-1));
    Load();
}

void TDayListForm::SpeedButton2Click() {
    FPickerTimer->stop();
    SetPickerDate(DateTimePicker->date().addDays(1));
    Load();
}

void TDayListForm::ListViewColumnClick(int column) {
    // listsort::ToggleSort updates Sort and Direction from the clicked column; the rows are then
    // re-sorted and shown.
    listsort::ToggleSort(Sort, Direction, column);
    SortRows();
}

QString TDayListForm::ExportTitle() const {
    return windowTitle();
}

void TDayListForm::ToolButton1Click() {
    // Export uses ExportTitle, which a derived window may override; print and preview always use
    // the window title.
    Eksport(ListView, ExportTitle());
}

void TDayListForm::ToolButton2Click() {
    Wydruk(this, ListView, windowTitle());
}

// The leading :: calls the free print-preview function of the same name, not this member.
void TDayListForm::PodgladWydruku() {
    ::PodgladWydruku(this, ListView, windowTitle());
}

void TDayListForm::ToolButton3Click() {
    trade::OpenHelp(FHelpTopic);
}

QString TDayListForm::SelectedKey() const {
    const auto selected = ListView->selectedItems();
    // The key is empty when nothing is selected. ShowRows then reselects nothing, so a row whose
    // identity cell is empty is never reselected.
    return selected.isEmpty() ? QString() : selected.first()->text(IdentityColumn());
}

void TDayListForm::SetRows(QList<TListRow> rows) {
    FRows = std::move(rows);
    ShowRows();
}

void TDayListForm::ClearRows() {
    FRows.clear();
    ShowRows();
}

void TDayListForm::SortRows() {
    Status->setText(QStringLiteral("Proszę czekać trwa sortowanie danych..."));
    // On failure the status line keeps SortFailure's text; on success it is cleared. The rows are
    // shown either way.
    const bool sorted =
        listsort::SelectionSort(FRows, Sort, Direction, SortKind(Sort), SortNumber());
    Status->setText(sorted ? QString() : SortFailure());
    ShowRows();
}

void TDayListForm::ShowRows() {
    // The key is taken before the list is rebuilt below.
    const QString selected = SelectedKey();
    const int column = IdentityColumn();
    QList<QTreeWidgetItem*> items;
    items.reserve(FRows.size());
    QTreeWidgetItem* reselect = nullptr;
    QList<QVariant> alignments; // cells take the alignment of their column's header
    // Each column's header alignment is copied to its cells. Columns whose header has no alignment
    // keep the item's default.
    for (int c = 0; c < ListView->columnCount(); ++c)
        alignments.push_back(ListView->headerItem()->data(c, Qt::TextAlignmentRole));
    for (const TListRow& row : FRows) {
        QTreeWidgetItem* item = ListView->newRow(row.Cells, row.ImageIndex);
        for (int c = 0; c < alignments.size(); ++c)
            if (alignments[c].isValid())
                item->setData(c, Qt::TextAlignmentRole, alignments[c]);
        // Only the first row whose identity cell matches is reselected. With duplicate keys, the
        // selection lands on the first of them.
        if (!selected.isEmpty() && !reselect && row.Cell(column) == selected)
            reselect = item;
        items.push_back(item);
    }
    ListView->replaceRows(items, reselect);
    // This is called after every rebuild, so a derived window's buttons follow the new selection,
    // even when the selection was lost.
    SelectionChanged();
}
