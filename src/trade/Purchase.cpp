/*
 * The purchase dialog for one quote row: the user types either an amount to invest or a share
 * count, and each change recomputes the other, the required amount and the commission through the
 * trade quoting functions. SetRow must come before the dialog is shown, because each
 * non-spontaneous show runs FormShow, which fills everything from FRow. Buy is enabled only for a
 * parsed count the funds cover and a chosen portfolio, or, for an order kind, a parsed count and a
 * portfolio. A market choice records the purchase at once. Any other kind hands a request to the
 * order dialog. MoznaZmienicKwoteInw and the signal blockers keep the two input fields from
 * feeding each other in a loop.
 */
#include "trade/Purchase.h"

#include "platform/Clock.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"
#include "state/ProgramState.h"
#include "trade/Commission.h"
#include "trade/OrdersForm.h"
#include "trade/TradeEntry.h"
#include "trade/TradeUi.h"
#include "trade/Trading.h"
#include "ui/Dialogs.h"
#include "ui/Pictures.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTreeWidgetItem>

namespace {

// Shown when the funds cover not even one share at the row's price.
const QString NoFunds =
    QStringLiteral("Brak dostępnych środków do dokonania transakcji kupna papierów wartościowych.");
// Shown when the row has no usable price.
const QString NoPrice =
    QStringLiteral("Nie możesz nabyć w tym momencie tego papieru wartościowego. Spróbuj później.");

} // namespace

TFormPurchase::TFormPurchase(ProgramState& state, QWidget* parent)
    : TFormBase(parent), FState(state) {
    setObjectName(QStringLiteral("FormPurchase"));
    // The first entry is the market choice, so the dialog opens as an immediate purchase.
    ComboBoxRodzaj = TFormOrder::KindChooser(this, orders::Side::Buy);
    EditKwotaInw = new QLineEdit(this);
    EditKwotaInw->setObjectName(QStringLiteral("EditKwotaInw"));
    Edit = new QLineEdit(this);
    Edit->setObjectName(QStringLiteral("Edit"));
    ComboBox = new QComboBox(this);
    ComboBox->setObjectName(QStringLiteral("ComboBox"));
    Edit1 = trade::DerivedField(this, QStringLiteral("Edit1"), true);
    Edit2 = trade::DerivedField(this, QStringLiteral("Edit2"), false);
    Button1 = trade::DialogButton(this, QStringLiteral("Button1"), QStringLiteral("&Kupuj"));
    Button2 = trade::DialogButton(this, QStringLiteral("Button2"), QStringLiteral("&Anuluj"));
    Button3 = trade::DialogButton(this, QStringLiteral("Button3"), QStringLiteral("&Pomoc"));

    QGridLayout* grid =
        trade::DialogFrame(this, QStringLiteral("Parametry zakupu"),
                           pictures::ToolIcon(pictures::Tool::Buy), Button1, Button2, Button3);
    // Grid rows follow this array, below LabelKurs, which spans both columns of row 0.
    const std::pair<const char*, QWidget*> rows[] = {{"Rodzaj zlecenia", ComboBoxRodzaj},
                                                     {"Kwota inwestycji [zł]", EditKwotaInw},
                                                     {"Ilość akcji", Edit},
                                                     {"Nazwa portfela", ComboBox},
                                                     {"Wymagana kwota [zł]", Edit1},
                                                     {"Wysokość prowizji [zł]", Edit2}};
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
    // The derived fields Edit1 and Edit2 are left out, so Tab goes from the portfolio straight to
    // Buy.
    setTabOrder(ComboBoxRodzaj, EditKwotaInw);
    setTabOrder(EditKwotaInw, Edit);
    setTabOrder(Edit, ComboBox);
    setTabOrder(ComboBox, Button1);
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, Button3);

    trade::FixSize(this);

    connect(Edit, &QLineEdit::textChanged, this, &TFormPurchase::EditChange);
    connect(EditKwotaInw, &QLineEdit::textChanged, this, &TFormPurchase::EditKwotaInwChange);
    connect(ComboBox, &QComboBox::currentIndexChanged, this, &TFormPurchase::ComboBoxChange);
    // A change of kind recomputes too, because an order kind enables Buy without the funds check.
    connect(ComboBoxRodzaj, &QComboBox::currentIndexChanged, this, &TFormPurchase::EditChange);
    // Enter buys only through EnterPressed, which checks that Buy is enabled.
    connect(Edit, &QLineEdit::returnPressed, this, &TFormPurchase::EnterPressed);
    connect(EditKwotaInw, &QLineEdit::returnPressed, this, &TFormPurchase::EnterPressed);
    connect(Button1, &QPushButton::clicked, this, &TFormPurchase::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button3, &QPushButton::clicked, this, [] { trade::OpenHelp(QStringLiteral("Kupno")); });
}

