/*
 * Measures how a portfolio did over a date range. MakeBook turns the transaction records into lots
 * with their sales and into cash flows per portfolio. CompaniesHeld names the companies whose
 * closes are needed, and PriceLoader fetches and caches their daily close series along with the
 * index's. Compute walks the exchange sessions and values cash plus holdings each day, giving
 * time-weighted and money-weighted returns, drawdown, volatility, an index comparison and realised
 * and unrealised profits. Figures and CommandLine turn a Result into text, and CommandLineReport
 * runs this chain for the command line, printing once loading finishes.
 */
#include "history/Performance.h"

#include "chart/ChartData.h"
#include "data/DataBase.h"
#include "feed/Feed.h"
#include "history/History.h"
#include "platform/Clock.h"
#include "platform/Numbers.h"
#include "platform/TradingCalendar.h"
#include "trade/Ledger.h"

#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace performance {

namespace {

using commission::FromGrosze;
using commission::ToGrosze;

// Parallel is the most requests running at once. MaxNames caps how many names one load queues;
// extra names are dropped. MaxRangeDays (14640 days) bounds both the session walk and the
// command-line range.
constexpr int Parallel = 4;    // answers asked for at once
constexpr int MaxNames = 2000; // names one load may ask for
constexpr int MaxRangeDays = 40 * 366;

QDate Earliest() {
    // The earliest date the command line accepts.
    return QDate(1900, 1, 1);
}

} // namespace

Series ParseSeries(const QString& answer, QChar separator) {
    auto store = std::make_unique<chart::TChartStore>();
    chart::LoadPeriod(*store, answer, separator, std::nullopt);
    Series series;
    series.reserve(std::size_t(store->DataCount));
    for (int i = 0; i < store->DataCount; ++i) {
        const chart::TChartPoint& p = store->Data[std::size_t(i)];
        const QDate day = chart::DateOfDay(p.Date);
        if (!day.isValid())
            continue;
        // Points whose day cannot be read are dropped; days are kept as Julian day numbers, so
        // CloseCursor compares integers.
        series.push_back({day.toJulianDay(), p.Close});
    }
    // Sorted by day, one close a day (the last given wins).
    std::stable_sort(series.begin(), series.end(),
                     [](const DayClose& a, const DayClose& b) { return a.day < b.day; });
    // stable_sort keeps the closes of one day in input order, so overwriting unique.back() keeps
    // the last one given. Example: 10.0 then 10.5 for the same day leave 10.5.
    Series unique;
    unique.reserve(series.size());
    for (const DayClose& c : series) {
        if (!unique.empty() && unique.back().day == c.day)
            unique.back() = c;
        else
            unique.push_back(c);
    }
    return unique;
}

