/*
 * Turns the static company and index tables into a deterministic simulated market. Every price,
 * trade and publication is derived by hashing a seed with an instrument key and a day, so any day
 * can be recomputed on demand without storing history. The constructor builds per-company models
 * (walk weights, drift, base price, trade and volume rates) and per-index weights scaled to the
 * table levels. A day's close comes from a layered smooth random walk; plan turns a reference and
 * a close into open, extremes, volume and trade count, and makeTrades expands that plan into timed
 * trades that hit those values. Index publications are recomputed from the members' trades, and
 * past sessions are answered from plans alone, with caches under two mutexes.
 */
#include "server/Market.h"

#include "server/Calendar.h"
#include "server/Random.h"

#include <QHash>
#include <QStringEncoder>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <numeric>
#include <tuple>

namespace market {
namespace {

// Price walk: a sum of smoothly interpolated random values at lattice spacings of 1, 2, 4 ...
// 2048 days. Its changes over up to a few years grow like a random walk's, and a day's close
// needs no walk from the first day.
constexpr int Octaves = 12;
// A session-to-session change of the walk has about this many times the amplitude as its
// standard deviation (measured over many instruments).
constexpr double ChangePerAmplitude = 2.5;
// Converts walk days into years for the drift term. A day one year after the anchor adds drift × 1
// to the log price.
constexpr double DaysPerYear = 365.25;
// Publications fall on Opening, Opening + 15, Opening + 30 and so on while below Closing.
constexpr int PublicationStep = 15; // seconds between index publications
// Sessions before the current one whose index extremes come from their publications; older
// ones estimate them from the companies' extremes (publishing a day costs every member's
// trades, too much for a chart of years).
constexpr int PublishedSessions = 60;

// Every company's logBase is fitted so that its close on this day lands on the table price. Every
// index scale is fitted so that its value on this day equals the table level.
QDate AnchorDay() {
    return QDate(2025, 6, 30); // the typical prices of the tables hold here
}

// Counts days from a fixed origin. The lattice cells of every walk are derived from this number,
// so moving the origin would change every price.
qint64 WalkDay(QDate day) {
    return day.toJulianDay() - QDate(2000, 1, 1).toJulianDay();
}

// The order must match Traits, because TierOf's result is used as an index into it.
enum class Tier { Blue, Mid, Small, Other, NewConnect };

struct TierTraits {
    double sigma;         // standard deviation of a session's log change
    double tradesFactor;  // mean trades per session = factor x sqrt(capitalisation in mln)
    double turnoverShare; // share of the capitalisation traded in a session
    double drift;         // mean yearly log growth
};

// Rows follow Tier order: Blue, Mid, Small, Other, NewConnect. A Blue company thus starts from a
// daily sigma of 0.017, before the per-company spread of 0.8 to 1.2 times.
constexpr std::array<TierTraits, 5> Traits{{
    {0.017, 14.0, 0.0030, 0.02},
    {0.021, 8.0, 0.0020, 0.02},
    {0.025, 5.0, 0.0012, 0.015},
    {0.030, 2.0, 0.0005, 0.0},
    {0.040, 2.0, 0.0010, -0.02},
}};

// Checks the flags from the largest index down, so a row with several flags takes the highest
// tier. Rows with neither an index flag nor NewConnect are Other.
Tier TierOf(const CompanyInfo& c) {
    if (c.members & member::Wig20)
        return Tier::Blue;
    if (c.members & member::Mwig40)
        return Tier::Mid;
    if (c.members & member::Swig80)
        return Tier::Small;
    if (c.members & member::NewConnect)
        return Tier::NewConnect;
    return Tier::Other;
}

// Price steps by price level (grosze).
qint64 TickSize(qint64 price) {
    // Thresholds are in grosze. For example, 4999 gets a step of 1, 12345 a step of 5 and 600000 a
    // step of 100.
    if (price < 5000)
        return 1;
    if (price < 10000)
        return 2;
    if (price < 50000)
        return 5;
    if (price < 100000)
        return 10;
    if (price < 500000)
        return 50;
    return 100;
}

// The upper bound in grosze shared by all the rounding helpers. LogMaxPrice lets closeOn cap the
// log price before exponentiating, so a long upward walk cannot overflow.
constexpr double MaxPrice = MaxPriceHundredths;
const double LogMaxPrice = std::log(MaxPrice);

qint64 RoundPrice(double grosze) {
    // A value below one grosz, or NaN (which fails every comparison), gives 1, so prices stay
    // positive.
    if (!(grosze >= 1)) // also NaN
        return 1;
    grosze = std::min(grosze, MaxPrice);
    // The step is chosen from the rounded price, and the price is then rounded to a multiple of
    // it. For example, 12347.4 takes step 5, giving 2469.48 steps, which round to 2469, so the
    // result is 12345.
    const qint64 step = TickSize(std::llround(grosze));
    return std::max<qint64>(1, std::llround(grosze / double(step)) * step);
}

// Like RoundPrice but rounds up to the next step, so a high extended by plan never falls below the
// price it was derived from. For example, 12341 gives 12345.
qint64 RoundPriceUp(double grosze) {
    if (!(grosze >= 1))
        return 1;
    grosze = std::min(grosze, MaxPrice);
    const qint64 step = TickSize(static_cast<qint64>(std::ceil(grosze)));
    return static_cast<qint64>(std::ceil(grosze / double(step))) * step;
}

// Rounds down to a step and keeps at least one grosz, so a low never rises above its source. For
// example, 12349 gives 12345.
qint64 RoundPriceDown(double grosze) {
    if (!(grosze >= 1))
        return 1;
    grosze = std::min(grosze, MaxPrice);
    const qint64 step = TickSize(static_cast<qint64>(std::floor(grosze)));
    return std::max<qint64>(1, static_cast<qint64>(std::floor(grosze / double(step))) * step);
}

// The lattice keys of one random walk (of the market, of a sector or of one company).
struct WalkKeys {
    std::array<std::uint64_t, Octaves> octave{};

