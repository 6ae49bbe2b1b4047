/*
 * Exchange calendar queries: holidays and workdays come from the platform's exchange calendar, and
 * a fixed first day of data is added.
 */
#include "server/Calendar.h"

#include "platform/TradingCalendar.h"

namespace market {

QDate DataStart() {
    return QDate(2000, 11, 17);
}

bool IsClosedDay(QDate day) {
    return platform::IsExchangeHoliday(day);
}

bool IsTradingWeekday(QDate day) {
    return platform::IsExchangeWorkday(day);
}

bool IsSessionDay(QDate day) {
    return day >= DataStart() && IsTradingWeekday(day);
}

QDate PreviousTradingDay(QDate day) {
    // The search starts one day back, so a trading day passed in is never returned as its own
    // predecessor.
    QDate previous = day.addDays(-1);
    while (!IsTradingWeekday(previous))
        previous = previous.addDays(-1);
    return previous;
}

} // namespace market
