#include "trade/Commission.h"

#include <cmath>

namespace commission {

double Of(double value, double taxPercent, double minTax) {
    const double percentage = value * taxPercent / 100;
    return percentage >= minTax ? percentage : minTax;
}

Cost Purchase(long long shares, double price, double taxPercent, double minTax) {
    const double value = double(shares) * price;
    const double c = Of(value, taxPercent, minTax);
    return {c, value + c};
}

Cost Sale(long long shares, double price, double taxPercent, double minTax) {
    const double value = double(shares) * price;
    const double c = Of(value, taxPercent, minTax);
    return {c, value - c};
}

long long MaxAffordable(double funds, double price, double taxPercent, double minTax) {
    if (!(price > 0))
        return 0;
    // Start one above what the funds buy without commission and step down until it fits.
    // The cost falls by at least one price per step, so this ends within a few steps, also
    // when the minimum commission alone exceeds the funds.
    long long n = static_cast<long long>(std::trunc(funds / price)) + 1;
    const long long floor = -static_cast<long long>(std::ceil(minTax / price)) - 2;
    do {
        --n;
    } while (Purchase(n, price, taxPercent, minTax).amount > funds && n > floor);
    return n;
}

} // namespace commission
