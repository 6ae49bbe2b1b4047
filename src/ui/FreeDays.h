#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The texts of the window listing the days without exchange sessions of a year.
namespace freedays {

// " Dni bez sesji giełdowych w 2026 roku "
QString Title(int year);

// One line per exchange holiday of the year that falls on a weekday, in date order, e.g.
// "6. stycznia (wtorek)".
QStringList Lines(int year);

// "6. stycznia (wtorek)"
QString Line(const QDate& day);

} // namespace freedays
