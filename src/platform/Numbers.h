#pragma once

#include <QChar>
#include <QLocale>
#include <QString>

namespace platform {

// The user's number format (QLocale()) without thousands separators, as the program writes
// and reads numbers.
QLocale NumberLocale();

// The user's decimal separator: ',' when "12,34" converts as a number, else '.'.
QChar DetectSeparator();

// Fixed-point with the given decimals in the user's format ("1234,50").
QString FormatFixed(double value, int decimals = 2);

// An amount as a bank statement shows it: two decimals in the user's format, the whole złoty
// grouped by threes with a non-breaking space ("135 534 220,14"), so a line never breaks inside.
QString FormatAmount(double value);
// A list cell's amount as the list shows it: a number with two decimals ("1234567,89",
// "-1234.50") grouped like FormatAmount; any other text (counts, identifiers, dates) unchanged.
QString GroupAmountText(const QString& text);
// A stored date ("yyyy-MM-dd") or date and time ("yyyy-MM-dd hh:mm:ss") as the program shows
// every date: in the user's short date format ("11.12.2026 10:00:00" in Polish); any other
// text unchanged.
QString ShowStoredDate(const QString& text);
// A date in the user's short date format.
QString ShowDate(const QDate& date);
// A list cell as the lists and printouts show it: an amount grouped, a stored date in the
// user's format (the stored text stays for sorting and exports).
QString ShowCell(const QString& text);
// The same with " zł" after a space ("10 772,55 zł").
QString FormatZloty(double value);

// Converts text in the user's format; ok tells whether it was a number.
double ParseNumber(const QString& text, bool* ok);

} // namespace platform
