#pragma once

#include <optional>

// The one commission rule of every trade: a percentage of the value with a minimum.
namespace commission {

struct Cost {
    double commission = 0;
    double amount = 0; // purchase: value + commission; sale: value - commission
};

// Commission on a transaction of the given value: value * taxPercent / 100 when that is at
// least minTax, otherwise minTax.
double Of(double value, double taxPercent, double minTax);

// n shares at price: the commission and the amount the purchase costs.
Cost Purchase(long long shares, double price, double taxPercent, double minTax);

// n shares at price: the commission and the amount the sale pays out.
Cost Sale(long long shares, double price, double taxPercent, double minTax);

// An amount rounded to whole grosze, as the dialogs show it and the records keep it.
double Cents(double amount);

// Whether the funds cover an amount: neither the amount nor the amount rounded to grosze (what
// gets recorded) may exceed the funds. Differences far below a grosz, left by the binary
// arithmetic of earlier trades, are not counted.
bool Covers(double funds, double amount);

// The largest share count, at most the 32-bit maximum, whose purchase the funds cover; 0 when
// not even one share is (also for a price that is not above 0 or funds that are not a number).
// Equals stepping down from the count the funds buy without commission until the cost fits.
int MaxAffordable(double funds, double price, double taxPercent, double minTax);

// The share count an amount to invest buys: the commission is estimated on the whole amount,
// so the cost of the count is at most the amount. Truncated toward zero and kept within 32
// bits; negative for amounts below the minimum commission. price must be above 0.
int SharesForAmount(double amount, double price, double taxPercent, double minTax);

// Money in whole grosze, computed from the exact decimal values: a price or an amount is taken
// with at most six decimals, the rate as a percentage with at most six decimals. The commission
// is rounded once to the grosz, halves away from zero (19.505 gives 19.51), and the amount is
// the value (rounded the same way) plus that commission, so every amount shown adds up and is
// the amount recorded.
using Grosze = long long;

struct GroszeCost {
    Grosze value = 0;      // shares x price
    Grosze commission = 0; // rounded once
    Grosze amount = 0;     // purchase: value + commission; sale: value - commission
};

// n shares at price with the rule above; nothing for a count below 0, a price that is not a
// finite number of at least 0, or amounts beyond what grosze in 64 bits hold.
std::optional<GroszeCost> PurchaseGrosze(long long shares, double price, double taxPercent,
                                         double minTax);
std::optional<GroszeCost> SaleGrosze(long long shares, double price, double taxPercent,
                                     double minTax);

// An amount in zł (a stored amount or funds) in whole grosze, halves away from zero; sub-grosz
// noise of binary arithmetic is not counted (1052.62999999 gives 105263).
Grosze ToGrosze(double amount);
// Grosze as an amount in zł.
double FromGrosze(Grosze grosze);
// a * b / d rounded to whole units, halves away from zero (d > 0).
Grosze MulDivRound(long long a, long long b, long long d);

} // namespace commission
