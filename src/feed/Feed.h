#pragma once

#include <QString>
#include <QStringList>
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

// Appends "&p=" and a random number below 1000000 and GETs the URL. Throws FetchError.
// Safe to call from a worker thread.
QString Get(const QString& url);
QString WithCacheBuster(const QString& url);

QString GetDataP2P(int index); // company list number index ("version=7&index=" + index)
QString GetData1P2P();         // index list ("version=8&index=-1")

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
