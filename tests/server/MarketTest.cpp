/*
 * Tests the seeded synthetic Market and the code built on it: the session calendar, instrument
 * tables, price generation, the text answers made from a Market and a Moment, QuoteService's query
 * checks, ParseDay and the help web pages. Shared builds one Market with seed 7 on first use and
 * every test reads it. Prices are in hundredths and times in seconds after midnight, so At and
 * Moment name a point in a session. Most tests reach one figure by two routes and compare them: a
 * bar seen live and the same bar a day later, a list row and the trades behind it, or an archive
 * row and the period row of that day.
 */
#include "server/Market.h"
#include "server/Answers.h"
#include "server/Calendar.h"
#include "server/Service.h"
#include "server/WebPages.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <gtest/gtest.h>

using namespace market;

namespace {

const Market& Shared() {
    // A function-local static built on first call and never changed afterwards, so the tests'
    // order does not matter; a Market made with the same seed gives the same figures, as
    // SameSeedSameMarketOtherSeedOtherPrices checks.
    static const Market market(7);
    return market;
}

// Friday 15 March 2024: a session day between two others.
const QDate Friday(2024, 3, 15);
const QDate Thursday(2024, 3, 14);

// At(Friday, 13, 37, 21) gives cutoff 46800 + 2220 + 21 = 49041.
Moment At(QDate day, int hour, int minute, int second = 0) {
    return Moment{day, hour * 3600 + minute * 60 + second};
}

QList<QByteArray> Lines(const QByteArray& answer) {
    QList<QByteArray> lines = answer.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the final line break
    return lines;
}

// Only blanks are removed, so two names that differ only by spaces count as duplicates.
QByteArray CompactName(const char* name) {
    return QByteArray(name).replace(" ", "");
}

// Returns -1 when nothing matches or the match is an index; IndexNumber does the reverse for
// companies.
int CompanyNumber(const Market& market, const char* name) {
    const auto found = market.find(QString::fromLatin1(name));
    return found && !found->isIndex ? found->number : -1;
}

int IndexNumber(const Market& market, const char* name) {
    const auto found = market.find(QString::fromLatin1(name));
    return found && found->isIndex ? found->number : -1;
}

// The day's bar as its trades make it.
Bar Aggregate(const std::vector<Tick>& ticks) {
    // Needs at least one tick, since front and back are read unchecked; open and close come from
    // the first and last trades, the extremes from all values, and volumes are summed.
    Bar bar;
    bar.open = ticks.front().value;
    bar.close = ticks.back().value;
    bar.low = bar.high = bar.open;
    for (const Tick& t : ticks) {
        bar.low = std::min(bar.low, t.value);
        bar.high = std::max(bar.high, t.value);
        bar.volume += t.volume;
    }
    return bar;
}

// The day is not compared, only the four prices and the volume.
void ExpectSameBar(const Bar& expected, const Bar& actual, const std::string& what) {
    EXPECT_EQ(expected.open, actual.open) << what;
    EXPECT_EQ(expected.low, actual.low) << what;
    EXPECT_EQ(expected.high, actual.high) << what;
    EXPECT_EQ(expected.close, actual.close) << what;
    EXPECT_EQ(expected.volume, actual.volume) << what;
}

// --- calendar ---------------------------------------------------------------------------------

TEST(Calendar, SessionDays) {
    // Weekends and fixed and movable holidays are closed, and so are the days before the first
    // session with data; the cases within one year check that movable feasts are worked out per
    // year rather than taken from a fixed list.
    const struct {
        QDate day;
        bool session;
    } cases[] = {
        {QDate(2024, 3, 15), true},   // Friday
        {QDate(2024, 3, 16), false},  // Saturday
        {QDate(2024, 3, 17), false},  // Sunday
        {QDate(2024, 5, 3), false},   // Constitution Day
        {QDate(2024, 12, 24), false}, // Christmas Eve
        {QDate(2023, 11, 1), false},  // All Saints
        {QDate(2024, 1, 2), true},    // the day after New Year
        {QDate(2000, 11, 16), false}, // before the data start
        {QDate(2000, 11, 17), true},  // the first session with data
        {QDate(2026, 4, 3), false},   // Good Friday 2026
        {QDate(2026, 4, 6), false},   // Easter Monday 2026
        {QDate(2026, 6, 4), false},   // Corpus Christi 2026
        {QDate(2026, 4, 2), true},    // a day a fixed list of 2010 called closed
        {QDate(2026, 6, 3), true},    // another one
        {QDate(2026, 1, 6), false},   // Epiphany
        {QDate(2010, 1, 6), true},    // not yet a holiday
    };
    // Each failure is labelled with its day in ISO form.
    for (const auto& c : cases)
        EXPECT_EQ(IsSessionDay(c.day), c.session) << c.day.toString(Qt::ISODate).toStdString();
}

TEST(Calendar, PreviousTradingDaySkipsWeekendsAndClosedDays) {
    // The nearest earlier session day, skipping weekends and any run of holidays.
    const struct {
        QDate day;
        QDate previous;
    } cases[] = {
        {QDate(2024, 3, 18), QDate(2024, 3, 15)}, // Monday -> Friday
        {QDate(2024, 5, 6), QDate(2024, 5, 2)},   // over 3 May and the weekend
        {QDate(2024, 12, 27), QDate(2024, 12, 23)},
        {QDate(2024, 1, 2), QDate(2023, 12, 29)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PreviousTradingDay(c.day), c.previous);
}

TEST(Calendar, NoSessionIsSimulatedOnAClosedDay) {
    // The closed days of the Easter week must be missing from bars, from the period answer and
    // from both archive answers, for a company and an index alike.
    const Market& market = Shared();
    // Easter week 2026, seen from the Friday after it.
    const Moment moment = At(QDate(2026, 4, 10), 18, 0);
    const QDate from(2026, 3, 30);
    const QDate to(2026, 4, 10);
    const QList<QDate> sessions{QDate(2026, 3, 30), QDate(2026, 3, 31), QDate(2026, 4, 1),
                                QDate(2026, 4, 2),  QDate(2026, 4, 7),  QDate(2026, 4, 8),
                                QDate(2026, 4, 9),  QDate(2026, 4, 10)};
    for (const char* name : {"PKOBP", "WIG20"}) {
        const Instrument instrument = *market.find(QString::fromLatin1(name));
        QList<QDate> days;
        for (const Bar& bar : market.bars(instrument, from, to, moment))
            days << bar.day;
        EXPECT_EQ(days, sessions) << name;
        // The period answer is checked by whether each day's ISO text appears in it.
        const QByteArray period = PeriodAnswer(market, instrument, from, to, moment);
        EXPECT_FALSE(period.contains("2026-04-03")) << name;
        EXPECT_FALSE(period.contains("2026-04-06")) << name;
        EXPECT_TRUE(period.contains("2026-04-07")) << name;
    }
    const QDate goodFriday(2026, 4, 3);
    // A closed day's archive answers are empty rather than a copy of a neighbouring session.
    EXPECT_TRUE(ArchiveSharesAnswer(market, goodFriday, moment).isEmpty());
    EXPECT_TRUE(ArchiveIndicesAnswer(market, goodFriday, moment).isEmpty());
    EXPECT_EQ(PreviousTradingDay(QDate(2026, 4, 7)), QDate(2026, 4, 2));
    // On the closed day itself the market shows the last session.
    const Moment closed = MomentAt(QDateTime(goodFriday, QTime(12, 0)));
    // On a closed day MomentAt falls back to the previous session at EndOfDay.
    EXPECT_EQ(closed.day, QDate(2026, 4, 2));
    EXPECT_EQ(closed.cutoff, EndOfDay);
}

TEST(Calendar, MomentFollowsTheSessionHours) {
    // Pre-opening begins at 08:30; one second earlier the moment is still the previous session's
    // end. On weekends, holidays and Monday before the pre-opening the last session stays at
    // EndOfDay, and before the data begin there is no earlier session, so the moment is the
    // default one.
    const struct {
        QDateTime now;
        Moment expected;
    } cases[] = {
        {QDateTime(Friday, QTime(12, 0)), Moment{Friday, 12 * 3600}},
        {QDateTime(Friday, QTime(8, 30)), Moment{Friday, PreOpening}},
        {QDateTime(Friday, QTime(8, 29, 59)), Moment{Thursday, EndOfDay}},
        {QDateTime(Friday, QTime(23, 59, 59)), Moment{Friday, EndOfDay - 1}},
        {QDateTime(QDate(2024, 3, 16), QTime(12, 0)), Moment{Friday, EndOfDay}},
        {QDateTime(QDate(2024, 3, 18), QTime(7, 0)), Moment{Friday, EndOfDay}},
        {QDateTime(QDate(2024, 5, 3), QTime(12, 0)), Moment{QDate(2024, 5, 2), EndOfDay}},
        {QDateTime(QDate(2000, 11, 17), QTime(8, 0)), Moment{}},
        {QDateTime(QDate(1999, 1, 4), QTime(12, 0)), Moment{}},
    };
    for (const auto& c : cases) {
        const Moment moment = MomentAt(c.now);
        EXPECT_EQ(moment.day, c.expected.day) << c.now.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(moment.cutoff, c.expected.cutoff) << c.now.toString(Qt::ISODate).toStdString();
    }
}

// --- instruments ------------------------------------------------------------------------------

TEST(Instruments, ListsHaveTheirSizes) {
    const Market& market = Shared();
    // List numbers are fixed identifiers: 13 holds every company, 3 and 50 share it out between
    // them, and 4 is a list with no members.
    EXPECT_EQ(market.companyList(0).size(), 20u);  // WIG20
    EXPECT_EQ(market.companyList(23).size(), 30u); // WIG30
    EXPECT_EQ(market.companyList(1).size(), 40u);  // mWIG40
    EXPECT_EQ(market.companyList(2).size(), 80u);  // sWIG80
    EXPECT_GE(market.companyList(22).size(), 15u); // RESPECT
    EXPECT_GE(market.companyList(50).size(), 20u); // NewConnect
    EXPECT_EQ(market.companyList(13).size(), std::size_t(market.companyCount()));
    // The sizes of lists 3 and 50 add up to list 13's size.
    EXPECT_EQ(market.companyList(3).size() + market.companyList(50).size(),
              market.companyList(13).size()); // WIG: everything but NewConnect
    EXPECT_GT(market.companyList(3).size(), 140u);
    EXPECT_TRUE(market.companyList(4).empty());
    // WIG30 holds all of WIG20.
    for (const int c : market.companyList(0))
        EXPECT_NE(std::find(market.companyList(23).begin(), market.companyList(23).end(), c),
                  market.companyList(23).end());
}

TEST(Instruments, NamesAreUniqueSafeAndSorted) {
    const Market& market = Shared();
    QSet<QByteArray> names;
    QSet<QByteArray> tickers;
    int withBlanks = 0;
    // Across all companies, names are unique even with blanks removed, tickers are unique, prices
    // are positive and the name characters are limited to capitals, digits, blank and hyphen.
    for (int c = 0; c < market.companyCount(); ++c) {
        const QByteArray name = market.company(c).name;
        EXPECT_FALSE(names.contains(CompactName(name))) << name.constData();
        EXPECT_FALSE(tickers.contains(market.company(c).ticker)) << market.company(c).ticker;
        names.insert(CompactName(name));
        tickers.insert(market.company(c).ticker);
        withBlanks += name.contains(' ');
        // The program turns "." into "," and sends names in a query: none of these inside.
        for (const char ch : name)
            EXPECT_TRUE(QByteArrayView("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 -").contains(ch))
                << name.constData();
        EXPECT_GT(market.company(c).price, 0);
    }
    // At least five names contain blanks, so the blank-ignoring lookup in find has something to
    // work on.
    EXPECT_GE(withBlanks, 5);
    // Every list is ordered by raw name bytes, so a blank sorts before a hyphen, a hyphen before
    // digits and digits before letters.
    for (const int list : {0, 1, 2, 3, 13, 22, 23, 50}) {
        const auto& members = market.companyList(list);
        EXPECT_TRUE(std::is_sorted(members.begin(), members.end(), [&](int a, int b) {
            return QByteArray(market.company(a).name) < QByteArray(market.company(b).name);
        })) << list;
    }
}

TEST(Instruments, KnownCompaniesAndIndicesAreThere) {
    const Market& market = Shared();
    for (const char* name :
         {"PKOBP", "PZU", "KGHM", "PEKAO", "ORLEN", "CD PROJEKT", "LPP", "ALLEGRO", "DINOPL"}) {
        // Each name resolves to a company whose table name is the same text and which belongs to
        // list 0.
        const int c = CompanyNumber(market, name);
        ASSERT_GE(c, 0) << name;
        EXPECT_STREQ(market.company(c).name, name);
        const auto& wig20 = market.companyList(0);
        EXPECT_NE(std::find(wig20.begin(), wig20.end(), c), wig20.end()) << name;
    }
    for (const char* name : {"WIG20",      "WIG30",      "mWIG40",     "sWIG80",     "WIG",
                             "NCIndex",    "RESPECT",    "WIG-Ukrain", "WIG-SUROWC", "WIG-BUDOW",
                             "WIG-INFO",   "TECHWIG",    "WIG-BANKI",  "WIG-MEDIA",  "WIG-PALIWA",
                             "WIG-SPOZYW", "WIG-TELKOM", "WIG-DEWEL",  "WIG-CHEMIA", "WIG-ENERG"}) {
        // Each index name resolves to an index with the same table name and at least one
        // constituent.
        const int i = IndexNumber(market, name);
        ASSERT_GE(i, 0) << name;
        EXPECT_STREQ(market.index(i).name, name);
        EXPECT_FALSE(market.constituents(i).empty()) << name;
    }
}

TEST(Market, FindIgnoresBlanksAndCase) {
    const Market& market = Shared();
    const int cdr = CompanyNumber(market, "CD PROJEKT");
    // Blanks anywhere and letter case are ignored when matching names.
    for (const char* name : {"CDPROJEKT", "cd projekt", " CD  PROJEKT "})
        EXPECT_EQ(CompanyNumber(market, name), cdr) << name;
    EXPECT_EQ(IndexNumber(market, "wig-spozyw"), IndexNumber(market, "WIG-SPOZYW"));
    // An unknown name and an empty name find nothing.
    EXPECT_FALSE(market.find(u"NIEMA").has_value());
    EXPECT_FALSE(market.find(u"").has_value());
    EXPECT_FALSE(market.find(u"WIG-spożywczy").has_value()); // the program sends "WIG-SPOZYW"
}

// --- prices -----------------------------------------------------------------------------------

TEST(Market, PricesMatchTheTableInMid2025AndStayPlausible) {
    const Market& market = Shared();
    for (int c = 0; c < market.companyCount(); ++c) {
        const CompanyInfo& info = market.company(c);
        // The table price is in whole units and closes are in hundredths, hence the factor 100.
        const double typical = info.price * 100;
        // The generated path must pass within 0.5 % plus one hundredth of the table price on the
        // anchor day checked here.
        EXPECT_NEAR(double(market.close(c, QDate(2025, 6, 30))), typical, typical * 0.005 + 1)
            << info.name;
        // Steps of 29 days land on every weekday over time, including closed days, so close must
        // give a value for any day, always within a factor of 200 of the table price.
        for (QDate day = DataStart(); day < QDate(2026, 1, 1); day = day.addDays(29)) {
            const qint64 price = market.close(c, day);
            EXPECT_GT(price, typical / 200) << info.name << " " << day.toString().toStdString();
            EXPECT_LT(price, typical * 200) << info.name << " " << day.toString().toStdString();
        }
        // A session's change stays within the exchange's usual range.
        const auto bars = market.bars(Instrument{false, c}, QDate(2023, 1, 1), QDate(2023, 12, 31),
                                      Moment{QDate(2024, 1, 2), EndOfDay});
        // Between consecutive sessions a close moves by less than 25 %.
        for (std::size_t k = 1; k < bars.size(); ++k)
            EXPECT_LT(std::abs(double(bars[k].close) / double(bars[k - 1].close) - 1), 0.25)
                << info.name;
    }
}

TEST(Market, BarsCoverSessionDaysOnly) {
    const Market& market = Shared();
    // Friday noon, so a range that reaches far into the future ends with Friday's partial bar.
    const Moment moment = At(Friday, 12, 0);
    for (const char* name : {"PKOBP", "LPP", "CREEPY JAR", "SFINKS"}) {
        const auto bars = market.bars(Instrument{false, CompanyNumber(market, name)},
                                      QDate(2023, 1, 1), QDate(2030, 1, 1), moment);
        ASSERT_FALSE(bars.empty()) << name;
        // The range opens on a holiday, so the first bar is the next session.
        EXPECT_EQ(bars.front().day, QDate(2023, 1, 2)) << name;
        EXPECT_EQ(bars.back().day, Friday) << name; // nothing after the current session
        for (std::size_t k = 0; k < bars.size(); ++k) {
            const Bar& b = bars[k];
            EXPECT_TRUE(IsSessionDay(b.day)) << name;
            // Each bar keeps low at or below open and close, high at or above them, positive
            // prices and volume, and days strictly increasing.
            EXPECT_LE(b.low, std::min(b.open, b.close)) << name;
            EXPECT_GE(b.high, std::max(b.open, b.close)) << name;
            EXPECT_GT(b.low, 0) << name;
            EXPECT_GT(b.volume, 0) << name;
            if (k > 0) {
                EXPECT_LT(bars[k - 1].day, b.day);
            }
        }
    }
    const Instrument pko{false, CompanyNumber(market, "PKOBP")};
    // Around DataStart: a range ending the day before holds nothing, and one ending on it holds a
    // single bar.
    EXPECT_TRUE(market.bars(pko, QDate(1999, 1, 1), QDate(2000, 11, 16), moment).empty());
    EXPECT_EQ(market.bars(pko, QDate(1999, 1, 1), QDate(2000, 11, 17), moment).size(), 1u);
    EXPECT_TRUE(market.bars(pko, Friday, Thursday, moment).empty()); // start after end
}

TEST(Market, TradesOfAWholeDayMakeItsBar) {
    const Market& market = Shared();
    for (const QDate day : {QDate(2001, 3, 1), QDate(2015, 7, 10), Thursday}) {
        // afterwards sees the day closed at EndOfDay and nextDay sees it as history from the
        // following noon; both bars and the sum of the day's trades must agree.
        const Moment afterwards{day, EndOfDay};
        const Moment nextDay = At(day.addDays(1), 12, 0);
        for (int c = 0; c < market.companyCount(); ++c) {
            const Instrument company{false, c};
            const auto ticks = market.ticks(company, afterwards);
            ASSERT_FALSE(ticks.empty()) << market.company(c).name; // every company trades
            const auto live = market.bar(company, day, afterwards);
            const auto past = market.bar(company, day, nextDay);
            ASSERT_TRUE(live && past);
            const std::string what =
                std::string(market.company(c).name) + " " + day.toString(Qt::ISODate).toStdString();
            // The historical bar equals the aggregate of the trades, and the live bar equals the
            // historical one.
            ExpectSameBar(*past, Aggregate(ticks), what);
            ExpectSameBar(*past, *live, what);
            for (std::size_t k = 1; k < ticks.size(); ++k)
                ASSERT_LE(ticks[k - 1].time, ticks[k].time) << what;
            // Trades lie between Opening and LastTrade and come in time order.
            EXPECT_GE(ticks.front().time, Opening) << what;
            EXPECT_LE(ticks.back().time, LastTrade) << what;
        }
    }
}

TEST(Market, ListRowAgreesWithTheTradesSoFar) {
    const Market& market = Shared();
    // 11:00 on Friday, when some companies have not yet traded.
    const Moment moment = At(Friday, 11, 0);
    int untraded = 0;
    for (int c = 0; c < market.companyCount(); ++c) {
        const Instrument company{false, c};
        const CompanyQuote q = market.companyQuote(c, moment);
        const auto ticks = market.ticks(company, moment);
        const std::string what = market.company(c).name;
        // The reference is Thursday's close even before a company trades, and the trade count
        // equals the number of ticks so far.
        EXPECT_EQ(q.reference, market.close(c, Thursday)) << what;
        EXPECT_EQ(q.trades, int(ticks.size())) << what;
        // A company that has not traded has no bar for the day yet.
        if (ticks.empty()) {
            ++untraded;
            EXPECT_FALSE(market.bar(company, Friday, moment).has_value()) << what;
            continue;
        }
        EXPECT_LE(ticks.back().time, moment.cutoff) << what;
        const Bar sofar = Aggregate(ticks);
        EXPECT_EQ(q.open, sofar.open) << what;
        EXPECT_EQ(q.low, sofar.low) << what;
        EXPECT_EQ(q.high, sofar.high) << what;
        EXPECT_EQ(q.last, sofar.close) << what;
        EXPECT_EQ(q.volume, sofar.volume) << what;
        EXPECT_EQ(q.lastTime, ticks.back().time) << what;
        EXPECT_EQ(q.lastVolume, ticks.back().volume) << what;
        // Turnover is price in hundredths times volume, summed over the trades in a qint64.
        qint64 turnover = 0;
        for (const Tick& t : ticks)
            turnover += t.value * t.volume;
        EXPECT_EQ(q.turnover, turnover) << what;
        // Today's row of the period series is the list row.
        const auto today = market.bar(company, Friday, moment);
        ASSERT_TRUE(today.has_value()) << what;
        ExpectSameBar(sofar, *today, what);
    }
    // Some companies are untraded, but fewer than a quarter of them.
    EXPECT_GT(untraded, 0); // some small companies have not traded by 11:00
    EXPECT_LT(untraded, market.companyCount() / 4);
}

TEST(Market, IndexMovesBetweenItsCompanies) {
    const Market& market = Shared();
    const Moment moment = At(Friday, 14, 0);
    for (const char* name : {"WIG20", "mWIG40", "WIG", "WIG-BANKI", "NCIndex"}) {
        const int i = IndexNumber(market, name);
        // Daily bars up to Thursday, seen at Friday 14:00.
        const auto indexBars =
            market.bars(Instrument{true, i}, QDate(2023, 6, 1), Thursday, moment);
        std::vector<std::vector<Bar>> members;
        for (const int c : market.constituents(i))
            members.push_back(
                market.bars(Instrument{false, c}, QDate(2023, 6, 1), Thursday, moment));
        // More than 150 sessions, so many daily changes are checked.
        ASSERT_GT(indexBars.size(), 150u);
        for (std::size_t k = 1; k < indexBars.size(); ++k) {
            // The index's daily change must lie between its members' smallest and largest changes,
            // within 1e-4, as any positive weighted average of their moves would.
            const double change = double(indexBars[k].close) / double(indexBars[k - 1].close);
            double lowest = 1e9;
            double highest = -1e9;
            for (const auto& bars : members) {
                // Every member has a bar on each day the index has one.
                ASSERT_EQ(bars.size(), indexBars.size());
                const double r = double(bars[k].close) / double(bars[k - 1].close);
                lowest = std::min(lowest, r);
                highest = std::max(highest, r);
            }
            EXPECT_GE(change, lowest - 1e-4) << name << " " << k;
            EXPECT_LE(change, highest + 1e-4) << name << " " << k;
        }
        // The current value against the reference too.
        const IndexQuote q = market.indexQuote(i, moment);
        double lowest = 1e9;
        double highest = -1e9;
        for (const int c : market.constituents(i)) {
            const CompanyQuote cq = market.companyQuote(c, moment);
            // A member that has not traded counts as unchanged, its reference standing in for the
            // last price.
            const double r = double(cq.trades ? cq.last : cq.reference) / double(cq.reference);
            lowest = std::min(lowest, r);
            highest = std::max(highest, r);
        }
        EXPECT_GE(double(q.value) / double(q.reference), lowest - 1e-4) << name;
        EXPECT_LE(double(q.value) / double(q.reference), highest + 1e-4) << name;
        // The index's reference is its last historical close.
        EXPECT_EQ(q.reference, indexBars.back().close) << name;
    }
}

TEST(Market, IndexDayKeepsItsOpenAndCloseWhenItBecomesHistory) {
    const Market& market = Shared();
    for (int i = 0; i < market.indexCount(); ++i) {
        const Instrument index{true, i};
        // Thursday seen at its own end and from Friday noon must keep open, close and volume; low
        // and high are only bounded here and checked against the publications in the next test.
        const auto live = market.bar(index, Thursday, Moment{Thursday, EndOfDay});
        const auto past = market.bar(index, Thursday, At(Friday, 12, 0));
        ASSERT_TRUE(live && past) << market.index(i).name;
        EXPECT_EQ(live->open, past->open) << market.index(i).name;
        EXPECT_EQ(live->close, past->close) << market.index(i).name;
        EXPECT_EQ(live->volume, past->volume) << market.index(i).name;
        for (const Bar& b : {*live, *past}) {
            EXPECT_LE(b.low, std::min(b.open, b.close)) << market.index(i).name;
            EXPECT_GE(b.high, std::max(b.open, b.close)) << market.index(i).name;
        }
        // The list's value after the session is the last publication.
        const IndexQuote q = market.indexQuote(i, Moment{Thursday, EndOfDay});
        // After the session the listed value is the close, stamped Closing.
        EXPECT_EQ(q.value, live->close);
        EXPECT_EQ(q.lastTime, Closing);
        EXPECT_EQ(q.openedPercent, 10000); // every company traded
    }
}

TEST(Market, APastIndexDayKeepsTheExtremesOfItsPublications) {
    const Market& market = Shared();
    const QDate monday(2024, 3, 11);
    for (const char* name : {"WIG20", "WIG-BANKI", "sWIG80"}) {
        const Instrument index{true, IndexNumber(market, name)};
        for (const QDate day : {monday, Thursday}) {
            SCOPED_TRACE(std::string(name) + " " + day.toString(Qt::ISODate).toStdString());
            // What the day's intraday answer published, and its bar that evening.
            const Moment evening{day, EndOfDay};
            // An index's ticks are its publications during the session.
            const std::vector<Tick> published = market.ticks(index, evening);
            ASSERT_FALSE(published.empty());
            const auto [lowest, highest] =
                std::minmax_element(published.begin(), published.end(),
                                    [](const Tick& a, const Tick& b) { return a.value < b.value; });
            // The evening bar's low and high are exactly the lowest and highest published values.
            const auto live = market.bar(index, day, evening);
            ASSERT_TRUE(live);
            EXPECT_EQ(live->low, lowest->value);
            EXPECT_EQ(live->high, highest->value);
            // Days later, alone and within a period, the day is the same bar.
            for (const Moment later : {At(Friday, 12, 0), Moment{Friday, EndOfDay},
                                       Moment{Friday.addDays(3), EndOfDay}}) {
                // Friday noon, Friday's end and the Monday after all see the day as history with
                // the same extremes and the same open and close.
                const auto past = market.bar(index, day, later);
                ASSERT_TRUE(past);
                EXPECT_EQ(past->low, lowest->value);
                EXPECT_EQ(past->high, highest->value);
                EXPECT_EQ(past->open, live->open);
                EXPECT_EQ(past->close, live->close);
                // Inside a period series the day's row must carry the same extremes as the
                // single-day bar.
                const auto period = market.bars(index, monday.addDays(-7), Friday, later);
                const auto same = std::find_if(period.begin(), period.end(),
                                               [&](const Bar& b) { return b.day == day; });
                ASSERT_NE(same, period.end());
                EXPECT_EQ(same->low, lowest->value);
                EXPECT_EQ(same->high, highest->value);
            }
        }
    }
}

TEST(Market, PreOpeningShowsTheoreticalPricesOnly) {
    const Market& market = Shared();
    // 08:45 is within the pre-opening and 17:30 is after the last trade.
    const Moment preOpening = At(Friday, 8, 45);
    const Moment later = At(Friday, 17, 30);
    int auctions = 0;
    for (int c = 0; c < market.companyCount(); ++c) {
        const CompanyQuote q = market.companyQuote(c, preOpening);
        EXPECT_EQ(q.trades, 0);
        EXPECT_EQ(q.reference, market.close(c, Thursday));
        const auto ticks = market.ticks(Instrument{false, c}, later);
        // A company whose first trade is at Opening had an opening auction, and its theoretical
        // price in the pre-opening equals that trade's price; the others show 0, and after the
        // session every company shows 0.
        if (ticks.front().time == Opening) {
            ++auctions;
            EXPECT_EQ(q.theoreticalOpen, ticks.front().value) << market.company(c).name;
        } else {
            EXPECT_EQ(q.theoreticalOpen, 0) << market.company(c).name;
        }
        EXPECT_EQ(market.companyQuote(c, later).theoreticalOpen, 0);
    }
    // More than 60 companies open in an auction.
    EXPECT_GT(auctions, 60);
    for (int i = 0; i < market.indexCount(); ++i) {
        // In the pre-opening an index is not published, its value equals its reference, its
        // theoretical value equals the day's open, and it has no intraday ticks.
        const IndexQuote q = market.indexQuote(i, preOpening);
        EXPECT_FALSE(q.published);
        EXPECT_EQ(q.value, q.reference);
        EXPECT_EQ(q.theoretical, market.bar(Instrument{true, i}, Friday, later)->open);
        EXPECT_TRUE(market.ticks(Instrument{true, i}, preOpening).empty());
    }
}

TEST(Market, SameSeedSameMarketOtherSeedOtherPrices) {
    const Market again(7);
    const Market other(8);
    const Moment moment = At(Friday, 12, 0);
    const Instrument kghm{false, CompanyNumber(Shared(), "KGHM")};
    // The same seed gives byte-identical answers of every kind; seed 8 gives another list 0 and
    // another past close.
    EXPECT_EQ(CompanyListAnswer(again, 13, moment), CompanyListAnswer(Shared(), 13, moment));
    EXPECT_EQ(IndexListAnswer(again, moment), IndexListAnswer(Shared(), moment));
    EXPECT_EQ(PeriodAnswer(again, kghm, QDate(2010, 1, 1), Friday, moment),
              PeriodAnswer(Shared(), kghm, QDate(2010, 1, 1), Friday, moment));
    EXPECT_EQ(IntradayAnswer(again, kghm, moment), IntradayAnswer(Shared(), kghm, moment));
    EXPECT_NE(CompanyListAnswer(other, 0, moment), CompanyListAnswer(Shared(), 0, moment));
    EXPECT_NE(other.close(kghm.number, QDate(2010, 1, 4)),
              Shared().close(kghm.number, QDate(2010, 1, 4)));
}

// --- answer texts -----------------------------------------------------------------------------

TEST(Answers, NumberAndTimeTexts) {
    // Hundredths are written with a comma and two decimals, with a minus sign for negatives.
    const struct {
        qint64 hundredths;
        const char* text;
    } decimals[] = {{0, "0,00"},   {5, "0,05"},         {-83, "-0,83"},
                    {100, "1,00"}, {123456, "1234,56"}, {-100000, "-1000,00"}};
    for (const auto& c : decimals)
        EXPECT_EQ(Decimal(c.hundredths), QByteArray(c.text));
    // Seconds after midnight become zero-padded hh:mm:ss.
    EXPECT_EQ(TimeOfDay(9 * 3600 + 5 * 60 + 7), QByteArray("09:05:07"));
    EXPECT_EQ(TimeOfDay(17 * 3600), QByteArray("17:00:00"));
    // The change of value against reference in percent, to two places: 2/3 - 1 = -33.333 % becomes
    // -33,33, 100005/100000 gives 0.005 %, shown as 0,01, and a zero reference gives 0,00 instead
    // of a division by zero.
    const struct {
        qint64 value;
        qint64 reference;
        const char* text;
    } changes[] = {{10125, 10000, "1,25"},  {9917, 10000, "-0,83"}, {10000, 10000, "0,00"},
                   {110, 100, "10,00"},     {2, 3, "-33,33"},       {100, 0, "0,00"},
                   {100005, 100000, "0,01"}};
    for (const auto& c : changes)
        EXPECT_EQ(ChangePercent(c.value, c.reference), QByteArray(c.text))
            << c.value << "/" << c.reference;
}

TEST(Answers, CompanyListHas21LinesPerCompany) {
    const Market& market = Shared();
    const Moment moment = At(Friday, 12, 0);
    // An optional minus, digits, a comma and exactly two digits.
    static const QRegularExpression number(QStringLiteral("^-?\\d+,\\d\\d$"));
    static const QRegularExpression count(QStringLiteral("^\\d+$"));
    static const QRegularExpression time(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"));
    for (const int list : {0, 1, 2, 3, 13, 22, 23, 50}) {
        const auto lines = Lines(CompanyListAnswer(market, list, moment));
        const auto& companies = market.companyList(list);
        // 21 lines per company, in the list's order.
        ASSERT_EQ(lines.size(), qsizetype(companies.size()) * 21) << list;
        for (std::size_t r = 0; r < companies.size(); ++r) {
            // Fields: 0 name, 1 ticker, 2 last trade time, 3 theoretical price, 4 reference, 5 to
            // 7 open, low and high, 8 last, 9 change, 10 last volume, 11 volume and 12 a decimal
            // figure; 13 to 20 are empty.
            const auto record = lines.mid(qsizetype(r) * 21, 21);
            EXPECT_EQ(record[0], QByteArray(market.company(companies[r]).name));
            EXPECT_EQ(record[1], QByteArray(market.company(companies[r]).ticker));
            EXPECT_EQ(record[3], "0,00"); // no theoretical price during the session
            for (const int k : {4, 12})
                EXPECT_TRUE(number.match(QString::fromLatin1(record[k])).hasMatch());
            EXPECT_TRUE(count.match(QString::fromLatin1(record[11])).hasMatch());
            // A company without trades shows "-" in every trade field.
            if (record[8] == "-") {
                for (const int k : {2, 5, 6, 7, 9, 10})
                    EXPECT_EQ(record[k], "-");
            } else {
                EXPECT_TRUE(time.match(QString::fromLatin1(record[2])).hasMatch());
                for (const int k : {5, 6, 7, 8, 9})
                    EXPECT_TRUE(number.match(QString::fromLatin1(record[k])).hasMatch())
                        << record[k].constData();
                EXPECT_TRUE(count.match(QString::fromLatin1(record[10])).hasMatch());
            }
            for (int k = 13; k < 21; ++k)
                EXPECT_TRUE(record[k].isEmpty());
        }
    }
}

TEST(Answers, CompaniesWithoutTradesShowDashes) {
    const Market& market = Shared();
    // At 09:00:00 only the opening auctions have traded; during the pre-opening nothing has.
    for (const Moment moment : {At(Friday, 9, 0), At(Friday, 8, 40)}) {
        const auto lines = Lines(CompanyListAnswer(market, 13, moment));
        int dashed = 0;
        // Steps over whole 21-line records and stops before a partial one.
        for (qsizetype r = 0; r + 21 <= lines.size(); r += 21) {
            const auto record = lines.mid(r, 21);
            if (record[8] != "-")
                continue;
            ++dashed;
            for (const int k : {2, 5, 6, 7, 9, 10})
                EXPECT_EQ(record[k], "-") << record[0].constData();
            // An untraded record shows volume 0 and 0,00 in field 12, but the reference is still
            // given.
            EXPECT_EQ(record[11], "0");
            EXPECT_EQ(record[12], "0,00");
            EXPECT_NE(record[4], "-"); // the reference price is always known
        }
        EXPECT_GT(dashed, 0);
        // Before Opening nothing has traded, so every company is dashed.
        if (moment.cutoff < Opening) {
            EXPECT_EQ(dashed, market.companyCount());
        }
    }
}

TEST(Answers, IndexListHas11LinesPerIndex) {
    const Market& market = Shared();
    for (const Moment moment : {At(Friday, 12, 0), At(Friday, 8, 45)}) {
        const auto lines = Lines(IndexListAnswer(market, moment));
        // 11 lines per index, in index-number order.
        ASSERT_EQ(lines.size(), market.indexCount() * 11);
        for (int i = 0; i < market.indexCount(); ++i) {
            const auto record = lines.mid(i * 11, 11);
            EXPECT_EQ(record[0], QByteArray(market.index(i).name));
            // The publication time is "-" before Opening and, during the session, the moment
            // itself.
            EXPECT_EQ(record[1], moment.cutoff < Opening ? "-" : "12:00:00");
            // Field 2 is 0,00 during the session and something else in the pre-opening.
            EXPECT_EQ(record[2] == "0,00", moment.cutoff >= Opening);
            for (int k = 7; k < 11; ++k)
                EXPECT_TRUE(record[k].isEmpty());
        }
    }
    // The default Moment gives an empty answer.
    EXPECT_TRUE(IndexListAnswer(market, Moment{}).isEmpty());
}

TEST(Answers, LastPricesArePairsOfTheAllCompaniesList) {
    const Market& market = Shared();
    const Moment moment = At(Friday, 9, 30);
    const auto prices = Lines(LastPricesAnswer(market, moment));
    const auto all = Lines(CompanyListAnswer(market, 13, moment));
    // Two lines per company against 21 per record, so the sizes relate as prices times 21 equals
    // all times 2.
    ASSERT_EQ(prices.size() * 21, all.size() * 2);
    for (qsizetype k = 0; k < prices.size() / 2; ++k) {
        // The name and the last price field (8) of the same company.
        EXPECT_EQ(prices[2 * k], all[21 * k]);
        EXPECT_EQ(prices[2 * k + 1], all[21 * k + 8]);
    }
}

TEST(Answers, ArchiveRowEqualsThePeriodRowOfThatDay) {
    const Market& market = Shared();
    const Moment moment = At(Friday, 12, 0);
    for (const QDate day : {Thursday, QDate(2008, 10, 10), Friday}) {
        const auto shares = Lines(ArchiveSharesAnswer(market, day, moment));
        const auto indices = Lines(ArchiveIndicesAnswer(market, day, moment));
        // Six lines per instrument: the name, then the five values that follow the date in a
        // period row.
        ASSERT_EQ(indices.size(), market.indexCount() * 6);
        ASSERT_GT(shares.size(), 6 * 150);
        ASSERT_EQ(shares.size() % 6, 0);
        for (const auto* archive : {&shares, &indices}) {
            for (qsizetype r = 0; r < archive->size(); r += 6) {
                const QByteArray name = (*archive)[r];
                // Each archive row is checked against the one-day period answer for its name, so
                // find must resolve every archived name.
                const auto period = Lines(PeriodAnswer(
                    market, *market.find(QString::fromLatin1(name)), day, day, moment));
                ASSERT_EQ(period.size(), 6) << name.constData();
                EXPECT_EQ(period[0], day.toString(Qt::ISODate).toLatin1());
                EXPECT_EQ(period.mid(1), archive->mid(r + 1, 5)) << name.constData();
            }
        }
    }
    // A Saturday, the Monday after the moment's Friday and the day before the data begin all give
    // empty answers.
    EXPECT_TRUE(ArchiveSharesAnswer(market, QDate(2024, 3, 16), moment).isEmpty()); // Saturday
    EXPECT_TRUE(ArchiveSharesAnswer(market, QDate(2024, 3, 18), moment).isEmpty()); // future
    EXPECT_TRUE(ArchiveIndicesAnswer(market, QDate(2000, 11, 16), moment).isEmpty());
}

TEST(Answers, IntradayIsNewestFirstAndStartsWithTheLastPrice) {
    const Market& market = Shared();
    // A moment between trade times, cutoff 49041.
    const Moment moment = At(Friday, 13, 37, 21);
    // Each line is a time, a blank, a price and a trailing blank.
    static const QRegularExpression trade(
        QStringLiteral("^(\\d\\d:\\d\\d:\\d\\d) (\\d+,\\d\\d) $"));
    for (const char* name : {"PKOBP", "WIG20", "SANPL"}) {
        const Instrument instrument = *market.find(QString::fromLatin1(name));
        const auto lines = Lines(IntradayAnswer(market, instrument, moment));
        ASSERT_GT(lines.size(), 100) << name;
        // Starts above any real time, so the first comparison passes.
        QByteArray previous = "99:99:99";
        for (const QByteArray& line : lines) {
            const auto m = trade.match(QString::fromLatin1(line));
            ASSERT_TRUE(m.hasMatch()) << line.constData();
            // Times never increase down the answer: newest first.
            EXPECT_LE(m.captured(1).toLatin1(), previous);
            previous = m.captured(1).toLatin1();
        }
        EXPECT_LE(lines.front().left(8), QByteArray("13:37:21"));
        // The price is cut from after "hh:mm:ss " (9 characters) to just before the trailing
        // blank.
        const QByteArray last = lines.front().mid(9, lines.front().size() - 10);
        if (instrument.isIndex) {
            EXPECT_EQ(last, Decimal(market.indexQuote(instrument.number, moment).value));
            // An index's intraday answer reaches back to 09:00:00.
            EXPECT_EQ(lines.back().left(8), "09:00:00");
        } else {
            EXPECT_EQ(last, Decimal(market.companyQuote(instrument.number, moment).last));
        }
    }
    // In the pre-opening an index has no publications, so the answer is empty.
    EXPECT_TRUE(IntradayAnswer(market, Instrument{true, 0}, At(Friday, 8, 50)).isEmpty());
}

// --- the query --------------------------------------------------------------------------------

class ServiceTest : public ::testing::Test {
protected:
    // Friday noon; tests move the clock by assigning now, which the service reads through the
    // lambda on every answer.
    QDateTime now{Friday, QTime(12, 0)};
    // Declared after now, so now is set before the service is built.
    QuoteService service{Shared(), [this] { return now; }};

    // Builds Params from the pairs in the order given and passes them to the service.
    Reply ask(std::initializer_list<std::pair<const char*, std::string>> keys) {
        Params params;
        for (const auto& [key, value] : keys)
            params.emplace(key, value);
        return service.answer(params);
    }
};

TEST_F(ServiceTest, AnswersTheSevenRequestsAndRefusesTheRest) {
    // A 101-character name, which the service refuses.
    const std::string longName(101, 'A');
    // Well-formed queries that match nothing get status 200 with an empty body, and malformed ones
    // get 400. Among the rules shown: "p" is ignored, list 4 is refused, index -1 goes only with
    // version 8, a repeated key or two kinds of request are refused, and the compact date form is
    // refused here.
    const struct {
        std::initializer_list<std::pair<const char*, std::string>> keys;
        int status;
        bool empty;
    } cases[] = {
        {{{"version", "7"}, {"index", "0"}, {"p", "123"}}, 200, false},
        {{{"version", "7"}, {"index", "50"}}, 200, false},
        {{{"version", "7"}, {"index", "-2"}, {"p", "5"}}, 200, false},
        {{{"version", "8"}, {"index", "-1"}, {"p", "999999"}}, 200, false},
        {{{"name", "KGHM"}, {"date1", "2024-01-02"}, {"date2", "2024-03-15"}}, 200, false},
        {{{"name", "CD PROJEKT"}, {"date1", "2024-1-2"}, {"date2", "15.03.2024"}}, 200, false},
        {{{"name", "WIG-SPOZYW"}}, 200, false},
        {{{"date", "2024-03-14"}}, 200, false},
        {{{"indeksy", "1"}, {"date", "2024-03-14"}}, 200, false},
        // well formed, nothing there
        {{{"name", "NIEMA"}}, 200, true},
        {{{"name", "NIEMA"}, {"date1", "2024-01-02"}, {"date2", "2024-03-15"}}, 200, true},
        {{{"date", "2024-03-16"}}, 200, true}, // Saturday
        {{{"date", "2030-01-02"}}, 200, true},
        {{{"date", "1999-01-04"}}, 200, true},
        {{{"name", "KGHM"}, {"date1", "2024-03-15"}, {"date2", "2024-01-02"}}, 200, true},
        // malformed
        {{}, 400, true},
        {{{"p", "1"}}, 400, true},
        {{{"foo", "bar"}}, 400, true},
        {{{"version", "7"}}, 400, true},
        {{{"version", "7"}, {"index", "4"}}, 400, true},
        {{{"version", "7"}, {"index", "-1"}}, 400, true},
        {{{"version", "8"}, {"index", "0"}}, 400, true},
        {{{"version", "9"}, {"index", "0"}}, 400, true},
        {{{"version", "7"}, {"index", "abc"}}, 400, true},
        {{{"version", "7"}, {"index", "99999999999999999999"}}, 400, true},
        {{{"version", "7"}, {"index", "0"}, {"index", "1"}}, 400, true},
        {{{"version", "7"}, {"index", "0"}, {"name", "KGHM"}}, 400, true},
        {{{"name", ""}}, 400, true},
        {{{"name", longName}}, 400, true},
        {{{"name", "KGHM"}, {"date1", "2024-01-02"}}, 400, true},
        {{{"name", "KGHM"}, {"date1", "2024-13-02"}, {"date2", "2024-03-15"}}, 400, true},
        {{{"name", "KGHM"}, {"date1", "wczoraj"}, {"date2", "2024-03-15"}}, 400, true},
        {{{"date", "2024-02-30"}}, 400, true},
        {{{"date", "20240314"}}, 400, true},
        {{{"date", "99999-01-01"}}, 400, true},
        {{{"indeksy", "2"}, {"date", "2024-03-14"}}, 400, true},
        {{{"indeksy", "1"}}, 400, true},
    };
    for (const auto& c : cases) {
        std::string query;
        for (const auto& [key, value] : c.keys)
            query += std::string(key) + "=" + value.substr(0, 20) + "&";
        const Reply reply = ask(c.keys);
        EXPECT_EQ(reply.status, c.status) << query;
        EXPECT_EQ(reply.body.isEmpty(), c.empty) << query;
        // Every reply, errors included, declares windows-1250.
        EXPECT_EQ(reply.contentType, QByteArray("text/plain; charset=windows-1250")) << query;
    }
}

TEST_F(ServiceTest, AnswersFollowTheClock) {
    const Reply first = ask({{"version", "7"}, {"index", "0"}, {"p", "1"}});
    // Only p differs and the body does not, so p has no effect on the answer.
    EXPECT_EQ(ask({{"version", "7"}, {"index", "0"}, {"p", "2"}}).body, first.body);
    EXPECT_EQ(first.body, CompanyListAnswer(Shared(), 0, At(Friday, 12, 0)));
    // A minute later the moment moves and list 0 changes.
    now = now.addSecs(60);
    const Reply later = ask({{"version", "7"}, {"index", "0"}, {"p", "3"}});
    EXPECT_NE(later.body, first.body);
    EXPECT_EQ(later.body, CompanyListAnswer(Shared(), 0, At(Friday, 12, 1)));
    // Saturday shows Friday's close.
    now = QDateTime(QDate(2024, 3, 16), QTime(10, 0));
    // On Saturday the service answers as of Friday at EndOfDay.
    EXPECT_EQ(ask({{"version", "7"}, {"index", "0"}}).body,
              CompanyListAnswer(Shared(), 0, Moment{Friday, EndOfDay}));
}

TEST(ParseDay, AcceptsIsoAndPolishForms) {
    const struct {
        const char* text;
        QDate day;
    } cases[] = {
        {"2024-03-15", QDate(2024, 3, 15)},
        {"2024-3-5", QDate(2024, 3, 5)},
        {"15.03.2024", QDate(2024, 3, 15)},
        {"5.3.2024", QDate(2024, 3, 5)},
        {"2024-02-30", QDate()},
        {"2024/03/15", QDate()},
        {"-2024-03-15", QDate()},
        {" 2024-03-15", QDate()},
        {"", QDate()},
        {"2024-03-15x", QDate()},
    };
    // ParseDay takes year-month-day with dashes or day.month.year with dots, unpadded numbers
    // allowed; anything else, impossible days and extra characters included, gives a null QDate.
    for (const auto& c : cases)
        EXPECT_EQ(ParseDay(c.text), c.day) << c.text;
}

// --- web pages --------------------------------------------------------------------------------

TEST(WebPages, HelpPageIsTheManualPageOfTheTopic) {
    // The topic in t picks the manual page whose heading and text the reply carries.
    Params params{{"v", "5.8.2015"}, {"t", "Sprzedaz"}};
    const Reply reply = HelpPage(params);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.contentType, QByteArray("text/html; charset=utf-8"));
    const QString text = QString::fromUtf8(reply.body);
    EXPECT_TRUE(text.contains(QStringLiteral("<h1>Sprzedaż akcji</h1>")));
    EXPECT_TRUE(text.contains(QStringLiteral("Kwota do wypłaty")));

    // Pictures and pages by name; nothing outside the help folder.
    EXPECT_EQ(HelpFile("obrazki/prowizja.svg").contentType, QByteArray("image/svg+xml"));
    // Help files are served by relative name, with the content type taken from the extension;
    // parent steps, absolute paths and missing files give 404.
    EXPECT_EQ(HelpFile("Kupno.html").status, 200);
    for (const char* bad :
         {"../CMakeLists.txt", "obrazki/../../x.html", "Brak.html", "/etc/passwd"})
        EXPECT_EQ(HelpFile(bad).status, 404) << bad;

    for (const char* topic :
         {"SpisTresci", "Kupno", "Archiwum", "Alerty", "NBP", "Wykresy", "Historia", "Struktura",
          "Ustawienia", "Pomoc", "Kalkulator", "Portfel", "EdycjaPortfel", "Edycja"})
        EXPECT_FALSE(HelpTopicTitle(QString::fromLatin1(topic)).isEmpty()) << topic;

    // Whatever arrives in the query is shown as text, never as markup.
    const Reply hostile = HelpPage(Params{{"t", "<script>alert(1)</script>"}, {"v", "<b>"}});
    // Query values are escaped into entities, so neither tag comes through as markup.
    EXPECT_FALSE(hostile.body.contains("<script>"));
    EXPECT_FALSE(hostile.body.contains("<b>"));
    EXPECT_TRUE(hostile.body.contains("&lt;script&gt;"));
}

TEST(WebPages, HomePageLinksTheHelpTopics) {
    // The home page is in Polish and links the help's table of contents.
    const Reply reply = HomePage();
    EXPECT_EQ(reply.status, 200);
    EXPECT_TRUE(reply.body.contains("<html lang=\"pl\">"));
    EXPECT_TRUE(reply.body.contains("/pomoc.php?t=SpisTresci"));
    // The literal is split so the hex escape ends after its two digits instead of taking in the
    // following 'd'.
    EXPECT_TRUE(reply.body.contains("Gie\xb3"
                                    "dzie")); // "Giełdzie"
}

} // namespace
