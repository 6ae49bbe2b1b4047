#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string_view>

// Counter-based random numbers: every value of the market is a pure function of the seed and
// of what it describes (instrument, day, purpose), so nothing has to be replayed from the start.
namespace market {

// SplitMix64 finaliser: a strong 64-bit mix.
constexpr std::uint64_t Mix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

constexpr std::uint64_t Hash(std::uint64_t a) {
    return Mix(a);
}

template <typename... Rest>
constexpr std::uint64_t Hash(std::uint64_t a, std::uint64_t b, Rest... rest) {
    return Hash(Mix(a) ^ (b * 0xd6e8feb86659fd93ULL + 0x632be59bd9b4e019ULL), rest...);
}

// FNV-1a of a text: a stable key of an instrument (independent of its place in the tables).
constexpr std::uint64_t TextKey(std::string_view text) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (const char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ULL;
    }
    return h;
}

// e^x for the simulation from basic arithmetic only: the same bits wherever arithmetic is IEEE,
// and many times faster here than the library's exp(), whose vector code slows the plain code
// that runs after every call.
inline double Exp(double x) {
    constexpr double Log2E = 1.4426950408889634;
    constexpr double Ln2High = 0.6931471803691238; // ln 2 split for an exact reduction
    constexpr double Ln2Low = 1.9082149292705877e-10;
    x = std::clamp(x, -700.0, 700.0);
    const auto k = static_cast<std::int64_t>(x * Log2E + (x >= 0 ? 0.5 : -0.5));
    const double r = x - double(k) * Ln2High - double(k) * Ln2Low; // |r| <= ln 2 / 2
    // Taylor series, exact to the last bits for |r| <= 0.35: 1 + r/1 (1 + r/2 (1 + ...)).
    constexpr double Inverse[] = {1.0,     1.0 / 2, 1.0 / 3,  1.0 / 4,  1.0 / 5,  1.0 / 6, 1.0 / 7,
                                  1.0 / 8, 1.0 / 9, 1.0 / 10, 1.0 / 11, 1.0 / 12, 1.0 / 13};
    double p = 1.0;
    for (int n = 12; n >= 0; --n)
        p = 1.0 + p * r * Inverse[n];
    return p * std::bit_cast<double>(static_cast<std::uint64_t>(k + 1023) << 52);
}

// Uniform in [0, 1).
inline double Unit(std::uint64_t h) {
    return static_cast<double>(h >> 11) * (1.0 / 9007199254740992.0);
}

// Approximately standard normal (sum of four uniforms): bounded to about +-3.5, which keeps
// simulated prices free of absurd jumps.
inline double Normal(std::uint64_t h) {
    double sum = 0;
    for (int i = 0; i < 4; ++i)
        sum += static_cast<double>((h >> (16 * i)) & 0xffff) / 65536.0;
    return (sum - 2.0) * 1.7320508075688772;
}

// A sequence of random numbers from one starting key.
class Stream {
public:
    explicit Stream(std::uint64_t key) : FState(key) {}
    std::uint64_t next() { return Mix(FState += 0x9e3779b97f4a7c15ULL); }
    double unit() { return Unit(next()); }
    double normal() { return Normal(next()); }
    // Uniform integer in [0, n), n > 0.
    std::int64_t below(std::int64_t n) { return static_cast<std::int64_t>(unit() * n); }

private:
    std::uint64_t FState;
};

} // namespace market
