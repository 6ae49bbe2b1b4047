#pragma once

#include <QString>
#include <optional>

class TDataBase;

// The changes a purchase, a sale and a portfolio edit make to the portfolio database.
namespace trade {

// The number of the first portfolio whose name equals name exactly; 0 when none does.
int FindWallet(const TDataBase& db, const QString& name);

// The selected row of the main window's company list, as the trading dialogs use it: taken
// from the list's data when the command runs, so a refresh under an open dialog changes nothing.
struct SelectedQuote {
    QString company;             // name as the lots store it
    std::optional<double> price; // the last price one can trade at
    QString index;               // the view the shares are bought in ("WIG20", ...)
    QString lot;                 // identifier of the lot the row shows, if any
    QString wallet;              // portfolio named in the row
    std::optional<int> held;     // shares of that lot
    QString quoteTime;           // time of the last transaction of the quote, as received
    bool sessionOpen = true;     // the trading session runs now
};

// The line of a trading dialog that says which price it uses: "Kurs: 76,50 zł za akcję
// (notowanie z 11:59:30)", and a second line when the session is closed.
QString QuoteLineText(const SelectedQuote& row);

// Amounts are the two-decimal values the user saw.
struct PurchaseOrder {
    int wallet = 0; // portfolio number, 1 .. count
    QString company;
    QString index;    // view the shares are bought in
    QString dateTime; // "yyyy-MM-dd hh:mm:ss"
    double price = 0;
    int shares = 0;
    double amount = 0; // paid, commission included
    double commission = 0;
    quint32 order = 0; // the order it executes: that order's reservation may be spent
};

// Records the purchase (lot and purchase transaction) and lowers the portfolio's funds from
// `funds` by the amount. Nothing is recorded, and nothing is returned, unless the portfolio
// exists, the count is at least 1, the price is one a market can have (one grosz at least, on
// the tick grid: feed::IsPlausibleTradePrice) and the funds cover the amount.
// Funds held back by the portfolio's active orders (orders::AvailableFunds) cannot be spent,
// except the reservation of the order being executed. Returns the funds left. The lot, its purchase
// and the funds are written in one commit; when that fails nothing changes, the user is told and
// nothing is returned.
std::optional<double> RecordPurchase(TDataBase& db, const PurchaseOrder& order, double funds);

// What the status bar says after a trade: "Kupiono 50 akcji PKOBP za 4 505,24 zł",
// "Sprzedano 1 akcję KGHM za 97,50 zł" (the count's Polish form, the amount paid or received).
QString PurchaseDoneText(int shares, const QString& company, double amount);
QString SaleDoneText(int shares, const QString& company, double payout);

struct SaleOrder {
    QString lot;     // identifier of the purchase lot
    QString company; // company name of the row
    QString wallet;  // portfolio named in the row
    double price = 0;
    int shares = 0;
    double commission = 0; // as shown
    double payout = 0;     // as shown
    quint32 order = 0;     // the order it executes: that order's shares may be sold
};

struct SaleResult {
    bool recorded = false;
    int wallet = 0;     // number of the portfolio credited; 0 when no portfolio bears the name
    double capital = 0; // its funds after the sale
};

// Sells shares of a lot: the whole lot through Sale, fewer shares by lowering the lot (count and
// cost less the payout) and appending the sale transaction. The payout is credited to the
// portfolio bearing the row's name, whichever portfolio the main window shows. Nothing is
// recorded when the lot does not exist or holds fewer shares (those held back by other orders not
// counted: orders::AvailableShares), the count is below 1 or the price
// is not one a market can have. The sale and the credit are one commit; when it cannot be
// written nothing changes (the user is told).
SaleResult RecordSale(TDataBase& db, const SaleOrder& order);

// Renames portfolio `wallet` from oldName to newName and sets its funds. Every record bearing
// the old name (open lots, purchases and sales) takes the new one, so the portfolio keeps its
// history. All in one commit; false when it could not be written (nothing changed, the user
// was told).
bool UpdateWalletAndLots(TDataBase& db, int wallet, const QString& oldName, const QString& newName,
                         double capital);

} // namespace trade
