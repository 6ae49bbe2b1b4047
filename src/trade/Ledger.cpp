/*
 * Rebuilds what each investment bought, paid and received from the transaction records.
 * Investments makes three passes. It takes each positive-share record as a purchase, keyed by ID
 * with the first one winning. It then attaches every negative-share record to the purchase its
 * CONSTRAINT names. Finally it derives the shares bought, the cost and each sale's part of the
 * commission. InvestmentOf and the database helpers supply the records and the IDs of lots still
 * held.
 */
#include "trade/Ledger.h"

#include "data/DataBase.h"

#include <QHash>
#include <cstdlib>

namespace ledger {

using commission::MulDivRound;
using commission::ToGrosze;

// For example, a commission of 1000 grosze over 3 shares sold one at a time gives 333, then
// 667-333=334, then 1000-667=333, which sums to 1000. A non-positive bought count gives 0, so
// there is never a division by zero.
Grosze CommissionShare(Grosze commission, long long bought, long long before, long long shares) {
    if (bought <= 0)
        return 0;
    return MulDivRound(commission, before + shares, bought) -
           MulDivRound(commission, before, bought);
}

// Once sales exist, cost is rebuilt rather than read. The held shares are valued at the purchase
// price and carry the commission share of the last held shares of the purchase, counted after all
// sold ones.
Grosze Investment::HeldCost() const {
    if (sales.empty())
        return cost;
    return ValueOf(held, price) + CommissionShare(commission, bought, bought - held, held);
}

// PurchaseGrosze is called with zero commission and zero minimum, so only the plain value remains.
// The absolute value makes a negative (sale) count worth the same as a positive one, and a failed
// computation counts as 0.
Grosze ValueOf(long long shares, double price) {
    const std::optional<commission::GroszeCost> cost =
        commission::PurchaseGrosze(std::llabs(shares), price, 0, 0);
    return cost ? cost->value : 0;
}

std::vector<Investment> Investments(const std::vector<TRecord>& records,
                                    const QSet<QString>& openLots) {
    std::vector<Investment> investments;
    QHash<QString, int> byId; // the first purchase bearing an identifier
    for (int i = 0; i < int(records.size()); ++i) {
        const TRecord& r = records[std::size_t(i)];
        // Sales and zero-share records are skipped, and so is any later purchase that repeats an
        // ID.
        if (r.NumberOf <= 0 || byId.contains(r.ID))
            continue;
        Investment inv;
        inv.purchase = i;
        inv.id = r.ID;
        inv.wallet = r.Wallet;
        inv.price = r.Price;
        inv.open = openLots.contains(r.ID);
        // A closed lot holds nothing, so its bought count becomes exactly the shares sold.
        inv.held = inv.open ? r.NumberOf : 0;
        inv.commission = ToGrosze(r.Tax);
        byId.insert(r.ID, int(investments.size()));
        investments.push_back(std::move(inv));
    }
    for (int i = 0; i < int(records.size()); ++i) {
        const TRecord& r = records[std::size_t(i)];
        // Only sales that name a purchase are attached; a sale naming an unknown purchase is
        // ignored.
        if (r.NumberOf >= 0 || r.CONSTRAINT.isEmpty())
            continue;
        const auto found = byId.constFind(r.CONSTRAINT);
        if (found == byId.constEnd())
            continue;
        Investment& inv = investments[std::size_t(*found)];
        inv.sales.push_back(i);
        // A sale's Investment is negative, so its sign is flipped to a payout.
        inv.payouts += ToGrosze(-r.Investment);
    }
    for (Investment& inv : investments) {
        const TRecord& p = records[std::size_t(inv.purchase)];
        long long sold = 0;
        // Sale counts are negative, so subtracting them totals the shares sold.
        for (int s : inv.sales)
            sold -= records[std::size_t(s)].NumberOf;
        inv.bought = sold + inv.held;
        // Unsold, the purchase keeps the amount it paid; once sold from, that amount has been
        // lowered by the payouts, and the cost is rebuilt from the price and the commission.
        inv.cost = inv.sales.empty() ? ToGrosze(p.Investment)
                                     : ValueOf(inv.bought, p.Price) + inv.commission;
        // before grows in record order, so each sale's commission part depends only on earlier
        // sales.
        long long before = 0;
        for (int s : inv.sales) {
            const long long shares = -records[std::size_t(s)].NumberOf;
            inv.saleShares.push_back(CommissionShare(inv.commission, inv.bought, before, shares));
            before += shares;
        }
    }
    return investments;
}

// Every record in the open-lot table contributes its ID.
QSet<QString> OpenLotIds(const TDataBase& db) {
    QSet<QString> ids;
    for (int i = 0; i < db.GetCount(); ++i)
        ids.insert(db.Get(i).ID);
    return ids;
}

std::vector<TRecord> AllTransactions(const TDataBase& db) {
    std::vector<TRecord> records;
    const int count = db.GetTransactionCount();
    records.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        records.push_back(db.GetTransaction(i));
    return records;
}

// The first record with the given ID decides. A purchase uses its own ID and a sale uses the
// purchase it names. Every investment is rebuilt just to find this one.
std::optional<Investment> InvestmentOf(const TDataBase& db, const QString& transactionId) {
    if (transactionId.isEmpty())
        return std::nullopt;
    const std::vector<TRecord> records = AllTransactions(db);
    QString purchaseId;
    for (const TRecord& r : records) {
        if (r.ID != transactionId)
            continue;
        purchaseId = r.NumberOf > 0 ? r.ID : r.CONSTRAINT;
        break;
    }
    if (purchaseId.isEmpty())
        return std::nullopt;
    for (Investment& inv : Investments(records, OpenLotIds(db)))
        if (inv.id == purchaseId)
            return std::move(inv);
    return std::nullopt;
}

} // namespace ledger
