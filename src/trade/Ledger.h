#pragma once

#include "data/Records.h"
#include "trade/Commission.h"

#include <QSet>
#include <QString>
#include <optional>
#include <vector>

class TDataBase;

// What each investment (a purchase and every sale made from it) really moved, reconstructed
// from the records. The records keep what the trading operations write: a partial sale lowers
// the open lot and its purchase transaction to the shares left and to the cost less the payouts,
// and a sale of the whole rest leaves them as they were. So the shares bought are the shares
// sold plus those still held, and the money is computed from the records that do not change:
// the purchase's price and commission, and each sale's payout.
//
// A portfolio's funds are then its starting capital (and any amount the user set), less the
// cost of every purchase, plus the payout of every sale, over the investments that stand.
namespace ledger {

using commission::Grosze;

struct Investment {
    int purchase = -1;              // position of the purchase transaction in the records
    QString id;                     // its identifier, borne by its open lot and named by its sales
    QString wallet;                 // its portfolio
    double price = 0;               // the purchase price
    bool open = false;              // its lot is still held
    long long bought = 0;           // shares bought
    long long held = 0;             // shares still held
    Grosze commission = 0;          // the purchase commission
    Grosze cost = 0;                // what the purchase paid, commission included
    std::vector<int> sales;         // positions of its sales, in record order
    std::vector<Grosze> saleShares; // the purchase commission falling on each sale's shares
    Grosze payouts = 0;             // what its sales paid out

    // What the investment has taken from its portfolio so far (negative: it brought money in).
    Grosze Net() const { return cost - payouts; }
    // What the shares still held cost, their part of the commission included.
    Grosze HeldCost() const;
};

// The part of a purchase commission that falls on `shares` shares sold after `before` shares of
// the same purchase: the commission is spread over the shares bought cumulatively, each part the
// difference of two roundings to the grosz, so the parts of all the shares add up to the whole
// commission exactly and a later sale never changes what an earlier one carried.
Grosze CommissionShare(Grosze commission, long long bought, long long before, long long shares);

// What n shares at a price are worth, in grosze.
Grosze ValueOf(long long shares, double price);

// Every purchase transaction with the sales naming it, in record order. openLots: the
// identifiers of the lots still held. Records of any portfolio, "Usunięte" included.
std::vector<Investment> Investments(const std::vector<TRecord>& records,
                                    const QSet<QString>& openLots);

// The investment a transaction belongs to: the purchase of that identifier, or the purchase a
// sale of that identifier names. Nothing when there is no such purchase.
std::optional<Investment> InvestmentOf(const TDataBase& db, const QString& transactionId);

// The identifiers of the lots still held.
QSet<QString> OpenLotIds(const TDataBase& db);

// Every transaction record, in record order.
std::vector<TRecord> AllTransactions(const TDataBase& db);

} // namespace ledger
