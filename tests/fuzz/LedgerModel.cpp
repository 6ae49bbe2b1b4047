/*
 * Runs the program's trading code (purchases, sales, deletions, edits, portfolio changes, limit
 * orders, data-file export and import) against a real TDataBase in a folder, while keeping an
 * independent model of each portfolio's funds and investments in grosze. Each operation moves the
 * fixed clock a second on, decides whether the model accepts it, runs the real code, and updates
 * the model only when both accept. Agree records the first disagreement. Check compares the
 * database's wallets and ledger investments with the model, and Run does this after every step it
 * decodes from a byte sequence. The constructor installs the clock and an always-agreeing message
 * responder, and the destructor removes both.
 */
#include "LedgerModel.h"

#include "data/DataBase.h"
#include "data/DataSwap.h"
#include "history/History.h"
#include "platform/Clock.h"
#include "platform/Ui.h"
#include "trade/Editing.h"
#include "trade/Ledger.h"
#include "trade/Orders.h"
#include "trade/TradeEntry.h"
#include "trade/Trading.h"

#include <QDir>

namespace ledgermodel {

using commission::FromGrosze;
using commission::ToGrosze;

namespace {

// Fixed first moment of every run. Tick adds one second per operation to it, so identifiers and
// order times are the same from run to run.
const QDateTime Start(QDate(2024, 6, 3), QTime(9, 0, 0));

// Formats grosze as the złoty text a user would type, with two decimals and the chosen mark: 1744
// gives "17,44" or "17.44", and 5 gives "0.05".
QString PriceText(Grosze price, bool comma) {
    QString text = QString::number(price / 100) + (comma ? QLatin1Char(',') : QLatin1Char('.')) +
                   QString::number(price % 100).rightJustified(2, QLatin1Char('0'));
    return text;
}

} // namespace

// What the investment still takes out of its portfolio: the purchase cost less every sale payout.
// With cost 10050 and one payout of 4000 it is 6050. Deleting the investment gives this amount
// back to the funds.
Grosze Driver::Investment::Net() const {
    Grosze net = cost;
    for (const auto& sale : sales)
        net -= sale.second;
    return net;
}

// Clock and responder are set before the database opens and the first portfolio is made. Create
// ticks to Start plus one second and enters "Portfel 1" with 5000000 grosze into both the database
// and the model.
Driver::Driver(const QString& folder, int ratePercentHundredths, Grosze minimum)
    : FFolder(folder), FRate(ratePercentHundredths), FMinimum(minimum) {
    // Refusals are told to the user; here every question is answered Yes and every notice OK.
    platform::setMessageResponder([](const platform::MessageRequest& request) {
        return request.buttons == platform::Buttons::YesNo ? platform::Answer::Yes
                                                           : platform::Answer::Ok;
    });
    platform::setNow(Start);
    FDb = std::make_unique<TDataBase>(FFolder);
    Create(QStringLiteral("Portfel 1"), 5000000);
}

// The database is released before the shared clock and responder are reset, so it is closed while
// they are still the driver's.
Driver::~Driver() {
    FDb.reset();
    platform::setNow(std::nullopt);
    platform::setMessageResponder({});
}

// The rate is in hundredths of a percent, and the product is rounded half up before the minimum
// applies. With FRate 39 and value 100000: (3900000 + 5000) / 10000 = 390 grosze. If FMinimum is
// 500, the result is 500.
Grosze Driver::Commission(Grosze value) const {
    const Grosze percentage = (value * FRate + 5000) / 10000;
    return std::max(percentage, FMinimum);
}

// FClock also counts the operations, and its parity picks the decimal mark in ApplyEdit.
void Driver::Tick() {
    // Identifiers carry the second they were made in: each operation is a second later.
    platform::setNow(Start.addSecs(++FClock));
}

// Zero means no such portfolio. Callers test for > 0 to act and == 0 to create or rename.
int Driver::WalletNumber(const QString& name) const {
    return trade::FindWallet(*FDb, name);
}

// Returns -1 for an unknown portfolio, otherwise the database capital converted to grosze.
Grosze Driver::Funds(const QString& wallet) const {
    const int n = trade::FindWallet(*FDb, wallet);
    return n > 0 ? ToGrosze(FDb->GetWallet(n).Capital) : -1;
}

// The investment index must be in range. Only the model's stored identifier is read.
QString Driver::PurchaseId(int investment) const {
    return FModel.investments[std::size_t(investment)].id;
}

// Both indices must be in range. The first member of a sale pair is its transaction identifier.
QString Driver::SaleId(int investment, int sale) const {
    return FModel.investments[std::size_t(investment)].sales[std::size_t(sale)].first;
}

// An investment can be operated on only if its index is in range, it has not been deleted or
// liquidated, and its portfolio still exists in the model.
bool Driver::Usable(int investment) const {
    if (investment < 0 || investment >= int(FModel.investments.size()))
        return false;
    const Investment& inv = FModel.investments[std::size_t(investment)];
    return inv.standing && FModel.funds.count(inv.wallet);
}

// Logs every outcome but keeps only the first disagreement, which Check reports before anything
// else. Returns the program's verdict so callers follow what really happened.
bool Driver::Agree(const QString& what, bool real, bool model) {
    FLog << what + (real ? QStringLiteral(": przyjęta") : QStringLiteral(": odrzucona"));
    if (real != model && FFailure.isEmpty())
        FFailure = what + QStringLiteral(": program ") +
                   (real ? QStringLiteral("przyjął") : QStringLiteral("odrzucił")) +
                   QStringLiteral(" operację, model ") +
                   (model ? QStringLiteral("ją przyjmuje") : QStringLiteral("ją odrzuca"));
    return real;
}

// The model accepts when the portfolio exists and cost (value plus commission) fits in funds less
// the reserves of active buy orders. The real purchase is attempted only for a known portfolio
// whose quote is valid and covered. The rate is passed as a percent (FRate / 100) and amounts in
// złoty.
bool Driver::Buy(const QString& wallet, int shares, Grosze price) {
    Tick();
    const QString what =
        QStringLiteral("kupno %1 akcji po %2 gr w \"%3\"").arg(shares).arg(price).arg(wallet);
    const int number = WalletNumber(wallet);
    const Grosze value = Grosze(shares) * price;
    const Grosze cost = value + Commission(value);
    const bool model =
        FModel.funds.count(wallet) && cost <= FModel.funds[wallet] - FModel.Reserved(wallet);
    bool real = false;
    if (number > 0) {
        const double funds = FDb->GetWallet(number).Capital;
        const trade::PurchaseQuote quote = trade::QuotePurchase(
            QString::number(shares), FromGrosze(price), funds, FRate / 100.0, FromGrosze(FMinimum));
        if (quote.valid && quote.covered) {
            trade::PurchaseOrder order;
            order.wallet = number;
            // Company names cycle through seven, SPÓŁKA0 to SPÓŁKA6, which are the seven that
            // CheckOrders observes.
            order.company = QStringLiteral("SPÓŁKA%1").arg(FModel.investments.size() % 7);
            order.index = QStringLiteral("WIG20");
            order.dateTime = platform::Now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            order.price = FromGrosze(price);
            order.shares = quote.shares;
            order.amount = commission::Cents(quote.amount);
            order.commission = commission::Cents(quote.commission);
            real = trade::RecordPurchase(*FDb, order, funds).has_value();
            if (real) {
                Investment inv;
                inv.wallet = wallet;
                // The lot's identifier is read from the last record, the one RecordPurchase has
                // just added.
                inv.id = FDb->Get(FDb->GetCount() - 1).ID;
                inv.company = order.company;
                inv.price = price;
                inv.bought = inv.held = shares;
                inv.cost = cost;
                if (model) {
                    FModel.funds[wallet] -= cost;
                    FModel.investments.push_back(inv);
                }
            }
        }
    }
    return Agree(what, real, model);
}

// An unusable investment returns false without calling Agree, so no disagreement can arise from
// it. The model accepts 1 up to held less shares reserved by active sell orders, and only if the
// payout keeps funds non-negative. The payout can be negative: 1 share at 1 grosz with a minimum
// of 500 gives -499.
bool Driver::Sell(int investment, int shares, Grosze price) {
    Tick();
    if (!Usable(investment))
        return false;
    Investment& inv = FModel.investments[std::size_t(investment)];
    const QString what = QStringLiteral("sprzedaż %1 z %2 akcji inwestycji %3 po %4 gr")
                             .arg(shares)
                             .arg(inv.held)
                             .arg(investment)
                             .arg(price);
    const Grosze value = Grosze(shares) * price;
    const Grosze payout = value - Commission(value);
    const bool model = shares >= 1 && shares <= inv.held - FModel.ReservedShares(investment) &&
                       FModel.funds[inv.wallet] + payout >= 0;
    // The quote is given the model's held count, not one read from the database.
    const trade::SaleQuote quote =
        trade::QuoteSale(QString::number(shares), FromGrosze(price), int(inv.held), FRate / 100.0,
                         FromGrosze(FMinimum));
    bool real = false;
    if (quote.valid && quote.covered) {
        trade::SaleOrder order;
        order.lot = inv.id;
        order.company = inv.company;
        order.wallet = inv.wallet;
        order.price = FromGrosze(price);
        order.shares = quote.shares;
        order.commission = commission::Cents(quote.commission);
        order.payout = commission::Cents(quote.payout);
        real = trade::RecordSale(*FDb, order).recorded;
    }
    if (real && model) {
        inv.held -= shares;
        // The sale's identifier is taken from the newest transaction, the one RecordSale has just
        // written.
        inv.sales.emplace_back(FDb->GetTransaction(FDb->GetTransactionCount() - 1).ID, payout);
        FModel.funds[inv.wallet] += payout;
    }
    return Agree(what, real, model);
}

// A sale index past the end falls back to deleting by the purchase (-1). Whichever transaction is
// named, the model treats the whole investment as gone: its net returns to the funds and it stops
// standing.
bool Driver::Delete(int investment, int sale) {
    Tick();
    if (!Usable(investment))
        return false;
    Investment& inv = FModel.investments[std::size_t(investment)];
    if (sale >= int(inv.sales.size()))
        sale = -1;
    const QString what =
        QStringLiteral("usunięcie inwestycji %1 przez %2")
            .arg(investment)
            .arg(sale < 0 ? QStringLiteral("zakup") : QStringLiteral("sprzedaż %1").arg(sale));
    // Deleting hands Net back to the portfolio, which is negative when payouts exceeded cost. The
    // model therefore refuses if that would leave the funds below zero.
    const bool model = FModel.funds[inv.wallet] + inv.Net() >= 0;
    const QString id = sale < 0 ? inv.id : inv.sales[std::size_t(sale)].first;
    const bool real = history::DeleteTransaction(*FDb, id).done;
    if (real && model) {
        FModel.funds[inv.wallet] += inv.Net();
        inv.standing = false;
    }
    return Agree(what, real, model);
}

// A date after the current clock day is refused, and so is a portfolio unknown to the model. An
// invalid date means the date is left unchanged.
bool Driver::EditFits(const Investment& inv, const QString& wallet, Grosze oldNet, Grosze newNet,
                      QDate date) {
    if (!FModel.funds.count(wallet) || (date.isValid() && date > platform::Now().date()))
        return false;
    // Undone from its portfolio, then booked (again) into the one chosen: neither below zero.
    if (wallet != inv.wallet)
        return FModel.funds[inv.wallet] + oldNet >= 0 && FModel.funds[wallet] - newNet >= 0;
    return FModel.funds[inv.wallet] + oldNet - newNet >= 0;
}

// Builds the edit as typed in the dialog: a date only when a valid one is given, the price text in
// either decimal mark by clock parity, and the share count and portfolio number. Only an Applied
// status counts as success.
bool Driver::ApplyEdit(const trade::EditOpening& opening, Grosze price, int shares,
                       const QString& wallet, QDate date) {
    trade::EditInput input;
    input.date = date;
    input.dateChanged = date.isValid();
    input.priceText = PriceText(price, FClock % 2 == 0); // either decimal mark
    input.sharesText = QString::number(shares);
    input.wallet = WalletNumber(wallet);
    return trade::ApplyEdit(*FDb, opening, input, FRate / 100.0, FromGrosze(FMinimum)).status ==
           trade::EditOutcome::Status::Applied;
}

// Once any sale exists, the model keeps the bought count (count = bought), although the typed
// shares still go to the real edit. newNet keeps the payouts and swaps the cost. With cost 10000
// and payouts 4000, oldNet is 6000, and a new cost of 12000 gives newNet 8000.
bool Driver::EditPurchase(int investment, Grosze price, int shares, const QString& wallet,
                          bool fromLot, QDate date) {
    Tick();
    if (!Usable(investment))
        return false;
    Investment& inv = FModel.investments[std::size_t(investment)];
    const bool sold = !inv.sales.empty();
    const long long count = sold ? inv.bought : shares;
    const QString what =
        QStringLiteral("edycja zakupu %1: %2 akcji po %3 gr, \"%4\"%5")
            .arg(investment)
            .arg(count)
            .arg(price)
            .arg(wallet,
                 date.isValid() ? QLatin1Char(' ') + date.toString(Qt::ISODate) : QString());
    // The edit opens on the lot only while shares remain held, otherwise on the purchase
    // transaction.
    const bool lot = fromLot && inv.held > 0;
    const trade::EditOpening opening = trade::OpenEdit(
        *FDb, {lot ? trade::EditTarget::Kind::Lot : trade::EditTarget::Kind::Transaction, inv.id});
    const Grosze value = Grosze(count) * price;
    const Grosze newCost = value + Commission(value);
    const Grosze oldNet = inv.Net();
    // inv.cost - oldNet equals the sum of payouts, which stays unchanged by a purchase edit.
    const Grosze newNet = newCost - (inv.cost - oldNet);
    const bool model = count >= 1 && EditFits(inv, wallet, oldNet, newNet, date);
    // The dialog must show exactly the shares the model says were bought, otherwise the edit
    // counts as refused.
    const bool real = opening.ok && opening.shares == inv.bought &&
                      ApplyEdit(opening, price, shares, wallet, date);
    if (real && model) {
        FModel.funds[inv.wallet] += oldNet;
        FModel.funds[wallet] -= newNet;
        inv.wallet = wallet;
        inv.price = price;
        inv.cost = newCost;
        if (!sold)
            inv.bought = inv.held = count;
    }
    return Agree(what, real, model);
}

// The share count comes from the stored sale record, whose NumberOf is negative for a sale, hence
// the minus. newNet swaps the old payout for the new one. With oldNet 6000, old payout 4000 and
// new payout 3000, newNet is 7000. A portfolio change moves the whole investment in the model.
bool Driver::EditSale(int investment, int sale, Grosze price, const QString& wallet, QDate date) {
    Tick();
    if (!Usable(investment))
        return false;
    Investment& inv = FModel.investments[std::size_t(investment)];
    if (sale < 0 || sale >= int(inv.sales.size()))
        return false;
    const QString id = inv.sales[std::size_t(sale)].first;
    const TRecord record = FDb->GetTransactionByID(id);
    const long long shares = -record.NumberOf;
    const QString what = QStringLiteral("edycja sprzedaży %1/%2: po %3 gr, \"%4\"")
                             .arg(investment)
                             .arg(sale)
                             .arg(price)
                             .arg(wallet);
    const Grosze value = shares * price;
    const Grosze newPayout = value - Commission(value);
    const Grosze oldNet = inv.Net();
    const Grosze newNet = oldNet + inv.sales[std::size_t(sale)].second - newPayout;
    const bool model = EditFits(inv, wallet, oldNet, newNet, date);
    const trade::EditOpening opening =
        trade::OpenEdit(*FDb, {trade::EditTarget::Kind::Transaction, id});
    const bool real = opening.ok && ApplyEdit(opening, price, int(shares), wallet, date);
    if (real && model) {
        FModel.funds[inv.wallet] += oldNet;
        FModel.funds[wallet] -= newNet;
        inv.wallet = wallet;
        inv.sales[std::size_t(sale)].second = newPayout;
    }
    return Agree(what, real, model);
}

// The model needs the old name present and the new one free. The real rename also passes the
// current capital through unchanged. On success, funds, investments and orders all follow the new
// name.
bool Driver::Rename(const QString& wallet, const QString& newName) {
    Tick();
    const int number = WalletNumber(wallet);
    const bool model = FModel.funds.count(wallet) && !FModel.funds.count(newName);
    const bool real =
        number > 0 && WalletNumber(newName) == 0 &&
        trade::UpdateWalletAndLots(*FDb, number, wallet, newName, FDb->GetWallet(number).Capital);
    if (real && model) {
        FModel.funds[newName] = FModel.funds[wallet];
        FModel.funds.erase(wallet);
        for (Investment& inv : FModel.investments)
            if (inv.wallet == wallet)
                inv.wallet = newName;
        for (Order& o : FModel.orders)
            if (o.wallet == wallet)
                o.wallet = newName;
    }
    return Agree(QStringLiteral("zmiana nazwy \"%1\" na \"%2\"").arg(wallet, newName), real, model);
}

// A negative amount is refused by both sides before the program is called. Otherwise the balance
// is replaced outright.
bool Driver::SetFunds(const QString& wallet, Grosze funds) {
    Tick();
    const int number = WalletNumber(wallet);
    const bool model = FModel.funds.count(wallet) && funds >= 0;
    const bool real = number > 0 && funds >= 0 &&
                      trade::UpdateWalletAndLots(*FDb, number, wallet, wallet, FromGrosze(funds));
    if (real && model)
        FModel.funds[wallet] = funds;
    return Agree(QStringLiteral("środki \"%1\" := %2 gr").arg(wallet).arg(funds), real, model);
}

// A duplicate name is refused by both. Funds given in grosze are converted to złoty for the
// database.
bool Driver::Create(const QString& wallet, Grosze funds) {
    Tick();
    const bool model = !FModel.funds.count(wallet);
    const bool real = WalletNumber(wallet) == 0 && FDb->AddWallet(wallet, FromGrosze(funds));
    if (real && model)
        FModel.funds[wallet] = funds;
    return Agree(QStringLiteral("nowy portfel \"%1\" z %2 gr").arg(wallet).arg(funds), real, model);
}

// The model accepts whenever the portfolio exists, with no funds test. On success it drops the
// portfolio and stops every investment in it from standing. The sales and the wallet deletion
// share one database transaction, so nothing changes unless Commit succeeds.
bool Driver::Liquidate(const QString& wallet) {
    Tick();
    const int number = WalletNumber(wallet);
    const bool model = FModel.funds.count(wallet) > 0;
    bool real = false;
    if (number > 0) {
        // As the main window does it: every lot sold at its price, then the portfolio goes,
        // in one commit.
        TDataBase::Transaction change(*FDb);
        // Identifiers are gathered first, then each lot is fetched again by identifier as it is
        // sold at its own price.
        QStringList lots;
        for (int i = 0; i < FDb->GetCount(); ++i)
            if (FDb->Get(i).Wallet == wallet)
                lots << FDb->Get(i).ID;
        for (const QString& id : lots) {
            const TRecord lot = FDb->GetByID(id);
            const Grosze value = ledger::ValueOf(lot.NumberOf, lot.Price);
            FDb->Sale(id, lot.NumberOf, lot.Price, FromGrosze(Commission(value)));
        }
        FDb->DeleteWallet(number);
        real = change.Commit();
    }
    if (real && model) {
        FModel.funds.erase(wallet);
        for (Investment& inv : FModel.investments)
            if (inv.wallet == wallet)
                inv.standing = false;
    }
    return Agree(QStringLiteral("likwidacja \"%1\"").arg(wallet), real, model);
}

// Sum of the reserves held by active buy orders on one portfolio. `except` leaves out one order
// number, so an order being executed does not count against itself.
Grosze Driver::Model::Reserved(const QString& wallet, quint32 except) const {
    Grosze sum = 0;
    for (const Order& o : orders)
        if (o.active && o.buy && o.wallet == wallet && o.number != except)
            sum += o.reserved;
    return sum;
}

// Shares already promised to active sell orders on one investment, optionally leaving out the
// order with number `except`.
long long Driver::Model::ReservedShares(int investment, quint32 except) const {
    long long sum = 0;
    for (const Order& o : orders)
        if (o.active && !o.buy && o.investment == investment && o.number != except)
            sum += o.shares;
    return sum;
}

namespace {
// The order rule takes the rate as a percent and the minimum commission in złoty.
const orders::Rule OrderRule(int rate, Grosze minimum) {
    return {rate / 100.0, FromGrosze(minimum)};
}
} // namespace

// A buy limit order reserves shares × limit plus commission, which must fit in funds less existing
// reserves. The model copy starts active, with no investment (-1) and low and high at 0 (none seen
// yet).
bool Driver::PlaceBuyOrder(const QString& wallet, int shares, Grosze limit) {
    Tick();
    const Grosze value = Grosze(shares) * limit;
    const Grosze reserve = value + Commission(value);
    const bool model = FModel.funds.count(wallet) && shares >= 1 &&
                       reserve <= FModel.funds[wallet] - FModel.Reserved(wallet);
    orders::Request r;
    r.kind = orders::Kind::Limit;
    r.side = orders::Side::Buy;
    r.validity = orders::Validity::UntilCancelled;
    r.wallet = WalletNumber(wallet);
    r.company = QStringLiteral("SPÓŁKA%1").arg(FModel.orders.size() % 7);
    r.index = QStringLiteral("WIG20");
    r.shares = shares;
    r.limit = FromGrosze(limit);
    const orders::Placed placed =
        orders::Place(*FDb, r, OrderRule(FRate, FMinimum), platform::Now());
    const bool real = placed.outcome == orders::Outcome::Ok;
    if (real && model)
        FModel.orders.push_back(
            {placed.number, true, wallet, r.company, -1, shares, limit, reserve, 0, 0, true});
    return Agree(QStringLiteral("zlecenie kupna %1 akcji z limitem %2 gr w \"%3\"")
                     .arg(shares)
                     .arg(limit)
                     .arg(wallet),
                 real, model);
}

// Sell orders reserve no money. They may promise no more than held less shares already promised by
// other active sell orders on the same investment.
bool Driver::PlaceSellOrder(int investment, int shares, Grosze limit) {
    Tick();
    if (!Usable(investment))
        return false;
    const Investment& inv = FModel.investments[std::size_t(investment)];
    const bool model = shares >= 1 && shares <= inv.held - FModel.ReservedShares(investment);
    orders::Request r;
    r.kind = orders::Kind::Limit;
    r.side = orders::Side::Sell;
    r.validity = orders::Validity::UntilCancelled;
    r.company = inv.company;
    r.lot = inv.id;
    r.shares = shares;
    r.limit = FromGrosze(limit);
    const orders::Placed placed =
        orders::Place(*FDb, r, OrderRule(FRate, FMinimum), platform::Now());
    const bool real = placed.outcome == orders::Outcome::Ok;
    if (real && model)
        FModel.orders.push_back({placed.number, false, inv.wallet, inv.company, investment, shares,
                                 limit, 0, 0, 0, true});
    return Agree(QStringLiteral("zlecenie sprzedaży %1 akcji inwestycji %2 z limitem %3 gr")
                     .arg(shares)
                     .arg(investment)
                     .arg(limit),
                 real, model);
}

// The index is into the model's order list. Run can pick one past the end, which returns false
// without Agree.
bool Driver::CancelOrder(int order) {
    Tick();
    if (order < 0 || order >= int(FModel.orders.size()))
        return false;
    Order& o = FModel.orders[std::size_t(order)];
    const bool model = o.active;
    const bool real = orders::Cancel(*FDb, o.number, platform::Now());
    if (real && model)
        o.active = false;
    return Agree(QStringLiteral("anulowanie zlecenia %1").arg(o.number), real, model);
}

// One price is reported for all seven companies. In the model, a buy order triggers once the
// lowest price seen is at or below its limit, and a sell once the highest is at or above it. It
// executes at the limit. A buy at 1744 waits through 2500 and triggers at 99.
void Driver::CheckOrders(Grosze price) {
    Tick();
    orders::Observations seen;
    for (int c = 0; c < 7; ++c)
        seen.insert(QStringLiteral("SPÓŁKA%1").arg(c), {FromGrosze(price), 0, 0});
    const std::vector<orders::Event> events =
        orders::Check(*FDb, seen, OrderRule(FRate, FMinimum), platform::Now());
    FLog << QStringLiteral("sprawdzenie zleceń po %1 gr: %2 zdarzeń").arg(price).arg(events.size());
    // The model, order by order as they were placed.
    for (Order& o : FModel.orders) {
        if (!o.active)
            continue;
        // A low of 0 means nothing seen yet, so the first price starts it.
        o.low = o.low ? std::min(o.low, price) : price;
        o.high = std::max(o.high, price);
        if (o.buy ? o.low > o.limit : o.high < o.limit)
            continue;
        // A triggered order leaves the active set even when the model then refuses it for lack of
        // funds or shares.
        o.active = false;
        const Grosze value = o.shares * o.limit;
        const auto event = std::find_if(events.begin(), events.end(),
                                        [&](const auto& e) { return e.order.number == o.number; });
        const bool real = event != events.end() && event->type == orders::Event::Type::Executed;
        bool model = false;
        if (o.buy) {
            const Grosze cost = value + Commission(value);
            // Its own reservation is excluded, since it is about to be spent.
            model = FModel.funds.count(o.wallet) &&
                    cost <= FModel.funds[o.wallet] - FModel.Reserved(o.wallet, o.number);
            if (model && real) {
                FModel.funds[o.wallet] -= cost;
                Investment inv;
                inv.wallet = o.wallet;
                inv.id = event->order.transaction;
                inv.company = o.company;
                inv.price = o.limit;
                inv.bought = inv.held = o.shares;
                inv.cost = cost;
                FModel.investments.push_back(inv);
            }
        } else {
            const Grosze payout = value - Commission(value);
            model = Usable(o.investment);
            if (model) {
                Investment& inv = FModel.investments[std::size_t(o.investment)];
                model = o.shares <= inv.held - FModel.ReservedShares(o.investment, o.number) &&
                        FModel.funds[inv.wallet] + payout >= 0;
                if (model && real) {
                    inv.held -= o.shares;
                    inv.sales.emplace_back(FDb->GetTransactionByID(event->order.transaction).ID,
                                           payout);
                    FModel.funds[inv.wallet] += payout;
                }
            }
        }
        Agree(QStringLiteral("wykonanie zlecenia %1 po %2 gr").arg(o.number).arg(o.limit), real,
              model);
    }
    // Nothing executed that the model did not.
    for (const orders::Event& e : events) {
        const auto o = std::find_if(FModel.orders.begin(), FModel.orders.end(),
                                    [&](const Order& m) { return m.number == e.order.number; });
        // An order the model triggered is inactive by now, so only events the model did not expect
        // are flagged as program acceptances the model refuses.
        if (o == FModel.orders.end() || o->active)
            Agree(QStringLiteral("zdarzenie zlecenia %1").arg(e.order.number), true, false);
    }
}

// The copy is written inside the database folder. A snapshot of the model is kept for Import, and
// the model always expects the export to succeed.
bool Driver::Export() {
    Tick();
    const bool real = TDataSwap(FFolder + QStringLiteral("/kopia.bt")).ExportData(FFolder);
    if (real) {
        FExported = FModel;
        FHasExport = true;
    }
    return Agree(QStringLiteral("zapis danych do pliku"), real, true);
}

// Without an earlier export, it returns false without Agree. The new database is opened even when
// the import fails, and the model returns to the snapshot only on success.
bool Driver::Import() {
    Tick();
    if (!FHasExport)
        return false;
    // As the program does it: the database in memory is dropped, the files replaced, and a new
    // instance reads them.
    FDb->Abandon();
    FDb.reset();
    const bool real = TDataSwap(FFolder + QStringLiteral("/kopia.bt")).ImportData(FFolder);
    FDb = std::make_unique<TDataBase>(FFolder);
    if (real)
        FModel = FExported;
    return Agree(QStringLiteral("odczyt danych z pliku"), real, true);
}

// Reopens the database from its files while leaving the model alone, so the next Check tests that
// everything was saved.
void Driver::Reload() {
    FDb.reset();
    FDb = std::make_unique<TDataBase>(FFolder);
    FLog << QStringLiteral("ponowny odczyt plików");
}

// Returns an empty string when all agree, otherwise the first problem found. The order is: the
// recorded disagreement, the portfolio count, then for each portfolio (numbered from 1) its funds
// and sign, then each standing investment against the ledger's rebuild (bought, held, cost,
// payouts, portfolio), and the portfolio of each of its sales.
QString Driver::Check() {
    if (!FFailure.isEmpty())
        return FFailure;
    if (FDb->GetWalletCount() != int(FModel.funds.size()))
        return QStringLiteral("portfeli jest %1, w modelu %2")
            .arg(FDb->GetWalletCount())
            .arg(FModel.funds.size());
    for (int n = 1; n <= FDb->GetWalletCount(); ++n) {
        const TWallet w = FDb->GetWallet(n);
        const auto model = FModel.funds.find(w.Name);
        if (model == FModel.funds.end())
            return QStringLiteral("portfel \"%1\" nie istnieje w modelu").arg(w.Name);
        const Grosze funds = ToGrosze(w.Capital);
        if (funds != model->second)
            return QStringLiteral("środki \"%1\": %2 gr, wyciąg bankowy: %3 gr")
                .arg(w.Name)
                .arg(funds)
                .arg(model->second);
        if (w.Capital < 0)
            return QStringLiteral("środki \"%1\" poniżej zera").arg(w.Name);
    }
    const std::vector<TRecord> records = ledger::AllTransactions(*FDb);
    const std::vector<ledger::Investment> real =
        ledger::Investments(records, ledger::OpenLotIds(*FDb));
    for (std::size_t i = 0; i < FModel.investments.size(); ++i) {
        const Investment& inv = FModel.investments[i];
        if (!inv.standing)
            continue;
        const auto found = std::find_if(
            real.begin(), real.end(), [&](const ledger::Investment& r) { return r.id == inv.id; });
        if (found == real.end())
            return QStringLiteral("inwestycji %1 nie ma w zapisach").arg(i);
        // Payouts in the model are cost less Net, the sum of the sale amounts.
        if (found->bought != inv.bought || found->held != inv.held || found->cost != inv.cost ||
            found->payouts != inv.cost - inv.Net() || found->wallet != inv.wallet)
            return QStringLiteral("inwestycja %1: kupiono %2 (model %3), zostało %4 (%5), koszt "
                                  "%6 gr (%7), wypłaty %8 gr (%9), portfel \"%10\" (\"%11\")")
                .arg(i)
                .arg(found->bought)
                .arg(inv.bought)
                .arg(found->held)
                .arg(inv.held)
                .arg(found->cost)
                .arg(inv.cost)
                .arg(found->payouts)
                .arg(inv.cost - inv.Net())
                .arg(found->wallet, inv.wallet);
        for (int s : found->sales)
            if (records[std::size_t(s)].Wallet != inv.wallet)
                return QStringLiteral("sprzedaż inwestycji %1 w innym portfelu: \"%2\"")
                    .arg(i)
                    .arg(records[std::size_t(s)].Wallet);
    }
    return {};
}

// Each byte picks one choice modulo n. Past the end of the input every pick is 0, and a pick with
// n ≤ 0 consumes no byte. Steps stop at `steps` or when the bytes run out before a step begins.
// Check runs after every step, and the first failure returns as "krok N: …".
QString Driver::Run(QByteArrayView choices, int steps) {
    qsizetype at = 0;
    auto pick = [&](int n) -> int {
        if (n <= 0)
            return 0;
        const int value = at < choices.size() ? int(static_cast<unsigned char>(choices[at])) : 0;
        ++at;
        return value % n;
    };
    // Prices in grosze around edges: 1 grosz, values each side of one złoty, and large amounts.
    static constexpr Grosze Prices[] = {1,    5,    99,   100,   101,   500,   1744,
                                        2500, 8988, 9999, 10000, 13000, 14000, 250000};
    auto price = [&] { return Prices[pick(int(std::size(Prices)))]; };
    // With no portfolio, the name "Brak" is returned, which is never created, so both sides
    // refuse.
    auto wallet = [&]() -> QString {
        if (FModel.funds.empty())
            return QStringLiteral("Brak");
        auto it = FModel.funds.begin();
        std::advance(it, pick(int(FModel.funds.size())));
        return it->first;
    };
    // Picks among usable investments, optionally only those with sales. Returns -1 when there is
    // none.
    auto investment = [&](bool withSales) -> int {
        std::vector<int> usable;
        for (int i = 0; i < int(FModel.investments.size()); ++i)
            if (Usable(i) && (!withSales || !FModel.investments[std::size_t(i)].sales.empty()))
                usable.push_back(i);
        return usable.empty() ? -1 : usable[std::size_t(pick(int(usable.size())))];
    };
    // One in six a past day, one in six a future day, otherwise an invalid date that leaves the
    // date unchanged.
    auto date = [&]() -> QDate {
        switch (pick(6)) {
        case 0:
            return platform::Now().date().addDays(-10);
        case 1:
            return platform::Now().date().addDays(3); // refused
        default:
            return {};
        }
    };
    for (int step = 0; step < steps && at < choices.size(); ++step) {
        // Twenty cases: purchases and sales get three values each, purchase edits two, and every
        // other operation one.
        switch (pick(20)) {
        case 0:
        case 1:
        case 2:
            Buy(wallet(), 1 + pick(120), price());
            break;
        case 3:
        case 4:
        case 5: {
            const int i = investment(false);
            if (i >= 0 && FModel.investments[std::size_t(i)].held > 0) {
                const long long held = FModel.investments[std::size_t(i)].held;
                // Mostly within the holding, the whole of it often, now and then too many.
                const int choice = pick(4);
                // Choice 0 sells all, choice 3 one too many, otherwise 1 up to min(held, 255). For
                // held 300 that is 1 to 255.
                const int shares = choice == 0   ? int(held)
                                   : choice == 3 ? int(held) + 1
                                                 : 1 + pick(int(std::min<long long>(held, 255)));
                Sell(i, shares, price());
            }
            break;
        }
        case 6:
            if (const int i = investment(false); i >= 0)
                Delete(i, pick(3) == 0 ? -1 : pick(4));
            break;
        case 7:
        case 8:
            if (const int i = investment(false); i >= 0)
                EditPurchase(i, price(), 1 + pick(120),
                             pick(3) == 0 ? wallet() : FModel.investments[std::size_t(i)].wallet,
                             pick(2) == 0, date());
            break;
        case 9:
            if (const int i = investment(true); i >= 0)
                EditSale(i, pick(int(FModel.investments[std::size_t(i)].sales.size())), price(),
                         pick(3) == 0 ? wallet() : FModel.investments[std::size_t(i)].wallet,
                         date());
            break;
        case 10:
            Rename(wallet(), QStringLiteral("Dywidendowy żółw %1").arg(++FNames));
            break;
        case 11:
            SetFunds(wallet(), Grosze(pick(256)) * 1000);
            break;
        case 12:
            // At most six portfolios. Liquidation needs more than one, so at least one always
            // remains.
            if (FModel.funds.size() < 6)
                Create(QStringLiteral("Portfel nr %1").arg(++FNames), Grosze(pick(256)) * 5000);
            break;
        case 13:
            if (FModel.funds.size() > 1)
                Liquidate(wallet());
            break;
        case 14:
            // Import happens only after some export, and then half the time.
            if (pick(2) == 0 || !FHasExport)
                Export();
            else
                Import();
            break;
        case 15:
            Reload();
            break;
        case 16:
            PlaceBuyOrder(wallet(), 1 + pick(120), price());
            break;
        case 17:
            if (const int i = investment(false); i >= 0)
                PlaceSellOrder(i, 1 + pick(int(FModel.investments[std::size_t(i)].held) + 1),
                               price());
            break;
        case 18:
            // May pick one past the last order, which CancelOrder rejects without Agree.
            CancelOrder(pick(int(FModel.orders.size()) + 1));
            break;
        case 19:
            CheckOrders(price());
            break;
        }
        // Checked after every step, so a failure names the step that caused it.
        const QString broken = Check();
        if (!broken.isEmpty())
            return QStringLiteral("krok %1: %2").arg(step).arg(broken);
    }
    return {};
}

} // namespace ledgermodel