Book MakeBook(const std::vector<TRecord>& records, const QSet<QString>& openLots,
              const std::vector<TWallet>& wallets, const QString& wallet) {
    Book book;
    // An empty wallet makes a book of every portfolio. The records and open lots are copied in
    // because Compute matches the sales again from them.
    book.wallet = wallet;
    book.records = records;
    book.openLots = openLots;
    QHash<QString, int> companyOf;
    struct WalletSums {
        Grosze net = 0; // cost less payouts
        QDate first, last;
    };
    QHash<QString, WalletSums> sums;
    QSet<QString> present;
    for (const TWallet& w : wallets)
        present.insert(w.Name);

    for (const ledger::Investment& inv : ledger::Investments(records, openLots)) {
        const TRecord& p = records[std::size_t(inv.purchase)];
        // An investment counts only if it is not deleted, its portfolio is still in wallets and is
        // the chosen one when one is chosen, its purchase date can be read, and it bought shares.
        if (inv.wallet == history::Deleted || !present.contains(inv.wallet))
            continue;
        if (!wallet.isEmpty() && inv.wallet != wallet)
            continue;
        const std::optional<QDate> bought = history::RecordDate(p.DateTime);
        if (!bought || inv.bought <= 0)
            continue;
        Lot lot;
        // Companies are numbered in the order their names first appear. That number indexes
        // book.companies and, in Compute, the holdings and price lookups.
        const auto known = companyOf.constFind(p.Name);
        if (known == companyOf.constEnd()) {
            lot.company = int(book.companies.size());
            companyOf.insert(p.Name, lot.company);
            book.companies << p.Name;
        } else {
            lot.company = *known;
        }
        lot.bought = *bought;
        lot.price = inv.price;
        lot.shares = inv.bought;
        lot.cost = inv.cost;
        lot.commission = inv.commission;
        // Per portfolio, net is the cost less the payouts of the kept investments; first and last
        // are the earliest purchase and the latest sale. These place the portfolio's flows below.
        WalletSums& s = sums[inv.wallet];
        s.net += inv.cost;
        if (!s.first.isValid() || *bought < s.first)
            s.first = *bought;
        if (!s.last.isValid() || *bought > s.last)
            s.last = *bought;
        for (int i : inv.sales) {
            const TRecord& r = records[std::size_t(i)];
            const std::optional<QDate> day = history::RecordDate(r.DateTime);
            // Deleted sales and sales with unreadable dates are left out of the lot.
            if (r.Wallet == history::Deleted || !day)
                continue;
            // A sale recorded before its purchase is read as made on the purchase day.
            const QDate sold = std::max(*day, *bought);
            lot.sales.push_back(
                {sold, -qint64(r.NumberOf), ToGrosze(-r.Investment), ToGrosze(r.Tax)});
            s.net -= ToGrosze(-r.Investment);
            s.last = std::max(s.last, sold);
        }
        // Sorted by day, so CompaniesHeld finds the sell-out day in order and Compute can stop at
        // the first sale past the range.
        std::stable_sort(lot.sales.begin(), lot.sales.end(),
                         [](const Lot::Sale& a, const Lot::Sale& b) { return a.day < b.day; });
        book.lots.push_back(std::move(lot));
    }

    for (const TWallet& w : wallets) {
        if (!wallet.isEmpty() && w.Name != wallet)
            continue;
        const auto s = sums.constFind(w.Name);
        // A portfolio without kept investments enters as one undated flow of its current capital,
        // which Compute applies before anything else.
        if (s == sums.constEnd()) {
            book.flows.push_back({QDate(), ToGrosze(w.Capital)});
            continue;
        }
        const Grosze start = ToGrosze(w.Start);
        book.flows.push_back({s->first, start});
        // Start less net is the cash the trades alone would leave, so the difference from the
        // recorded capital is money moved in or out outside them. Example: a start of 10000.00, a
        // net of 3000.00 and a capital of 7500.00 give +500.00, booked as a deposit on the first
        // purchase day. A capital of 6000.00 gives -1000.00, booked as a withdrawal on the last
        // day.
        const Grosze set = ToGrosze(w.Capital) - (start - s->net);
        if (set > 0)
            book.flows.push_back({s->first, set});
        else if (set < 0)
            book.flows.push_back({s->last, set});
    }
    // Undated flows sort first, then the rest by day; the sort is stable, so flows of one day keep
    // portfolio order.
    std::stable_sort(book.flows.begin(), book.flows.end(), [](const Flow& a, const Flow& b) {
        if (!a.day.isValid() || !b.day.isValid())
            return !a.day.isValid() && b.day.isValid();
        return a.day < b.day;
    });
    return book;
}

std::optional<QDate> FirstDay(const Book& book) {
    // The earliest purchase of the book, or nullopt when it has no lots.
    std::optional<QDate> first;
    for (const Lot& l : book.lots)
        if (!first || l.bought < *first)
            first = l.bought;
    return first;
}

std::vector<QDate> Sessions(QDate from, QDate to) {
    std::vector<QDate> days;
    // Invalid or reversed ends, or a span over MaxRangeDays, give no sessions, which Compute
    // reports as an empty result.
    if (!from.isValid() || !to.isValid() || from > to || from.daysTo(to) > MaxRangeDays)
        return days;
    for (QDate d = from; d <= to; d = d.addDays(1))
        if (platform::IsExchangeWorkday(d))
            days.push_back(d);
    return days;
}

QDate SessionBefore(QDate day) {
    // Steps back from the day before for at most 30 more days. If no workday turns up, the day 31
    // days back is returned all the same.
    QDate d = day.addDays(-1);
    for (int i = 0; i < 30 && !platform::IsExchangeWorkday(d); ++i)
        d = d.addDays(-1);
    return d;
}

QDate FetchStart(QDate from) {
    return SessionBefore(from).addDays(-14); // a base session without trading still has a close
}

