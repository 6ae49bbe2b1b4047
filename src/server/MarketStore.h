#pragma once

#include "server/Source.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

struct sqlite3;

// The market store: one SQLite file (WAL) of instruments with their daily and intraday bars.
// All calls are safe from several threads; each holds the store's lock while it runs.
namespace market {

// An instrument as stored: the exchange's ticker (upper case, the key), the name the program
// shows, whether it is an index, and its memberships (member:: flags of the company table).
struct StoredInstrument {
    qint64 id = 0;
    QString ticker;
    QString name;
    bool isIndex = false;
    std::uint32_t members = 0;
    bool operator==(const StoredInstrument&) const = default;
};

// A bar of part of a session: time is the second of the day the bar is stamped with.
struct IntradayBar {
    int time = 0;
    qint64 open = 0;
    qint64 low = 0;
    qint64 high = 0;
    qint64 close = 0;
    qint64 volume = 0;
    bool operator==(const IntradayBar&) const = default;
};

struct StoreCounts {
    qint64 instruments = 0;
    qint64 dailyBars = 0;
    qint64 intradayBars = 0;
    qint64 days = 0; // distinct session days of the daily bars
    bool operator==(const StoreCounts&) const = default;
};

class MarketStore {
public:
    // Opens (creating when missing) the store at path; nullptr and a reason when it fails.
    static std::unique_ptr<MarketStore> open(const QString& path, QString* error);
    ~MarketStore();
    MarketStore(const MarketStore&) = delete;
    MarketStore& operator=(const MarketStore&) = delete;

    const QString& path() const { return FPath; }
    // The reason of the last failed call.
    QString lastError() const;

    // A transaction: every write between begin() and commit() lands together or not at all.
    bool begin();
    bool commit();
    void rollback();

    // The instrument's id, added when the ticker is new (its name, kind and members are then
    // kept; an existing instrument keeps its own). 0 on failure.
    qint64 instrumentId(const QString& ticker, const QString& name, bool isIndex,
                        std::uint32_t members);
    std::vector<StoredInstrument> instruments() const;

    // Adds or replaces a bar (the same bar twice leaves the store as it was).
    bool putDaily(qint64 instrument, const Bar& bar);
    bool putIntraday(qint64 instrument, QDate day, const IntradayBar& bar);

    std::vector<Bar> daily(qint64 instrument, QDate from, QDate to) const;
    std::optional<Bar> dailyOn(qint64 instrument, QDate day) const;
    // The last bar before the day.
    std::optional<Bar> dailyBefore(qint64 instrument, QDate day) const;
    // Every instrument's bar of one day: (instrument id, bar).
    std::vector<std::pair<qint64, Bar>> dailyOfDay(QDate day) const;
    std::vector<IntradayBar> intraday(qint64 instrument, QDate day) const;

    // The last day with a daily bar (invalid for an empty store).
    QDate lastDay() const;
    StoreCounts counts() const;

private:
    explicit MarketStore(sqlite3* db, QString path);
    bool exec(const char* sql);

    sqlite3* FDb = nullptr;
    QString FPath;
    mutable std::recursive_mutex FMutex;
    struct Statements;
    std::unique_ptr<Statements> FStatements;
};

} // namespace market
