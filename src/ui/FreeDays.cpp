#include "ui/FreeDays.h"

#include "platform/TradingCalendar.h"

namespace freedays {
namespace {

// Month names in the genitive and weekday names, fixed so that the list does not depend on
// the locale the program runs in.
constexpr const char* Months[12] = {"stycznia", "lutego",       "marca",     "kwietnia",
                                    "maja",     "czerwca",      "lipca",     "sierpnia",
                                    "września", "października", "listopada", "grudnia"};
constexpr const char* Weekdays[7] = {"poniedziałek", "wtorek", "środa",    "czwartek",
                                     "piątek",       "sobota", "niedziela"};

} // namespace

QString Title(int year) {
    return QStringLiteral(" Dni bez sesji giełdowych w %1 roku ").arg(year);
}

QString Line(const QDate& day) {
    return QStringLiteral("%1. %2 (%3)")
        .arg(day.day())
        .arg(QString::fromUtf8(Months[day.month() - 1]),
             QString::fromUtf8(Weekdays[day.dayOfWeek() - 1]));
}

QStringList Lines(int year) {
    QStringList lines;
    for (const platform::ExchangeHoliday& holiday : platform::ExchangeHolidays(year))
        if (holiday.day.dayOfWeek() <= 5)
            lines << Line(holiday.day);
    return lines;
}

} // namespace freedays