    WalkKeys() = default;
    // Each octave gets its own key from the single base key. The lattice values of different
    // octaves are therefore independent, yet they can be reproduced from that key alone.
    explicit WalkKeys(std::uint64_t key) {
        for (std::size_t k = 0; k < Octaves; ++k)
            octave[k] = Hash(key, k + 1);
    }
};

// Holds everything the walk and the session plans need about one company, derived once in the
// Market constructor. market and sector point into Impl, while own is held inline.
struct CompanyModel {
    const CompanyInfo* info = nullptr;
    QByteArray name; // Windows-1250
    // Derived from the ticker, not the table position, so a company's prices do not depend on
    // where its row sits.
    std::uint64_t key = 0;
    double sigma = 0;
    double drift = 0; // yearly, log
    // Chosen so that logBase plus the walk on the anchor day equals the log of the table price in
    // grosze.
    double logBase = 0;
    double trades = 0; // mean per session
    double volume = 0; // mean shares per session
    // The share count, which is capitalisation divided by price.
    double shares = 0; // index weight
    // The walk: market + sector + own, weighted so that a session's change has sigma.
    const WalkKeys* market = nullptr;
    // Null for main-market companies in Sector::None. UnitWalk then returns 0 for that layer.
    const WalkKeys* sector = nullptr;
    WalkKeys own;
    double marketWeight = 0;
    double sectorWeight = 0;
    double ownWeight = 0;
};

// Octave k's values are scaled by the square root of its 2^k-day span, so the change each octave
// contributes over its span grows the way a random walk's does. For example, octave 4 (16 days)
// gets weight 4.
const std::array<double, Octaves> OctaveSpans = [] {
    std::array<double, Octaves> result{};
    for (int k = 0; k < Octaves; ++k)
        result[std::size_t(k)] = std::sqrt(double(1 << k));
    return result;
}();

// Evaluates one unit walk day after day, drawing every lattice value only once.
class UnitWalk {
public:
    // Every cell starts at the smallest qint64, so the first call to at() draws both lattice
    // values of every octave.
    explicit UnitWalk(const WalkKeys* keys) : FKeys(keys) {
        FCell.fill(std::numeric_limits<qint64>::min());
    }

    // Sums, over the octaves, a smoothstep between the lattice values at cells t>>k and (t>>k) +
    // 1, each scaled by OctaveSpans. When the cell advances by exactly one, the old right value
    // becomes the new left; any other jump draws both again, so the result never depends on the
    // order of calls.
    double at(qint64 t) {
        if (FKeys == nullptr)
            return 0;
        double x = 0;
        for (std::size_t k = 0; k < Octaves; ++k) {
            const qint64 cell = t >> k;
            if (cell != FCell[k]) {
                FLeft[k] = cell == FCell[k] + 1 ? FRight[k] : value(k, cell);
                FRight[k] = value(k, cell + 1);
                FCell[k] = cell;
            }
            // For example, t = 5 at octave 2 lies in cell 1 at fraction (5 − 4) / 4 = 0.25.
            // Smoothstep turns that into 0.15625, giving zero slope at each lattice point.
            double f = double(t - (cell << k)) / double(1 << k);
            f = f * f * (3 - 2 * f);
            x += OctaveSpans[k] * (FLeft[k] + (FRight[k] - FLeft[k]) * f);
        }
        return x;
    }

private:
    // The value depends only on the octave key and the cell. This is why any day can be evaluated
    // without walking from the first one.
    double value(std::size_t octave, qint64 cell) const {
        return Normal(Mix(FKeys->octave[octave] + std::uint64_t(cell) * 0x9e3779b97f4a7c15ULL));
    }

    const WalkKeys* FKeys;
    std::array<qint64, Octaves> FCell{};
    std::array<double, Octaves> FLeft{};
    std::array<double, Octaves> FRight{};
};

// A company's walk, evaluated day after day.
class WalkCursor {
public:
    // Keeps a pointer to the model, so the model must outlive the cursor. Its three UnitWalks keep
    // their caches between calls, which makes stepping day by day cheap.
    explicit WalkCursor(const CompanyModel& model)
        : FModel(&model), FMarket(model.market), FSector(model.sector), FOwn(&model.own) {}

    // The weights were set so that this sum has the variance of a single walk of amplitude sigma /
    // ChangePerAmplitude.
    double at(qint64 t) {
        return FModel->marketWeight * FMarket.at(t) + FModel->sectorWeight * FSector.at(t) +
               FModel->ownWeight * FOwn.at(t);
    }

private:
    const CompanyModel* FModel;
    UnitWalk FMarket;
    UnitWalk FSector;
    UnitWalk FOwn;
};

// What a session of a company looks like before its trades are drawn.
struct DayPlan {
    // The previous session's close. The open and the expected volume are derived from it.
    qint64 reference = 0;
    qint64 open = 0;
    qint64 low = 0;
    qint64 high = 0;
    qint64 close = 0;
    qint64 volume = 0;
    // Always at least 1. With a single trade, open, low, high and close all equal the close.
    int trades = 1;
    bool auction = false; // first trade at 09:00:00 in the opening auction
};

// The trades of one session with running totals; index j holds the state after trade j.
struct DayTrades {
    DayPlan plan;
    std::vector<int> time;
    std::vector<qint32> price;
    std::vector<qint32> volume;
    std::vector<qint64> cumVolume;
    std::vector<qint64> cumTurnover;
    std::vector<qint32> runLow;
    std::vector<qint32> runHigh;

    // Returns the number of trades at or before cutoff, found by binary search on the sorted
    // times. A result of 0 means no trade yet; otherwise count − 1 indexes the running totals.
    int countAt(int cutoff) const {
        return int(std::upper_bound(time.begin(), time.end(), cutoff) - time.begin());
    }
};

struct IndexModel {
    const IndexInfo* info = nullptr;
    std::uint64_t key = 0;
    // Company numbers in table order; weights runs parallel to this vector.
    std::vector<int> members;
    std::vector<double> weights;
    // Set in the constructor so that the weighted sum of the anchor day's closes equals the table
    // level × 100.
    double scale = 0; // index hundredths per (share x grosz)
};

// Publications of an index during one session.
struct IndexDay {
    // Publication seconds in rising order: every PublicationStep from Opening, then Closing.
    std::vector<int> time;
    std::vector<qint64> value;
    std::vector<qint64> runLow;
    std::vector<qint64> runHigh;

