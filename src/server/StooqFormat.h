#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>

// The public GPW data files and answers of Stooq, read by their header names in any column order
// and in either language: the bulk text files ("<TICKER>,<PER>,<DATE>,<TIME>,<OPEN>,..."), the
// per-ticker history CSV ("Date,Open,..." / "Data,Otwarcie,...") and the quote CSV
// ("Symbol,Date,Time,Open,..." / "Symbol,Data,Czas,Otwarcie,..."). Everything is hostile input.
namespace market {

inline constexpr qsizetype MaxStooqLine = 512;             // bytes of one row
inline constexpr qint64 MaxVolume = 1'000'000'000'000'000; // shares of one bar

struct StooqColumns {
    int ticker = -1; // <TICKER> or Symbol
    int period = -1; // <PER>
    int date = -1;
    int time = -1;
    int open = -1;
    int high = -1;
    int low = -1;
    int close = -1;
    int volume = -1;
    int count = 0; // columns of the header
};

// The columns of a header line; nothing when it is no header (date or a price is missing).
std::optional<StooqColumns> ReadStooqHeader(QByteArrayView line);

enum class StooqPeriod { Daily, FiveMinutes, Other };

struct StooqRow {
    QByteArray ticker; // upper case; empty when the file has no ticker column
    StooqPeriod period = StooqPeriod::Daily;
    QDate day;
    int time = -1; // second of the day; -1 when the row has none (or midnight of a daily row)
    qint64 open = 0;
    qint64 low = 0;
    qint64 high = 0;
    qint64 close = 0;
    qint64 volume = 0;
    bool noData = false; // "N/D" / "B/D": the symbol has no quote
};

// Reads one row; an empty text when it is sound, else the reason it is rejected (Polish).
QString ReadStooqRow(const StooqColumns& columns, QByteArrayView line, StooqRow* row);

// A price text in hundredths, half away from zero: positive, finite and at most
// MaxPriceHundredths; nothing otherwise. A price below half a grosz counts as one grosz.
std::optional<qint64> ParseStooqPrice(QByteArrayView text);

// The identity an instrument gets in the store from its Stooq ticker: the company table's
// name and memberships for a known GPW ticker, the server's short name for a known index, else
// the upper-case ticker (an index when the caller knows it is one).
struct TickerIdentity {
    QString ticker; // upper case
    QString name;
    bool isIndex = false;
    std::uint32_t members = 0;
};
TickerIdentity IdentifyTicker(QByteArrayView ticker, bool knownIndex, bool newConnect);

} // namespace market
