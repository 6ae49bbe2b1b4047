#include "trade/Trading.h"

#include "data/DataBase.h"
#include "feed/Quotes.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"
#include "trade/Commission.h"
#include "trade/Editing.h"
#include "trade/Orders.h"
#include "trade/TradeEntry.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace trade {

QString QuoteLineText(const SelectedQuote& row) {
    if (!row.price)
        return QStringLiteral("Brak kursu, po którym można zawrzeć transakcję.");
    QString text = QStringLiteral("Kurs: %1 zł za akcję").arg(platform::FormatFixed(*row.price));
    if (!row.quoteTime.isEmpty() && row.quoteTime != QLatin1String("-"))
        text += QStringLiteral(" (notowanie z %1)").arg(row.quoteTime);
    if (!row.sessionOpen)
        text += QStringLiteral("\nSesja jest zamknięta: transakcja zostanie zawarta po ostatnim "
                               "kursie.");
    return text;
}

namespace {

// Funds after a trade: a result within binary noise of whole grosze is kept at whole grosze,
// so a balance spent to the last grosz is 0 and not a tiny negative number.
double Settle(double funds) {
    const double cents = commission::Cents(funds);
    return std::fabs(funds - cents) <= 1e-9 * std::max(1.0, std::fabs(funds)) ? cents : funds;
}

std::optional<TRecord> FindLot(const TDataBase& db, const QString& id) {
    for (int i = 0; i < db.GetCount(); ++i) {
        TRecord lot = db.Get(i);
        if (lot.ID == id)
            return lot;
    }
    return std::nullopt;
}

} // namespace

namespace {

// "akcję", "akcje" or "akcji" as a count of shares takes it.
QString SharesWord(int n) {
    const int tens = n % 100;
    if (n == 1)
        return QStringLiteral("akcję");
    if (n % 10 >= 2 && n % 10 <= 4 && (tens < 12 || tens > 14))
        return QStringLiteral("akcje");
    return QStringLiteral("akcji");
}

QString TradeText(const QString& verb, int shares, const QString& company, double amount) {
    return verb + QLatin1Char(' ') + QString::number(shares) + QLatin1Char(' ') +
           SharesWord(shares) + QLatin1Char(' ') + company + QStringLiteral(" za ") +
           platform::FormatZloty(amount);
}

} // namespace

QString PurchaseDoneText(int shares, const QString& company, double amount) {
    return TradeText(QStringLiteral("Kupiono"), shares, company, amount);
}

QString SaleDoneText(int shares, const QString& company, double payout) {
    return TradeText(QStringLiteral("Sprzedano"), shares, company, payout);
}

int FindWallet(const TDataBase& db, const QString& name) {
    for (int n = 1; n <= db.GetWalletCount(); ++n)
        if (db.GetWallet(n).Name == name)
            return n;
    return 0;
}

std::optional<double> RecordPurchase(TDataBase& db, const PurchaseOrder& order, double funds) {
    if (order.wallet < 1 || order.wallet > db.GetWalletCount() || order.shares < 1 ||
        !feed::IsPlausibleTradePrice(order.price) || !std::isfinite(order.amount))
        return std::nullopt;
    const TWallet wallet = db.GetWallet(order.wallet);
    const commission::Grosze reserved = orders::ReservedFunds(db, wallet.Name, order.order);
    if (!commission::Covers(
            reserved == 0 ? funds : commission::FromGrosze(commission::ToGrosze(funds) - reserved),
            order.amount))
        return std::nullopt;
    // The lot, its purchase and the lower funds are one commit: all on disk or none.
    TDataBase::Transaction trade(db);
    const QString id = db.Buy(order.company, wallet.Name, order.index, order.dateTime, order.price,
                              order.shares, order.amount, order.commission);
    if (id.isEmpty())
        return std::nullopt; // a full table; the database has told the user
    const double left = Settle(funds - order.amount);
    if (!db.UpdateWallet(order.wallet, wallet.Name, left) || !trade.Commit())
        return std::nullopt; // not written; the database has told the user, nothing changed
    return left;
}

SaleResult RecordSale(TDataBase& db, const SaleOrder& order) {
    const std::optional<TRecord> lot = FindLot(db, order.lot);
    if (!lot || order.shares < 1 ||
        order.shares > lot->NumberOf - orders::ReservedShares(db, lot->ID, order.order) ||
        !feed::IsPlausibleTradePrice(order.price) || !std::isfinite(order.payout))
        return {};
    SaleResult result;
    // The payout goes to the lot's own portfolio: a purchase and its sales stay together.
    result.wallet = FindWallet(db, lot->Wallet);
    // The sale, the lot's change and the higher funds are one commit: all on disk or none.
    TDataBase::Transaction trade(db);
    if (order.shares < lot->NumberOf) {
        // The sale transaction first: when the table is full nothing changes.
        if (!db.AddTransaction(lot->ID, order.company, lot->Wallet, lot->Index, order.price,
                               order.shares, order.payout, order.commission))
            return {};
        // The remaining shares carry the lot's cost less what the sale brought in.
        if (!db.Update(lot->ID, {}, {}, {}, {}, 0, lot->NumberOf - order.shares,
                       lot->Investment - order.payout, 0))
            return {};
    } else {
        const QString saleId = db.Sale(lot->ID, order.shares, order.price, order.commission);
        if (saleId.isEmpty())
            return {};
        // The record keeps the payout credited, to the grosz, not a recomputation of it.
        const int at = db.GetTransactionCount() - 1;
        TRecord sale = db.GetTransaction(at);
        sale.Investment = -order.payout;
        db.SetTransaction(at, sale);
    }
    if (result.wallet > 0) {
        const TWallet wallet = db.GetWallet(result.wallet);
        result.capital = Settle(wallet.Capital + order.payout);
        // A payout below zero (a commission above the value sold) may not overdraw the funds.
        if (commission::ToGrosze(wallet.Capital) + commission::ToGrosze(order.payout) < 0) {
            platform::MessageBox(NoFundsText);
            return {};
        }
        if (!db.UpdateWallet(result.wallet, wallet.Name, result.capital))
            return {};
    }
    if (!trade.Commit())
        return {}; // not written; the database has told the user, nothing changed
    result.recorded = true;
    return result;
}

bool UpdateWalletAndLots(TDataBase& db, int wallet, const QString& oldName, const QString& newName,
                         double capital) {
    if (wallet < 1 || wallet > db.GetWalletCount())
        return false;
    TDataBase::Transaction change(db); // the portfolio and all its records are renamed together
    db.UpdateWallet(wallet, newName, capital);
    if (newName == oldName)
        return change.Commit();
    // Records hold the name as their portfolio field keeps it. Update finds records by
    // identifier (the lot and the purchase transaction bearing it together), so they are
    // collected before any is renamed.
    const QString stored = StoredWalletName(oldName);
    QStringList ids;
    for (int i = 0; i < db.GetCount(); ++i) {
        const TRecord lot = db.Get(i);
        if (lot.Wallet == stored)
            ids << lot.ID;
    }
    for (int i = 0; i < db.GetTransactionCount(); ++i) {
        const TRecord t = db.GetTransaction(i);
        if (t.Wallet == stored)
            ids << t.ID;
    }
    ids.removeDuplicates();
    for (const QString& id : ids)
        db.Update(id, {}, newName, {}, {}, 0, 0, 0, 0);
    orders::RenameWallet(db, stored, StoredWalletName(newName));
    return change.Commit();
}

} // namespace trade
