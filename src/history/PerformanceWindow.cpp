/*
 * Builds the performance window and the widget that paints its chart. The form reads wallets,
 * transactions and open lots once; each selection change then runs PortfolioChange or Recalculate,
 * which widen one shared fetch range and ask the price loader for the index and the companies
 * held. The loader's finished signal, or a cancel, leads to ShowResult, which prices the book from
 * the loader's kept series, computes the result, fills the figure list and hands the chart a
 * pointer to the form's own result. Printing reuses the listed figures and that same result.
 */
#include "history/PerformanceWindow.h"

#include "data/DataBase.h"
#include "history/History.h"
#include "history/PerformanceChart.h"
#include "platform/Clock.h"
#include "print/ListPrint.h"
#include "print/PrintWindow.h"
#include "state/ProgramState.h"
#include "trade/Ledger.h"
#include "trade/TradeUi.h"
#include "ui/ListView.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TPerformanceChart::TPerformanceChart(QWidget* parent) : QWidget(parent) {
    // The chart paints its whole area itself, since DrawChart fills it white first, so Qt need not
    // clear the background before each paint.
    setMinimumSize(420, 260);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPerformanceChart::setResult(const performance::Result* result, const QString& indexName) {
    // Only the pointer is kept, so the result must stay alive while the widget paints; the form
    // passes its own FResult member.
    FResult = result;
    FIndexName = indexName;
    update();
}

void TPerformanceChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // With no result set, a static empty result makes DrawChart show its no-data message.
    static const performance::Result nothing;
    performance::DrawChart(painter, FResult ? *FResult : nothing, FIndexName, size());
}

