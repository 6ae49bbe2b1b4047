#include "trade/ProfitQuote.h"

#include "platform/Numbers.h"
#include "trade/Commission.h"

#include <QLocale>
#include <cmath>

namespace trade {

std::optional<double> ParseTheoreticalPrice(const QString& text) {
    // Either separator reads as the user's own; a text holding two marks is no number. Prices
    // may carry more decimals than amounts of money.
    const QString decimal = QLocale().decimalPoint();
    QString normal = text.trimmed();
    if (decimal.size() == 1) {
        normal.replace(QLatin1Char(','), decimal[0]);
        normal.replace(QLatin1Char('.'), decimal[0]);
    }
    bool ok = false;
    const double price = platform::ParseNumber(normal, &ok);
    if (!ok || !std::isfinite(price) || price < 0)
        return std::nullopt;
    return price + 0.0; // "-0" is 0
}

ProfitQuote QuoteProfit(const QString& priceText, long long shares, double investment,
                        double taxPercent, double minTax) {
    ProfitQuote quote;
    const std::optional<double> price = ParseTheoreticalPrice(priceText);
    if (!price || shares < 0 || !std::isfinite(investment))
        return quote;
    // Grosz-exact: the commission rounded once, the payout what the records would get.
    const std::optional<commission::GroszeCost> sale =
        commission::SaleGrosze(shares, *price, taxPercent, minTax);
    if (!sale)
        return quote;
    const commission::Grosze profit = sale->amount - commission::ToGrosze(investment);
    quote.valid = true;
    quote.commission = commission::FromGrosze(sale->commission);
    quote.payout = commission::FromGrosze(sale->amount);
    quote.profit = commission::FromGrosze(profit);
    if (investment != 0)
        quote.percent = quote.payout * 100 / investment - 100;
    quote.sign = profit > 0 ? 1 : profit < 0 ? -1 : 0;
    return quote;
}

} // namespace trade