// The price is checked first, so a row without a price gives NoPrice, never NoFunds. This is the
// same choice FormShow makes.
bool TFormPurchase::SprawdzCzyMoznaKupic() {
    if (!FRow.price) {
        platform::MessageBox(NoPrice);
        return false;
    }
    if (commission::MaxAffordable(FState.Available(), *FRow.price, FState.Tax(), FState.MinTax()) <
        1) {
        platform::MessageBox(NoFunds);
        return false;
    }
    return true;
}

void TFormPurchase::showEvent(QShowEvent* event) {
    TFormBase::showEvent(event);
    // Spontaneous shows come from the window system, for example a restore from minimised. Only a
    // show the program asks for recentres and refills, so typed values survive re-exposure.
    if (!event->spontaneous()) {
        ui::CentreOverOwner(this);
        FormShow();
    }
}

void TFormPurchase::FormShow() {
    // Lets the recomputation below write the required amount into the amount field.
    MoznaZmienicKwoteInw = true;
    setWindowTitle(FRow.company);
    LabelKurs->setText(trade::QuoteLineText(FRow));
    trade::FillWalletChooser(ComboBox, FState, trade::WalletChoice::PortfoliosOnly);
    // n is the largest count the funds buy. It is 0 without a price, which leaves the count field
    // empty.
    const int n = FRow.price ? commission::MaxAffordable(FState.Available(), *FRow.price,
                                                         FState.Tax(), FState.MinTax())
                             : 0;
    {
        // Blocked so the text change does not trigger EditChange by itself; EditChange is run
        // once, directly, just after.
        const QSignalBlocker block(Edit);
        Edit->setText(n > 0 ? QString::number(n) : QString());
    }
    EditChange();
    // The dialog still opens with Buy off, so the user sees the figures and the reason.
    if (n < 1) {
        Button1->setEnabled(false);
        platform::MessageBox(FRow.price ? NoFunds : NoPrice);
    }
    EditKwotaInw->setFocus();
}

// Both fields are blocked because this method writes EditKwotaInw. Unblocked, that write would run
// EditKwotaInwChange, which sets the count and calls EditChange again.
void TFormPurchase::EditChange() {
    const QSignalBlocker blockCount(Edit);
    const QSignalBlocker blockAmount(EditKwotaInw);
    const trade::PurchaseQuote quote = trade::QuotePurchase(
        Edit->text(), FRow.price, FState.Available(), FState.Tax(), FState.MinTax());
    // An empty count gets no error mark; only text present but not yielding a valid quote is
    // marked.
    trade::MarkField(Edit, quote.valid || Edit->text().isEmpty()
                               ? QString()
                               : QStringLiteral("Podaj liczbę akcji: liczbę całkowitą większą od "
                                                "zera, np. 100 lub 1 000."));
    trade::MarkField(EditKwotaInw,
                     EditKwotaInw->text().isEmpty() || trade::ParseAmount(EditKwotaInw->text())
                         ? QString()
                         : QStringLiteral("Podaj kwotę w złotych, np. 25 000,50."));
    // With no valid quote the derived fields are cleared and flagged. The amount field is cleared
    // only when the user is not typing in it.
    if (!quote.valid) {
        Button1->setEnabled(false);
        Edit1->clear();
        Edit2->clear();
        trade::SetAlarm(Edit1, true);
        trade::SetAlarm(Edit2, true);
        if (MoznaZmienicKwoteInw)
            EditKwotaInw->clear();
        return;
    }
    Edit2->setText(platform::FormatFixed(quote.commission));
    // For example, 100 shares whose amount exceeds the funds leave Buy off and both derived fields
    // flagged.
    Button1->setEnabled(quote.covered);
    trade::SetAlarm(Edit1, !quote.covered);
    trade::SetAlarm(Edit2, !quote.covered);
    Edit1->setText(platform::FormatFixed(quote.amount));
    // Skipped while EditKwotaInwChange runs, so the amount being typed is not replaced by the
    // rounded required amount.
    if (MoznaZmienicKwoteInw)
        EditKwotaInw->setText(Edit1->text());
    if (ComboBox->currentIndex() < 0) // no portfolio chosen yet
        Button1->setEnabled(false);
    // An order waits for its price: the order dialog checks its own amounts.
    if (TFormOrder::ChosenKind(ComboBoxRodzaj))
        Button1->setEnabled(ComboBox->currentIndex() >= 0);
}

