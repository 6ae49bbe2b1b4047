/*
 * Builds an in-memory replay of one stored session and answers quotes from it. create() reads that
 * day's daily bars and each instrument's previous bar. It keeps instruments that traded that day
 * or within the last 31 days. Each day's bar (with its 5-minute bars when stored) becomes a path
 * of cumulative Steps through SessionPath. It then orders indices by the server's table and fills
 * the name lookup, index constituents and company lists. Queries take a Moment: for the served day
 * they count the steps up to the moment's cutoff with CountAt, and earlier days are read from the
 * store.
 */
#include "server/HistorySource.h"

#include "server/Calendar.h"
#include "server/Instruments.h"

#include <QStringEncoder>
#include <algorithm>
#include <cmath>

namespace market {
namespace {

// One second later than Closing in Calendar.h, so the closing step of a path is stamped 17:00:00.
constexpr int ClosingTime = 17 * 3600; // the session's close, where a path without bars ends
constexpr int PathStep = 5 * 60;       // a path without bars moves every five minutes
constexpr int FirstExtreme = 11 * 3600 + 30 * 60;
constexpr int SecondExtreme = 14 * 3600 + 30 * 60;
// An instrument with no bar on the day and a previous bar more than 31 days earlier is skipped
// entirely.
constexpr int ListedWithoutTradeDays = 31; // an instrument without a trade that long is gone
// Kept below the qint64 maximum (about 9.22e18), so converting the saturated double back to qint64
// stays in range.
constexpr double MaxTurnover = 9e18;

// Number of steps with time <= cutoff, found by binary search, so steps must be in ascending time
// order; e.g. steps at 09:00:00 and 09:05:00 with cutoff 09:04:59 give 1.
int CountAt(const std::vector<HistorySource::Step>& steps, int cutoff) {
    return int(
        std::upper_bound(steps.begin(), steps.end(), cutoff,
                         [](int time, const HistorySource::Step& s) { return time < s.time; }) -
        steps.begin());
}

// Each step carries running totals from the one before: volume and turnover are added, and low and
// high are widened; e.g. previous cumVolume 100 plus volume 20 gives 120.
void AddStep(std::vector<HistorySource::Step>& steps, int time, qint64 price, qint64 volume,
             qint64 low, qint64 high) {
    HistorySource::Step step;
    step.time = time;
    step.price = price;
    step.volume = volume;
    const HistorySource::Step* previous = steps.empty() ? nullptr : &steps.back();
    step.cumVolume = (previous ? previous->cumVolume : 0) + volume;
    // Hostile volumes must not overflow the turnover: it saturates.
    const double turnover =
        double(previous ? previous->cumTurnover : 0) + double(price) * double(volume);
    step.cumTurnover = qint64(std::min(turnover, MaxTurnover));
    // The first step's extremes come from the arguments alone.
    step.low = previous ? std::min(previous->low, low) : low;
    step.high = previous ? std::max(previous->high, high) : high;
    steps.push_back(step);
}

} // namespace

struct HistorySource::Item {
    qint64 id = 0;
    QString name;
    QByteArray encodedName; // Windows-1250
    QByteArray ticker;
    std::uint32_t members = 0;
    qint64 reference = 0;     // the previous session's close
    std::optional<Bar> today; // the day's bar, when the instrument traded that day
    std::vector<Step> steps;
    std::vector<int> constituents; // of an index of the server's table: its companies
};

std::vector<HistorySource::Step> HistorySource::SessionPath(const Bar& day,
                                                            const std::vector<IntradayBar>& bars) {
    std::vector<Step> steps;
    if (!bars.empty()) {
        for (const IntradayBar& b : bars)
            AddStep(steps, b.time, b.close, b.volume, b.low, b.high);
        // The day's bar has the last word: its close at the end, its extremes and volume.
        Step& last = steps.back();
        // An extra closing step is added when the bars end away from the day's close or before
        // 17:00. E.g. a last bar at 16:55 closing 101 on a day closing 102 adds 102 at 17:00, with
        // the missing volume, not below zero.
        if (last.price != day.close || last.time < ClosingTime) {
            AddStep(steps, std::max(last.time, ClosingTime), day.close,
                    std::max<qint64>(0, day.volume - last.cumVolume), day.close, day.close);
        }
        // The final step's extremes widen to the day's bar. Volume the bars lack is booked at the
        // last price, so the path ends at the day's volume.
        Step& end = steps.back();
        end.low = std::min(end.low, day.low);
        end.high = std::max(end.high, day.high);
        if (end.cumVolume < day.volume) {
            end.cumTurnover = qint64(std::min(
                double(end.cumTurnover) + double(day.volume - end.cumVolume) * double(end.price),
                MaxTurnover));
            end.cumVolume = day.volume;
        }
        return steps;
    }
    // A flat day (close equal to open) counts as rising and visits the low first.
    const bool rising = day.close >= day.open;
    const qint64 first = rising ? day.low : day.high;
    const qint64 second = rising ? day.high : day.low;
    const std::pair<int, qint64> anchors[] = {{Opening, day.open},
                                              {FirstExtreme, first},
                                              {SecondExtreme, second},
                                              {ClosingTime, day.close}};
    // (17:00 − 09:00) / 300 s + 1 = 97 steps.
    const int count = (ClosingTime - Opening) / PathStep + 1;
    // Volume is spread evenly and the last step takes the remainder; e.g. 1000 over 97 gives 10
    // per step and 1000 − 960 = 40 at 17:00.
    const qint64 share = day.volume / count;
    for (int k = 0; k < count; ++k) {
        const int time = Opening + k * PathStep;
        std::size_t a = 0;
        // a stops at 2, so times after SecondExtreme use the last segment; a time equal to an
        // anchor stays in the earlier segment and lands exactly on that anchor's price.
        while (a + 2 < std::size(anchors) && time > anchors[a + 1].first)
            ++a;
        const auto [t0, v0] = anchors[a];
        const auto [t1, v1] = anchors[a + 1];
        // Linear interpolation, rounded; e.g. open 100 at 09:00 toward low 90 at 11:30 gives 95 at
        // 10:15.
        const qint64 price =
            v0 + std::llround(double(v1 - v0) * double(time - t0) / double(t1 - t0));
        const qint64 volume = k + 1 == count ? day.volume - share * (count - 1) : share;
        AddStep(steps, time, price, volume, price, price);
    }
    return steps;
}

// Only a reference to the store is kept, so the store must outlive the source.
HistorySource::HistorySource(const MarketStore& store) : FStore(store) {}

HistorySource::~HistorySource() = default;

std::unique_ptr<HistorySource> HistorySource::create(const MarketStore& store,
                                                     const std::optional<Replay>& replay,
                                                     QString* error) {
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<HistorySource> source(new HistorySource(store));
    source->FReplay = replay;
    source->FDay = replay ? replay->day : store.lastDay();
    // An invalid day here means the store has no last day; error is written on both failure paths,
    // so it must not be null.
    if (!source->FDay.isValid()) {
        *error = QStringLiteral("magazyn notowań jest pusty");
        return nullptr;
    }
    const QDate day = source->FDay;
    std::map<qint64, Bar> today;
    for (const auto& [id, bar] : store.dailyOfDay(day))
        today.emplace(id, bar);
    if (today.empty()) {
        *error = QStringLiteral("brak notowań z dnia %1 w magazynie")
                     .arg(day.toString(QStringLiteral("dd.MM.yyyy")));
        return nullptr;
    }

    QStringEncoder encoder("windows-1250");
    for (const StoredInstrument& stored : store.instruments()) {
        Item item;
        item.id = stored.id;
        item.name = stored.name;
        item.encodedName = encoder.encode(stored.name);
        item.ticker = stored.ticker.toLatin1();
        item.members = stored.members;
        // The most recent stored bar before the served day, if any.
        const auto before = store.dailyBefore(stored.id, day);
        if (const auto found = today.find(stored.id); found != today.end())
            item.today = found->second;
        else if (!before || before->day.daysTo(day) > ListedWithoutTradeDays)
            continue; // not listed that day
        // The previous close, or the day's open for an instrument with no earlier bar; today is
        // set in that case, because it would otherwise have been skipped above.
        item.reference = before ? before->close : item.today->open;
        if (item.today)
            item.steps = SessionPath(*item.today, store.intraday(stored.id, day));
        (stored.isIndex ? source->FIndices : source->FCompanies).push_back(std::move(item));
    }

    // Indices in the order of the server's table, others after them by name.
    const auto tableRank = [](const QString& name) {
        const auto table = IndexTable();
        for (std::size_t k = 0; k < table.size(); ++k)
            if (name == QLatin1String(table[k].name))
                return int(k);
        return int(table.size());
    };
    // Indices missing from the table all share the rank table.size() and follow the listed ones,
    // ordered by name.
    std::sort(source->FIndices.begin(), source->FIndices.end(), [&](const Item& a, const Item& b) {
        const int ra = tableRank(a.name);
        const int rb = tableRank(b.name);
        return ra != rb ? ra < rb : a.name < b.name;
    });
    // Instrument numbers are positions in the sorted vectors, so the names are registered only
    // after sorting; keys are compacted names, as in find().
    for (int i = 0; i < int(source->FIndices.size()); ++i)
        source->FNames.insert(CompactName(source->FIndices[i].name), Instrument{true, i});
    for (int c = 0; c < int(source->FCompanies.size()); ++c)
        source->FNames.insert(CompactName(source->FCompanies[c].name), Instrument{false, c});

    // A company as the server's table describes it (sector included), or by its memberships.
    std::vector<CompanyInfo> infos;
    // A company whose ticker the table lacks gets empty strings, Sector::None and the store's
    // membership bits; when several entries match, the last one wins.
    for (const Item& c : source->FCompanies) {
        CompanyInfo info{"", "", c.members, Sector::None, 0, 0};
        for (const CompanyInfo& known : CompanyTable())
            if (c.ticker == known.ticker)
                info = known;
        infos.push_back(info);
    }
    // Only indices named in the server's table get constituents: the company positions its
    // contains() accepts.
    for (Item& index : source->FIndices)
        for (const IndexInfo& known : IndexTable())
            if (index.name == QLatin1String(known.name))
                for (int c = 0; c < int(infos.size()); ++c)
                    if (known.contains(infos[std::size_t(c)]))
                        index.constituents.push_back(c);
    // Only these list numbers are built; companyList() answers any other number with an empty
    // list.
    for (const int number : {0, 1, 2, 3, AllCompaniesList, 22, 23, 50}) {
        std::vector<int>& list = source->FLists[number];
        for (int c = 0; c < int(source->FCompanies.size()); ++c)
            if (InCompanyList(infos[std::size_t(c)], number))
                list.push_back(c);
        // Names are ordered by their UTF-8 bytes, not by locale rules.
        std::sort(list.begin(), list.end(), [&](int a, int b) {
            return source->FCompanies[a].name.toUtf8() < source->FCompanies[b].name.toUtf8();
        });
    }
    return source;
}

QDate HistorySource::sessionDay() const {
    return FDay;
}

Moment HistorySource::momentAt(const QDateTime& now) const {
    if (!FReplay)
        return Moment{FDay, EndOfDay};
    const qint64 elapsed = std::max<qint64>(0, FReplay->origin.msecsTo(now));
    // E.g. start 09:00 (32400 s), speed 60 and two wall-clock minutes elapsed give 32400 + 120 ×
    // 60 = 39600, i.e. 11:00. A clock before origin counts as no time elapsed, and the result is
    // clamped to 0 .. EndOfDay.
    const double second = FReplay->startSecond + double(elapsed) * FReplay->speed / 1000.0;
    return Moment{FDay, int(std::clamp(second, 0.0, double(EndOfDay)))};
}

int HistorySource::companyCount() const {
    return int(FCompanies.size());
}

const QByteArray& HistorySource::companyName(int number) const {
    return FCompanies.at(std::size_t(number)).encodedName;
}

QByteArrayView HistorySource::companyTicker(int number) const {
    return FCompanies.at(std::size_t(number)).ticker;
}

int HistorySource::indexCount() const {
    return int(FIndices.size());
}

QByteArrayView HistorySource::indexName(int number) const {
    return FIndices.at(std::size_t(number)).encodedName;
}

const std::vector<int>& HistorySource::companyList(int listNumber) const {
    static const std::vector<int> none;
    const auto found = FLists.find(listNumber);
    return found == FLists.end() ? none : found->second;
}

std::optional<Instrument> HistorySource::find(QStringView name) const {
    const auto found = FNames.constFind(CompactName(name));
    if (found == FNames.constEnd())
        return std::nullopt;
    return *found;
}

const HistorySource::Item& HistorySource::item(Instrument instrument) const {
    return (instrument.isIndex ? FIndices : FCompanies).at(std::size_t(instrument.number));
}

CompanyQuote HistorySource::companyQuote(int company, const Moment& moment) const {
    const Item& c = FCompanies.at(std::size_t(company));
    CompanyQuote quote;
    quote.reference = c.reference;
    // Any other day, or no trade that day, gives only the reference price.
    if (moment.day != FDay || !c.today)
        return quote;
    if (moment.cutoff < Opening) {
        // From 08:30 until 09:00 the day's open is shown as the theoretical opening price, before
        // 08:30 zero.
        quote.theoreticalOpen = moment.cutoff >= PreOpening ? c.today->open : 0;
        return quote;
    }
    const int count = CountAt(c.steps, moment.cutoff);
    quote.trades = count;
    if (count == 0)
        return quote;
    const Step& s = c.steps[std::size_t(count - 1)];
    quote.lastTime = s.time;
    quote.open = c.today->open;
    // The open is folded into the extremes, as a path built from 5-minute bars need not include
    // it.
    quote.low = std::min(s.low, c.today->open);
    quote.high = std::max(s.high, c.today->open);
    quote.last = s.price;
    quote.lastVolume = s.volume;
    quote.volume = s.cumVolume;
    quote.turnover = s.cumTurnover;
    return quote;
}

IndexQuote HistorySource::indexQuote(int index, const Moment& moment) const {
    const Item& i = FIndices.at(std::size_t(index));
    IndexQuote quote;
    quote.reference = i.reference;
    // Until the first publication, the index value equals the reference.
    quote.value = i.reference;
    if (moment.day != FDay || !i.today)
        return quote;
    if (moment.cutoff < Opening) {
        quote.theoretical = moment.cutoff >= PreOpening ? i.today->open : 0;
        return quote;
    }
    const int count = CountAt(i.steps, moment.cutoff);
    if (count == 0)
        return quote;
    quote.published = true;
    quote.lastTime = i.steps[std::size_t(count - 1)].time;
    quote.value = i.steps[std::size_t(count - 1)].price;
    // Without capitalisations the share opened counts companies, each alike.
    int traded = 0;
    for (const int c : i.constituents) {
        const std::vector<Step>& steps = FCompanies[std::size_t(c)].steps;
        // Turnover sums the cumulative turnover of each constituent that has traded by the cutoff.
        if (const int done = CountAt(steps, moment.cutoff); done > 0) {
            ++traded;
            quote.turnover += steps[std::size_t(done - 1)].cumTurnover;
        }
    }
    if (!i.constituents.empty())
        quote.openedPercent = qint64(traded) * 10000 / qint64(i.constituents.size());
    return quote;
}

std::optional<Bar> HistorySource::bar(Instrument instrument, QDate day,
                                      const Moment& moment) const {
    if (!moment.valid() || !day.isValid() || day > moment.day)
        return std::nullopt;
    const Item& it = item(instrument);
    // Earlier days come straight from the store; only the moment's own day is built from the steps
    // up to the cutoff.
    if (day < moment.day)
        return FStore.dailyOn(it.id, day);
    if (!it.today || moment.cutoff < Opening)
        return std::nullopt;
    const int count = CountAt(it.steps, moment.cutoff);
    if (count == 0)
        return std::nullopt;
    const Step& s = it.steps[std::size_t(count - 1)];
    return Bar{
        day,     it.today->open, std::min(s.low, it.today->open), std::max(s.high, it.today->open),
        s.price, s.cumVolume};
}

std::vector<Bar> HistorySource::bars(Instrument instrument, QDate from, QDate to,
                                     const Moment& moment) const {
    std::vector<Bar> result;
    if (!moment.valid() || !from.isValid() || !to.isValid() || from > to)
        return result;
    const Item& it = item(instrument);
    // Stored bars run up to the day before the moment; the partial bar of the moment's day is
    // appended when the range covers it.
    if (from < moment.day)
        result = FStore.daily(it.id, from, std::min(to, moment.day.addDays(-1)));
    if (to >= moment.day && from <= moment.day)
        if (const auto current = bar(instrument, moment.day, moment))
            result.push_back(*current);
    return result;
}

std::vector<Tick> HistorySource::ticks(Instrument instrument, const Moment& moment) const {
    std::vector<Tick> result;
    const Item& it = item(instrument);
    if (moment.day != FDay || moment.cutoff < Opening)
        return result;
    const int count = CountAt(it.steps, moment.cutoff);
    result.reserve(std::size_t(count));
    for (int j = 0; j < count; ++j)
        result.push_back(Tick{it.steps[std::size_t(j)].time, it.steps[std::size_t(j)].price,
                              instrument.isIndex ? 0 : it.steps[std::size_t(j)].volume});
    return result;
}

} // namespace market
