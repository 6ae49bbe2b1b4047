/*
 * Two dialogs over the orders logic: TFormOrder edits one order and either places it anew or
 * changes an active one, and TFormOrders shows active orders, closed orders and the event log,
 * with buttons to cancel, change, export and print. TFormOrder turns its fields into an
 * orders::Request on every edit, enables its confirm button only when that succeeds, and shows the
 * funds or shares still available with its own order left out. TFormOrders rebuilds all three
 * lists on each ProgramState dataChanged signal and keeps the selected active order selected.
 * Writes go through orders::Place, Modify and Cancel, followed by NotifyDataChanged on the program
 * state.
 */
#include "trade/OrdersForm.h"

#include "data/DataBase.h"
#include "data/EventLog.h"
#include "platform/Clock.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"
#include "print/ListPrint.h"
#include "state/ProgramState.h"
#include "trade/OrderList.h"
#include "trade/TradeEntry.h"
#include "trade/TradeUi.h"
#include "trade/Trading.h"
#include "ui/Dialogs.h"
#include "ui/ListView.h"
#include "ui/Pictures.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Zero or negative gives empty text, so a request without a limit or trigger opens with a blank
// field rather than a zero.
QString PriceText(double price) {
    return price > 0 ? platform::FormatFixed(price) : QString();
}

} // namespace

// Purchases offer only Limit and StopLimit, matching Place's rule that stop loss and take profit
// only sell; sales offer all four kinds.
QList<orders::Kind> TFormOrder::KindsFor(orders::Side side) {
    using K = orders::Kind;
    if (side == orders::Side::Buy)
        return {K::Limit, K::StopLimit};
    return {K::Limit, K::StopLoss, K::StopLimit, K::TakeProfit};
}

// Item data 0 marks a trade at the market price; the other items carry the Kind as int, and
// ChosenKind reads them back.
QComboBox* TFormOrder::KindChooser(QWidget* parent, orders::Side side) {
    auto* chooser = new QComboBox(parent);
    chooser->setObjectName(QStringLiteral("ComboBoxRodzaj"));
    chooser->addItem(QStringLiteral("Po cenie rynkowej"), 0);
    for (orders::Kind kind : KindsFor(side))
        chooser->addItem(orders::KindText(kind), int(kind));
    return chooser;
}

// Nothing for the market-price item (data 0); otherwise the stored int cast back to a Kind.
std::optional<orders::Kind> TFormOrder::ChosenKind(const QComboBox* chooser) {
    const int kind = chooser->currentData().toInt();
    return kind == 0 ? std::nullopt : std::optional<orders::Kind>(orders::Kind(kind));
}

// Opens the dialog modally for a new order (number 0); true only when an order was placed, because
// accept is reached only after a successful Place.
bool TFormOrder::PlaceFrom(ProgramState& state, const orders::Request& request, QWidget* parent) {
    TFormOrder dialog(state, request, 0, parent);
    return dialog.exec() == QDialog::Accepted;
}