QStringList CompaniesHeld(const Book& book, QDate from, QDate to) {
    // Closes are needed from the base session on, so a company sold out on or after that session
    // still counts.
    const QDate base = SessionBefore(from);
    QSet<int> held;
    for (const Lot& l : book.lots) {
        if (l.bought > to)
            continue;
        long long sold = 0;
        QDate gone; // the day the last share was sold
        // Sales are in day order, so gone is the day the sold shares first add up to the shares
        // bought. A lot never fully sold leaves gone invalid and counts as held.
        for (const Lot::Sale& s : l.sales) {
            sold += s.shares;
            if (sold >= l.shares) {
                gone = s.day;
                break;
            }
        }
        if (!gone.isValid() || gone >= base)
            held.insert(l.company);
    }
    QStringList names;
    // Names come back in company-number order, each once however many lots it has.
    for (int i = 0; i < book.companies.size(); ++i)
        if (held.contains(i))
            names << book.companies.at(i);
    return names;
}

Drawdown LargestDrawdown(const std::vector<double>& values) {
    // values are growth factors, and the peak moves only to a strictly higher value, so the first
    // of equal highs stays. Example: 1.0, 1.2, 0.9, 1.1 give a depth of 0.9 / 1.2 - 1 = -0.25,
    // peak 1 and trough 2. A non-positive peak is skipped, since no fall can be measured from it.
    Drawdown worst;
    int peak = 0;
    for (int i = 0; i < int(values.size()); ++i) {
        const double v = values[std::size_t(i)];
        if (v > values[std::size_t(peak)])
            peak = i;
        const double top = values[std::size_t(peak)];
        if (top <= 0)
            continue;
        const double depth = v / top - 1;
        if (depth < worst.depth) {
            worst.depth = depth;
            worst.peak = peak;
            worst.trough = i;
        }
    }
    return worst;
}

std::optional<double> Xirr(const std::vector<Payment>& payments) {
    // Needs at least two payments, every amount finite, every day valid, and both money put in
    // (negative) and money taken out (positive); otherwise there is no rate.
    if (payments.size() < 2)
        return std::nullopt;
    bool in = false, out = false;
    QDate first = payments.front().day;
    for (const Payment& p : payments) {
        if (!std::isfinite(p.amount) || !p.day.isValid())
            return std::nullopt;
        in = in || p.amount < 0;
        out = out || p.amount > 0;
        first = std::min(first, p.day);
    }
    if (!in || !out)
        return std::nullopt;
    // In x = ln(1 + r) the present value is smooth and the bracket is finite.
    auto value = [&](double x) {
        double sum = 0;
        for (const Payment& p : payments)
            sum += p.amount * std::exp(-x * double(first.daysTo(p.day)) / 365.0);
        return sum;
    };
    // The search covers rates from 1e-4 - 1 (almost total loss) up to 10000, one million per cent
    // a year; a root outside that span gives nullopt.
    const double low = std::log(1e-4), high = std::log(1e4 + 1);
    // The first sign change on a grid, then bisection inside it: bounded work, never a hang.
    constexpr int Grid = 400;
    double a = low, fa = value(a);
    for (int i = 1; i <= Grid; ++i) {
        double b = low + (high - low) * i / Grid;
        const double fb = value(b);
        // A step where the sum is not finite is passed over, and the bracket start moves past it.
        if (!std::isfinite(fa) || !std::isfinite(fb)) {
            a = b;
            fa = fb;
            continue;
        }
        if (fa == 0)
            return std::exp(a) - 1;
        if ((fa < 0) != (fb < 0) || fb == 0) {
            // Bisection keeps a on the same side as fa; 200 halvings or a width of 1e-15 bound the
            // work.
            for (int k = 0; k < 200 && b - a > 1e-15; ++k) {
                const double m = (a + b) / 2;
                const double fm = value(m);
                if ((fm < 0) == (fa < 0)) {
                    a = m;
                    fa = fm;
                } else {
                    b = m;
                }
            }
            return std::exp((a + b) / 2) - 1;
        }
        a = b;
        fa = fb;
    }
    return std::nullopt;
}

double AnnualVolatility(const std::vector<double>& dailyReturns) {
    // Sample standard deviation of the daily returns (divided by n - 1), scaled by the square root
    // of 252 sessions a year. Example: 0.01 and -0.01 give sqrt(0.0002) × 15.87 ≈ 0.224. Fewer
    // than two returns give 0.
    const std::size_t n = dailyReturns.size();
    if (n < 2)
        return 0;
    double mean = 0;
    for (double r : dailyReturns)
        mean += r;
    mean /= double(n);
    double squares = 0;
    for (double r : dailyReturns)
        squares += (r - mean) * (r - mean);
    return std::sqrt(squares / double(n - 1)) * std::sqrt(252.0);
}

