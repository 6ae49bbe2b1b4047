/*
 * Turns lines of Stooq CSV and text files into checked rows, and maps a ticker to the identity it
 * gets in the store. ReadStooqHeader finds the known columns by name once per file. ReadStooqRow
 * then reads each data line through those column indices, splitting on commas, parsing date, time,
 * prices and volume, and rejecting anything malformed with a Polish reason. Prices become
 * hundredths through ParseStooqPrice, and IdentifyTicker looks the ticker up in the index and
 * company tables.
 */
#include "server/StooqFormat.h"

#include "server/Instruments.h"
#include "server/Source.h"

#include <QVarLengthArray>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace market {
namespace {

// SplitRow fails on a row with more fields than this, which bounds the work done on any one line.
constexpr int MaxColumns = 32;

QByteArrayView Trimmed(QByteArrayView text) {
    return text.trimmed();
}

// Splits a row on commas into at most MaxColumns fields; false for more.
bool SplitRow(QByteArrayView line, QVarLengthArray<QByteArrayView, 16>* fields) {
    // Every field is trimmed. An empty line gives one empty field and a trailing comma gives a
    // final empty one. The size check comes before each push, so 32 fields pass and a 33rd fails.
    qsizetype start = 0;
    while (true) {
        const qsizetype comma = line.indexOf(',', start);
        const qsizetype end = comma < 0 ? line.size() : comma;
        if (fields->size() == MaxColumns)
            return false;
        fields->push_back(Trimmed(line.sliced(start, end - start)));
        if (comma < 0)
            return true;
        start = comma + 1;
    }
}

// A header name without its angle brackets, upper case, Polish letters as their base letters.
QString HeaderKey(QByteArrayView name) {
    // For example, "<Najwyższy>" loses its brackets, NFKD splits the accented letter into a base
    // letter and a combining mark, the mark lies above 127 and is dropped, and the key becomes
    // "NAJWYZSZY".
    QString key = QString::fromUtf8(name).trimmed();
    if (key.startsWith(QLatin1Char('<')) && key.endsWith(QLatin1Char('>')))
        key = key.mid(1, key.size() - 2);
    key = key.normalized(QString::NormalizationForm_KD);
    QString plain;
    for (const QChar c : key) {
        // These two code points are turned into L by hand. Any other character still outside ASCII
        // after decomposition is dropped.
        if (c == QChar(0x0141) || c == QChar(0x0142))
            plain += QLatin1Char('L');
        else if (c.unicode() < 128)
            plain += c.toUpper();
    }
    return plain;
}

int* ColumnFor(StooqColumns& columns, const QString& key) {
    // Each entry gives up to three header keys for one StooqColumns member, as a pointer to
    // member, and null slots are skipped. The result points into the caller's columns so the
    // header reader can store the index there.
    static const struct {
        const char* names[3];
        int StooqColumns::*column;
    } known[] = {
        {{"TICKER", "SYMBOL", nullptr}, &StooqColumns::ticker},
        {{"PER", nullptr, nullptr}, &StooqColumns::period},
        {{"DATE", "DATA", nullptr}, &StooqColumns::date},
        {{"TIME", "CZAS", nullptr}, &StooqColumns::time},
        {{"OPEN", "OTWARCIE", nullptr}, &StooqColumns::open},
        {{"HIGH", "NAJWYZSZY", nullptr}, &StooqColumns::high},
        {{"LOW", "NAJNIZSZY", nullptr}, &StooqColumns::low},
        {{"CLOSE", "ZAMKNIECIE", nullptr}, &StooqColumns::close},
        {{"VOL", "VOLUME", "WOLUMEN"}, &StooqColumns::volume},
    };
    for (const auto& entry : known)
        for (const char* name : entry.names)
            if (name && key == QLatin1String(name))
                return &(columns.*entry.column);
    return nullptr;
}

bool IsNoData(QByteArrayView text) {
    return text == "N/D" || text == "B/D" || text == "n/d" || text == "b/d";
}

// Accepts "20240315" and "2024-03-15" by fixed positions. from_chars accepts a leading minus, so
// "2024-3-1" (8 bytes) reads month -3. QDate is then invalid, as it is for any month or day out of
// range, and the caller checks isValid. Years outside 1900..2200 are refused.
QDate ParseDate(QByteArrayView text) {
    int y = 0;
    int m = 0;
    int d = 0;
    const auto number = [](QByteArrayView part, int* value) {
        const char* end = part.data() + part.size();
        const auto [at, error] = std::from_chars(part.data(), end, *value);
        return !part.isEmpty() && error == std::errc() && at == end;
    };
    if (text.size() == 8) {
        if (!number(text.sliced(0, 4), &y) || !number(text.sliced(4, 2), &m) ||
            !number(text.sliced(6, 2), &d))
            return {};
    } else if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
        if (!number(text.sliced(0, 4), &y) || !number(text.sliced(5, 2), &m) ||
            !number(text.sliced(8, 2), &d))
            return {};
    } else {
        return {};
    }
    if (y < 1900 || y > 2200)
        return {};
    return QDate(y, m, d);
}

