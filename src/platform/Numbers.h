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

// Converts text in the user's format; ok tells whether it was a number.
double ParseNumber(const QString& text, bool* ok);

} // namespace platform
