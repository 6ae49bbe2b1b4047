#pragma once

#include "server/Instruments.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// The simulated market: every price, trade and index value is computed on demand from the seed,
// so answers about any day agree with each other and the server starts at once.
namespace market {

// Prices and index values are held in hundredths (grosze for shares).

// One session of one instrument.
struct Bar {
    QDate day;
    qint64 open = 0;
    qint64 low = 0;
    qint64 high = 0;
    qint64 close = 0;
    qint64 volume = 0; // shares traded (for an index: those of its companies)
};

// One trade of a company or one publication of an index.
struct Tick {
    int time = 0;      // second of the day
    qint64 value = 0;  // price or index value
    qint64 volume = 0; // shares (0 for an index)
};

// The state the answers describe: the current (or the last) session and the second up to which
// its trades are known.
struct Moment {
    QDate day;      // invalid before the first session with data
    int cutoff = 0; // trades up to and including this second of the day are known
    bool valid() const { return day.isValid(); }
    bool operator==(const Moment&) const = default;
};

// From 08:30 of a session day that day's session is current (pre-opening until 09:00); before
// that, and on days without a session, the last session is shown as it ended.
Moment MomentAt(const QDateTime& now);

struct Instrument {
    bool isIndex = false;
    int number = 0; // in CompanyTable() or IndexTable()
    bool operator==(const Instrument&) const = default;
};

// A company's row in the lists.
struct CompanyQuote {
    qint64 reference = 0;       // the previous session's close
    qint64 theoreticalOpen = 0; // during the pre-opening: the opening auction's price, else 0
    int trades = 0;             // trades so far today; 0 = no price yet
    int lastTime = 0;
    qint64 open = 0;
    qint64 low = 0;
    qint64 high = 0;
    qint64 last = 0;
    qint64 lastVolume = 0;
    qint64 volume = 0;
    qint64 turnover = 0; // grosze
};

// An index's row in the index list.
struct IndexQuote {
    qint64 reference = 0;     // the previous session's close
    bool published = false;   // false before the day's first publication
    int lastTime = 0;         // time of the last publication
    qint64 value = 0;         // the last publication (the reference before the first)
    qint64 theoretical = 0;   // during the pre-opening: the value of the opening prices, else 0
    qint64 openedPercent = 0; // hundredths of a percent of the capitalisation traded today
    qint64 turnover = 0;      // grosze
};

class Market {
public:
    explicit Market(std::uint64_t seed);
    ~Market();
    Market(const Market&) = delete;
    Market& operator=(const Market&) = delete;

    std::uint64_t seed() const;

    int companyCount() const;
    const CompanyInfo& company(int number) const;
    const QByteArray& companyName(int number) const; // Windows-1250
    int indexCount() const;
    const IndexInfo& index(int number) const;
    const std::vector<int>& constituents(int index) const;

    // Companies of a "version=7" list in the order of the answer (by name); empty if unknown.
    const std::vector<int>& companyList(int listNumber) const;

    // An instrument by the name the program sends: blanks do not count, nor letter case.
    std::optional<Instrument> find(QStringView name) const;

    // The model's close of a company on any trading weekday.
    qint64 close(int company, QDate day) const;

    CompanyQuote companyQuote(int company, const Moment& moment) const;
    IndexQuote indexQuote(int index, const Moment& moment) const;

    // A session day's bar as known at the moment (the current session so far); none for days
    // without a session, days after the moment and a company that has not traded yet today.
    std::optional<Bar> bar(Instrument instrument, QDate day, const Moment& moment) const;
    std::vector<Bar> bars(Instrument instrument, QDate from, QDate to, const Moment& moment) const;

    // Trades (company) or publications (index) of the current session so far, oldest first.
    std::vector<Tick> ticks(Instrument instrument, const Moment& moment) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace market