// "HHMMSS" or "HH:MM:SS"; -1 when it is neither.
int ParseTime(QByteArrayView text) {
    QByteArray digits;
    if (text.size() == 8 && text[2] == ':' && text[5] == ':')
        digits = text.sliced(0, 2).toByteArray() + text.sliced(3, 2).toByteArray() +
                 text.sliced(6, 2).toByteArray();
    else if (text.size() == 6)
        digits = text.toByteArray();
    else
        return -1;
    for (const char c : digits)
        if (c < '0' || c > '9')
            return -1;
    // For example, "09:30:15" becomes the digits "093015" and the second 9*3600+30*60+15 = 34215.
    // Only digits reach this point, so toInt cannot fail.
    const int h = digits.left(2).toInt();
    const int m = digits.mid(2, 2).toInt();
    const int s = digits.mid(4, 2).toInt();
    if (h > 23 || m > 59 || s > 59)
        return -1;
    return h * 3600 + m * 60 + s;
}

std::optional<double> ParseNumber(QByteArrayView text) {
    // from_chars must consume the whole text, so "12.5x" and "+12.5" fail. Infinities and NaN,
    // which it can parse, are caught by isfinite.
    if (text.isEmpty() || text.size() > 40)
        return std::nullopt;
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || at != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QByteArrayView Field(const QVarLengthArray<QByteArrayView, 16>& fields, int column) {
    // A column of -1, or one past the row's end, reads as an empty view.
    return column >= 0 && column < fields.size() ? fields[column] : QByteArrayView();
}

} // namespace

std::optional<StooqColumns> ReadStooqHeader(QByteArrayView line) {
    if (line.startsWith("\xEF\xBB\xBF"))
        line = line.sliced(3);
    line = Trimmed(line);
    if (line.isEmpty() || line.size() > MaxStooqLine)
        return std::nullopt;
    QVarLengthArray<QByteArrayView, 16> fields;
    if (!SplitRow(line, &fields))
        return std::nullopt;
    StooqColumns columns;
    columns.count = int(fields.size());
    for (int i = 0; i < fields.size(); ++i)
        if (int* column = ColumnFor(columns, HeaderKey(fields[i])); column && *column < 0)
            *column = i;
    // A line without a date and all four prices is not a header. A data line, whose values match
    // no name, also fails here.
    if (columns.date < 0 || columns.open < 0 || columns.high < 0 || columns.low < 0 ||
        columns.close < 0)
        return std::nullopt;
    return columns;
}

std::optional<qint64> ParseStooqPrice(QByteArrayView text) {
    const auto value = ParseNumber(text);
    // Refuses zero, negatives and anything above MaxPriceHundredths after scaling, that is above
    // 10,000,000.00. "12.345" gives 1234.5, which rounds to 1235. "0.004" gives 0.4, which rounds
    // to 0 and is raised to 1.
    if (!value || !(*value > 0) || *value * 100 > MaxPriceHundredths)
        return std::nullopt;
    return std::max<qint64>(1, std::llround(*value * 100));
}