TFormPerformance::TFormPerformance(ProgramState& state, QWidget* parent)
    : TFormBase(parent), FState(state) {
    setObjectName(QStringLiteral("FormPerformance"));
    setWindowTitle(performance::Title);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    resize(1120, 620);

    const TDataBase& db = state.DataBase();
    // Wallets are numbered from 1 to the count. Wallets, transactions and open lots are read once
    // here, so the window works on this snapshot while it stays open.
    for (int i = 1; i <= db.GetWalletCount(); ++i)
        FWallets.push_back(db.GetWallet(i));
    FRecords = ledger::AllTransactions(db);
    FOpenLots = ledger::OpenLotIds(db);

    ComboBox = new QComboBox(this);
    ComboBox->setObjectName(QStringLiteral("ComboBox"));
    // The empty data marks the all-wallets entry; MakeBook receives that empty string as the
    // wallet name.
    ComboBox->addItem(history::AllWallets, QString());
    for (const TWallet& w : FWallets)
        ComboBox->addItem(w.Name, w.Name);
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    for (const QString& name : performance::IndexNames)
        ComboBox2->addItem(name, name);
    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker2 = new QDateEdit(this);
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    for (QDateEdit* picker : {DateTimePicker1, DateTimePicker2}) {
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        picker->setMinimumDate(QDate(1991, 4, 16)); // the exchange's first session
    }
    // The end date starts at today; the start date is set by the PortfolioChange call at the end
    // of the constructor.
    const QDate today = platform::Now().date();
    DateTimePicker2->setDate(today);

    Image = new TPerformanceChart(this);
    Image->setObjectName(QStringLiteral("Image"));
    ListView = new TListView(this);
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setColumns({QStringLiteral("Wielkość"), QStringLiteral("Wartość")});
    ListView->setColumnDefaults({280, 200}, {QStringLiteral("Stopa zwrotu ważona kapitałem (XIRR, "
                                                            "w skali roku)"),
                                             QStringLiteral("-12,34 pkt proc.")});
    ListView->setColumnWidthOrHide(0, 280);
    ListView->setColumnWidthOrHide(1, 200);
    ListView->setRootIsDecorated(false);
    ListView->setMinimumWidth(460);

    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setFormat(QStringLiteral("Pobieranie notowań: %v z %m"));
    ProgressBar->hide();
    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    StatusLabel->setWordWrap(true);

    const trade::ReportButtons report = trade::MakeReportButtons(this, QStringLiteral("Po&moc"));
    Button1 = report.exportList;
    Button2 = report.print;
    Button3 = report.preview;
    Button4 = report.help;
    Button5 = report.close;
    Button6 = trade::DialogButton(this, QStringLiteral("Button6"), QStringLiteral("P&rzerwij"));
    Button6->hide();

    auto* top = new QHBoxLayout;
    auto labelled = [&](const QString& caption, QWidget* field, int stretch) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(field);
        top->addWidget(label);
        top->addWidget(field, stretch);
    };
    labelled(QStringLiteral("&Portfel"), ComboBox, 2);
    labelled(QStringLiteral("O&d"), DateTimePicker1, 0);
    labelled(QStringLiteral("D&o"), DateTimePicker2, 0);
    labelled(QStringLiteral("&Indeks"), ComboBox2, 0);
    top->addStretch(1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(Image, 3);
    middle->addWidget(ListView, 2);
    auto* progress = new QHBoxLayout;
    progress->addWidget(ProgressBar, 1);
    progress->addWidget(Button6);
    progress->addWidget(StatusLabel, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addLayout(progress);
    layout->addLayout(report.row);

    FLoader = std::make_unique<performance::PriceLoader>(FState.Separator);
    connect(FLoader.get(), &performance::PriceLoader::progress, this, [this](int done, int total) {
        // A maximum of at least 1 keeps the bar from turning into Qt's busy indicator when the
        // total is 0.
        ProgressBar->setMaximum(std::max(total, 1));
        ProgressBar->setValue(done);
    });
    connect(FLoader.get(), &performance::PriceLoader::finished, this,
            &TFormPerformance::LoadFinished);

    // A portfolio change also resets the start date, while index and date changes only recompute.
    connect(ComboBox, &QComboBox::currentIndexChanged, this, &TFormPerformance::PortfolioChange);
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, &TFormPerformance::Recalculate);
    for (QDateEdit* picker : {DateTimePicker1, DateTimePicker2})
        connect(picker, &QDateEdit::dateChanged, this, &TFormPerformance::Recalculate);
    connect(Button1, &QPushButton::clicked, this, [this] { Eksport(ListView, windowTitle()); });
    // Print and preview share this callback; it reads the list and FResult when printing runs, so
    // it prints what is shown at that moment.
    auto prepare = [this](TPrinterManager& manager) {
        performance::PreparePrint(DescribeListView(*ListView), FResult, IndexName(), windowTitle(),
                                  manager);
    };
    connect(Button2, &QPushButton::clicked, this,
            [this, prepare] { ShowPrintWindow(this, windowTitle(), prepare); });
    connect(Button3, &QPushButton::clicked, this,
            [this, prepare] { ShowPrintPreview(this, windowTitle(), prepare); });
    connect(Button4, &QPushButton::clicked, this,
            [] { trade::OpenHelp(QStringLiteral("Wyniki")); });
    connect(Button5, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button6, &QPushButton::clicked, this, &TFormPerformance::CancelClick);
    // Runs last, once every widget and connection exists, to compute the first result.
    PortfolioChange();
}

TFormPerformance::~TFormPerformance() = default;

QString TFormPerformance::IndexName() const {
    // Each index entry stores its own name as data, so this is the name shown in the combo.
    return ComboBox2->currentData().toString();
}

void TFormPerformance::PortfolioChange() {
    // The book holds the chosen wallet's transactions, the empty name meaning every wallet.
    FBook =
        performance::MakeBook(FRecords, FOpenLots, FWallets, ComboBox->currentData().toString());
    // The range starts at the portfolio's first transaction.
    const QDate first = performance::FirstDay(FBook).value_or(DateTimePicker2->date());
    // Blocking the picker's signal stops setDate from triggering Recalculate, so the explicit call
    // below runs it once. The min keeps the start from passing the end date, as when the first
    // transaction lies after the chosen end or the book has none.
    const QSignalBlocker block(DateTimePicker1);
    DateTimePicker1->setDate(std::min(first, DateTimePicker2->date()));
    Recalculate();
}

