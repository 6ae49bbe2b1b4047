#include "trade/TradeEntry.h"

#include "data/Records.h"
#include "platform/Numbers.h"
#include "trade/Commission.h"

#include <cmath>

namespace trade {

std::optional<int> ParseShares(const QString& text) {
    bool ok = false;
    const int n = platform::NumberLocale().toInt(text.trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    return n;
}

std::optional<double> ParseAmount(const QString& text) {
    bool ok = false;
    const double value = platform::ParseNumber(text, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> ParsePrice(const QString& text) {
    const std::optional<double> price = ParseAmount(text);
    if (!price || !(*price > 0))
        return std::nullopt;
    return price;
}

PurchaseQuote QuotePurchase(const QString& sharesText, std::optional<double> price, double funds,
                            double taxPercent, double minTax) {
    PurchaseQuote quote;
    const std::optional<int> n = ParseShares(sharesText);
    if (!n || *n < 1 || !price)
        return quote;
    const commission::Cost cost = commission::Purchase(*n, *price, taxPercent, minTax);
    quote.valid = true;
    quote.shares = *n;
    quote.commission = cost.commission;
    quote.amount = cost.amount;
    quote.covered = commission::Covers(funds, cost.amount);
    return quote;
}

std::optional<int> SharesForAmount(const QString& amountText, std::optional<double> price,
                                   double taxPercent, double minTax) {
    const std::optional<double> amount = ParseAmount(amountText);
    if (!amount || !price)
        return std::nullopt;
    return commission::SharesForAmount(*amount, *price, taxPercent, minTax);
}

SaleQuote QuoteSale(const QString& sharesText, std::optional<double> price, std::optional<int> held,
                    double taxPercent, double minTax) {
    SaleQuote quote;
    const std::optional<int> n = ParseShares(sharesText);
    if (!n || *n < 1 || !price || !held)
        return quote;
    const commission::Cost cost = commission::Sale(*n, *price, taxPercent, minTax);
    quote.valid = true;
    quote.shares = *n;
    quote.commission = cost.commission;
    quote.payout = cost.amount;
    quote.covered = *n <= *held;
    return quote;
}

bool WalletEntryValid(const QString& name, const QString& amountText) {
    if (name.isEmpty())
        return false;
    const std::optional<double> amount = ParseAmount(amountText);
    return amount && *amount >= 0;
}

QString StoredWalletName(const QString& name) {
    RawRecord raw{};
    records::writeString(raw.data(), records::Wallet, name);
    return records::readString(raw.data(), records::Wallet);
}

QString ViewName(const QString& caption) {
    const qsizetype dash = caption.indexOf(QLatin1Char('-'));
    return dash < 0 ? QString() : caption.mid(dash + 2);
}

} // namespace trade
