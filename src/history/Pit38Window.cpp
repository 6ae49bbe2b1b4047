/*
 * Shows the PIT-38 simulation for one portfolio or all of them in a nine-column list, with a fixed
 * explanatory note and the shared report buttons. Refresh reads the database afresh and calls
 * pit38::Summarise each time the portfolio choice changes. It formats amounts with the program's
 * separator and lists, per year, the losses still left to deduct.
 */
#include "history/Pit38Window.h"

#include "history/Pit38.h"
#include "print/ListPrint.h"
#include "state/ProgramState.h"
#include "trade/Ledger.h"
#include "trade/TradeUi.h"
#include "ui/ListView.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <iterator>

namespace {

const QString Title = QStringLiteral("Rozliczenie roczne PIT-38 (symulacja)");

} // namespace

TFormPit38::TFormPit38(ProgramState& state, QWidget* parent) : TFormBase(parent), FState(state) {
    setObjectName(QStringLiteral("FormPit38"));
    setWindowTitle(Title);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    resize(980, 420);

    ComboBox = new QComboBox(this);
    ComboBox->setObjectName(QStringLiteral("ComboBox"));
    // Empty data selects every portfolio, since Summarise treats an empty wallet as all of them.
    ComboBox->addItem(QStringLiteral("Moje wszystkie inwestycje"), QString());
    for (const ProgramState::WalletEntry& w : state.Wallets())
        ComboBox->addItem(w.name, w.name);

    ListView = new TListView(this);
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setColumns({QStringLiteral("Rok"), QStringLiteral("Przychód"),
                          QStringLiteral("Koszty uzyskania przychodu"), QStringLiteral("Dochód"),
                          QStringLiteral("Strata"), QStringLiteral("Odliczenie"),
                          QStringLiteral("Podstawa opodatkowania"), QStringLiteral("Podatek"),
                          QStringLiteral("Straty do odliczenia w kolejnych latach")});
    // One width per column, in column order; the loop below reads it by index 0 to 8.
    const int widths[] = {50, 100, 110, 100, 100, 100, 110, 80, 260};
    ListView->setColumnDefaults(
        QList<int>(std::begin(widths), std::end(widths)),
        {QStringLiteral("2024"), QStringLiteral("1234567,89"), QStringLiteral("1234567,89"),
         QStringLiteral("1234567,89"), QStringLiteral("1234567,89"), QStringLiteral("1234567,89"),
         QStringLiteral("1234567,89"), QStringLiteral("123456,00"), QStringLiteral("1234567,89")});
    // Columns 1 to 7 hold amounts and are right-aligned; the year and the list of losses keep the
    // default alignment.
    for (int c = 0; c < 9; ++c) {
        ListView->setColumnWidthOrHide(c, widths[c]);
        if (c >= 1 && c <= 7)
            ListView->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }

    auto* note = new QLabel(
        QStringLiteral("Wyliczenia dotyczą transakcji wirtualnych zawartych w programie i mają "
                       "charakter wyłącznie poglądowy: nie są zeznaniem podatkowym. Przychód i "
                       "koszty przypisano do roku sprzedaży; straty z pięciu poprzednich lat "
                       "odliczono według zasad obowiązujących od 2019 roku, podstawę i podatek "
                       "zaokrąglono do pełnych złotych."),
        this);
    note->setObjectName(QStringLiteral("Note"));
    note->setWordWrap(true);

    const trade::ReportButtons report = trade::MakeReportButtons(this, QStringLiteral("&Pomoc"));
    Button1 = report.exportList;
    Button2 = report.print;
    Button3 = report.preview;
    Button4 = report.help;
    Button5 = report.close;

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Portfel"), this));
    top->addWidget(ComboBox, 1);
    top->addStretch(2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(ListView, 1);
    layout->addWidget(note);
    layout->addLayout(report.row);

    connect(ComboBox, &QComboBox::currentIndexChanged, this, &TFormPit38::Refresh);
    connect(Button1, &QPushButton::clicked, this, [this] { Eksport(ListView, Title); });
    connect(Button2, &QPushButton::clicked, this, [this] { Wydruk(this, ListView, Title); });
    connect(Button3, &QPushButton::clicked, this,
            [this] { PodgladWydruku(this, ListView, Title); });
    connect(Button4, &QPushButton::clicked, this, [] { trade::OpenHelp(QStringLiteral("PIT38")); });
    connect(Button5, &QPushButton::clicked, this, &QDialog::accept);
    // Fills the list once the connection to the combo is in place.
    Refresh();
}

void TFormPit38::Refresh() {
    // Transactions and open lots are read from the database on every refresh, so the list follows
    // the current data.
    const TDataBase& db = FState.DataBase();
    const std::vector<pit38::YearRow> rows = pit38::Summarise(
        ledger::AllTransactions(db), ledger::OpenLotIds(db), ComboBox->currentData().toString());
    const QChar separator = FState.Separator;
    auto money = [&](pit38::Grosze g) { return history::FormatGrosze(g, separator); };
    // The list is emptied and rebuilt for each portfolio choice.
    ListView->clear();
    for (const pit38::YearRow& r : rows) {
        QStringList left;
        // Each open loss becomes its year, a colon and the amount in zł, joined with semicolons
        // into the last column.
        for (const pit38::LossLeft& l : r.lossesLeft)
            left << QString::number(l.year) + QStringLiteral(": ") + money(l.left) +
                        QStringLiteral(" zł");
        // Base and tax are whole złoty held in grosze, so dividing by 100 gives the złoty amount
        // with no fraction.
        QTreeWidgetItem* item = ListView->addRow(
            {QString::number(r.year), money(r.income), money(r.costs), money(r.profit),
             money(r.loss), money(r.deduction), QString::number(r.base / 100),
             QString::number(r.tax / 100), left.join(QStringLiteral("; "))});
        for (int c = 1; c <= 7; ++c)
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
}
