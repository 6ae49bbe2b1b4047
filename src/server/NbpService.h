#pragma once

#include "server/Service.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <string>

// The National Bank of Poland's table files, as the bank publishes them: the directory
// "/Kursy/xml/dir.txt" and one XML file of table A (average rates) per working day since 2002,
// numbered from 001 in each year, with rates that walk from day to day.
namespace market {

// The first day with a table.
QDate NbpStart();
// Polish public holidays (no table), from the one calendar of the program: fixed days, Easter
// Monday, Corpus Christi, from 2011 Epiphany, from 2025 Christmas Eve.
bool IsPolishHoliday(QDate day);
// A weekday that is not a holiday, from NbpStart() on.
bool IsNbpTableDay(QDate day);
// The table's number in its year (1 for the year's first working day); 0 for other days.
int NbpTableNumber(QDate day);
// The time of day from which the day's table is published.
inline constexpr int NbpPublication = 11 * 3600;

// "NNNzyymmdd" of the day's table.
QByteArray NbpTableName(QDate day);

// The directory: one line "aNNNzyymmdd" per table published by `now`, oldest first, CR LF.
QByteArray NbpDirectory(const QDateTime& now);
// The XML file of the day's table (ISO-8859-2); empty when the day has no table.
QByteArray NbpTable(QDate day);

// Answer to "/Kursy/xml/" + file: "dir.txt" or "aNNNzyymmdd.xml" of a published table;
// anything else is 404.
Reply NbpPage(const std::string& file, const QDateTime& now);

} // namespace market
