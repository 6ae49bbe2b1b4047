/*
 * Shows the quotes of one past session day, either for the main indices or for all shares, in a
 * list window built on TDayListForm. The selected row can be handed to a chart opener held in a
 * slot that every archive window shares. Load checks the picked day, then starts an asynchronous
 * request. Its callback passes the day and tab kind the request was started with to Answer, so the
 * answer is shown under the kind and day it was asked for. Both Answer and the early return in
 * Load end in Finish. FShownKind and FShownDay record what the rows belong to, and the chart
 * request and export title read them instead of the current tab or picker.
 */
#include "archive/FormArchive.h"

#include "archive/Archive.h"
#include "feed/Feed.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/Ui.h"
#include "state/ProgramState.h"
#include "ui/AmountDelegate.h"
#include "ui/ListView.h"
#include "ui/Pictures.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QTabBar>
#include <QToolButton>

namespace {

const QString Section = QStringLiteral("Archive");

// The opener is a function-local static, so it is created on first use and shared by every archive
// window; an empty function means no opener is installed.
TFormArchive::ChartOpener& Opener() {
    static TFormArchive::ChartOpener opener;
    return opener;
}

} // namespace

void TFormArchive::setChartOpener(ChartOpener opener) {
    Opener() = std::move(opener);
}

bool TFormArchive::hasChartOpener() {
    return bool(Opener());
}

TFormArchive::TFormArchive(ProgramState& state, QWidget* parent)
    : TDayListForm(state, parent, Section, QStringLiteral("Archiwum"),
                   archive::ColumnCaptions(archive::Shares), {140, 70, 70, 70, 70, 70, 90}) {
    setObjectName(QStringLiteral("FormArchive"));
    ui::SetGainColumns(ListView, {archive::ChangeColumn});
    setWindowTitle(QStringLiteral("Notowania archiwalne"));
    SpeedButton3 =
        AddButton(QStringLiteral("SpeedButton3"), QStringLiteral("&Wykres"),
                  pictures::ToolIcon(pictures::Tool::Chart),
                  QStringLiteral("Pokaż wykres kursu w funkcji czasu zaznaczonej spółki..."));
    // The chart button goes into the base form's button row at the position the base keeps for it.
    FButtons->insertWidget(FChartSlot, SpeedButton3);
    connect(SpeedButton3, &QToolButton::clicked, this, &TFormArchive::SpeedButton3Click);

    TabSet = new QTabBar(this);
    TabSet->setObjectName(QStringLiteral("TabSet"));
    TabSet->setShape(QTabBar::TriangularSouth);
    TabSet->setDrawBase(false);
    TabSet->setExpanding(false);
    TabSet->addTab(QStringLiteral("Indeksy"));
    TabSet->addTab(QStringLiteral("Akcje"));
    FBottomBar->insertWidget(0, TabSet);

    // These texts let the base size the columns, one sample for each of the seven initial widths.
    SetColumnSamples({QStringLiteral("WIG-BUDOWNICTWO"), QStringLiteral("12345,67"),
                      QStringLiteral("12345,67"), QStringLiteral("12345,67"),
                      QStringLiteral("12345,67"), QStringLiteral("-12,34"),
                      QStringLiteral("24257873")});
    ReadLayout();
    // Any stored value other than archive::Indices falls back to shares, so a missing or
    // unexpected number (for example 7) opens the shares list.
    TabIndex = FState.Configuration().ReadInteger(Section, QStringLiteral("TabIndex"), 1) ==
                       archive::Indices
                   ? archive::Indices
                   : archive::Shares;
    FShownKind = TabIndex;
    {
        // No load starts here: the tab's signal is blocked, and TabSetChange is connected only
        // further down.
        const QSignalBlocker blocker(TabSet);
        TabSet->setCurrentIndex(TabIndex);
    }
    ListView->setHeaderLabels(archive::ColumnCaptions(TabIndex));
    for (int c = 1; c < archive::ColumnCount; ++c)
        ListView->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    connect(TabSet, &QTabBar::currentChanged, this, &TFormArchive::TabSetChange);
    // Sets the chart button's first state, which is disabled because nothing is selected yet.
    SelectionChanged();
}

TFormArchive::~TFormArchive() {
    // Cancelling first keeps a late answer from reaching Answer on a window that is being
    // destroyed.
    FCall.cancel();
    if (!FState.loaded())
        return; // the program's state is already shut down: nothing to store into
    platform::IniFile::Batch batch(FState.Configuration());
    WriteLayout();
    FState.Configuration().WriteInteger(Section, QStringLiteral("TabIndex"),
                                        TabSet->currentIndex());
}