// A zero number means a new order. A nonzero number means changing that order: it switches the
// title, the button caption and Modify over Place, and is passed as `except` so the order's own
// reservation does not reduce what is shown as available.
TFormOrder::TFormOrder(ProgramState& state, const orders::Request& request, quint32 number,
                       QWidget* parent)
    : TFormBase(parent), FState(state), FRequest(request), FNumber(number) {
    setObjectName(QStringLiteral("FormOrder"));
    setWindowTitle((number ? QStringLiteral("Zmiana zlecenia: ") : QStringLiteral("Zlecenie: ")) +
                   request.company);
    ComboBoxRodzaj = new QComboBox(this);
    ComboBoxRodzaj->setObjectName(QStringLiteral("ComboBoxRodzaj"));
    for (orders::Kind kind : KindsFor(request.side))
        ComboBoxRodzaj->addItem(orders::KindText(kind), int(kind));
    // findData gives -1 when the request's kind is not offered for its side, for example a take
    // profit on a purchase; std::max turns that into the first item, Limit.
    ComboBoxRodzaj->setCurrentIndex(std::max(0, ComboBoxRodzaj->findData(int(request.kind))));
    EditIlosc =
        new QLineEdit(request.shares > 0 ? QString::number(request.shares) : QString(), this);
    EditIlosc->setObjectName(QStringLiteral("EditIlosc"));
    EditLimit = new QLineEdit(PriceText(request.limit), this);
    EditLimit->setObjectName(QStringLiteral("EditLimit"));
    EditAktywacja = new QLineEdit(PriceText(request.trigger), this);
    EditAktywacja->setObjectName(QStringLiteral("EditAktywacja"));
    ComboBoxWaznosc = new QComboBox(this);
    ComboBoxWaznosc->setObjectName(QStringLiteral("ComboBoxWaznosc"));
    ComboBoxWaznosc->addItem(QStringLiteral("do końca sesji"), int(orders::Validity::Session));
    ComboBoxWaznosc->addItem(QStringLiteral("do dnia …"), int(orders::Validity::Date));
    ComboBoxWaznosc->addItem(QStringLiteral("do odwołania"), int(orders::Validity::UntilCancelled));
    ComboBoxWaznosc->setCurrentIndex(std::max(0, ComboBoxWaznosc->findData(int(request.validity))));
    DateWaznosc = new QDateEdit(this);
    DateWaznosc->setObjectName(QStringLiteral("DateWaznosc"));
    DateWaznosc->setCalendarPopup(true);
    // The date range runs from today to MaxValidityDays ahead, the same reach LastDay accepts.
    // Without a given last day the date defaults to a week ahead.
    const QDate today = platform::Now().date();
    DateWaznosc->setDateRange(today, today.addDays(orders::MaxValidityDays));
    DateWaznosc->setDate(request.lastDay.isValid() ? request.lastDay : today.addDays(7));
    LabelRezerwacja = new QLabel(this);
    LabelRezerwacja->setObjectName(QStringLiteral("LabelRezerwacja"));
    LabelRezerwacja->setWordWrap(true);
    Button1 = trade::DialogButton(this, QStringLiteral("Button1"),
                                  number ? QStringLiteral("&Zmień zlecenie")
                                         : QStringLiteral("&Złóż zlecenie"));
    Button2 = trade::DialogButton(this, QStringLiteral("Button2"), QStringLiteral("&Anuluj"));
    QGridLayout* grid = trade::DialogFrame(this, QStringLiteral("Parametry zlecenia"),
                                           pictures::ToolIcon(request.side == orders::Side::Buy
                                                                  ? pictures::Tool::Buy
                                                                  : pictures::Tool::Sell),
                                           Button1, Button2, nullptr);
    // Captions paired with their fields in display order; each pair takes one grid row, and the
    // reservation label spans both columns below the last row.
    const std::pair<const char*, QWidget*> rows[] = {
        {"Rodzaj zlecenia", ComboBoxRodzaj}, {"Ilość akcji", EditIlosc},
        {"Limit ceny [zł]", EditLimit},      {"Cena aktywacji [zł]", EditAktywacja},
        {"Ważność", ComboBoxWaznosc},        {"Ważne do dnia", DateWaznosc}};
    int row = 0;
    for (const auto& [caption, field] : rows) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), this), row, 0);
        grid->addWidget(field, row++, 1);
    }
    grid->addWidget(LabelRezerwacja, row, 0, 1, 2);
    trade::FixSize(this);
    // Every edit reruns FieldsChanged. The constructor also calls it once at its end, so the
    // enabled fields and the label are right before the dialog first shows.
    for (QLineEdit* edit : {EditIlosc, EditLimit, EditAktywacja})
        connect(edit, &QLineEdit::textChanged, this, &TFormOrder::FieldsChanged);
    for (QComboBox* box : {ComboBoxRodzaj, ComboBoxWaznosc})
        connect(box, &QComboBox::currentIndexChanged, this, &TFormOrder::FieldsChanged);
    connect(DateWaznosc, &QDateEdit::dateChanged, this, &TFormOrder::FieldsChanged);
    connect(Button1, &QPushButton::clicked, this, &TFormOrder::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    FieldsChanged();
}

