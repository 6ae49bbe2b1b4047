#include "feed/Quotes.h"

#include "feed/Feed.h"

#include <algorithm>
#include <cmath>

namespace feed {

bool IsCleanName(const QString& name) {
    if (name.isEmpty() || name.size() > MaxCellLength)
        return false;
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return false;
    return true;
}

namespace {

// Reads records of `size` lines whose cells from `firstNumber` to `cellCount` - 1 are numbers.
template <typename Record>
std::vector<Record> ParseRecords(const QStringList& lines, int size, int cellCount, int firstNumber,
                                 const std::vector<int>& textCells) {
    std::vector<Record> records;
    qsizetype at = 0;
    const qsizetype count = lines.size();
    // Lines past the cells are the list's own columns, left empty by the server; when the
    // answer keeps to that, an empty tail also tells a whole record from a shifted one.
    const auto emptyTail = [&](qsizetype from) {
        for (int c = cellCount; c < size; ++c)
            if (!lines[from + c].isEmpty())
                return false;
        return true;
    };
    const bool tailsEmpty = count >= size && emptyTail(0);
    while (at + size <= count && int(records.size()) < MaxQuoteRecords) {
        Record record;
        bool ok = IsCleanName(lines[at]) && (!tailsEmpty || emptyTail(at));
        for (int c = 0; ok && c < cellCount; ++c) {
            const QString& cell = lines[at + c];
            record.cells[std::size_t(c)] = cell.left(MaxCellLength);
            if (c < firstNumber ||
                std::find(textCells.begin(), textCells.end(), c) != textCells.end())
                continue;
            try {
                const double value = ToFloat(cell);
                ok = std::isfinite(value) && std::fabs(value) < 1e15;
                record.numbers[std::size_t(c)] = value;
            } catch (const NumberError&) {
                ok = false;
            }
        }
        if (!ok) {
            ++at; // a line too many (a break inside a name): find the next whole record
            continue;
        }
        records.push_back(std::move(record));
        at += size;
    }
    return records;
}

} // namespace

bool IsTradablePrice(double price) {
    return std::isfinite(price) && price >= MinPrice && price <= MaxPrice;
}

bool OnTickGrid(double price) {
    const double units = std::fabs(price) * (std::fabs(price) >= 1 ? 100 : 10000);
    // Decimal prices read into binary are off by a few units in their last place.
    return std::fabs(units - std::round(units)) <= 1e-6 + units * 1e-13;
}

bool IsPlausibleTradePrice(double price, const SessionRange& session) {
    if (!IsTradablePrice(price) || !OnTickGrid(price))
        return false;
    const double figures[] = {session.reference, session.low, session.high};
    for (const double figure : figures)
        if (!std::isfinite(figure) || figure < 0)
            return false;
    if ((session.low > 0 && price < session.low) || (session.high > 0 && price > session.high))
        return false;
    const double move = std::max(MaxSessionMove * session.reference, MinPrice);
    if (session.reference > 0 && std::fabs(price - session.reference) > move * (1 + 1e-9))
        return false;
    return true;
}

std::optional<double> CompanyQuote::tradePrice() const {
    if (!IsPlausibleTradePrice(last(), session()))
        return std::nullopt;
    return last();
}

std::vector<CompanyQuote> ParseCompanies(const QStringList& lines) {
    return ParseRecords<CompanyQuote>(lines, CompanyLines, QuoteColumnCount, QTko, {});
}

std::vector<IndexQuote> ParseIndices(const QStringList& lines) {
    // The index's time and TWI are shown as delivered; value, change and turnover are numbers.
    return ParseRecords<IndexQuote>(lines, IndexLines, IndexQuoteColumnCount, IQValue, {});
}

const CompanyQuote* FindCompany(const std::vector<CompanyQuote>& quotes, const QString& name) {
    for (const CompanyQuote& q : quotes)
        if (q.name() == name)
            return &q;
    return nullptr;
}

} // namespace feed
