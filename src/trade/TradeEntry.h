#pragma once

#include <QString>
#include <optional>

// What the trading and portfolio dialogs make of the texts in their fields: the parsing of
// counts, prices and amounts in the user's number format and the figures shown from them.
namespace trade {

// A share count as typed: a whole number within 32 bits, digits optionally grouped by blanks,
// non-breaking blanks or apostrophes ("1 000"); blanks around it are allowed. "1,5" is no count.
std::optional<int> ParseShares(const QString& text);

// An amount of money as typed, the Polish way or not, under any locale: "25000,50",
// "25000.50", "25 000,50", "100 000", "1'000". The last "," or "." is the decimal mark when one
// or two digits follow it; other marks and blanks group digits by three.
std::optional<double> ParseAmount(const QString& text);

// A last price of the quote list (a cell in the user's format): a number above 0.
std::optional<double> ParsePrice(const QString& text);

// A price as the user types it into a dialog: an amount (ParseAmount) above 0. A dialog's field
// check and its confirmation both use it, so what enables a button is what gets recorded.
std::optional<double> ParseTypedPrice(const QString& text);

// The purchase of a share count at a price against the funds.
struct PurchaseQuote {
    bool valid = false; // the count is an integer of at least 1 and the price is usable
    int shares = 0;
    double commission = 0;
    double amount = 0;    // value + commission, unrounded
    bool covered = false; // the funds cover the amount
};
PurchaseQuote QuotePurchase(const QString& sharesText, std::optional<double> price, double funds,
                            double taxPercent, double minTax);

// The share count for the amount typed in the amount-to-invest field; nothing when the amount
// is not a number or the price is not usable.
std::optional<int> SharesForAmount(const QString& amountText, std::optional<double> price,
                                   double taxPercent, double minTax);

// The sale of a share count of a lot holding `held` shares. A count of 0 is refused like a
// negative one: it would sell nothing and still charge the minimum commission.
struct SaleQuote {
    bool valid = false; // the count is an integer of at least 1, price and holding are usable
    int shares = 0;
    double commission = 0;
    double payout = 0;    // value - commission, unrounded
    bool covered = false; // the lot holds at least the count
};
SaleQuote QuoteSale(const QString& sharesText, std::optional<double> price, std::optional<int> held,
                    double taxPercent, double minTax);

// The fields of the portfolio dialogs: a name that is not empty and an amount of at least 0.
bool WalletEntryValid(const QString& name, const QString& amountText);

// The name a text keeps once written into a record's portfolio field: Windows-1250 characters
// (others become '?'), at most 80 of them. Names are compared and stored in this form.
QString StoredWalletName(const QString& name);

// The view named in the main window's caption: the text from the second character after the
// first "-" ("Brenvo Tarvelio - WIG20" gives "WIG20"); empty when the caption has no "-".
QString ViewName(const QString& caption);

} // namespace trade
