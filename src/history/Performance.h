#pragma once

#include "data/Records.h"
#include "trade/Commission.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class QTextStream;

// How a portfolio did against an index ("Wyniki portfela"): its value at every session's close
// rebuilt from the records and the period answers, the index with the same money, and the
// returns, drawdown, volatility and profits over a range of days.
//
// Money coming in and out: a portfolio's starting capital is its first deposit, dated on the
// day of its first transaction. The records do not date the amounts the user set later in the
// portfolio dialog; what they add (the funds less what the start and the trades leave) counts
// as a deposit on that same first day, what they take away as a withdrawal at the end of the
// portfolio's last trading day: a deposit as early and a withdrawal as late as the records
// allow, so that the cash is below zero on no day. A portfolio without transactions holds its
// funds as cash from before any range. Deposits come in at the start of a session (they earn its
// change), withdrawals leave at its close.
namespace performance {

using commission::Grosze;

inline const QString Title = QStringLiteral("Wyniki portfela");
inline const QStringList IndexNames{QStringLiteral("WIG20"), QStringLiteral("WIG")};

// One close of a period answer; day is the Julian day number.
struct DayClose {
    qint64 day = 0;
    double close = 0;
};
using Series = std::vector<DayClose>; // oldest first

// The closes of a period answer, oldest first (parsed as the chart window parses it).
Series ParseSeries(const QString& answer, QChar separator);

// A purchase with its sales, as far as the value over time needs it.
struct Lot {
    int company = 0; // index into Book::companies
    QDate bought;
    double price = 0;
    long long shares = 0; // bought
    Grosze cost = 0;      // paid, commission included
    Grosze commission = 0;
    struct Sale {
        QDate day;
        long long shares = 0;
        Grosze payout = 0;
        Grosze commission = 0;
    };
    std::vector<Sale> sales; // in date order
};

struct Flow {
    QDate day;         // invalid: there before any range
    Grosze amount = 0; // positive: a deposit; negative: a withdrawal
};

// What one portfolio (or all of them) did, from the records.
struct Book {
    QString wallet; // empty: every portfolio
    QStringList companies;
    std::vector<Lot> lots;
    std::vector<Flow> flows; // date order, undated first
    // For the realised profit and its tax (the history's matching of sales).
    std::vector<TRecord> records;
    QSet<QString> openLots;
};

// The book of a portfolio (wallet empty: every portfolio together). Records marked "Usunięte"
// and trades of portfolios no longer present are left out.
Book MakeBook(const std::vector<TRecord>& records, const QSet<QString>& openLots,
              const std::vector<TWallet>& wallets, const QString& wallet);

// The default first day: the book's first transaction (nothing when it has none).
std::optional<QDate> FirstDay(const Book& book);

// The sessions of [from, to] from the trading calendar, and the session before from (the base).
std::vector<QDate> Sessions(QDate from, QDate to);
QDate SessionBefore(QDate day);

// The companies with shares held on some day of [SessionBefore(from), to].
QStringList CompaniesHeld(const Book& book, QDate from, QDate to);

struct Drawdown {
    double depth = 0; // the fall from peak to trough as a fraction (<= 0)
    int peak = 0;     // positions in the series
    int trough = 0;
};
// The largest fall of a series from a running peak to a later low.
Drawdown LargestDrawdown(const std::vector<double>& values);

struct Payment {
    QDate day;
    double amount = 0; // the investor's view: paid in negative, taken out positive
};
// The annual rate that makes the payments' present value zero (days / 365), found by bisection
// over a bracket of -99.99 % .. 1 000 000 %; nothing when the payments have no such rate.
std::optional<double> Xirr(const std::vector<Payment>& payments);

// The sample standard deviation of daily returns times the root of 252.
double AnnualVolatility(const std::vector<double>& dailyReturns);

struct Point {
    QDate day;
    double value = 0; // the portfolio, zł
    double index = 0; // the index bought and sold with the same deposits and withdrawals
};

struct Result {
    QDate from, to;
    std::vector<Point> points; // the base (the session before from) first, then every session
    double startValue = 0;     // what the first session starts from: the base and its deposits
    double endValue = 0;
    double twr = 0;                    // fractions, not percent
    std::optional<double> xirr;        // annual
    std::optional<double> indexReturn; // nothing without an index answer
    std::optional<double> difference;  // twr - indexReturn
    Drawdown drawdown;                 // of the time-weighted growth, positions in points
    QDate peak, trough;
    double volatility = 0;
    Grosze realised = 0;       // the sales in the range: payouts less their costs
    Grosze unrealised = 0;     // shares held at the end: value less their cost
    Grosze commissions = 0;    // paid in the range
    Grosze tax = 0;            // 19 % of the realised profit, as the completed investments show it
    QStringList withoutPrices; // companies held with no close in their answer
    bool empty() const { return points.size() < 2; }
};

// Close answers per company name, and the index's.
struct Prices {
    QHash<QString, Series> companies;
    Series index;
};

// The results of a book over [from, to]. A company with no close yet is valued at its last
// trade price; a missing close carries the previous one forward.
Result Compute(const Book& book, QDate from, QDate to, const Prices& prices);

// The figures as the window lists them: caption and value in the user's number format.
struct Figure {
    QString caption;
    QString value;
};
std::vector<Figure> Figures(const Result& result, const QString& indexName);

// The command line's fields: percent with "." and two decimals (the drawdown as a negative
// change), dates yyyy-MM-dd, an empty field for a figure that does not exist.
QString Percent(std::optional<double> fraction);
QString CommandLine(const QString& wallet, const Result& result, const QString& index);
inline constexpr const char* CommandHeader =
    "portfel;od;do;wartosc_poczatkowa;wartosc_koncowa;twr;xirr;indeks;zwrot_indeksu;max_spadek;"
    "szczyt;dolek";

// Fetches the period answers of the names over a range without blocking, a few at a time, and
// keeps the parsed closes for its life; a name asked again over the same range is not fetched
// again. progress(done, total) after each answer; finished once all have come (failed ones
// have no series) or never when cancelled.
class PriceLoader : public QObject {
    Q_OBJECT
public:
    explicit PriceLoader(QChar separator, QObject* parent = nullptr);
    ~PriceLoader() override;

