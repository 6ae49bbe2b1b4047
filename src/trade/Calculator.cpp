/*
 * Shows what selling a whole lot at a typed price would bring. The constructor lays out five
 * captioned fields in a grid, fixes the cost base once, proposes a starting price and fills the
 * results. Each change of the price field then reruns EditChange, which asks trade::QuoteProfit
 * for commission, payout and profit and writes them into the other four fields. Nothing is written
 * to the database; the close button only accepts the dialog.
 */
#include "trade/Calculator.h"

#include "feed/Quotes.h"
#include "platform/Numbers.h"
#include "state/ProgramState.h"
#include "trade/Commission.h"
#include "trade/Ledger.h"
#include "trade/ProfitQuote.h"
#include "trade/TradeUi.h"
#include "ui/Dialogs.h"
#include "ui/Pictures.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace {

// A company missing from the last received quotes gives no price, and a found quote may itself
// carry none; either way the price field starts empty.
std::optional<double> KnownLastPrice(const ProgramState& state, const QString& company) {
    const feed::CompanyQuote* quote = feed::FindCompany(state.Companies(), company);
    return quote ? quote->tradePrice() : std::nullopt;
}

// The palette is copied first, so only the text colour changes and every other role of the field
// is kept.
void SetColour(QLineEdit* field, const QColor& colour) {
    QPalette palette = field->palette();
    palette.setColor(QPalette::Text, colour);
    field->setPalette(palette);
}

} // namespace

// The price is looked up before the main constructor runs, so both ways of opening share one
// build.
TFormCalculator::TFormCalculator(ProgramState& state, const TRecord& lot, QWidget* parent)
    : TFormCalculator(state, lot, KnownLastPrice(state, lot.Name), parent) {}

TFormCalculator::TFormCalculator(ProgramState& state, const TRecord& lot,
                                 std::optional<double> lastPrice, QWidget* parent)
    : TFormBase(parent), FState(state), FLot(lot) {
    setObjectName(QStringLiteral("FormCalculator"));
    setWindowTitle(lot.Name);
    // What the shares still held cost: once sold from, the lot's record carries the cost less
    // the payouts, so the cost of the rest is rebuilt with its share of the commission.
    const std::optional<ledger::Investment> inv = ledger::InvestmentOf(state.DataBase(), lot.ID);
    // Without a ledger entry for the lot's ID, the record's own Investment is used unchanged;
    // HeldCost is in grosze and FromGrosze turns it back into zł.
    Inwestycja = inv ? commission::FromGrosze(inv->HeldCost()) : lot.Investment;

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = trade::DerivedField(this, QStringLiteral("Edit2"), false);
    Edit3 = trade::DerivedField(this, QStringLiteral("Edit3"), false);
    Edit4 = trade::DerivedField(this, QStringLiteral("Edit4"), true);
    Edit5 = trade::DerivedField(this, QStringLiteral("Edit5"), true);
    Button2 = trade::DialogButton(this, QStringLiteral("Button2"), QStringLiteral("&Zamknij"));
    Button3 = trade::DialogButton(this, QStringLiteral("Button3"), QStringLiteral("&Pomoc"));

    QGridLayout* grid = trade::DialogFrame(this, QStringLiteral("Parametry potencjalnej sprzedaży"),
                                           pictures::ToolIcon(pictures::Tool::Calculator), nullptr,
                                           Button2, Button3);
    // Row i of this table becomes grid row i, with the caption in column 0 and the field in column
    // 1; setBuddy ties each caption to its field.
    const std::pair<const char*, QLineEdit*> rows[] = {{"Teoretyczny kurs sprzedaży [zł]", Edit1},
                                                       {"Wysokość prowizji [zł]", Edit2},
                                                       {"Kwota do wypłaty [zł]", Edit3},
                                                       {"Potencjalny zysk [zł]", Edit4},
                                                       {"Potencjalny zysk [%]", Edit5}};
    int row = 0;
    for (const auto& [caption, field] : rows) {
        auto* label = new QLabel(QString::fromUtf8(caption), this);
        label->setBuddy(field);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row++, 1);
    }
    // Tab order follows the rows from top to bottom, then the two buttons.
    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, Edit3);
    setTabOrder(Edit3, Edit4);
    setTabOrder(Edit4, Edit5);
    setTabOrder(Edit5, Button2);
    setTabOrder(Button2, Button3);
    trade::FixSize(this);

    connect(Edit1, &QLineEdit::textChanged, this, &TFormCalculator::EditChange);
    connect(Button2, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button3, &QPushButton::clicked, this,
            [] { trade::OpenHelp(QStringLiteral("Kalkulator")); });

    Edit1->setText(lastPrice ? platform::FormatFixed(*lastPrice) : QString());
    // Called directly because setting an empty text on a field that is already empty emits no
    // textChanged, and the results must be filled or cleared either way.
    EditChange();
}

void TFormCalculator::showEvent(QShowEvent* event) {
    TFormBase::showEvent(event);
    // Only a show the program asks for, not one sent by the window system, recentres the dialog
    // and selects the price, so typing replaces it at once.
    if (!event->spontaneous()) {
        ui::CentreOverOwner(this);
        Edit1->setFocus();
        Edit1->selectAll();
    }
}

void TFormCalculator::EditChange() {
    // The tax rate and minimum commission are read from the state on every change, while
    // Inwestycja stays as fixed at construction.
    const trade::ProfitQuote quote =
        trade::QuoteProfit(Edit1->text(), FLot.NumberOf, Inwestycja, FState.Tax(), FState.MinTax());
    // Empty or malformed text blanks all four results, so no stale numbers stay on screen.
    if (!quote.valid) {
        for (QLineEdit* field : {Edit2, Edit3, Edit4, Edit5})
            field->clear();
        return;
    }
    // Only the two profit fields take the colour; commission and payout keep their default text
    // colour.
    const QColor colour = quote.sign > 0   ? QColor(0, 128, 0)
                          : quote.sign < 0 ? QColor(Qt::red)
                                           : QColor(Qt::black);
    SetColour(Edit4, colour);
    SetColour(Edit5, colour);
    Edit2->setText(platform::FormatFixed(quote.commission));
    Edit3->setText(platform::FormatFixed(quote.payout));
    Edit4->setText(platform::FormatFixed(quote.profit));
    // Rounded first, so that a share of a grosz below zero shows as 0,00, not -0,00.
    Edit5->setText(quote.percent ? platform::FormatFixed(commission::Cents(*quote.percent))
                                 : QString());
}
