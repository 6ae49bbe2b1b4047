#pragma once

#include <QDate>

// The exchange calendar of the simulated market: session days and session hours.
namespace market {

// The first session with data (the start of the exchange's current trading system).
QDate DataStart();

// Holidays of the exchange calendar (the one the main program uses): no session that day.
bool IsClosedDay(QDate day);

// A weekday that is not a closed day.
bool IsTradingWeekday(QDate day);

// A trading weekday on or after DataStart().
bool IsSessionDay(QDate day);

// The last trading weekday before day.
QDate PreviousTradingDay(QDate day);

// Seconds of the day.
inline constexpr int PreOpening = 8 * 3600 + 30 * 60; // theoretical opening prices published
inline constexpr int Opening = 9 * 3600;              // opening auction, first trades
inline constexpr int LastTrade = 17 * 3600 - 1;       // no trade after 16:59:59
// The final index publication falls in the session's last minute, so that an index's chart of
// the day (minutes 09:00 .. 16:59) ends at the value its list shows.
inline constexpr int Closing = LastTrade;  // final index publication
inline constexpr int EndOfDay = 24 * 3600; // a cut-off that takes in the whole day

} // namespace market
