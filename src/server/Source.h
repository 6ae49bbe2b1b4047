#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QStringView>
#include <optional>
#include <vector>

// What the quote server's answers are made of, and the one interface every source of them
// implements: the simulation, the history store replaying a session, the live delayed quotes.
namespace market {

// Prices and index values are held in hundredths (grosze for shares).
inline constexpr double MaxPriceHundredths = 1e9; // the largest price any source gives

// One session of one instrument.
struct Bar {
    QDate day;
    qint64 open = 0;
    qint64 low = 0;
    qint64 high = 0;
    qint64 close = 0;
    qint64 volume = 0; // shares traded (for an index: those of its companies)
    bool operator==(const Bar&) const = default;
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
    int number = 0; // a company or an index of the source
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

// Where the answers come from; the program shows it to the user.
enum class SourceKind { Simulation, History, Stooq };

// The instruments and prices behind the quote server's answers. Implementations are safe to
// call from several threads at once.
class QuoteSource {
public:
    virtual ~QuoteSource() = default;

    virtual SourceKind kind() const = 0;
    // The session the source serves when it is one fixed day (history), else invalid.
    virtual QDate sessionDay() const { return {}; }

    // The state the answers describe at the given wall-clock time.
    virtual Moment momentAt(const QDateTime& now) const = 0;

    virtual int companyCount() const = 0;
    virtual const QByteArray& companyName(int number) const = 0; // Windows-1250
    virtual QByteArrayView companyTicker(int number) const = 0;
    virtual int indexCount() const = 0;
    virtual QByteArrayView indexName(int number) const = 0; // the server's short name

    // Companies of a "version=7" list in the order of the answer (by name); empty if unknown.
    virtual const std::vector<int>& companyList(int listNumber) const = 0;

    // An instrument by the name the program sends: blanks do not count, nor letter case.
    virtual std::optional<Instrument> find(QStringView name) const = 0;

    virtual CompanyQuote companyQuote(int company, const Moment& moment) const = 0;
    virtual IndexQuote indexQuote(int index, const Moment& moment) const = 0;

    // A session day's bar as known at the moment (the current session so far); none for days
    // without a session, days after the moment and an instrument without a price yet today.
    virtual std::optional<Bar> bar(Instrument instrument, QDate day,
                                   const Moment& moment) const = 0;
    virtual std::vector<Bar> bars(Instrument instrument, QDate from, QDate to,
                                  const Moment& moment) const = 0;

    // Trades (company) or publications (index) of the current session so far, oldest first.
    virtual std::vector<Tick> ticks(Instrument instrument, const Moment& moment) const = 0;
};

// A name as the lists match it: blanks removed, upper case.
QString CompactName(QStringView name);

} // namespace market
