#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

// Quote answers parsed once into typed rows: the cells as received (normalised, for display)
// and the numbers the program computes with.
namespace feed {

// Bounds of what a real market can send: answers beyond them are cut, not trusted.
inline constexpr int MaxQuoteRecords = 4000; // records of one answer
inline constexpr int MaxCellLength = 80;     // characters of one cell (a record's name field)
inline constexpr double MinPrice = 0.01;     // one grosz
inline constexpr double MaxPrice = 1e9;      // zloty per share or index point

// A price one can value or trade at: finite, at least one grosz, below the sane bound.
bool IsTradablePrice(double price);

// What a trade price of one instrument is held against: the session's reference price and its
// lowest and highest prices; 0 where the answer gives none ("-").
struct SessionRange {
    double reference = 0;
    double low = 0;
    double high = 0;
};

// The largest move from the reference price a trade price may show, as a fraction: the
// exchange halts a share long before it moves this far in one session, so a price beyond it is
// a broken answer, not a market.
inline constexpr double MaxSessionMove = 0.5;

// Whether a price keeps to the exchange's tick sizes: at most two decimals from 1 zł up, four
// below.
bool OnTickGrid(double price);

// The one check of a price anyone may trade, value an alert or fill a form at: tradable, on the
// tick grid, within the session's lowest and highest prices where given, and within
// MaxSessionMove of the reference price (at least one grosz) where given. A negative session
// figure is a broken answer and fails the check.
bool IsPlausibleTradePrice(double price, const SessionRange& session = {});

// A name a real market gives an instrument: not empty, at most MaxCellLength characters, no
// control or format characters.
bool IsCleanName(const QString& name);

// Columns of a company record as the server sends them (0..12).
enum QuoteColumn {
    QName = 0,
    QShort = 1,
    QTime = 2,
    QTko = 3,
    QReference = 4,
    QOpen = 5,
    QLow = 6,
    QHigh = 7,
    QLast = 8,
    QChange = 9,
    QLastVolume = 10,
    QVolume = 11,
    QTurnover = 12,
    QuoteColumnCount = 13
};

struct CompanyQuote {
    std::array<QString, QuoteColumnCount> cells;    // as received and normalised
    std::array<double, QuoteColumnCount> numbers{}; // columns 3..12 as numbers ("-" is 0)
    const QString& name() const { return cells[QName]; }
    double last() const { return numbers[QLast]; }
    double change() const { return numbers[QChange]; }
    SessionRange session() const { return {numbers[QReference], numbers[QLow], numbers[QHigh]}; }
    // The last price when one can trade at it; nothing for "-", 0 or a price that is not
    // plausible for the session (IsPlausibleTradePrice).
    std::optional<double> tradePrice() const;
};

// Columns of an index record as the server sends them (0..6).
enum IndexQuoteColumn {
    IQName = 0,
    IQTime = 1,
    IQTwi = 2,
    IQValue = 3,
    IQChange = 4,
    IQOpenPortfolio = 5,
    IQTurnover = 6,
    IndexQuoteColumnCount = 7
};

struct IndexQuote {
    std::array<QString, IndexQuoteColumnCount> cells;
    std::array<double, IndexQuoteColumnCount> numbers{};
    const QString& name() const { return cells[IQName]; }
};

// Company records of a normalised answer (21 lines each). A record whose name is empty or holds
// control characters, or whose number cells do not convert, is dropped and reading resumes at
// the next line, so one broken record cannot shift the companies after it. Reading stops at a
// trailing incomplete record and after MaxQuoteRecords records. Cells are cut to MaxCellLength.
std::vector<CompanyQuote> ParseCompanies(const QStringList& lines);
// Index records (11 lines each), by the same rules.
std::vector<IndexQuote> ParseIndices(const QStringList& lines);

// The quote of a company by its name (as the lots store it), or nullptr.
const CompanyQuote* FindCompany(const std::vector<CompanyQuote>& quotes, const QString& name);

} // namespace feed
