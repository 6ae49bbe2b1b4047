/*
 * The sale dialog for one purchase lot. It proposes the whole holding, reduced by shares held back
 * by sale orders, and recomputes commission and payout as the count changes. SetRow must precede
 * the show that runs FormShow. Sell is enabled only for a count of at least 1 that the lot holds,
 * with a row naming a lot. The market choice records the sale through RecordSale. Any other kind
 * passes a request carrying the lot to the order dialog.
 */
#include "trade/Sale.h"

#include "trade/OrdersForm.h"

#include "platform/Numbers.h"
#include "platform/Ui.h"
#include "state/ProgramState.h"
#include "trade/TradeEntry.h"
#include "trade/TradeUi.h"
#include "trade/Trading.h"
#include "ui/Dialogs.h"
#include "ui/Pictures.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>

TFormSale::TFormSale(ProgramState& state, QWidget* parent) : TFormBase(parent), FState(state) {
    setObjectName(QStringLiteral("FormSale"));
    Edit = new QLineEdit(this);
    Edit->setObjectName(QStringLiteral("Edit"));
    Edit1 = trade::DerivedField(this, QStringLiteral("Edit1"), false);
    Edit2 = trade::DerivedField(this, QStringLiteral("Edit2"), true);
    // The first entry is the market choice, so the dialog opens as an immediate sale.
    ComboBoxRodzaj = TFormOrder::KindChooser(this, orders::Side::Sell);
    Button1 = trade::DialogButton(this, QStringLiteral("Button1"), QStringLiteral("&Sprzedaj"));
    Button2 = trade::DialogButton(this, QStringLiteral("Button2"), QStringLiteral("&Anuluj"));
    Button3 = trade::DialogButton(this, QStringLiteral("Button3"), QStringLiteral("&Pomoc"));

    QGridLayout* grid =
        trade::DialogFrame(this, QStringLiteral("Parametry sprzedaży"),
                           pictures::ToolIcon(pictures::Tool::Sell), Button1, Button2, Button3);
    const std::pair<const char*, QWidget*> rows[] = {{"Rodzaj zlecenia", ComboBoxRodzaj},
                                                     {"Ilość akcji", Edit},
                                                     {"Wysokość prowizji [zł]", Edit1},
                                                     {"Kwota do wypłaty [zł]", Edit2}};
    int row = 0;
    // The price the dialog uses and the time of that quote, above the fields.
    LabelKurs = new QLabel(this);
    LabelKurs->setObjectName(QStringLiteral("LabelKurs"));
    LabelKurs->setWordWrap(true);
    grid->addWidget(LabelKurs, row++, 0, 1, 2);
    for (const auto& [caption, field] : rows) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), this), row, 0);
        grid->addWidget(field, row++, 1);
    }
    // Commission and payout are left out of the tab order, as they are only shown.
    setTabOrder(ComboBoxRodzaj, Edit);
    setTabOrder(Edit, Button1);
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, Button3);

    trade::FixSize(this);

    connect(Edit, &QLineEdit::textChanged, this, &TFormSale::EditChange);
    // A change of kind recomputes, keeping Sell's state current.
    connect(ComboBoxRodzaj, &QComboBox::currentIndexChanged, this, &TFormSale::EditChange);
    // Enter in any field, the derived ones too, sells only when Sell is enabled.
    for (QLineEdit* field : {Edit, Edit1, Edit2})
        connect(field, &QLineEdit::returnPressed, this, &TFormSale::EnterPressed);
    connect(Button1, &QPushButton::clicked, this, &TFormSale::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button3, &QPushButton::clicked, this,
            [] { trade::OpenHelp(QStringLiteral("Sprzedaz")); });
}

void TFormSale::showEvent(QShowEvent* event) {
    TFormBase::showEvent(event);
    // Only shows the program asks for refill, so a restore from minimised keeps the typed count.
    if (!event->spontaneous()) {
        ui::CentreOverOwner(this);
        FormShow();
    }
}

