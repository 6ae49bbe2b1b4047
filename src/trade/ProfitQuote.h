#pragma once

#include <QString>
#include <optional>

// What selling a whole lot at a theoretical price would bring: the profit calculator's figures.
namespace trade {

// A price typed into the calculator: a number of at least 0 in the user's format, with either
// "," or "." as the decimal separator.
std::optional<double> ParseTheoreticalPrice(const QString& text);

struct ProfitQuote {
    bool valid = false;    // the price parses and the lot holds a count of at least 0
    double commission = 0; // the sale commission, in whole grosze
    double payout = 0;     // value less commission, in whole grosze
    double profit = 0;     // payout less the lot's investment, in whole grosze
    // The profit in percent of the investment; nothing when the lot cost nothing.
    std::optional<double> percent;
    int sign = 0; // of the profit: -1 loss, 0 none, +1 profit
};

// Selling `shares` at the price typed, against what the lot cost (`investment`, commission
// included), by the one commission rule to the grosz.
ProfitQuote QuoteProfit(const QString& priceText, long long shares, double investment,
                        double taxPercent, double minTax);

} // namespace trade