namespace {

// Walks a close series along the sessions: the last close on or before a day.
class CloseCursor {
public:
    CloseCursor() = default;
    explicit CloseCursor(const Series* series) : FSeries(series) {}
    // Days must be asked for in non-decreasing order. The cursor only moves forward, so asking for
    // an earlier day after a later one returns the later close. Before the series' first close, or
    // without a series, it returns nullopt.
    std::optional<double> at(qint64 day) {
        if (!FSeries)
            return std::nullopt;
        while (FNext < FSeries->size() && (*FSeries)[FNext].day <= day)
            FLast = (*FSeries)[FNext++].close;
        return FLast;
    }

private:
    // The series must outlive the cursor; Compute points it into prices, which lives for the whole
    // call.
    const Series* FSeries = nullptr;
    std::size_t FNext = 0;
    std::optional<double> FLast;
};

// One trade as Compute replays it. A purchase carries its price, which values the company until a
// close exists. cash is negative for a purchase's cost and positive for a sale's payout.
struct Event {
    QDate day;
    int company = -1;
    long long shares = 0; // bought positive, sold negative
    Grosze cash = 0;      // into the cash
    double price = 0;
};

} // namespace

Result Compute(const Book& book, QDate from, QDate to, const Prices& prices) {
    Result result;
    result.from = from;
    result.to = to;
    const std::vector<QDate> sessions = Sessions(from, to);
    // Without sessions, the result holds only the range.
    if (sessions.empty())
        return result;
    const QDate base = SessionBefore(from);

    // Every lot's purchases and sales go into one day-ordered list. Within a lot the purchase
    // comes first, so a sale moved to the purchase day never runs ahead of it.
    std::vector<Event> events;
    for (const Lot& l : book.lots) {
        events.push_back({l.bought, l.company, l.shares, -l.cost, l.price});
        for (const Lot::Sale& s : l.sales)
            events.push_back({s.day, l.company, -s.shares, s.payout, 0});
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.day < b.day; });

    const int n = int(book.companies.size());
    std::vector<long long> holdings(std::size_t(n), 0);
    std::vector<double> lastPrice(std::size_t(n), 0);
    std::vector<CloseCursor> cursors(static_cast<std::size_t>(n));
    std::vector<bool> priced(std::size_t(n), false);
    // A company counts as priced only with a non-empty close series; the others keep the price of
    // their last purchase.
    for (int i = 0; i < n; ++i) {
        const auto found = prices.companies.constFind(book.companies.at(i));
        if (found != prices.companies.constEnd() && !found->empty()) {
            cursors[std::size_t(i)] = CloseCursor(&*found);
            priced[std::size_t(i)] = true;
        }
    }
    CloseCursor indexCursor(prices.index.empty() ? nullptr : &prices.index);

    Grosze cash = 0;
    std::size_t nextEvent = 0, nextFlow = 0;
    // Applies every trade and flow up to a day; deposits and withdrawals of the day are
    // returned apart so that the day's return leaves them out.
    auto applyUntil = [&](QDate day, Grosze* deposits, Grosze* withdrawals) {
        while (nextFlow < book.flows.size() &&
               (!book.flows[nextFlow].day.isValid() || book.flows[nextFlow].day <= day)) {
            const Flow& f = book.flows[nextFlow++];
            cash += f.amount;
            (f.amount >= 0 ? *deposits : *withdrawals) += f.amount;
        }
        // holdings, cash and lastPrice carry over from call to call, while nextEvent and nextFlow
        // make each trade and flow apply exactly once.
        while (nextEvent < events.size() && events[nextEvent].day <= day) {
            const Event& e = events[nextEvent++];
            holdings[std::size_t(e.company)] += e.shares;
            cash += e.cash;
            if (e.shares > 0)
                lastPrice[std::size_t(e.company)] = e.price;
        }
    };
    QSet<int> unpriced;
    // Once the cursor has a close, it overrides the purchase price. A held company without a
    // series is recorded in unpriced and valued at its last purchase price.
    auto valueAt = [&](QDate day) {
        const qint64 j = day.toJulianDay();
        double value = FromGrosze(cash);
        for (int i = 0; i < n; ++i) {
            const std::optional<double> close = cursors[std::size_t(i)].at(j);
            if (close)
                lastPrice[std::size_t(i)] = *close;
            const long long held = holdings[std::size_t(i)];
            if (held == 0)
                continue;
            if (!priced[std::size_t(i)])
                unpriced.insert(i);
            value += double(held) * lastPrice[std::size_t(i)];
        }
        return value;
    };

    // The base: everything before the first session, valued at the base session's close.
    Grosze ignoredIn = 0, ignoredOut = 0;
    // Deposits before the first session are part of the starting value, not of any day's flows, so
    // they are dropped here.
    applyUntil(base, &ignoredIn, &ignoredOut);
    const double baseValue = valueAt(base);
    const qint64 baseDay = base.toJulianDay();
    std::optional<double> indexBase = indexCursor.at(baseDay);

    result.points.reserve(sessions.size() + 1);
    // growth starts at 1 for the base and gains one factor per session. It therefore has as many
    // entries as points, and LargestDrawdown's indices name points.
    std::vector<double> growth{1.0};
    std::vector<double> daily;
    daily.reserve(sessions.size());
    std::vector<Payment> payments;
    // Payments take the investor's view: money into the portfolio is negative and money out is
    // positive, with the end value as the last inflow.
    if (baseValue != 0)
        payments.push_back({base, -baseValue});
    double previous = baseValue;
    double previousIndex = indexBase.value_or(0);
    double units = 0; // index units the same money holds
    std::vector<double> indexValues;
    bool first = true;
    for (const QDate& day : sessions) {
        Grosze in = 0, out = 0;
        applyUntil(day, &in, &out);
        const double value = valueAt(day);
        const double deposits = FromGrosze(in), withdrawals = FromGrosze(out);
        // A day's deposits count as present from the start of that day. Example: a previous value
        // of 10000, a deposit of 1000 and a value of 11550 give a start of 11000 and r = 0.05. A
        // withdrawal of -500 is instead added back to the value.
        const double start = previous + deposits;
        if (first) {
            result.startValue = start;
            // The first point stands on the base session, with the portfolio and the index line
            // both at the starting value.
            result.points.push_back({base, start, start});
            if (!indexBase) // an index answer starting later: its first close is the base
                indexBase = indexCursor.at(day.toJulianDay());
            previousIndex = indexBase.value_or(0);
            // units is how many index units the same money buys, so units × index close tracks the
            // index. The start buys at the base close, later deposits buy at the previous close,
            // and withdrawals, being negative, sell at the day's close.
            units = previousIndex > 0 ? start / previousIndex : 0;
            first = false;
        } else if (previousIndex > 0) {
            units += deposits / previousIndex;
        }
        // A non-positive start gives a return of 0 for the day instead of a division by it.
        const double r = start > 0 ? (value - withdrawals) / start - 1 : 0;
        daily.push_back(r);
        growth.push_back(growth.back() * (1 + r));
        if (deposits != 0)
            payments.push_back({day, -deposits});
        // withdrawals is negative, so this payment is positive.
        if (withdrawals != 0)
            payments.push_back({day, -withdrawals});
        const std::optional<double> index = indexCursor.at(day.toJulianDay());
        if (index && *index > 0) {
            units += withdrawals / *index;
            previousIndex = *index;
        }
        // On a day without an index close, the line keeps the last known level.
        result.points.push_back({day, value, units * previousIndex});
        previous = value;
    }
    result.endValue = previous;
    // The end value is treated as paid out on the last session.
    payments.push_back({sessions.back(), result.endValue});
    result.twr = growth.back() - 1;
    result.xirr = Xirr(payments);
    // The index return and the difference need index closes at both ends; the difference is in
    // percentage points.
    if (indexBase && *indexBase > 0 && previousIndex > 0) {
        result.indexReturn = previousIndex / *indexBase - 1;
        result.difference = result.twr - *result.indexReturn;
    }
    result.drawdown = LargestDrawdown(growth);
    // Indices into growth map onto points, the base point included.
    result.peak = result.points[std::size_t(result.drawdown.peak)].day;
    result.trough = result.points[std::size_t(result.drawdown.trough)].day;
    result.volatility = AnnualVolatility(daily);
    for (int i : unpriced)
        result.withoutPrices << book.companies.at(i);
    result.withoutPrices.sort();

    // Profits: the sales of the range as the completed investments match them; what is held
    // at the end at its last close less what those shares cost.
    history::Filter filter;
    filter.start = from;
    filter.end = to;
    filter.wallet = book.wallet;
    // Sales are filtered by the range and the book's portfolio; an empty wallet takes every
    // portfolio's sales. The tax is taken from the net realised total.
    for (const history::Completed& c : history::MatchSales(book.records, filter, book.openLots))
        result.realised += c.profit;
    result.tax = history::Tax19(result.realised);
    for (const Lot& l : book.lots) {
        if (l.bought > to)
            continue;
        // Commissions count only for purchases and sales inside the range. A lot bought after the
        // range is skipped, and since sales are in day order, a sale after the range ends the
        // loop.
        if (l.bought >= from)
            result.commissions += l.commission;
        long long sold = 0;
        for (const Lot::Sale& s : l.sales) {
            if (s.day > to)
                break;
            if (s.day >= from)
                result.commissions += s.commission;
            sold += s.shares;
        }
        const long long held = l.shares - sold;
        if (held <= 0)
            continue;
        // What is still held at the end is costed at its purchase price plus its share of the
        // purchase commission, as ledger::CommissionShare gives it. It is valued at the last price
        // the session walk left for the company.
        const Grosze cost = ledger::ValueOf(held, l.price) +
                            ledger::CommissionShare(l.commission, l.shares, sold, held);
        result.unrealised += ToGrosze(double(held) * lastPrice[std::size_t(l.company)]) - cost;
    }
    return result;
}