// Side, portfolio, company, index and lot come from the request the dialog was opened with; only
// the edited fields are replaced. Nothing is returned when the shares or a price the kind needs
// fail to parse. Prices of fields the kind does not use stay 0, so a Stop loss reads only the
// trigger field and gets limit 0.
std::optional<orders::Request> TFormOrder::Typed() const {
    orders::Request r = FRequest;
    r.kind = orders::Kind(ComboBoxRodzaj->currentData().toInt());
    r.validity = orders::Validity(ComboBoxWaznosc->currentData().toInt());
    r.lastDay = DateWaznosc->date();
    const std::optional<int> shares = trade::ParseShares(EditIlosc->text());
    if (!shares)
        return std::nullopt;
    r.shares = *shares;
    const bool limit = r.kind == orders::Kind::Limit || r.kind == orders::Kind::StopLimit;
    const bool trigger = r.kind != orders::Kind::Limit;
    r.limit = r.trigger = 0;
    if (limit) {
        const std::optional<double> price = trade::ParsePrice(EditLimit->text());
        if (!price)
            return std::nullopt;
        r.limit = *price;
    }
    if (trigger) {
        const std::optional<double> price = trade::ParsePrice(EditAktywacja->text());
        if (!price)
            return std::nullopt;
        r.trigger = *price;
    }
    return r;
}

// Enables only the price fields the chosen kind uses, and the date only for "do dnia". The label
// shows available funds for a purchase, plus the reservation when Reservation yields one, or the
// lot's available shares for a sale; both leave this order's own holding out through FNumber.
void TFormOrder::FieldsChanged() {
    const orders::Kind kind = orders::Kind(ComboBoxRodzaj->currentData().toInt());
    EditLimit->setEnabled(kind == orders::Kind::Limit || kind == orders::Kind::StopLimit);
    EditAktywacja->setEnabled(kind != orders::Kind::Limit);
    DateWaznosc->setEnabled(ComboBoxWaznosc->currentData().toInt() == int(orders::Validity::Date));
    const std::optional<orders::Request> typed = Typed();
    Button1->setEnabled(bool(typed));
    const TDataBase& db = FState.DataBase();
    if (FRequest.side == orders::Side::Buy) {
        const double available = orders::AvailableFunds(db, FRequest.wallet, FNumber);
        QString text = QStringLiteral("Dostępne środki: %1").arg(platform::FormatZloty(available));
        if (typed)
            if (const auto reserve = orders::Reservation(*typed, {FState.Tax(), FState.MinTax()}))
                text += QStringLiteral("\nZlecenie zarezerwuje: %1")
                            .arg(platform::FormatZloty(commission::FromGrosze(*reserve)));
        LabelRezerwacja->setText(text);
    } else {
        LabelRezerwacja->setText(QStringLiteral("Dostępne akcje: %1")
                                     .arg(orders::AvailableShares(db, FRequest.lot, FNumber)));
    }
}

// Parses the fields again instead of relying on the button's state. On a refusal the dialog stays
// open so the user can correct the fields.
void TFormOrder::Button1Click() {
    const std::optional<orders::Request> typed = Typed();
    if (!typed)
        return;
    const orders::Rule rule{FState.Tax(), FState.MinTax()};
    const orders::Placed placed =
        FNumber ? orders::Modify(FState.DataBase(), FNumber, *typed, rule, platform::Now())
                : orders::Place(FState.DataBase(), *typed, rule, platform::Now());
    if (placed.outcome != orders::Outcome::Ok) {
        // A write that failed was told by the database already.
        if (placed.outcome != orders::Outcome::NotWritten)
            platform::MessageBox(placed.text);
        return;
    }
    // Other views are told of the new or changed order before the dialog closes.
    FState.NotifyDataChanged();
    platform::Announce(QStringLiteral("Złożono zlecenie nr %1: %2")
                           .arg(placed.number)
                           .arg(orders::KindText(typed->kind)));
    accept();
}

