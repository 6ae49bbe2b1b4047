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
    // Counted in grosze, as the purchase is recorded.
    // Funds beyond a trillion zł cover anything 32-bit counts can cost at sane prices.
    const Grosze available = funds >= 1e12 ? std::numeric_limits<Grosze>::max() : ToGrosze(funds);
    auto fits = [&](int n) {
        const std::optional<GroszeCost> cost = PurchaseGrosze(n, price, taxPercent, minTax);
        return cost && cost->amount <= available;
    };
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

namespace {

__extension__ typedef __int128 Wide;

constexpr long long Micro = 1000000;
constexpr double MaxMicroInput = 9.0e12; // zł or percent, so that x * Micro stays exact enough

// a / d rounded to whole units, halves away from zero (d > 0).
Wide DivRound(Wide a, Wide d) {
    const Wide q = a / d;
    const Wide r = a % d;
    const Wide twice = (r < 0 ? -r : r) * 2;
    if (twice >= d)
        return a < 0 ? q - 1 : q + 1;
    return q;
}

// The decimal value of x in millionths: the binary value rounded to six decimals, which is
// the decimal the user typed or the quote carried.
std::optional<Wide> ToMicro(double x) {
    if (!std::isfinite(x) || std::fabs(x) > MaxMicroInput)
        return std::nullopt;
    return Wide(std::llround(x * double(Micro)));
}

constexpr Wide GroszeLimit = Wide(std::numeric_limits<long long>::max() / 4);

std::optional<GroszeCost> CostGrosze(long long shares, double price, double taxPercent,
                                     double minTax, int sign) {
    const std::optional<Wide> p = ToMicro(price);
    const std::optional<Wide> rate = ToMicro(taxPercent);
    const std::optional<Wide> minimum = ToMicro(minTax);
    if (shares < 0 || !p || *p < 0 || !rate || !minimum)
        return std::nullopt;
    const Wide valueMicro = Wide(shares) * *p; // zł x 10^6
    // Percentage commission in zł x 10^14: value (10^6) x rate (10^6) / 100.
    const Wide percentage = valueMicro * *rate;
    const Wide minimumScaled = *minimum * Wide(100000000);
    const Wide commission = percentage >= minimumScaled ? DivRound(percentage, Wide(1000000000000))
                                                        : DivRound(*minimum, Wide(10000));
    const Wide value = DivRound(valueMicro, Wide(10000));
    const Wide amount = value + sign * commission;
    for (Wide w : {value, commission, amount})
        if (w > GroszeLimit || w < -GroszeLimit)
            return std::nullopt;
    return GroszeCost{static_cast<Grosze>(value), static_cast<Grosze>(commission),
                      static_cast<Grosze>(amount)};
}

} // namespace

std::optional<GroszeCost> PurchaseGrosze(long long shares, double price, double taxPercent,
                                         double minTax) {
    return CostGrosze(shares, price, taxPercent, minTax, 1);
}

std::optional<GroszeCost> SaleGrosze(long long shares, double price, double taxPercent,
                                     double minTax) {
    return CostGrosze(shares, price, taxPercent, minTax, -1);
}

Grosze ToGrosze(double amount) {
    const std::optional<Wide> micro = ToMicro(amount);
    if (!micro)
        return 0;
    return static_cast<Grosze>(DivRound(*micro, Wide(10000)));
}

double FromGrosze(Grosze grosze) {
    return double(grosze) / 100.0 + 0.0;
}

Grosze MulDivRound(long long a, long long b, long long d) {
    return static_cast<Grosze>(DivRound(Wide(a) * Wide(b), Wide(d)));
}

} // namespace commission