QString Percent(std::optional<double> fraction) {
    // Two decimals with a '.' whatever the locale; a missing or non-finite value gives an empty
    // field.
    if (!fraction || !std::isfinite(*fraction))
        return {};
    return QString::number(*fraction * 100, 'f', 2);
}

std::vector<Figure> Figures(const Result& r, const QString& indexName) {
    // Missing or non-finite figures show as "—".
    auto percent = [](std::optional<double> f) {
        return f && std::isfinite(*f) ? platform::FormatFixed(*f * 100, 2) + QStringLiteral(" %")
                                      : QStringLiteral("—");
    };
    auto zloty = [](Grosze g) { return platform::FormatZloty(FromGrosze(g)); };
    std::vector<Figure> f;
    f.push_back({QStringLiteral("Od"), history::DateText(r.from)});
    f.push_back({QStringLiteral("Do"), history::DateText(r.to)});
    // A result without sessions shows only the range and a note.
    if (r.empty()) {
        f.push_back({QStringLiteral("Wynik"), QStringLiteral("brak sesji w wybranym okresie")});
        return f;
    }
    f.push_back({QStringLiteral("Wartość początkowa"), platform::FormatZloty(r.startValue)});
    f.push_back({QStringLiteral("Wartość końcowa"), platform::FormatZloty(r.endValue)});
    f.push_back({QStringLiteral("Stopa zwrotu ważona czasem (TWR)"), percent(r.twr)});
    f.push_back(
        {QStringLiteral("Stopa zwrotu ważona kapitałem (XIRR, w skali roku)"), percent(r.xirr)});
    f.push_back({QStringLiteral("Zwrot indeksu ") + indexName, percent(r.indexReturn)});
    f.push_back({QStringLiteral("Różnica (portfel - indeks)"),
                 r.difference
                     ? platform::FormatFixed(*r.difference * 100, 2) + QStringLiteral(" pkt proc.")
                     : QStringLiteral("—")});
    f.push_back({QStringLiteral("Największy spadek"), percent(r.drawdown.depth)});
    // The peak and trough dates appear only when there was a fall.
    if (r.drawdown.depth < 0) {
        f.push_back({QStringLiteral("Szczyt przed spadkiem"), history::DateText(r.peak)});
        f.push_back({QStringLiteral("Dołek spadku"), history::DateText(r.trough)});
    }
    f.push_back({QStringLiteral("Zmienność w skali roku"), percent(r.volatility)});
    f.push_back({QStringLiteral("Zysk zrealizowany"), zloty(r.realised)});
    f.push_back({QStringLiteral("Zysk niezrealizowany"), zloty(r.unrealised)});
    f.push_back({QStringLiteral("Zapłacone prowizje"), zloty(r.commissions)});
    f.push_back({QStringLiteral("Podatek od zakończonych inwestycji"), zloty(r.tax)});
    if (!r.withoutPrices.isEmpty())
        f.push_back({QStringLiteral("Bez notowań (wycenione po cenie transakcji)"),
                     r.withoutPrices.join(QStringLiteral(", "))});
    return f;
}

