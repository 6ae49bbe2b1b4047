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

// The largest share count whose purchase cost does not exceed the funds. May be 0 or negative
// when not even one share is affordable; price must be above 0.
long long MaxAffordable(double funds, double price, double taxPercent, double minTax);

} // namespace commission