    int countAt(int cutoff) const {
        return int(std::upper_bound(time.begin(), time.end(), cutoff) - time.begin());
    }
};

using DayKey = std::pair<int, qint64>; // instrument, Julian day

// The first past session whose index extremes are those of its publications.
QDate FirstPublished(const Moment& moment) {
    // Steps back one trading day PublishedSessions times. The returned day up to the day before
    // moment.day then spans the 60 most recent past sessions, assuming moment.day is itself a
    // trading day.
    QDate day = moment.day;
    for (int k = 0; k < PublishedSessions; ++k)
        day = PreviousTradingDay(day);
    return day;
}

} // namespace

// Removes blanks and converts to upper case, so a name typed with or without blanks, or in lower
// case, maps to the same key. The constructor stores names in this form, and find looks them up in
// it.
QString CompactName(QStringView name) {
    QString text = name.toString();
    text.remove(QLatin1Char(' '));
    return text.toUpper();
}

// On a session day at or after PreOpening, the moment is today up to the current second. Otherwise
// it is EndOfDay of the last trading day before today. An invalid date, a day on or before
// DataStart, or a last trading day before DataStart gives a default Moment.
Moment MomentAt(const QDateTime& now) {
    const QDate today = now.date();
    // Whole seconds since midnight; any fraction of a second is dropped.
    const int second = now.time().msecsSinceStartOfDay() / 1000;
    if (IsSessionDay(today) && second >= PreOpening)
        return Moment{today, second};
    if (!today.isValid() || today <= DataStart())
        return {};
    const QDate last = PreviousTradingDay(today);
    if (last < DataStart())
        return {};
    return Moment{last, EndOfDay};
}

struct Market::Impl {
    std::uint64_t seed = 0;
    WalkKeys marketWalk;
    // Keyed by int(Sector), with −1 for NewConnect. std::map keeps its nodes in place, so the
    // pointers stored in CompanyModel::sector stay valid.
    std::map<int, WalkKeys> sectorWalks; // by sector; NewConnect has its own
    std::vector<CompanyModel> companies;
    std::vector<IndexModel> indices;
    // Maps each list number to company numbers sorted by name.
    std::map<int, std::vector<int>> lists;
    QHash<QString, Instrument> names;

    // Guards tradesCache. dayTrades holds it while it makes trades, so concurrent requests for
    // uncached days run one after another.
    mutable std::mutex tradesMutex;
    mutable std::map<DayKey, std::shared_ptr<const DayTrades>> tradesCache;
    // Guards both indexDays and pastExtremes, but it is never held while a day is being published.
    mutable std::mutex indexDayMutex;
    mutable std::map<DayKey, std::shared_ptr<const IndexDay>> indexDays;
    mutable std::map<DayKey, std::pair<qint64, qint64>> pastExtremes;