// Twelve fields joined by ';': portfolio, from, to, start and end value, TWR, XIRR, index name,
// index return, drawdown, peak and trough. Fields a result lacks stay empty but keep their
// separators, so every line has the same columns. Dates are ISO and numbers use '.', whatever the
// locale.
QString CommandLine(const QString& wallet, const Result& r, const QString& index) {
    const QLatin1Char sep(';');
    auto day = [](QDate d) { return d.isValid() ? d.toString(Qt::ISODate) : QString(); };
    auto money = [](double v) { return QString::number(v, 'f', 2); };
    const bool any = !r.empty();
    const bool fell = any && r.drawdown.depth < 0;
    QString line =
        wallet + sep + day(r.from) + sep + day(r.to) + sep +
        (any ? money(r.startValue) : QString()) + sep + (any ? money(r.endValue) : QString()) +
        sep + (any ? Percent(r.twr) : QString()) + sep + Percent(r.xirr) + sep + index + sep +
        Percent(r.indexReturn) + sep + (any ? Percent(r.drawdown.depth) : QString()) + sep +
        (fell ? day(r.peak) : QString()) + sep + (fell ? day(r.trough) : QString());
    return line;
}

// One request in flight. FCalls owns it, so the callback's raw pointer stays valid until the
// callback itself erases it.
struct PriceLoader::Pending {
    QString name;
    platform::HttpCall call;
};

