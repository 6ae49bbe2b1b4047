#pragma once

#include "server/Source.h"

#include <QByteArray>
#include <QDate>

// The quote server's answers as Windows-1250 text, one value per line, decimal commas.
namespace market {

QByteArray Decimal(qint64 hundredths);                    // "1234,56", "-0,83"
QByteArray TimeOfDay(int second);                         // "09:05:07"
QByteArray ChangePercent(qint64 value, qint64 reference); // "1,25" (hundredths, rounded)

// "version=7&index=n": 21 lines per company (the last eight empty, the program fills them).
QByteArray CompanyListAnswer(const QuoteSource& market, int list, const Moment& moment);
// "version=8&index=-1": 11 lines per index (the last four empty).
QByteArray IndexListAnswer(const QuoteSource& market, const Moment& moment);
// "version=7&index=-2": name and last price of every company.
QByteArray LastPricesAnswer(const QuoteSource& market, const Moment& moment);
// "name&date1&date2": date, open, low, high, close and volume per session day.
QByteArray PeriodAnswer(const QuoteSource& market, Instrument instrument, QDate from, QDate to,
                        const Moment& moment);
// "name": the current session's trades (publications of an index), newest first, each as
// "hh:mm:ss price ".
QByteArray IntradayAnswer(const QuoteSource& market, Instrument instrument, const Moment& moment);
// "date" / "indeksy=1&date": name, open, low, high, last and volume per instrument.
QByteArray ArchiveSharesAnswer(const QuoteSource& market, QDate day, const Moment& moment);
QByteArray ArchiveIndicesAnswer(const QuoteSource& market, QDate day, const Moment& moment);

} // namespace market
