#include "trade/Commission.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <limits>

namespace commission {

namespace {

constexpr double IntMax = std::numeric_limits<int>::max();
constexpr double IntMin = std::numeric_limits<int>::min();

int ClampToInt(double value) {
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::clamp(std::trunc(value), IntMin, IntMax));
}

} // namespace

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

double Cents(double amount) {
    if (!std::isfinite(amount))
        return amount;
    // Rounded through the same decimal conversion that shows the amount, so the value recorded
    // is the one on screen (992.505 is stored as 992.50499... and shows as 992.50).
    return QString::number(amount, 'f', 2).toDouble() + 0.0; // + 0.0 turns -0 into 0
}

bool Covers(double funds, double amount) {
    if (std::isnan(funds) || std::isnan(amount))
        return false;
    const double noise = 1e-9 * std::max(1.0, std::fabs(funds));
    return amount <= funds + noise && Cents(amount) <= funds + noise;
}

int MaxAffordable(double funds, double price, double taxPercent, double minTax) {
    if (!(price > 0) || !(funds >= 0))
        return 0;
    // The described rule steps down one share at a time from trunc(funds / price); the cost
    // grows with the count, so a binary search over 1 .. that count finds the same answer
    // without millions of steps for cheap shares or a high commission.
    const int top = ClampToInt(std::min(funds / price, IntMax));
    auto fits = [&](int n) { return Covers(funds, Purchase(n, price, taxPercent, minTax).amount); };
    if (top < 1 || !fits(1))
        return 0;
    int lo = 1, hi = top; // fits(lo) holds; the answer lies in lo .. hi
    while (lo < hi) {
        const int mid = lo + (hi - lo + 1) / 2;
        if (fits(mid))
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

int SharesForAmount(double amount, double price, double taxPercent, double minTax) {
    const double estimate = Of(amount, taxPercent, minTax);
    return ClampToInt((amount - estimate) / price);
}

} // namespace commission
