#pragma once

#include "platform/Http.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

// The quote server client: the one fetch operation, the main window's two list requests,
// the normalisation of answers and the conversion of quote cells to numbers.
namespace feed {

inline constexpr int CompanyLines = 21; // lines per company record
inline constexpr int IndexLines = 11;   // lines per index record
inline constexpr int AllCompanies = 13; // "index" of the all-companies list

// A request that failed: no connection, an HTTP error status or no answer in time.
struct FetchError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A quote cell that is not a number.
struct NumberError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// "/notowania/notowania.php?" + query on the quote server, without the "p" key.
QString QuoteUrl(const QString& query);

// The outcome of one request to the quote server: the answer text, or what went wrong.
struct FetchResult {
    bool ok = false;
    QString text;
    QString error;
};

// Largest answer accepted from the quote server; a longer one fails like a lost connection.
inline constexpr qint64 MaxAnswerBytes = 4 * 1024 * 1024;

// Appends "&p=" and a random number below 1000000 and GETs the URL without blocking: `done`
// runs later on the calling thread, unless `context` is gone first or the call is cancelled.
// Works on any thread that runs an event loop (the alert check's worker thread too).
platform::HttpCall GetAsync(const QString& url, QObject* context,
                            std::function<void(const FetchResult&)> done,
                            qint64 maxBytes = MaxAnswerBytes);
QString WithCacheBuster(const QString& url);

QString CompanyListQuery(int index); // "version=7&index=" + index
QString IndexListQuery();            // "version=8&index=-1"

// Where the quote server's prices come from ("zrodlo=1"), as the status bar shows it.
struct DataSourceLabel {
    QString text; // "Dane: symulacja", "Dane: historia, sesja z dnia 15.03.2024", ...
    QString toolTip;
    bool operator==(const DataSourceLabel&) const = default;
};
QString DataSourceQuery(); // "zrodlo=1"
// The label for the server's answer (a word and, for history, the session's day on the next
// line); empty for an answer it does not know.
DataSourceLabel ParseDataSource(const QString& answer);
// Asks the quote server without blocking; `done` runs only when an answer arrived.
platform::HttpCall AskDataSource(QObject* context,
                                 std::function<void(const DataSourceLabel&)> done);

// Normalises an answer into lines: "." -> ","; split on CR LF / LF / CR; blanks removed;
// with separator '.' every "," -> ".". Numbers then carry the user's decimal separator.
QStringList Normalise(const QString& answer, QChar separator);

// Number of records in n lines: (n - 1) div size + 1 (a trailing part counts as a record).
int RecordCount(int lines, int recordSize);

// "-" and "" give 0; other text converts in the user's number format or throws NumberError.
double ToFloat(const QString& value);

// The server's short names of the sector indices and the names shown to the user.
QString DisplayIndexName(const QString& serverName);
QString ServerIndexName(const QString& displayName);

} // namespace feed