void TFormSale::FormShow() {
    setWindowTitle(FRow.company);
    LabelKurs->setText(trade::QuoteLineText(FRow));
    // Shares held back by sale orders cannot be sold again.
    if (FRow.held && !FRow.lot.isEmpty())
        FRow.held = int(
            std::min<long long>(*FRow.held, orders::AvailableShares(FState.DataBase(), FRow.lot)));
    {
        // Blocked so the count is set without a signal; EditChange runs once, directly, after.
        const QSignalBlocker block(Edit);
        Edit->setText(FRow.held ? QString::number(*FRow.held) : QString());
    }
    EditChange();
    Edit->setFocus();
}

void TFormSale::EditChange() {
    const trade::SaleQuote quote =
        trade::QuoteSale(Edit->text(), FRow.price, FRow.held, FState.Tax(), FState.MinTax());
    // The mark names the allowed range: with 300 held, typing 400 shows "od 1 do 300". An empty
    // field is not marked.
    trade::MarkField(
        Edit, (quote.valid && quote.covered) || Edit->text().isEmpty()
                  ? QString()
                  : QStringLiteral("Podaj liczbę akcji od 1 do %1.").arg(FRow.held.value_or(0)));
    // A row without a lot disables Sell and clears the figures even for a valid count.
    if (!quote.valid || FRow.lot.isEmpty()) {
        Button1->setEnabled(false);
        Edit1->clear();
        Edit2->clear();
        trade::SetAlarm(Edit1, true);
        trade::SetAlarm(Edit2, true);
        return;
    }
    // A count above the holding still shows its commission and payout, flagged, with Sell off.
    Edit1->setText(platform::FormatFixed(quote.commission));
    trade::SetAlarm(Edit1, !quote.covered);
    trade::SetAlarm(Edit2, !quote.covered);
    Button1->setEnabled(quote.covered);
    Edit2->setText(platform::FormatFixed(quote.payout));
}

void TFormSale::EnterPressed() {
    if (Button1->isEnabled())
        Button1Click();
}

void TFormSale::Button1Click() {
    if (!Button1->isEnabled())
        return;
    // An order kind: the request carries the lot, and the row's price is proposed as both limit
    // and trigger. The count is 0 when the text does not parse. The order dialog decides on the
    // count.
    if (const std::optional<orders::Kind> kind = TFormOrder::ChosenKind(ComboBoxRodzaj)) {
        orders::Request r;
        r.kind = *kind;
        r.side = orders::Side::Sell;
        r.company = FRow.company;
        r.index = FRow.index;
        r.lot = FRow.lot;
        r.shares = trade::ParseShares(Edit->text()).value_or(0);
        r.limit = r.trigger = FRow.price.value_or(0);
        if (!FRow.lot.isEmpty() && TFormOrder::PlaceFrom(FState, r, this))
            accept();
        return;
    }
    // Checked again here: only a count the lot holds is sold.
    const trade::SaleQuote quote =
        trade::QuoteSale(Edit->text(), FRow.price, FRow.held, FState.Tax(), FState.MinTax());
    if (!quote.valid || !quote.covered || FRow.lot.isEmpty())
        return;
    trade::SaleOrder order;
    order.lot = FRow.lot;
    order.company = FRow.company;
    order.wallet = FRow.wallet;
    // quote.valid requires a price, so FRow.price holds a value here.
    order.price = *FRow.price;
    order.shares = quote.shares;
    order.commission = commission::Cents(quote.commission);
    order.payout = commission::Cents(quote.payout);
    const trade::SaleResult result = trade::RecordSale(FState.DataBase(), order);
    // A refused record leaves the dialog open with nothing announced.
    if (!result.recorded)
        return;
    FState.NotifyDataChanged();
    platform::Announce(trade::SaleDoneText(order.shares, order.company, order.payout));
    accept();
}