PriceLoader::PriceLoader(QChar separator, QObject* parent)
    : QObject(parent), FSeparator(separator) {}

PriceLoader::~PriceLoader() {
    // Outstanding calls are cancelled before the loader goes.
    cancel();
}

QString PriceLoader::Key(const QString& name, QDate from, QDate to) {
    // The cache key includes the range, so the same name over another range is fetched again.
    return from.toString(Qt::ISODate) + QLatin1Char('|') + to.toString(Qt::ISODate) +
           QLatin1Char('|') + name;
}

const Series* PriceLoader::series(const QString& name, QDate from, QDate to) const {
    const auto found = FCache.constFind(Key(name, from, to));
    return found == FCache.constEnd() ? nullptr : &*found;
}

void PriceLoader::cancel() {
    // A cancelled load emits no finished. Clearing FRunning also stops a running callback when
    // cancel is called from a progress slot.
    for (auto& p : FCalls)
        p->call.cancel();
    FCalls.clear();
    FQueue.clear();
    FActive = 0;
    FRunning = false;
}

void PriceLoader::load(const QStringList& names, QDate from, QDate to) {
    cancel();
    FFrom = from;
    FTo = to;
    FFailed.clear();
    FQueue.clear();
    // Names already cached for this range, repeated names and names beyond MaxNames are not
    // queued.
    for (const QString& name : names)
        if (!series(name, from, to) && !FQueue.contains(name) && FQueue.size() < MaxNames)
            FQueue << name;
    FTotal = int(FQueue.size());
    FDone = 0;
    FRunning = true;
    emit progress(0, FTotal);
    // With nothing to fetch, finished is emitted before load returns, so its receivers must be
    // connected beforehand.
    if (FQueue.isEmpty()) {
        FRunning = false;
        emit finished({});
        return;
    }
    // Up to Parallel requests start now, and each answer starts at most one more, so no more than
    // Parallel run at once.
    for (int i = 0; i < Parallel; ++i)
        startNext();
}

void PriceLoader::startNext() {
    if (FQueue.isEmpty())
        return;
    const QString name = FQueue.takeFirst();
    auto pending = std::make_unique<Pending>();
    pending->name = name;
    Pending* raw = pending.get();
    ++FActive;
    FCalls.push_back(std::move(pending));
    // The URL is built from FFrom and FTo, the range the answer is cached under.
    const QString url = feed::QuoteUrl(chart::PeriodQuery(chart::ConvertWalor(name), FFrom, FTo));
    raw->call = feed::GetAsync(url, this, [this, raw](const feed::FetchResult& result) {
        // The name is copied first because erasing the Pending destroys raw.
        const QString name = raw->name;
        std::erase_if(FCalls, [raw](const auto& p) { return p.get() == raw; });
        --FActive;
        if (result.ok)
            FCache.insert(Key(name, FFrom, FTo), ParseSeries(result.text, FSeparator));
        else
            FFailed << name;
        ++FDone;
        emit progress(FDone, FTotal);
        if (!FRunning)
            return; // cancelled from a progress slot
        // finished comes once, when the queue is empty and the last answer has arrived, and
        // carries the names that failed.
        if (FQueue.isEmpty() && FActive == 0) {
            FRunning = false;
            emit finished(FFailed);
            return;
        }
        startNext();
    });
}

CommandLineReport::CommandLineReport(const QString& dataFolder, const QStringList& arguments,
                                     QTextStream& out, QTextStream& err, QObject* parent)
    : QObject(parent), FFolder(dataFolder), FArguments(arguments), FOut(out), FErr(err) {}