TFormOrders::TFormOrders(ProgramState& state, QWidget* parent) : TFormBase(parent), FState(state) {
    setObjectName(QStringLiteral("FormOrders"));
    setWindowTitle(QStringLiteral("Zlecenia"));
    Tabs = new QTabWidget(this);
    Tabs->setObjectName(QStringLiteral("Tabs"));
    // All three lists share the same set-up. Shown and UpdateButtons depend on the tab order that
    // follows: active, history, log.
    const auto makeList = [this](const QString& name, const QStringList& captions) {
        auto* list = new TListView(this);
        list->setObjectName(name);
        list->setColumns(captions);
        list->setRootIsDecorated(false);
        return list;
    };
    ListActive = makeList(QStringLiteral("ListActive"), orderlist::ActiveCaptions());
    ListHistory = makeList(QStringLiteral("ListHistory"), orderlist::HistoryCaptions());
    ListLog = makeList(QStringLiteral("ListLog"), orderlist::LogCaptions());
    Tabs->addTab(ListActive, QStringLiteral("&Aktywne"));
    Tabs->addTab(ListHistory, QStringLiteral("&Historia (90 dni)"));
    Tabs->addTab(ListLog, QStringLiteral("D&ziennik"));

    // Every tool button has the same fixed 88 x 56 size and takes its caption and icon from the
    // call.
    const auto makeButton = [this](const QString& name, const QString& caption, const QIcon& icon) {
        return ui::ListButton(this, name, caption, icon, QString(), QSize(88, 56));
    };
    ButtonAnuluj = makeButton(QStringLiteral("ButtonAnuluj"), QStringLiteral("A&nuluj"),
                              style()->standardIcon(QStyle::SP_DialogCancelButton));
    ButtonZmien = makeButton(QStringLiteral("ButtonZmien"), QStringLiteral("Z&mień..."),
                             pictures::ToolIcon(pictures::Tool::EditTransaction));
    ToolButton1 = makeButton(QStringLiteral("ToolButton1"), QStringLiteral("&Eksportuj"),
                             style()->standardIcon(QStyle::SP_DialogSaveButton));
    const QIcon print = QIcon::fromTheme(QStringLiteral("document-print"),
                                         style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    ToolButton2 = makeButton(QStringLiteral("ToolButton2"), QStringLiteral("&Drukuj"), print);
    ToolButton3 = makeButton(QStringLiteral("ToolButton3"), QStringLiteral("&Podgląd"),
                             QIcon::fromTheme(QStringLiteral("document-print-preview"), print));
    ButtonZamknij = new QPushButton(QStringLiteral("Za&mknij"), this);
    ButtonZamknij->setObjectName(QStringLiteral("ButtonZamknij"));

    auto* buttons = new QHBoxLayout;
    for (QToolButton* b : {ButtonAnuluj, ButtonZmien, ToolButton1, ToolButton2, ToolButton3})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(ButtonZamknij);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(Tabs);
    resize(1000, 440);

    connect(ButtonAnuluj, &QToolButton::clicked, this, &TFormOrders::CancelClick);
    connect(ButtonZmien, &QToolButton::clicked, this, &TFormOrders::ModifyClick);
    // The export title joins the window title and the tab caption with its mnemonic '&' removed,
    // for example "Zlecenia - Aktywne".
    connect(ToolButton1, &QToolButton::clicked, this, [this] {
        Eksport(Shown(), windowTitle() + QStringLiteral(" - ") +
                             Tabs->tabText(Tabs->currentIndex()).remove('&'));
    });
    connect(ToolButton2, &QToolButton::clicked, this,
            [this] { Wydruk(this, Shown(), windowTitle()); });
    connect(ToolButton3, &QToolButton::clicked, this,
            [this] { PodgladWydruku(this, Shown(), windowTitle()); });
    connect(ButtonZamknij, &QPushButton::clicked, this, &QDialog::accept);
    connect(Tabs, &QTabWidget::currentChanged, this, &TFormOrders::UpdateButtons);
    connect(ListActive, &QTreeWidget::itemSelectionChanged, this, &TFormOrders::UpdateButtons);
    // A data change anywhere in the program, including an execution by the background check,
    // reloads all three tabs.
    connect(&state, &ProgramState::dataChanged, this, &TFormOrders::Refresh);
    Refresh();
}

// Index 0 is the active list, 1 the history, and any other index the log, following the addTab
// order.
TListView* TFormOrders::Shown() const {
    return Tabs->currentIndex() == 0   ? ListActive
           : Tabs->currentIndex() == 1 ? ListHistory
                                       : ListLog;
}

// Reads only the active list, whichever tab is shown. It returns 0 when nothing is selected, and
// callers take 0 to mean no order.
quint32 TFormOrders::SelectedOrder() const {
    const auto selected = ListActive->selectedItems();
    // The first cell is the order number the logic gave the row.
    return selected.isEmpty() ? 0 : selected.first()->data(0, Qt::UserRole).toUInt();
}

// The selection is saved before the lists are rebuilt, so the same order is selected again while
// it is still active. History and log rows are filled without a selection.
void TFormOrders::Refresh() {
    const quint32 keep = SelectedOrder();
    const std::vector<orders::TOrder> all = orders::All(FState.DataBase());
    const QDateTime now = platform::Now();
    const auto fill = [](TListView* list, const QList<TListRow>& rows, quint32 select) {
        QList<QTreeWidgetItem*> items;
        QTreeWidgetItem* reselect = nullptr;
        for (const TListRow& row : rows) {
            QTreeWidgetItem* item = list->newRow(row.Cells, row.ImageIndex);
            // QString::toUInt gives 0 when the first cell is not a number, so such rows carry 0
            // and can never match a selection.
            const quint32 number = row.Cell(0).toUInt();
            item->setData(0, Qt::UserRole, number);
            if (select && number == select)
                reselect = item;
            items << item;
        }
        list->replaceRows(items, reselect);
        // Column widths are recomputed after each fill, since new rows can widen any cell.
        for (int c = 0; c < list->columnCount(); ++c)
            list->resizeColumnToContents(c);
    };
    fill(ListActive, orderlist::ActiveRows(all), keep);
    fill(ListHistory, orderlist::HistoryRows(all, now), 0);
    fill(ListLog, orderlist::LogRows(eventlog::Read(FState.DataBase().folder()), now), 0);
    UpdateButtons();
}

// Cancelling and changing need the active tab and a selected row there.
void TFormOrders::UpdateButtons() {
    const bool order = Tabs->currentIndex() == 0 && SelectedOrder() != 0;
    ButtonAnuluj->setEnabled(order);
    ButtonZmien->setEnabled(order);
}

// Asks first, with No as the default answer. The notice appears only when Cancel succeeds, but the
// notify and refresh always run, so the list shows the order's current state either way.
void TFormOrders::CancelClick() {
    const quint32 number = SelectedOrder();
    if (!number)
        return;
    platform::MessageRequest question;
    question.text = QStringLiteral("Czy na pewno anulować zlecenie nr %1?").arg(number);
    question.icon = platform::Icon::Question;
    question.buttons = platform::Buttons::YesNo;
    question.defaultButton = platform::Answer::No;
    if (platform::MessageBox(question) != platform::Answer::Yes)
        return;
    if (orders::Cancel(FState.DataBase(), number, platform::Now()))
        platform::Announce(QStringLiteral("Anulowano zlecenie nr %1").arg(number));
    FState.NotifyDataChanged();
    Refresh();
}

// Rebuilds a request from the stored order. Prices go from grosze back to złoty, and the last day
// comes from LastDayOf. For a purchase the portfolio number comes from trade::FindWallet; for a
// sale it stays 0 and the lot is used. The list is refreshed whatever the dialog returns.
void TFormOrders::ModifyClick() {
    const std::optional<orders::TOrder> o = orders::Find(FState.DataBase(), SelectedOrder());
    if (!o || o->state != orders::State::Active)
        return;
    orders::Request r;
    r.kind = o->kind;
    r.side = o->side;
    r.validity = o->validity;
    r.lastDay = orders::LastDayOf(*o);
    r.wallet = o->side == orders::Side::Buy ? trade::FindWallet(FState.DataBase(), o->wallet) : 0;
    r.company = o->company;
    r.index = o->index;
    r.lot = o->lot;
    r.shares = o->shares;
    r.limit = commission::FromGrosze(o->limit);
    r.trigger = commission::FromGrosze(o->trigger);
    TFormOrder dialog(FState, r, o->number, this);
    dialog.exec();
    Refresh();
}