void TFormArchive::TabSetChange(int newTab) {
    // Any tab other than Indices is treated as shares, the same rule the constructor applies to
    // the stored value.
    TabIndex = newTab == archive::Indices ? archive::Indices : archive::Shares;
    Load();
}

void TFormArchive::Load() {
    // A new load replaces a running one, so only the latest request can reach Answer.
    FCall.cancel();
    const QDate day = DateTimePicker->date();
    // The kind and day are fixed now; switching tabs or dates while the request runs does not
    // change which list the answer fills.
    const int kind = TabIndex;
    const archive::DayCheck check = archive::CheckDay(day, platform::Now().date());
    // For a day that CheckDay rejects, no request is made. The list is emptied and titled for that
    // day, and a message explains why.
    if (check != archive::DayCheck::Ok) {
        ClearRows();
        FShownKind = kind;
        FShownDay = day;
        setWindowTitle(archive::Caption(kind, day));
        Status->clear();
        Finish(kind);
        platform::MessageBox(archive::DayMessage(check), platform::Icon::Information);
        return;
    }
    Status->setText(QStringLiteral("Proszę czekać trwa pobieranie i przetwarzanie danych..."));
    UpdateNext();
    FCall = feed::GetAsync(feed::QuoteUrl(archive::Query(kind, day)), this,
                           [this, day, kind](const feed::FetchResult& result) {
                               Answer(day, kind, result.ok, result.text);
                           });
}

void TFormArchive::Answer(QDate day, int kind, bool ok, const QString& text) {
    if (!ok) {
        Fail();
        Finish(kind);
        return;
    }
    // The answer's lines are normalised with the program's separator and kept in Data before the
    // rows for the requested kind are built from them.
    Data = archive::Normalise(text, FState.Separator);
    archive::Rows rows = archive::MakeRows(Data, kind);
    // A row chosen in the other kind of list names nothing here.
    if (kind != FShownKind)
        ListView->clearSelection();
    FShownKind = kind;
    FShownDay = day;
    ListView->setHeaderLabels(archive::ColumnCaptions(kind));
    // An answer that broke off still shows its rows. The title and LastGood are left unchanged,
    // and Fail moves the picker back to the last good day.
    if (!rows.complete) {
        SetRows(std::move(rows.rows)); // what was read before the answer broke off
        Fail();
        Finish(kind);
        return;
    }
    SetRows(std::move(rows.rows));
    SortRows();
    setWindowTitle(archive::Caption(kind, day));
    // Only a complete answer becomes the day that Fail later returns the picker to.
    LastGood = day;
    Finish(kind);
}

void TFormArchive::Fail() {
    const QString text = QStringLiteral("Nie można pobrać notowań archiwalnych dla podanej daty.");
    Status->setText(text);
    // Until one load has succeeded, LastGood is invalid and the picker keeps the failing date.
    if (LastGood.isValid())
        SetPickerDate(LastGood);
    platform::MessageBox(text, platform::Icon::Error);
}

void TFormArchive::Finish(int kind) {
    UpdateNext();
    ListView->setFocus();
    // The headers are set here again because the early return in Load reaches Finish without
    // passing through Answer.
    ListView->setHeaderLabels(archive::ColumnCaptions(kind));
    SelectionChanged();
    emit loadFinished();
}

void TFormArchive::SelectionChanged() {
    // The button needs both an installed opener and a selected row.
    SpeedButton3->setEnabled(hasChartOpener() && !ListView->selectedItems().isEmpty());
}

void TFormArchive::SpeedButton3Click() {
    const QString name = SelectedKey();
    if (name.isEmpty() || !hasChartOpener())
        return;
    // The shown kind and day are used, not the current tab or picker, so the chart matches the
    // list the name was taken from.
    Opener()(this, ChartRequest{name, FShownKind == archive::Indices, FShownDay});
}

listsort::KeyKind TFormArchive::SortKind(int column) const {
    // Column 0 holds names and sorts as text; every other column sorts as numbers.
    return column == 0 ? listsort::KeyKind::Text : listsort::KeyKind::Number;
}

QString TFormArchive::SortFailure() const {
    return QStringLiteral("Nie można posortować wybranych notowań archiwalnych.");
}

QString TFormArchive::ExportTitle() const {
    // Before anything has been shown, FShownDay is invalid and the picker's date titles the
    // export.
    return archive::Caption(FShownKind, FShownDay.isValid() ? FShownDay : DateTimePicker->date());
}
