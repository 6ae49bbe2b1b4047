/*
 * Tests the exchange calendar. ExchangeHolidays lists a year's closed days in date order, and
 * IsExchangeHoliday and IsPublicHoliday answer for a single day. IsExchangeWorkday requires a
 * weekday that is not a holiday, and EasterSunday gives the date the movable holidays follow.
 * Expected values cover rules that changed over the years, checked both as whole-year lists and as
 * single days.
 */
#include "platform/TradingCalendar.h"

#include <QList>
#include <gtest/gtest.h>

namespace {

// Collects the day of each holiday in the order ExchangeHolidays returns them, so comparisons also
// check that order.
QList<QDate> Days(int year) {
    QList<QDate> days;
    for (const platform::ExchangeHoliday& h : platform::ExchangeHolidays(year))
        days << h.day;
    return days;
}

// dayOfWeek runs from 1 for Monday to 7 for Sunday, so <= 5 counts only closings that cost a
// session and skips holidays that fall on a weekend.
int WeekdayClosings(int year) {
    int n = 0;
    for (const QDate& day : Days(year))
        n += day.dayOfWeek() <= 5 ? 1 : 0;
    return n;
}

TEST(TradingCalendar, MovableAndFixedHolidaysOfRecentYears) {
    const struct {
        int year;
        QDate goodFriday, easterMonday, corpusChristi;
    } cases[] = {
        {2015, {2015, 4, 3}, {2015, 4, 6}, {2015, 6, 4}},
        {2024, {2024, 3, 29}, {2024, 4, 1}, {2024, 5, 30}},
        {2025, {2025, 4, 18}, {2025, 4, 21}, {2025, 6, 19}},
        {2026, {2026, 4, 3}, {2026, 4, 6}, {2026, 6, 4}},
        {2027, {2027, 3, 26}, {2027, 3, 29}, {2027, 5, 27}},
    };
    for (const auto& c : cases) {
        const int y = c.year;
        // Fourteen days in calendar order for every year in the table; only the three movable days
        // come from the table.
        const QList<QDate> expected{{y, 1, 1},   {y, 1, 6},   c.goodFriday,    c.easterMonday,
                                    {y, 5, 1},   {y, 5, 3},   c.corpusChristi, {y, 8, 15},
                                    {y, 11, 1},  {y, 11, 11}, {y, 12, 24},     {y, 12, 25},
                                    {y, 12, 26}, {y, 12, 31}};
        EXPECT_EQ(Days(y), expected) << y;
        for (const QDate& day : expected)
            EXPECT_TRUE(platform::IsExchangeHoliday(day))
                << day.toString(Qt::ISODate).toStdString();
        // The neighbours of the movable days are ordinary days.
        for (const QDate& day : {c.goodFriday.addDays(-1), c.easterMonday.addDays(1),
                                 c.corpusChristi.addDays(-1), c.corpusChristi.addDays(1)}) {
            EXPECT_FALSE(platform::IsExchangeHoliday(day))
                << day.toString(Qt::ISODate).toStdString();
            EXPECT_TRUE(platform::IsExchangeWorkday(day))
                << day.toString(Qt::ISODate).toStdString();
        }
    }
}

TEST(TradingCalendar, DaysChangedOverTheYears) {
    // Epiphany is a public holiday from 2011; Christmas Eve and New Year's Eve closed from 2007.
    EXPECT_FALSE(platform::IsExchangeHoliday(QDate(2010, 1, 6)));
    EXPECT_TRUE(platform::IsExchangeHoliday(QDate(2011, 1, 6)));
    EXPECT_FALSE(platform::IsExchangeHoliday(QDate(2004, 12, 24)));
    EXPECT_FALSE(platform::IsExchangeHoliday(QDate(2004, 12, 31)));
    EXPECT_TRUE(platform::IsExchangeHoliday(QDate(2007, 12, 24)));
    EXPECT_TRUE(platform::IsExchangeHoliday(QDate(2007, 12, 31)));
    // 2018 had two extra free days.
    EXPECT_TRUE(platform::IsExchangeHoliday(QDate(2018, 1, 2)));
    EXPECT_TRUE(platform::IsExchangeHoliday(QDate(2018, 11, 12)));
    EXPECT_FALSE(platform::IsExchangeHoliday(QDate(2019, 1, 2)));
    EXPECT_FALSE(platform::IsExchangeHoliday(QDate(2024, 11, 12)));
    // Published counts of weekdays without a session.
    const std::pair<int, int> counts[] = {{2004, 7}, {2018, 14}, {2022, 9}, {2026, 10}};
    // Holidays on a weekend drop out of the count, so the totals change with how the fixed days
    // fall in each year.
    for (const auto& [year, count] : counts)
        EXPECT_EQ(WeekdayClosings(year), count) << year;
}

// Exchange closure and statutory holiday are separate questions: some days close the exchange
// without being public holidays, and an ordinary weekday is neither.
TEST(TradingCalendar, PublicHolidaysAreTheLawsNotTheExchanges) {
    const struct {
        QDate day;
        bool exchange, isPublic;
    } cases[] = {
        {{2026, 4, 3}, true, false},   // Good Friday: the exchange's own free day
        {{2026, 12, 31}, true, false}, // New Year's Eve likewise
        {{2024, 12, 24}, true, false}, // Christmas Eve: a working day by law until 2024
        {{2025, 12, 24}, true, true},  {{2018, 1, 2}, true, false}, {{2018, 11, 12}, true, true},
        {{2026, 6, 4}, true, true}, // Corpus Christi
        {{2026, 4, 6}, true, true}, // Easter Monday
        {{2010, 1, 6}, false, false},  {{2026, 1, 6}, true, true},  {{2026, 4, 7}, false, false},
    };
    for (const auto& c : cases) {
        const std::string day = c.day.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(platform::IsExchangeHoliday(c.day), c.exchange) << day;
        EXPECT_EQ(platform::IsPublicHoliday(c.day), c.isPublic) << day;
    }
}

TEST(TradingCalendar, EasterSunday) {
    // Two of the cases are in years far from the present, which tests the calculation well outside
    // the range the holiday tables need.
    const QDate cases[] = {{2000, 4, 23}, {2008, 3, 23}, {2011, 4, 24}, {2019, 4, 21},
                           {2038, 4, 25}, {2285, 3, 22}, {1818, 3, 22}};
    for (const QDate& easter : cases)
        EXPECT_EQ(platform::EasterSunday(easter.year()), easter) << easter.year();
}

TEST(TradingCalendar, WorkdaysAreWeekdaysWithoutHolidays) {
    EXPECT_TRUE(platform::IsExchangeWorkday(QDate(2026, 4, 2)));   // Thursday
    EXPECT_FALSE(platform::IsExchangeWorkday(QDate(2026, 4, 3)));  // Good Friday
    EXPECT_FALSE(platform::IsExchangeWorkday(QDate(2026, 4, 4)));  // Saturday
    EXPECT_FALSE(platform::IsExchangeWorkday(QDate(2026, 8, 15))); // a holiday on a Saturday
    // An invalid QDate is neither a workday nor a holiday, and a year before any known rule gives
    // an empty list.
    EXPECT_FALSE(platform::IsExchangeWorkday(QDate()));
    EXPECT_FALSE(platform::IsExchangeHoliday(QDate()));
    EXPECT_TRUE(platform::ExchangeHolidays(1200).empty());
}

} // namespace