    qint64 close(const CompanyModel& c, QDate day) const;
    qint64 closeOn(const CompanyModel& c, QDate day, WalkCursor& cursor) const;
    DayPlan plan(const CompanyModel& c, QDate day, qint64 reference, qint64 close) const;
    std::shared_ptr<const DayTrades> dayTrades(int company, QDate day) const;
    std::shared_ptr<DayTrades> makeTrades(const CompanyModel& c, QDate day) const;
    std::shared_ptr<const IndexDay> indexDay(int index, QDate day) const;
    // The publications of an index over its members' trades of one session.
    std::shared_ptr<IndexDay>
    publish(int index, const std::vector<std::shared_ptr<const DayTrades>>& trades) const;
    // The lowest and highest publication of a past session (kept; the trades are not).
    std::pair<qint64, qint64> publishedExtremes(int index, QDate day) const;
    // Returns the trades of every member for the day, fetched through the dayTrades cache and
    // ordered like the index's members.
    std::vector<std::shared_ptr<const DayTrades>> memberTrades(int index, QDate day) const;
    // Bars of an index for the sessions from..to, all before the current one; from `published`
    // on with the extremes of their publications.
    void pastIndexBars(int index, QDate from, QDate to, QDate published,
                       std::vector<Bar>& out) const;
    // Rounds scale × Σ weight × price to whole hundredths of a point. prices must run parallel to
    // index.members.
    qint64 indexValue(const IndexModel& index, const std::vector<qint64>& prices) const;
    // closing: the model's close of a day before the moment's.
    Bar companyBar(int company, QDate day, qint64 reference, qint64 closing, const Moment& moment,
                   bool* ok) const;
    Bar indexBar(int index, QDate day, const Moment& moment, bool* ok) const;
};

// Builds a fresh cursor, so a single call pays for drawing every octave. Loops over many days use
// closeOn with one shared cursor instead.
qint64 Market::Impl::close(const CompanyModel& c, QDate day) const {
    WalkCursor cursor(c);
    return closeOn(c, day, cursor);
}

qint64 Market::Impl::closeOn(const CompanyModel& c, QDate day, WalkCursor& cursor) const {
    const qint64 t = WalkDay(day);
    // Years from the anchor, negative before it, scale the drift. For example, 0.5 years at a
    // drift of 0.02 adds 0.01 to the log price.
    const double years = double(t - WalkDay(AnchorDay())) / DaysPerYear;
    const double logPrice = c.logBase + cursor.at(t) + c.drift * years;
    // Capping the log before exponentiating keeps the result within MaxPrice, and RoundPrice then
    // snaps it to the tick grid.
    return RoundPrice(Exp(std::min(logPrice, LogMaxPrice)));
}

DayPlan Market::Impl::plan(const CompanyModel& c, QDate day, qint64 reference, qint64 close) const {
    // The stream depends only on seed, company key, day and tag 1, and its draws come in a fixed
    // order. The same reference and close therefore always give the same plan, whether it comes
    // from makeTrades, companyBar or pastIndexBars. Adding or reordering draws would change every
    // past session.
    Stream random(Hash(seed, c.key, std::uint64_t(day.toJulianDay()), 1));
    DayPlan p;
    p.reference = reference;
    p.close = close;
    // The trade count is lognormal around the model mean: Exp(0.35 z − 0.06) has a mean close to
    // 1, and at least one trade is always kept.
    p.trades = std::max(1, int(std::lround(c.trades * Exp(0.35 * random.normal() - 0.06))));
    // Sessions with 30 or more trades always open in the auction; smaller ones do so with a chance
    // of 0.3.
    p.auction = p.trades >= 30 || random.unit() < 0.3;
    const double gap = c.sigma * 0.3 * random.normal();
    const double upper = std::abs(random.normal()) * c.sigma * 0.5;
    const double lower = std::abs(random.normal()) * c.sigma * 0.5;
    // A single trade leaves no room for a path, so every price is the close.
    if (p.trades == 1) {
        p.open = p.low = p.high = close;
    } else {
        p.open = RoundPrice(double(reference) * Exp(gap));
        p.low = std::min(p.open, close);
        p.high = std::max(p.open, close);
        // Only sessions with five or more trades push the extremes beyond the open and the close.
        // makeTrades needs two interior trades to place them on.
        if (p.trades >= 5) {
            p.high = std::max(p.high, RoundPriceUp(double(p.high) * Exp(upper)));
            p.low = std::min(p.low, RoundPriceDown(double(p.low) * Exp(-lower)));
        }
    }
    // The move of the close from the reference, in sigmas. For example, a 5 % move with sigma
    // 0.025 gives 2, which scales the expected volume by 1 + 0.5 × 2 = 2.
    const double move = std::abs(double(close - reference)) / double(reference) / c.sigma;
    const double shares = c.volume * Exp(0.45 * random.normal() - 0.1) * (1 + 0.5 * move);
    // The volume is never below the trade count, because each trade gets at least one share.
    p.volume = std::max<qint64>(p.trades, std::llround(shares));
    return p;
}

std::shared_ptr<DayTrades> Market::Impl::makeTrades(const CompanyModel& c, QDate day) const {
    auto result = std::make_shared<DayTrades>();
    DayTrades& t = *result;
    // The reference is the model's close of the previous trading day, the same value bars chains
    // from, so quotes and bars agree.
    const qint64 reference = close(c, PreviousTradingDay(day));
    t.plan = plan(c, day, reference, close(c, day));
    const DayPlan& p = t.plan;
    const int n = p.trades;
    // Tag 2 keeps these draws apart from the plan's, so drawing trades leaves the plan unchanged.
    Stream random(Hash(seed, c.key, std::uint64_t(day.toJulianDay()), 2));

    // Times: the auction trade at 09:00:00, the others spread over the session after it.
    t.time.resize(n);
    int first = 0;
    if (p.auction) {
        t.time[0] = Opening;
        first = 1;
    }
    // The other trades are placed from Opening + 1 on. Only an auction trade sits at Opening,
    // which lets the first publication see references for the non-auction members.
    for (int j = first; j < n; ++j)
        t.time[j] = Opening + 1 + int(random.below(LastTrade - Opening));
    // Only the non-auction times are sorted, so the auction trade stays first. countAt relies on
    // the whole vector being sorted.
    std::sort(t.time.begin() + first, t.time.end());

    // Prices: a path from the open to the close that touches the day's low and high once.
    std::vector<std::pair<int, qint64>> anchors{{0, p.open}, {n - 1, p.close}};
    // For n ≥ 5, a and b are two distinct indices in 1..n−2: b is drawn from one value fewer and
    // bumped past a when needed. For example, with n = 5, a = 2 and a drawn b of 2, b becomes 3.
    // The low and the high are thus each hit by a trade strictly inside the session.
    if (n >= 5) {
        const int a = 1 + int(random.below(n - 2));
        int b = 1 + int(random.below(n - 3));
        if (b >= a)
            ++b;
        const bool lowFirst = random.unit() < 0.5;
        anchors.push_back({a, lowFirst ? p.low : p.high});
        anchors.push_back({b, lowFirst ? p.high : p.low});
        std::sort(anchors.begin(), anchors.end());
    }
    t.price.resize(n);
    // The step of the random path, sized so that its spread across the session is about 0.8 of the
    // day's range. For example, a range of 200 grosze over 100 trades gives 200 × 0.8 / 10 + 0.3 =
    // 16.3; the 0.3 keeps some noise when the range is zero.
    const double step = double(p.high - p.low) * 0.8 / std::sqrt(double(n)) + 0.3;
    // Each segment between consecutive anchors is a random bridge. Subtracting path[length] ×
    // share makes the noise zero at both ends, so the segment still starts and ends at its anchor
    // values.
    for (std::size_t s = 0; s + 1 < anchors.size(); ++s) {
        const auto [from, fromValue] = anchors[s];
        const auto [to, toValue] = anchors[s + 1];
        const int length = to - from;
        std::vector<double> path(length + 1, 0.0);
        for (int k = 1; k <= length; ++k)
            path[k] = path[k - 1] + step * random.normal();
        for (int k = 0; k <= length; ++k) {
            const double share = length > 0 ? double(k) / length : 0;
            const double value = double(fromValue) + double(toValue - fromValue) * share + path[k] -
                                 path[length] * share;
            // Clamping keeps every trade within the planned low and high, so the running extremes
            // equal the plan's.
            t.price[from + k] = qint32(std::clamp(RoundPrice(value), p.low, p.high));
        }
        // The anchors are written last so that rounding and clamping cannot move them. With a
        // single trade, from and to are both 0, and the close is the value that remains.
        t.price[from] = qint32(fromValue);
        t.price[to] = qint32(toValue);
    }

    // Volumes: at least one share per trade, the rest shared out by random weights.
    t.volume.assign(n, 1);
    std::vector<double> weights(n);
    for (double& w : weights)
        w = Exp(random.normal());
    const double weightSum = std::accumulate(weights.begin(), weights.end(), 0.0);
    const qint64 rest = p.volume - n;
    qint64 given = 0;
    // Truncation leaves a remainder. With rest 10 and three equal weights, each trade gets 3 more,
    // and the missing 1 goes to the heaviest weight (the first one on ties). The trade volumes
    // therefore add up exactly to the plan's volume.
    for (int j = 0; j < n; ++j) {
        const auto extra = qint64(double(rest) * weights[j] / weightSum);
        t.volume[j] += qint32(extra);
        given += extra;
    }
    const auto heaviest = std::max_element(weights.begin(), weights.end()) - weights.begin();
    t.volume[heaviest] += qint32(rest - given);

    // Running totals let any cutoff be answered directly once countAt has found it. Turnover is in
    // grosze × shares.
    t.cumVolume.resize(n);
    t.cumTurnover.resize(n);
    t.runLow.resize(n);
    t.runHigh.resize(n);
    qint64 volume = 0;
    qint64 turnover = 0;
    qint32 low = t.price[0];
    qint32 high = t.price[0];
    for (int j = 0; j < n; ++j) {
        volume += t.volume[j];
        turnover += qint64(t.price[j]) * t.volume[j];
        low = std::min(low, t.price[j]);
        high = std::max(high, t.price[j]);
        t.cumVolume[j] = volume;
        t.cumTurnover[j] = turnover;
        t.runLow[j] = low;
        t.runHigh[j] = high;
    }
    return result;
}

std::shared_ptr<const DayTrades> Market::Impl::dayTrades(int company, QDate day) const {
    const DayKey key{company, day.toJulianDay()};
    std::lock_guard lock(tradesMutex);
    if (const auto found = tradesCache.find(key); found != tradesCache.end())
        return found->second;
    // Only the current session is asked for repeatedly; forget other days when full.
    if (tradesCache.size() >= 3 * companies.size())
        std::erase_if(tradesCache,
                      [&](const auto& entry) { return entry.first.second != key.second; });
    // The lock is still held at this point, so each company and day is made only once, even under
    // concurrent calls.
    auto made = makeTrades(companies[company], day);
    // Callers get shared ownership, so an entry dropped by a later eviction stays valid for anyone
    // still holding it.
    tradesCache.emplace(key, made);
    return made;
}

qint64 Market::Impl::indexValue(const IndexModel& index, const std::vector<qint64>& prices) const {
    double sum = 0;
    for (std::size_t m = 0; m < index.members.size(); ++m)
        sum += index.weights[m] * double(prices[m]);
    return std::llround(index.scale * sum);
}

std::vector<std::shared_ptr<const DayTrades>> Market::Impl::memberTrades(int index,
                                                                         QDate day) const {
    std::vector<std::shared_ptr<const DayTrades>> result;
    for (const int member : indices[index].members)
        result.push_back(dayTrades(member, day));
    return result;
}

std::shared_ptr<IndexDay>
Market::Impl::publish(int index,
                      const std::vector<std::shared_ptr<const DayTrades>>& trades) const {
    const IndexModel& model = indices[index];
    auto result = std::make_shared<IndexDay>();
    std::vector<qint64> prices(trades.size());
    // next[m] is the index of member m's first trade not yet applied. Prices start at the
    // references, so a member that has not traded counts at the previous close.
    std::vector<int> next(trades.size(), 0);
    for (std::size_t m = 0; m < trades.size(); ++m)
        prices[m] = trades[m]->plan.reference;
    qint64 low = 0;
    qint64 high = 0;
    // Moves every member past its trades at or before time, then records the index value and the
    // running low and high. The first call seeds low and high with its own value.
    auto publishAt = [&](int time) {
        for (std::size_t m = 0; m < trades.size(); ++m) {
            const DayTrades& t = *trades[m];
            int& j = next[m];
            while (j < int(t.time.size()) && t.time[j] <= time)
                prices[m] = t.price[j++];
        }
        const qint64 value = indexValue(model, prices);
        if (result->time.empty())
            low = high = value;
        low = std::min(low, value);
        high = std::max(high, value);
        result->time.push_back(time);
        result->value.push_back(value);
        result->runLow.push_back(low);
        result->runHigh.push_back(high);
    };
    for (int time = Opening; time < Closing; time += PublicationStep)
        publishAt(time);
    // The publication at Closing takes in any trades left, so the day's last value uses every
    // close.
    publishAt(Closing); // after the last trades: the day's close
    return result;
}

std::shared_ptr<const IndexDay> Market::Impl::indexDay(int index, QDate day) const {
    const DayKey key{index, day.toJulianDay()};
    {
        std::lock_guard lock(indexDayMutex);
        if (const auto found = indexDays.find(key); found != indexDays.end())
            return found->second;
    }
    // Publishing runs outside indexDayMutex, so two threads may publish the same day at once.
    std::shared_ptr<const IndexDay> result = publish(index, memberTrades(index, day));

    std::lock_guard lock(indexDayMutex);
    // As with the trades cache, an overflow drops every day except the requested one.
    if (indexDays.size() >= 3 * indices.size())
        std::erase_if(indexDays,
                      [&](const auto& entry) { return entry.first.second != key.second; });
    // emplace does not overwrite an existing entry, so when two threads race, both get whichever
    // result was stored first.
    return indexDays.emplace(key, result).first->second;
}

std::pair<qint64, qint64> Market::Impl::publishedExtremes(int index, QDate day) const {
    const DayKey key{index, day.toJulianDay()};
    {
        std::lock_guard lock(indexDayMutex);
        if (const auto found = pastExtremes.find(key); found != pastExtremes.end())
            return found->second;
    }
    // The members' trades are made for this alone, past the caches the current session uses.
    std::vector<std::shared_ptr<const DayTrades>> trades;
    for (const int member : indices[index].members)
        trades.push_back(makeTrades(companies[member], day));
    const auto publications = publish(index, trades);
    // The last running low and high are the session's extremes, because the final publication at
    // Closing comes after every trade.
    const std::pair extremes{publications->runLow.back(), publications->runHigh.back()};

    std::lock_guard lock(indexDayMutex);
    // Once 4 × PublishedSessions entries per index are reached, everything is cleared rather than
    // trimmed, and later requests recompute what they need.
    if (pastExtremes.size() >= std::size_t(4 * PublishedSessions) * indices.size())
        pastExtremes.clear();
    pastExtremes.emplace(key, extremes);
    return extremes;
}

void Market::Impl::pastIndexBars(int index, QDate from, QDate to, QDate published,
                                 std::vector<Bar>& out) const {
    const IndexModel& model = indices[index];
    const std::size_t count = model.members.size();
    // Each member gets one cursor and the close of the trading day before from. Each day's plan
    // then gets the same reference that bars and makeTrades use.
    std::vector<WalkCursor> cursors;
    std::vector<qint64> lastClose;
    const QDate before = PreviousTradingDay(from);
    for (const int member : model.members) {
        cursors.emplace_back(companies[member]);
        lastClose.push_back(closeOn(companies[member], before, cursors.back()));
    }
    std::vector<DayPlan> plans(count);
    std::vector<qint64> prices(count);
    // Evaluates the index with each member's price picked from its plan by the given function.
    auto valueOf = [&](auto price) {
        for (std::size_t m = 0; m < count; ++m)
            prices[m] = price(plans[m]);
        return indexValue(model, prices);
    };
    // Steps through calendar days and skips non-session days. lastClose carries each member's
    // close into the next day's plan.
    for (QDate day = from; day <= to; day = day.addDays(1)) {
        if (!IsSessionDay(day))
            continue;
        for (std::size_t m = 0; m < count; ++m) {
            const CompanyModel& c = companies[model.members[m]];
            plans[m] = plan(c, day, lastClose[m], closeOn(c, day, cursors[m]));
            lastClose[m] = plans[m].close;
        }
        Bar bar;
        bar.day = day;
        // The first publication sees the auction prices and the others' references, the last
        // one every close: the same values the publications of a current session give.
        bar.open = valueOf([](const DayPlan& p) { return p.auction ? p.open : p.reference; });
        bar.close = valueOf([](const DayPlan& p) { return p.close; });
        for (const DayPlan& p : plans)
            bar.volume += p.volume;
        if (day >= published) {
            // What the day's intraday answer published, so the extremes stay as they were seen.
            std::tie(bar.low, bar.high) = publishedExtremes(index, day);
            out.push_back(bar);
            continue;
        }
        // Floor and ceiling are the index values with every member at its low or at its high. The
        // max with 0 below keeps an extreme from landing inside the open–close body.
        const qint64 floor = valueOf([](const DayPlan& p) { return p.low; });
        const qint64 ceiling = valueOf([](const DayPlan& p) { return p.high; });
        // Companies do not all make their lows and highs at once: the index goes part of the
        // way to the sum of their extremes.
        Stream random(Hash(seed, model.key, std::uint64_t(day.toJulianDay()), 3));
        // The estimate widens the open–close body by 30 % to 70 % of the way to the floor or the
        // ceiling, drawn with tag 3. For example, bottom 290000, floor 288000 and a draw of 0.5
        // give a factor of 0.5, so the low is 289000.
        const qint64 bottom = std::min(bar.open, bar.close);
        const qint64 top = std::max(bar.open, bar.close);
        bar.low = bottom - std::llround(double(std::max<qint64>(0, bottom - floor)) *
                                        (0.3 + 0.4 * random.unit()));
        bar.high = top + std::llround(double(std::max<qint64>(0, ceiling - top)) *
                                      (0.3 + 0.4 * random.unit()));
        out.push_back(bar);
    }
}

Bar Market::Impl::companyBar(int company, QDate day, qint64 reference, qint64 closing,
                             const Moment& moment, bool* ok) const {
    Bar bar;
    bar.day = day;
    *ok = false;
    // Past days come from the plan alone, without drawing trades. makeTrades pins its trades to
    // the same open, close, low and high, and their volumes add up to the plan's volume, so the
    // result equals what the trades would give.
    if (day < moment.day) {
        const DayPlan p = plan(companies[company], day, reference, closing);
        bar.open = p.open;
        bar.low = p.low;
        bar.high = p.high;
        bar.close = p.close;
        bar.volume = p.volume;
        *ok = true;
        return bar;
    }
    // On the current day, the bar covers the trades up to the moment's cutoff; if there is no
    // trade yet, ok stays false.
    const auto trades = dayTrades(company, day);
    const int count = trades->countAt(moment.cutoff);
    if (count == 0)
        return bar;
    bar.open = trades->price[0];
    bar.low = trades->runLow[count - 1];
    bar.high = trades->runHigh[count - 1];
    bar.close = trades->price[count - 1];
    bar.volume = trades->cumVolume[count - 1];
    *ok = true;
    return bar;
}

Bar Market::Impl::indexBar(int index, QDate day, const Moment& moment, bool* ok) const {
    Bar bar;
    bar.day = day;
    *ok = false;
    if (day < moment.day) {
        std::vector<Bar> bars;
        // A past day is a single-day call to pastIndexBars, so a recent day gets its published
        // extremes.
        pastIndexBars(index, day, day, FirstPublished(moment), bars);
        *ok = !bars.empty();
        return *ok ? bars.front() : bar;
    }
    // Before Opening there is no publication yet. From Opening on, countAt is at least 1, because
    // the first publication falls at Opening.
    if (moment.cutoff < Opening)
        return bar;
    const auto publications = indexDay(index, day);
    const int count = publications->countAt(moment.cutoff);
    bar.open = publications->value[0];
    bar.low = publications->runLow[count - 1];
    bar.high = publications->runHigh[count - 1];
    bar.close = publications->value[count - 1];
    // The volume is the sum of each member's shares traded up to the cutoff.
    for (const auto& trades : memberTrades(index, day)) {
        const int traded = trades->countAt(moment.cutoff);
        if (traded > 0)
            bar.volume += trades->cumVolume[traded - 1];
    }
    *ok = true;
    return bar;
}

Market::Market(std::uint64_t seed) : d(std::make_unique<Impl>()) {
    d->seed = seed;
    // Every walk key derives from seed, so two markets built with the same seed give identical
    // prices.
    d->marketWalk = WalkKeys(Hash(seed, 0x6a7));
    QStringEncoder encoder("windows-1250");
    const QDate anchor = AnchorDay();
    const qint64 anchorDay = WalkDay(anchor);
    for (const CompanyInfo& info : CompanyTable()) {
        CompanyModel c;
        c.info = &info;
        c.name = encoder.encode(QString::fromUtf8(info.name));
        // The same key seeds the company's parameter, own-walk, plan and trade streams, each with
        // a different tag.
        c.key = Hash(TextKey(info.ticker), 0x5157);
        const TierTraits& traits = Traits[std::size_t(TierOf(info))];
        // Stream tag 0 draws sigma, then drift, then the trades factor; changing this order alters
        // every company's parameters.
        Stream random(Hash(seed, c.key, 0));
        c.sigma = traits.sigma * (0.8 + 0.4 * random.unit());
        const bool alternative = (info.members & member::NewConnect) != 0;
        // NewConnect companies share the group −1 walk whatever their sector. Main-market
        // companies in Sector::None get no sector walk.
        const int group = alternative ? -1 : int(info.sector);
        c.market = &d->marketWalk;
        if (group != int(Sector::None))
            c.sector = &d->sectorWalks.try_emplace(group, Hash(seed, 0x5ec7, group)).first->second;
        c.own = WalkKeys(Hash(seed, c.key, 0x0));
        // Shares of the variance: the whole market, the sector (or NewConnect), the company.
        const double marketShare = alternative ? 0.1 : 0.35;
        const double sectorShare = c.sector ? 0.15 : 0.0;
        // Each weight is amplitude × √share, so the three independent walks together have variance
        // amplitude².
        const double amplitude = c.sigma / ChangePerAmplitude;
        c.marketWeight = amplitude * std::sqrt(marketShare);
        c.sectorWeight = amplitude * std::sqrt(sectorShare);
        c.ownWeight = amplitude * std::sqrt(1 - marketShare - sectorShare);
        c.drift = traits.drift + 0.03 * (2 * random.unit() - 1);
        // This must come after the weights are set, because the cursor reads them. It fixes the
        // anchor day's close at the table price in grosze (price × 100).
        c.logBase = std::log(info.price * 100) - WalkCursor(c).at(anchorDay);
        // For example, a capitalisation of 12400 in the Blue tier gives 14 × √12400 ≈ 1559 mean
        // trades, then scaled by 0.7 to 1.3.
        c.trades = traits.tradesFactor * std::sqrt(info.capMln) * (0.7 + 0.6 * random.unit());
        // Mean shares per session come from the tier's turnover share of the capitalisation, but
        // never fewer than two shares per trade.
        c.volume = std::max(c.trades * 2, info.capMln * 1e6 * traits.turnoverShare / info.price);
        c.shares = info.capMln * 1e6 / info.price;
        // Companies and indices share one name hash. QHash::insert replaces an existing key, so an
        // index with the same compact name as a company would shadow it.
        d->names.insert(CompactName(QString::fromUtf8(info.name)),
                        Instrument{false, int(d->companies.size())});
        d->companies.push_back(std::move(c));
    }
    for (const IndexInfo& info : IndexTable()) {
        IndexModel index;
        index.info = &info;
        index.key = Hash(TextKey(info.name), 0x1de);
        double sum = 0;
        // The members are every company the index predicate accepts, in table order, each weighted
        // by its share count.
        for (int c = 0; c < int(d->companies.size()); ++c) {
            if (!info.contains(*d->companies[c].info))
                continue;
            index.members.push_back(c);
            index.weights.push_back(d->companies[c].shares);
            sum += d->companies[c].shares * double(d->close(d->companies[c], anchor));
        }
        // For example, a level of 2900 makes the anchor day's value 290000 hundredths. An index
        // with no members gets scale 0 and always reads 0.
        index.scale = sum > 0 ? info.level * 100 / sum : 0;
        d->names.insert(CompactName(QString::fromUtf8(info.name)),
                        Instrument{true, int(d->indices.size())});
        d->indices.push_back(std::move(index));
    }
    // Uses the same numbers IsCompanyList accepts. Each list is sorted by the raw bytes of the
    // table name.
    for (const int number : {0, 1, 2, 3, AllCompaniesList, 22, 23, 50}) {
        std::vector<int>& list = d->lists[number];
        for (int c = 0; c < int(d->companies.size()); ++c)
            if (InCompanyList(*d->companies[c].info, number))
                list.push_back(c);
        std::sort(list.begin(), list.end(), [&](int a, int b) {
            return std::string_view(d->companies[a].info->name) <
                   std::string_view(d->companies[b].info->name);
        });
    }
}

Market::~Market() = default;

std::uint64_t Market::seed() const {
    return d->seed;
}

int Market::companyCount() const {
    return int(d->companies.size());
}

const CompanyInfo& Market::company(int number) const {
    // at() throws std::out_of_range for a bad number instead of reading past the end.
    return *d->companies.at(std::size_t(number)).info;
}

const QByteArray& Market::companyName(int number) const {
    return d->companies.at(std::size_t(number)).name;
}

QByteArrayView Market::companyTicker(int number) const {
    return company(number).ticker;
}

QByteArrayView Market::indexName(int number) const {
    return index(number).name;
}

int Market::indexCount() const {
    return int(d->indices.size());
}

const IndexInfo& Market::index(int number) const {
    return *d->indices.at(std::size_t(number)).info;
}

const std::vector<int>& Market::constituents(int index) const {
    return d->indices.at(std::size_t(index)).members;
}

const std::vector<int>& Market::companyList(int listNumber) const {
    // Unknown list numbers get a shared empty vector, so callers always receive a valid reference.
    static const std::vector<int> none;
    const auto found = d->lists.find(listNumber);
    return found == d->lists.end() ? none : found->second;
}

std::optional<Instrument> Market::find(QStringView name) const {
    // Looks up the compact form, so blanks and letter case in the request do not matter.
    const auto found = d->names.constFind(CompactName(name));
    if (found == d->names.constEnd())
        return std::nullopt;
    return *found;
}

qint64 Market::close(int company, QDate day) const {
    return d->close(d->companies.at(std::size_t(company)), day);
}

CompanyQuote Market::companyQuote(int company, const Moment& moment) const {
    CompanyQuote quote;
    if (!moment.valid())
        return quote;
    const auto trades = d->dayTrades(company, moment.day);
    quote.reference = trades->plan.reference;
    // Before Opening, only the reference is set, plus the auction's open as the theoretical price;
    // 0 there means the session has no auction.
    if (moment.cutoff < Opening) {
        quote.theoreticalOpen = trades->plan.auction ? trades->plan.open : 0;
        return quote;
    }
    // The trades are fixed for the whole session; the cutoff only selects how many of them are
    // visible.
    const int count = trades->countAt(moment.cutoff);
    quote.trades = count;
    if (count == 0)
        return quote;
    const int last = count - 1;
    quote.lastTime = trades->time[last];
    quote.open = trades->price[0];
    quote.low = trades->runLow[last];
    quote.high = trades->runHigh[last];
    quote.last = trades->price[last];
    quote.lastVolume = trades->volume[last];
    quote.volume = trades->cumVolume[last];
    quote.turnover = trades->cumTurnover[last];
    return quote;
}

IndexQuote Market::indexQuote(int index, const Moment& moment) const {
    IndexQuote quote;
    if (!moment.valid())
        return quote;
    const IndexModel& model = d->indices.at(std::size_t(index));
    const auto trades = d->memberTrades(index, moment.day);
    std::vector<qint64> prices;
    for (const auto& t : trades)
        prices.push_back(t->plan.reference);
    quote.reference = d->indexValue(model, prices);
    quote.value = quote.reference;
    // The theoretical value uses the auction open for members that will have one and the reference
    // for the rest, the same prices the first publication uses.
    if (moment.cutoff < Opening) {
        for (std::size_t m = 0; m < trades.size(); ++m)
            prices[m] = trades[m]->plan.auction ? trades[m]->plan.open : trades[m]->plan.reference;
        quote.theoretical = d->indexValue(model, prices);
        return quote;
    }
    const auto publications = d->indexDay(index, moment.day);
    // The cutoff is at or after Opening here, so count is at least 1.
    const int count = publications->countAt(moment.cutoff);
    quote.published = true;
    quote.lastTime = publications->time[count - 1];
    quote.value = publications->value[count - 1];
    double traded = 0;
    double all = 0;
    for (std::size_t m = 0; m < trades.size(); ++m) {
        const DayTrades& t = *trades[m];
        const int done = t.countAt(moment.cutoff);
        // Capitalisation at the last price, or at the reference for a member that has not traded.
        const double capital =
            model.weights[m] * double(done > 0 ? t.price[done - 1] : t.plan.reference);
        all += capital;
        if (done > 0) {
            traded += capital;
            quote.turnover += t.cumTurnover[done - 1];
        }
    }
    // The share of capitalisation already traded, in hundredths of a percent; for example, three
    // quarters traded gives 7500.
    quote.openedPercent = all > 0 ? std::llround(traded / all * 10000) : 0;
    return quote;
}

std::optional<Bar> Market::bar(Instrument instrument, QDate day, const Moment& moment) const {
    // Days after the moment and non-session days have no bar.
    if (!moment.valid() || !IsSessionDay(day) || day > moment.day)
        return std::nullopt;
    bool ok = false;
    Bar result;
    if (instrument.isIndex) {
        result = d->indexBar(instrument.number, day, moment, &ok);
    } else {
        const CompanyModel& c = d->companies.at(std::size_t(instrument.number));
        WalkCursor cursor(c);
        const qint64 reference = d->closeOn(c, PreviousTradingDay(day), cursor);
        // closing is used only for past days, since the current day's values come from its trades.
        // The cursor is asked for the previous day first and then for the day, in rising order.
        const qint64 closing = day < moment.day ? d->closeOn(c, day, cursor) : 0;
        result = d->companyBar(instrument.number, day, reference, closing, moment, &ok);
    }
    if (!ok)
        return std::nullopt;
    return result;
}

std::vector<Bar> Market::bars(Instrument instrument, QDate from, QDate to,
                              const Moment& moment) const {
    std::vector<Bar> result;
    if (!moment.valid() || !from.isValid() || !to.isValid())
        return result;
    // The range is clipped to the data and to the moment's day; a range that becomes empty gives
    // an empty result.
    from = std::max(from, DataStart());
    to = std::min(to, moment.day);
    if (from > to)
        return result;
    bool ok = false;
    if (instrument.isIndex) {
        // Past days go through pastIndexBars in one pass, and the current day is added from its
        // publications when it falls in the range.
        if (from < moment.day)
            d->pastIndexBars(instrument.number, from, std::min(to, moment.day.addDays(-1)),
                             FirstPublished(moment), result);
        if (to == moment.day) {
            const Bar bar = d->indexBar(instrument.number, to, moment, &ok);
            if (ok)
                result.push_back(bar);
        }
        return result;
    }
    const CompanyModel& c = d->companies.at(std::size_t(instrument.number));
    WalkCursor cursor(c);
    // One cursor steps forward through the range. The reference then chains through each bar's
    // close, which for past days is the model's close, matching what plan expects.
    qint64 reference = d->closeOn(c, PreviousTradingDay(from), cursor);
    for (QDate day = from; day <= to; day = day.addDays(1)) {
        if (!IsSessionDay(day))
            continue;
        const qint64 closing = day < moment.day ? d->closeOn(c, day, cursor) : 0;
        const Bar bar = d->companyBar(instrument.number, day, reference, closing, moment, &ok);
        if (!ok)
            break; // only the current session can be without trades, and it is the last day
        result.push_back(bar);
        reference = bar.close;
    }
    return result;
}

std::vector<Tick> Market::ticks(Instrument instrument, const Moment& moment) const {
    std::vector<Tick> result;
    // There are no ticks before Opening. Indices report their publications with volume 0, and
    // companies report each trade.
    if (!moment.valid() || moment.cutoff < Opening)
        return result;
    if (instrument.isIndex) {
        const auto publications = d->indexDay(instrument.number, moment.day);
        const int count = publications->countAt(moment.cutoff);
        for (int j = 0; j < count; ++j)
            result.push_back(Tick{publications->time[j], publications->value[j], 0});
        return result;
    }
    const auto trades = d->dayTrades(instrument.number, moment.day);
    const int count = trades->countAt(moment.cutoff);
    for (int j = 0; j < count; ++j)
        result.push_back(Tick{trades->time[j], trades->price[j], trades->volume[j]});
    return result;
}

} // namespace market
