#include "platform/TradingCalendar.h"

#include <algorithm>
#include <climits>

namespace platform {
namespace {

// A day is either a date in the year or a number of days from Easter Sunday.
enum class Anchor { Date, Easter };

struct Rule {
    Anchor anchor;
    int month;      // Date: the month
    int day;        // Date: the day of the month; Easter: days from Easter Sunday
    int from, to;   // the years the exchange is closed that day
    int publicFrom; // the years it is a public holiday (to the end, Never: none)
    int publicTo;
    const char* name;
};

constexpr int Always = INT_MIN;
constexpr int Still = INT_MAX;
constexpr int Never = INT_MAX; // as publicFrom

// The exchange closes on the public holidays; Epiphany is one since 2011. On its own decision it
// also closes on Good Friday, and since 2007 on Christmas Eve (a public holiday too since 2025)
// and New Year's Eve. 2018 had two extra free days: 2 January, when new trading rules came into
// force, and 12 November, the centenary of independence (a public holiday that year).
constexpr Rule Rules[] = {
    {Anchor::Date, 1, 1, Always, Still, Always, Still, "Nowy Rok"},
    {Anchor::Date, 1, 2, 2018, 2018, Never, Never, "Dzień wolny od sesji"},
    {Anchor::Date, 1, 6, 2011, Still, 2011, Still, "Święto Trzech Króli"},
    {Anchor::Easter, 0, -2, Always, Still, Never, Never, "Wielki Piątek"},
    {Anchor::Easter, 0, 1, Always, Still, Always, Still, "Poniedziałek Wielkanocny"},
    {Anchor::Date, 5, 1, Always, Still, Always, Still, "Święto Pracy"},
    {Anchor::Date, 5, 3, Always, Still, Always, Still, "Święto Konstytucji 3 Maja"},
    {Anchor::Easter, 0, 60, Always, Still, Always, Still, "Boże Ciało"},
    {Anchor::Date, 8, 15, Always, Still, Always, Still, "Wniebowzięcie Najświętszej Maryi Panny"},
    {Anchor::Date, 11, 1, Always, Still, Always, Still, "Wszystkich Świętych"},
    {Anchor::Date, 11, 11, Always, Still, Always, Still, "Narodowe Święto Niepodległości"},
    {Anchor::Date, 11, 12, 2018, 2018, 2018, 2018, "Stulecie odzyskania niepodległości"},
    {Anchor::Date, 12, 24, 2007, Still, 2025, Still, "Wigilia Bożego Narodzenia"},
    {Anchor::Date, 12, 25, Always, Still, Always, Still, "Boże Narodzenie"},
    {Anchor::Date, 12, 26, Always, Still, Always, Still, "Drugi dzień Bożego Narodzenia"},
    {Anchor::Date, 12, 31, 2007, Still, Never, Never, "Sylwester"},
};

QDate dayOf(const Rule& rule, int year, const QDate& easter) {
    return rule.anchor == Anchor::Easter ? easter.addDays(rule.day)
                                         : QDate(year, rule.month, rule.day);
}

} // namespace

QDate EasterSunday(int year) {
    // The anonymous Gregorian algorithm (Meeus/Jones/Butcher).
    const int a = year % 19;
    const int b = year / 100;
    const int c = year % 100;
    const int d = b / 4;
    const int e = b % 4;
    const int f = (b + 8) / 25;
    const int g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4;
    const int k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int month = (h + l - 7 * m + 114) / 31;
    const int day = (h + l - 7 * m + 114) % 31 + 1;
    return QDate(year, month, day);
}

std::vector<ExchangeHoliday> ExchangeHolidays(int year) {
    std::vector<ExchangeHoliday> days;
    if (year < 1583)
        return days;
    const QDate easter = EasterSunday(year);
    for (const Rule& rule : Rules)
        if (year >= rule.from && year <= rule.to)
            days.push_back({dayOf(rule, year, easter), QString::fromUtf8(rule.name)});
    std::sort(days.begin(), days.end(),
              [](const ExchangeHoliday& x, const ExchangeHoliday& y) { return x.day < y.day; });
    return days;
}

namespace {

// Whether a rule whose years pass the test names the day.
template <typename Years> bool named(QDate day, Years applies) {
    if (!day.isValid() || day.year() < 1583)
        return false;
    const QDate easter = EasterSunday(day.year());
    for (const Rule& rule : Rules)
        if (applies(rule, day.year()) && dayOf(rule, day.year(), easter) == day)
            return true;
    return false;
}

} // namespace

bool IsExchangeHoliday(QDate day) {
    return named(day, [](const Rule& r, int year) { return year >= r.from && year <= r.to; });
}

bool IsPublicHoliday(QDate day) {
    return named(day, [](const Rule& r, int year) {
        return r.publicFrom != Never && year >= r.publicFrom && year <= r.publicTo;
    });
}

bool IsExchangeWorkday(QDate day) {
    return day.isValid() && day.dayOfWeek() <= 5 && !IsExchangeHoliday(day);
}

bool SessionOpen(const QDateTime& moment) {
    // The exchange trades from 09:00 (the opening auction) to 17:00 (the closing auction), as
    // the quotes show: trades are published from 09:01.
    const int hour = moment.time().hour();
    return IsExchangeWorkday(moment.date()) && hour >= SessionStartHour && hour < SessionEndHour;
}

} // namespace platform
