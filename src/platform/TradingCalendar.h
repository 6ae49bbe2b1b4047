#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <vector>

// The days on which the Warsaw exchange holds no session although they could be: public
// holidays and the exchange's own free days, computed by rule for any year from one table. The
// main program's session indicator and list of free days and the market server use it.
namespace platform {

// Easter Sunday of a Gregorian year (1583 and later).
QDate EasterSunday(int year);

struct ExchangeHoliday {
    QDate day;
    QString name; // Polish name of the holiday, e.g. "Boże Ciało"
};

// Every closing day of the year in date order, those falling on a Saturday or Sunday included.
std::vector<ExchangeHoliday> ExchangeHolidays(int year);

// Whether the exchange is closed on that day for a holiday (weekends aside).
bool IsExchangeHoliday(QDate day);

// Whether the day is a Polish public holiday (a day off by law), from the same table: the
// exchange's own free days (Good Friday, New Year's Eve) are not.
bool IsPublicHoliday(QDate day);

// A Monday to Friday that is not an exchange holiday.
bool IsExchangeWorkday(QDate day);

// The trading session: closed on Saturdays, Sundays, the exchange holidays and outside
// 09:00-16:59.
inline constexpr int SessionStartHour = 9;
inline constexpr int SessionEndHour = 17;
bool SessionOpen(const QDateTime& moment);

} // namespace platform
