#include "trade/ProfitQuote.h"

#include "trade/Commission.h"
#include "trade/TradeEntry.h"

#include <QLocale>
#include <cmath>

namespace trade {

std::optional<double> ParseTheoreticalPrice(const QString& text) {
    // Either separator reads as the user's own; a text holding both is no number.
    const QString decimal = QLocale().decimalPoint();
    QString normal = text.trimmed();
    if (decimal.size() == 1) {
        normal.replace(QLatin1Char(','), decimal[0]);
        normal.replace(QLatin1Char('.'), decimal[0]);
    }
    const std::optional<double> price = ParseAmount(normal);
    if (!price || *price < 0)
        return std::nullopt;
    return *price + 0.0; // "-0" is 0
}

ProfitQuote QuoteProfit(const QString& priceText, long long shares, double investment,
                        double taxPercent, double minTax) {
    ProfitQuote quote;
    const std::optional<double> price = ParseTheoreticalPrice(priceText);
    if (!price || shares < 0 || !std::isfinite(investment))
        return quote;
    const commission::Cost sale = commission::Sale(shares, *price, taxPercent, minTax);
    if (!std::isfinite(sale.amount))
        return quote;
    quote.valid = true;
    quote.commission = sale.commission;
    quote.payout = sale.amount;
    quote.profit = sale.amount - investment;
    if (investment != 0)
        quote.percent = sale.amount * 100 / investment - 100;
    const double shown = commission::Cents(quote.profit);
    quote.sign = shown > 0 ? 1 : shown < 0 ? -1 : 0;
    return quote;
}

} // namespace trade
