/*
 * The NBP rates window loads one day in two steps. Load checks the picked day and starts
 * FCurrent's download. CurrentLoaded then starts FPrevious on the table before FCurrent's actual
 * date, and PreviousLoaded fills the rows with both tables. Every path, whether a refused day, a
 * failed step or success, emits loadFinished exactly once. Load cancels both downloads first, so
 * only the newest request can reach these callbacks.
 */
#include "rates/FormNBP.h"

#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/Ui.h"
#include "rates/NBP.h"
#include "state/ProgramState.h"
#include "ui/AmountDelegate.h"
#include "ui/ListView.h"

#include <QDateEdit>
#include <QLabel>

namespace {
const QString Section = QStringLiteral("NBP");
const QString Title = QStringLiteral("Kursy walut NBP");
} // namespace

// The four widths and the four sample texts follow the order of rates::ColumnCaptions. ReadLayout
// runs only after the columns, alignments and samples are set.
TFormNBP::TFormNBP(ProgramState& state, QWidget* parent)
    : TDayListForm(state, parent, Section, QStringLiteral("NBP"), rates::ColumnCaptions(),
                   {200, 120, 120, 120}),
      FCurrent(std::make_unique<TNBP>()), FPrevious(std::make_unique<TNBP>()) {
    setObjectName(QStringLiteral("FormNBP"));
    ui::SetGainColumns(ListView, {rates::CChange});
    setWindowTitle(Title);
    // Header columns 2 and 3 are the rate and the change, aligned right like their numbers.
    ListView->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    ListView->headerItem()->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    SetColumnSamples({QStringLiteral("dolar nowozelandzki"), QStringLiteral("10000 IDR"),
                      QStringLiteral("12,3456"), QStringLiteral("-12,34")});
    ReadLayout();
}

TFormNBP::~TFormNBP() {
    // Both downloads are cancelled first, so no reply can call back into a window being destroyed.
    FCurrent->Cancel();
    FPrevious->Cancel();
    if (!FState.loaded())
        return; // the program's state is already shut down: nothing to store into
    platform::IniFile::Batch batch(FState.Configuration());
    WriteLayout();
}

void TFormNBP::Load() {
    // An earlier load still in flight is cancelled, so its late reply cannot overwrite the rows of
    // the newly picked day.
    FCurrent->Cancel();
    FPrevious->Cancel();
    const QDate day = DateTimePicker->date();
    // A day after today, or an invalid day, is refused before any download, as are Saturday and
    // Sunday, each with its own message.
    const rates::DayCheck check = rates::CheckDay(day, platform::Now().date());
    UpdateNext();
    if (check != rates::DayCheck::Ok) {
        Status->clear();
        ClearRows();
        setWindowTitle(Title);
        // The message box comes after loadFinished, so listeners learn the load ended before the
        // modal box blocks.
        emit loadFinished();
        platform::MessageBox(rates::DayMessage(check), platform::Icon::Information);
        return;
    }
    Status->setText(QStringLiteral("Proszę czekać trwa pobieranie i przetwarzanie danych..."));
    // PobierzKursy may move the day (for example, today before 11:00 becomes yesterday), so
    // FCurrent->Data() can differ from the picker.
    FCurrent->PobierzKursy(day, this, [this](bool ok) { CurrentLoaded(ok); });
}

void TFormNBP::CurrentLoaded(bool ok) {
    if (!ok) {
        Fail();
        return;
    }
    // Compared with the table before it, also when a holiday lies between them.
    FPrevious->PobierzPoprzednie(FCurrent->Data(), this, [this](bool ok) { PreviousLoaded(ok); });
}

void TFormNBP::PreviousLoaded(bool ok) {
    if (!ok) {
        Fail();
        return;
    }
    // The day actually shown: a weekend, or today before the table, moves to the day used.
    SetPickerDate(FCurrent->Data());
    setWindowTitle(rates::Caption(FCurrent->NumerTabeli(), FCurrent->Data()));
    SetRows(rates::MakeRows(*FCurrent, *FPrevious));
    Status->clear();
    LastGood = FCurrent->Data();
    emit loadFinished();
}

// The rows of the last good load are not cleared here; only the title and status change.
void TFormNBP::Fail() {
    const QString text = QString::fromUtf8(rates::FailureText);
    setWindowTitle(Title);
    Status->setText(text);
    emit loadFinished();
    platform::MessageBox(text, platform::Icon::Error);
}

listsort::KeyKind TFormNBP::SortKind(int column) const {
    switch (column) {
    case rates::CName:
        return listsort::KeyKind::Text;
    case rates::CRate:
    case rates::CChange:
        return listsort::KeyKind::Number;
    default:
        // KeyKind::None leaves the code column unsorted.
        return listsort::KeyKind::None; // the code column keeps the order
    }
}

listsort::NumberKey TFormNBP::SortNumber() const {
    return rates::SortNumber; // rates of 100 units compare per unit
}

QString TFormNBP::SortFailure() const {
    return QStringLiteral("Nie można posortować kursów walut.");
}