    void load(const QStringList& names, QDate from, QDate to);
    void cancel();
    bool running() const { return FRunning; }
    // The closes of a name over the range last loaded; nothing when not (yet) there.
    const Series* series(const QString& name, QDate from, QDate to) const;
    int cached() const { return int(FCache.size()); }

signals:
    void progress(int done, int total);
    void finished(const QStringList& failed);

private:
    struct Pending;
    void startNext();
    static QString Key(const QString& name, QDate from, QDate to);

    QChar FSeparator;
    QHash<QString, Series> FCache;
    QStringList FQueue;
    QStringList FFailed;
    QDate FFrom, FTo;
    int FDone = 0;
    int FTotal = 0;
    int FActive = 0;
    bool FRunning = false;
    std::vector<std::unique_ptr<Pending>> FCalls;
};

// The fetch range that covers [from, to] and its base session.
QDate FetchStart(QDate from);

// `tarvelio --wyniki [OD [DO]]`: reads the record files read only, fetches the answers through
// the loader and prints the header and one line per portfolio and one for all. done(exit code)
// runs once: 0; 1 for a refused record file; 2 for bad arguments; 3 when the quote server gave
// no answer for the index.
class CommandLineReport : public QObject {
    Q_OBJECT
public:
    CommandLineReport(const QString& dataFolder, const QStringList& arguments, QTextStream& out,
                      QTextStream& err, QObject* parent = nullptr);
    // Starts; returns an exit code when it ended at once, else nothing (done follows).
    std::optional<int> start();

signals:
    void done(int code);

private:
    void print();

    QString FFolder;
    QStringList FArguments;
    QTextStream& FOut;
    QTextStream& FErr;
    std::vector<Book> FBooks;
    QDate FFrom, FTo;
    std::unique_ptr<PriceLoader> FLoader;
};

} // namespace performance
