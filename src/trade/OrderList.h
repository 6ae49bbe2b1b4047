#pragma once

#include "data/EventLog.h"
#include "print/ListDescription.h"
#include "trade/Orders.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <vector>

// What the orders window lists: the active orders, the orders closed in the last 90 days and the
// log, as rows of cells (the window only shows them; export and print take them as they are).
namespace orderlist {

// Active: "Nr", "Rodzaj", "Kupno/sprzedaż", "Spółka", "Ilość", "Limit [zł]",
// "Cena aktywacji [zł]", "Ważność", "Zarezerwowano [zł]", "Portfel", "Stan", "Złożone".
QStringList ActiveCaptions();
// Closed: the same up to "Portfel", then "Stan", "Cena wykonania [zł]", "Zamknięte".
QStringList HistoryCaptions();
QStringList LogCaptions(); // "Czas", "Rodzaj", "Opis"

// Rows in the order number's order; the first cell is the order number. Closed orders newest
// first, those closed before now less 90 days left out.
QList<TListRow> ActiveRows(const std::vector<orders::TOrder>& all);
QList<TListRow> HistoryRows(const std::vector<orders::TOrder>& all, const QDateTime& now);
// Newest first, those older than 90 days left out.
QList<TListRow> LogRows(const std::vector<eventlog::Entry>& entries, const QDateTime& now);

} // namespace orderlist