// Clears the flag so EditChange keeps the typed amount. The nested blockers stop the count write
// and the amount field from re-entering this method.
void TFormPurchase::EditKwotaInwChange() {
    MoznaZmienicKwoteInw = false;
    {
        const QSignalBlocker blockAmount(EditKwotaInw);
        // The count comes from the typed amount, price and commission rule; an amount that does
        // not parse or a missing price empties the count.
        const std::optional<int> n =
            trade::SharesForAmount(EditKwotaInw->text(), FRow.price, FState.Tax(), FState.MinTax());
        {
            const QSignalBlocker blockCount(Edit);
            Edit->setText(n ? QString::number(*n) : QString());
        }
        EditChange();
    }
    MoznaZmienicKwoteInw = true;
}

void TFormPurchase::ComboBoxChange() {
    // The main window follows the portfolio chosen here, and the funds are those of that one.
    FState.ChooseWallet(trade::WalletAt(ComboBox, ComboBox->currentIndex()));
    EditChange();
}

void TFormPurchase::EnterPressed() {
    if (Button1->isEnabled())
        Button1Click();
}

// Button1 can be disabled by the time a queued click or Enter arrives, so this is checked first.
void TFormPurchase::Button1Click() {
    if (!Button1->isEnabled())
        return;
    // Checked again here: only a count the funds cover, into a real portfolio, is recorded.
    const int position = ComboBox->currentIndex();
    const int wallet = trade::WalletAt(ComboBox, position);
    // An order kind: a request whose limit and trigger are both proposed as the row's price. The
    // count is 0 when the text does not parse. The dialog closes only if the order was placed.
    if (const std::optional<orders::Kind> kind = TFormOrder::ChosenKind(ComboBoxRodzaj)) {
        orders::Request r;
        r.kind = *kind;
        r.side = orders::Side::Buy;
        r.wallet = wallet;
        r.company = FRow.company;
        r.index = FRow.index;
        r.shares = trade::ParseShares(Edit->text()).value_or(0);
        r.limit = r.trigger = FRow.price.value_or(0);
        if (wallet >= 1 && TFormOrder::PlaceFrom(FState, r, this))
            accept();
        return;
    }
    // Quoted again with the current funds rather than trusting the enabled button.
    const trade::PurchaseQuote quote = trade::QuotePurchase(
        Edit->text(), FRow.price, FState.Available(), FState.Tax(), FState.MinTax());
    if (!quote.valid || !quote.covered || wallet < 1)
        return;
    trade::PurchaseOrder order;
    order.wallet = wallet;
    order.company = FRow.company;
    order.index = FRow.index;
    order.dateTime = platform::Now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    order.price = *FRow.price;
    order.shares = quote.shares;
    order.amount = commission::Cents(quote.amount);
    order.commission = commission::Cents(quote.commission);
    // The funds are passed along. On a refused record the dialog stays open and nothing is
    // announced.
    if (!trade::RecordPurchase(FState.DataBase(), order, FState.Available()))
        return;
    // The main window switches to the portfolio bought into before it is told the data changed.
    FState.ChooseWallet(wallet);
    FState.NotifyDataChanged();
    platform::Announce(trade::PurchaseDoneText(order.shares, order.company, order.amount));
    accept();
}
