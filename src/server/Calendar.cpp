#include "server/Calendar.h"

#include <array>
#include <utility>

namespace market {
namespace {
// New Year, Easter-time days, Labour Day, Constitution Day, Corpus Christi, Assumption,
// All Saints, Independence Day and Christmas: the fixed list the program itself uses.
constexpr std::array<std::pair<int, int>, 12> ClosedDays{{
    {1, 1},
    {4, 2},
    {4, 5},
    {5, 1},
    {5, 3},
    {6, 3},
    {8, 15},
    {11, 1},
    {11, 11},
    {12, 24},
    {12, 25},
    {12, 26},
}};
} // namespace

QDate DataStart() {
    return QDate(2000, 11, 17);
}

bool IsClosedDay(QDate day) {
    for (const auto& [month, dayOfMonth] : ClosedDays)
        if (day.month() == month && day.day() == dayOfMonth)
            return true;
    return false;
}

bool IsTradingWeekday(QDate day) {
    return day.isValid() && day.dayOfWeek() <= 5 && !IsClosedDay(day);
}

bool IsSessionDay(QDate day) {
    return day >= DataStart() && IsTradingWeekday(day);
}

QDate PreviousTradingDay(QDate day) {
    QDate previous = day.addDays(-1);
    while (!IsTradingWeekday(previous))
        previous = previous.addDays(-1);
    return previous;
}

} // namespace market
