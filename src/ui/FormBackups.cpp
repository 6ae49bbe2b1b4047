/*
 * A dialog that lists the automatic data copies and restores one. Refresh reads the entries into
 * FEntries and rebuilds the rows in the same order, so a row's index is its entry's index.
 * Selected relies on that mapping, and UpdateButtons enables restoring only for a whole copy.
 * Button1Click passes the copy to datafile::RestoreCommand; it closes the dialog when that
 * succeeds and reads the list again otherwise.
 */
#include "ui/FormBackups.h"

#include "state/DataFile.h"
#include "state/ProgramState.h"
#include "ui/Dialogs.h"
#include "ui/ListView.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TFormBackups::TFormBackups(ProgramState& state, QWidget* parent)
    : TFormBase(parent), FState(state) {
    setObjectName(QStringLiteral("FormBackups"));
    setWindowTitle(QStringLiteral("Przywróć kopię"));

    // The counts and the folder come from the backups module, so the text follows their values.
    auto* label = new QLabel(
        QStringLiteral("Kopia danych powstaje przed pierwszą zmianą każdego dnia oraz przed "
                       "każdym odczytem danych z pliku i przywróceniem kopii. Zachowywane są "
                       "kopie z %1 ostatnich dni i z końca %2 ostatnich miesięcy, w folderze %3.")
            .arg(backups::KeptDays)
            .arg(backups::KeptMonthEnds)
            .arg(QDir::toNativeSeparators(backups::CopiesFolder(state.DataBase().folder()))),
        this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setWordWrap(true);

    ListView = new TListView(this);
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setColumns({QStringLiteral("Data kopii"), QStringLiteral("Portfele"),
                          QStringLiteral("Transakcje"), QStringLiteral("Otwarte pozycje")});
    // Design defaults in Column order, also applied as the starting widths below.
    const QList<int> widths{170, 70, 90, 110};
    // Only the day column gets a typical value: a caption with the damaged suffix, so that column
    // can grow to show such a row whole.
    ListView->setColumnDefaults(widths, {QStringLiteral("2026-12-31 (2) – uszkodzona")});
    for (int column = 0; column < ColumnCount; ++column)
        ListView->setColumnWidthOrHide(column, widths[column]);
    ListView->setMinimumSize(560, 260);

    Label2 = new QLabel(QStringLiteral("Brak kopii zapasowych."), this);
    Label2->setObjectName(QStringLiteral("Label2"));

    Button1 = new QPushButton(QStringLiteral("&Przywróć"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("&Zamknij"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(Button1, QDialogButtonBox::ActionRole);
    buttons->addButton(Button2, QDialogButtonBox::RejectRole);
    // Enter presses Close, not restore.
    Button2->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(ListView, 1);
    layout->addWidget(Label2);
    layout->addWidget(buttons);

    connect(Button1, &QPushButton::clicked, this, &TFormBackups::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListView, &QTreeWidget::itemSelectionChanged, this, &TFormBackups::UpdateButtons);
    // A double click restores too; Button1Click itself ignores a missing or damaged selection.
    connect(ListView, &QTreeWidget::itemDoubleClicked, this, &TFormBackups::Button1Click);

    // Filled during construction, so the list and button state are ready before the first show.
    Refresh();
}

void TFormBackups::showEvent(QShowEvent* event) {
    TFormBase::showEvent(event);
    // Only a show requested by the program recentres the window; a spontaneous one from the window
    // system keeps its position.
    if (!event->spontaneous())
        ui::CentreOverOwner(this);
}

void TFormBackups::Refresh() {
    FEntries = backups::Entries(FState.DataBase().folder());
    QList<QTreeWidgetItem*> rows;
    for (const backups::Entry& entry : FEntries) {
        // A damaged copy gets only the day cell with the suffix added; its count columns stay
        // empty.
        QStringList cells{entry.copy.caption()};
        if (entry.whole)
            cells << QString::number(entry.wallets) << QString::number(entry.transactions)
                  << QString::number(entry.lots);
        else
            cells[0] += QStringLiteral(" – uszkodzona");
        QTreeWidgetItem* row = ListView->newRow(cells);
        // The counts are right-aligned, and only whole copies have them.
        for (int column = Wallets; column < ColumnCount && entry.whole; ++column)
            row->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        rows << row;
    }
    // The first row is selected after rebuilding; an empty list leaves nothing selected.
    ListView->replaceRows(rows, rows.isEmpty() ? nullptr : rows.first());
    // The "no copies" message is shown only when the list is empty.
    Label2->setVisible(FEntries.empty());
    // replaceRows blocks selection signals, so the button state is refreshed here by hand.
    UpdateButtons();
}

const backups::Entry* TFormBackups::Selected() const {
    const QList<QTreeWidgetItem*> items = ListView->selectedItems();
    if (items.isEmpty())
        return nullptr;
    const int row = ListView->indexOfTopLevelItem(items.first());
    // A row index out of FEntries' range gives null rather than an entry.
    return row >= 0 && row < int(FEntries.size()) ? &FEntries[std::size_t(row)] : nullptr;
}

void TFormBackups::UpdateButtons() {
    const backups::Entry* entry = Selected();
    // Restore is enabled only when the selected copy read whole.
    Button1->setEnabled(entry && entry->whole);
}

void TFormBackups::Button1Click() {
    const backups::Entry* entry = Selected();
    if (!entry || !entry->whole)
        return;
    // A local copy of the entry's copy, so the value passed on does not depend on FEntries, which
    // Refresh replaces.
    const backups::Copy copy = entry->copy;
    if (datafile::RestoreCommand(FState, copy)) {
        accept();
        return;
    }
    Refresh(); // a copy of the current state may have been made meanwhile
}