QString ReadStooqRow(const StooqColumns& columns, QByteArrayView line, StooqRow* row) {
    *row = StooqRow{};
    // The length is checked before trimming, so blanks around the row count toward MaxStooqLine.
    if (line.size() > MaxStooqLine)
        return QStringLiteral("za długi wiersz");
    QVarLengthArray<QByteArrayView, 16> fields;
    if (!SplitRow(Trimmed(line), &fields))
        return QStringLiteral("za dużo pól");
    if (fields.size() < columns.count)
        return QStringLiteral("za mało pól");
    if (columns.ticker >= 0) {
        const QByteArrayView ticker = Field(fields, columns.ticker);
        if (ticker.isEmpty() || ticker.size() > 32)
            return QStringLiteral("zły symbol");
        for (const char c : ticker)
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' ||
                  c == '^'))
                return QStringLiteral("zły symbol");
        row->ticker = ticker.toByteArray().toUpper();
    }
    if (columns.period >= 0) {
        const QByteArrayView period = Field(fields, columns.period);
        // Without a period column the default Daily stays. "5" marks five-minute bars, and any
        // other value gives Other, which the importer skips.
        row->period = period == "D" || period == "d" ? StooqPeriod::Daily
                      : period == "5"                ? StooqPeriod::FiveMinutes
                                                     : StooqPeriod::Other;
    }
    // A quote line of a symbol without data: every value "N/D".
    if (IsNoData(Field(fields, columns.close)) || IsNoData(Field(fields, columns.date))) {
        // Such a row ends here with no reason, before date and price parsing would reject it.
        row->noData = true;
        return {};
    }
    row->day = ParseDate(Field(fields, columns.date));
    if (!row->day.isValid())
        return QStringLiteral("zła data");
    if (columns.time >= 0) {
        row->time = ParseTime(Field(fields, columns.time));
        if (row->time < 0)
            return QStringLiteral("zła godzina");
    }
    const auto open = ParseStooqPrice(Field(fields, columns.open));
    const auto high = ParseStooqPrice(Field(fields, columns.high));
    const auto low = ParseStooqPrice(Field(fields, columns.low));
    const auto close = ParseStooqPrice(Field(fields, columns.close));
    if (!open || !high || !low || !close)
        return QStringLiteral("zła cena");
    if (*low > *high || *open < *low || *open > *high || *close < *low || *close > *high)
        return QStringLiteral("niezgodne ceny");
    row->open = *open;
    row->high = *high;
    row->low = *low;
    row->close = *close;
    // An empty volume field leaves 0, and a fractional volume is rounded to the nearest share.
    if (columns.volume >= 0 && !Field(fields, columns.volume).isEmpty()) {
        const auto volume = ParseNumber(Field(fields, columns.volume));
        if (!volume || *volume < 0 || *volume > double(MaxVolume))
            return QStringLiteral("zły wolumen");
        row->volume = std::llround(*volume);
    }
    return {};
}

TickerIdentity IdentifyTicker(QByteArrayView ticker, bool knownIndex, bool newConnect) {
    TickerIdentity identity;
    identity.ticker = QString::fromLatin1(ticker).toUpper();
    const auto indexKey = [](QString text) {
        text.remove(QLatin1Char('-')).remove(QLatin1Char('_')).remove(QLatin1Char(' '));
        return text.toUpper();
    };
    // Index names are compared with dashes, underscores and spaces removed and with case folded,
    // so names that differ only in those match. Indexes are tried first, even when the caller did
    // not flag the ticker as one.
    const QString key = indexKey(identity.ticker);
    for (const IndexInfo& index : IndexTable()) {
        if (indexKey(QString::fromUtf8(index.name)) == key) {
            identity.name = QString::fromUtf8(index.name);
            identity.isIndex = true;
            return identity;
        }
    }
    // A ticker flagged as an index is never matched against companies. The company lookup compares
    // the upper-case ticker exactly.
    if (!knownIndex) {
        for (const CompanyInfo& company : CompanyTable()) {
            if (identity.ticker == QLatin1String(company.ticker)) {
                identity.name = QString::fromUtf8(company.name);
                identity.members = company.members;
                return identity;
            }
        }
    }
    // An unknown ticker is named by itself. It gets the NewConnect membership only when it is not
    // an index and comes from a NewConnect location.
    identity.name = identity.ticker;
    identity.isIndex = knownIndex;
    identity.members = newConnect && !knownIndex ? member::NewConnect : 0;
    return identity;
}

} // namespace market
