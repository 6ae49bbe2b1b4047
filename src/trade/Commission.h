#pragma once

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

} // namespace commission