void TFormPerformance::Recalculate() {
    QDate from = DateTimePicker1->date(), to = DateTimePicker2->date();
    // Reversed dates are swapped rather than refused, so either picker may move past the other.
    if (from > to)
        std::swap(from, to);
    // Every answer is asked for over one range wide enough for every portfolio and the range
    // shown, so that changing either finds them kept.
    const performance::Book all = performance::MakeBook(FRecords, FOpenLots, FWallets, {});
    // The wanted range runs from FetchStart of the earlier of the shown start and the first
    // transaction of any wallet, to the later of the shown end and today.
    const QDate wantFrom =
        performance::FetchStart(std::min(from, performance::FirstDay(all).value_or(from)));
    const QDate wantTo = std::max(to, platform::Now().date());
    // The fetch range only ever grows to cover the wanted one, so a later narrower request asks
    // with the same bounds and finds its series already kept.
    if (!FFetchFrom.isValid() || wantFrom < FFetchFrom || wantTo > FFetchTo) {
        FFetchFrom = FFetchFrom.isValid() ? std::min(FFetchFrom, wantFrom) : wantFrom;
        FFetchTo = FFetchTo.isValid() ? std::max(FFetchTo, wantTo) : wantTo;
    }
    // The index name comes first, followed by the companies the book holds over the shown range.
    QStringList names = performance::CompaniesHeld(FBook, from, to);
    names.prepend(IndexName());
    StatusLabel->clear();
    ProgressBar->setValue(0);
    ProgressBar->show();
    Button6->show();
    FLoader->load(names, FFetchFrom, FFetchTo); // finishes at once when all are kept
}

// Names that could not be fetched are listed in the status line; the result is still computed
// without their series.
void TFormPerformance::LoadFinished(const QStringList& failed) {
    ProgressBar->hide();
    Button6->hide();
    if (!failed.isEmpty())
        StatusLabel->setText(QStringLiteral("Nie udało się pobrać notowań: ") +
                             failed.join(QStringLiteral(", ")) + QLatin1Char('.'));
    ShowResult();
}

void TFormPerformance::CancelClick() {
    // After cancelling, the result is computed from whatever series the loader has already kept.
    FLoader->cancel();
    ProgressBar->hide();
    Button6->hide();
    StatusLabel->setText(QStringLiteral("Pobieranie notowań przerwane: spółki bez notowań "
                                        "wyceniono po cenie transakcji."));
    ShowResult();
}

void TFormPerformance::ShowResult() {
    QDate from = DateTimePicker1->date(), to = DateTimePicker2->date();
    if (from > to)
        std::swap(from, to);
    performance::Prices prices;
    // Series are looked up with the same fetch range they were requested for; a company with no
    // series is left out of prices.
    for (const QString& name : FBook.companies)
        if (const performance::Series* s = FLoader->series(name, FFetchFrom, FFetchTo))
            prices.companies.insert(name, *s);
    if (const performance::Series* s = FLoader->series(IndexName(), FFetchFrom, FFetchTo))
        prices.index = *s;
    FResult = performance::Compute(FBook, from, to, prices);
    QList<QTreeWidgetItem*> rows;
    for (const performance::Figure& f : performance::Figures(FResult, IndexName()))
        rows << ListView->newRow({f.caption, f.value});
    ListView->replaceRows(rows, nullptr);
    for (int c = 0; c < 2; ++c)
        ListView->resizeColumnToContents(c); // every figure whole
    // The chart keeps a pointer to FResult, which this form owns and overwrites in place on each
    // recalculation.
    Image->setResult(&FResult, IndexName());
    const QString wallet = FBook.wallet.isEmpty() ? history::AllWallets : FBook.wallet;
    // The title names the wallet, or the all-wallets caption, and the index; export and print use
    // it as their heading.
    setWindowTitle(performance::Title + QStringLiteral(" - ") + wallet + QStringLiteral(" na tle ") +
                   IndexName());
    emit calculated();
}