std::optional<int> CommandLineReport::start() {
    // Accepts at most two arguments, each an ISO date of exactly ten characters no earlier than
    // Earliest(); the first is the start and the second the end. Returns 2 for bad dates, 1 when
    // the data cannot be opened, and nullopt when the report goes on asynchronously and ends by
    // emitting done.
    std::optional<QDate> from, to;
    bool bad = FArguments.size() > 2;
    for (int i = 0; i < FArguments.size() && i < 2; ++i) {
        const QDate d = QDate::fromString(FArguments.at(i), Qt::ISODate);
        if (!d.isValid() || d < Earliest() || FArguments.at(i).size() != 10)
            bad = true;
        (i == 0 ? from : to) = d;
    }
    // from and to are both set only with two arguments; a reversed range or one over MaxRangeDays
    // is refused.
    if (!bad && from && to && (*from > *to || from->daysTo(*to) > MaxRangeDays))
        bad = true;
    if (bad) {
        FErr << "Niepoprawne daty: " << FArguments.join(QLatin1Char(' '))
             << ". Użycie: tarvelio --wyniki [OD [DO]] (daty RRRR-MM-DD)\n";
        FErr.flush();
        return 2;
    }
    // Opened read-only, so the report never writes the data.
    const TDataBase db(FFolder, TDataBase::Mode::ReadOnly);
    if (!db.refusedText().isEmpty()) {
        FErr << db.refusedText() << '\n';
        FErr.flush();
        return 1;
    }
    std::vector<TWallet> wallets;
    for (int i = 1; i <= db.GetWalletCount(); ++i)
        wallets.push_back(db.GetWallet(i));
    const std::vector<TRecord> records = ledger::AllTransactions(db);
    const QSet<QString> open = ledger::OpenLotIds(db);
    // One book per portfolio and, last, one of all portfolios; FBooks.back() is that last one.
    for (const TWallet& w : wallets)
        FBooks.push_back(MakeBook(records, open, wallets, w.Name));
    FBooks.push_back(MakeBook(records, open, wallets, QString()));

    const QDate today = platform::Now().date();
    // Without dates, the range ends today and starts at the first purchase across all portfolios,
    // or today when there is none. A start after the end is pulled back to the end.
    FTo = to.value_or(today);
    FFrom = from.value_or(FirstDay(FBooks.back()).value_or(FTo));
    if (FFrom > FTo)
        FFrom = FTo;
    // The index comes first, then every company any book holds in its range, each named once.
    QStringList names{IndexNames.first()};
    for (const Book& b : FBooks) {
        const QDate start = from.value_or(FirstDay(b).value_or(FFrom));
        for (const QString& name : CompaniesHeld(b, std::max(start, FFrom), FTo))
            if (!names.contains(name))
                names << name;
    }
    FLoader = std::make_unique<PriceLoader>(platform::DetectSeparator());
    // A failed index ends the report with exit code 3 and prints nothing. Failed companies only
    // produce a warning, since Compute values them at their purchase prices.
    connect(FLoader.get(), &PriceLoader::finished, this, [this](const QStringList& failed) {
        if (failed.contains(IndexNames.first())) {
            FErr << "Brak odpowiedzi serwera notowań dla indeksu " << IndexNames.first() << ".\n";
            FErr.flush();
            emit done(3);
            return;
        }
        for (const QString& name : failed)
            FErr << "Brak notowań spółki " << name << ": wyceniono ją po cenie transakcji.\n";
        FErr.flush();
        print();
        emit done(0);
    });
    // Prices are fetched from FetchStart(FFrom) to FTo, and print looks them up with the same
    // range as the cache key, so both places must change together.
    FLoader->load(names, FetchStart(FFrom), FTo);
    return std::nullopt;
}

void CommandLineReport::print() {
    const QDate fetchFrom = FetchStart(FFrom);
    FOut << CommandHeader << '\n';
    for (const Book& b : FBooks) {
        Prices prices;
        // Each book gets only its own companies' series and the index.
        for (const QString& name : b.companies)
            if (const Series* s = FLoader->series(name, fetchFrom, FTo))
                prices.companies.insert(name, *s);
        if (const Series* s = FLoader->series(IndexNames.first(), fetchFrom, FTo))
            prices.index = *s;
        const QDate start = std::max(FFrom, FirstDay(b).value_or(FFrom));
        // Without dates, each book starts at its own first purchase; once a date is given, all
        // books share FFrom.
        const QDate from = FArguments.isEmpty() ? start : FFrom;
        const Result r = Compute(b, from, FTo, prices);
        FOut << CommandLine(b.wallet.isEmpty() ? history::AllWallets : b.wallet, r,
                            IndexNames.first())
             << '\n';
    }
    FOut.flush();
}

} // namespace performance
