/*
 * Talks to the quote server and turns its answers into usable data. GetAsync is the single fetch
 * path: it appends a random "p" key to the URL and hands the reply to the caller as a FetchResult;
 * AskDataSource builds on it to turn the server's "zrodlo" answer into a status-bar label.
 * Normalise splits an answer into lines and rewrites decimal marks to the user's separator, and
 * ToFloat then converts single cells, trying a fast digit parser before the locale-aware parser.
 * The sector table maps the server's short index names to display names and back.
 */
#include "feed/Feed.h"

#include "platform/Hosts.h"
#include "platform/Http.h"
#include "platform/Numbers.h"

#include <QDate>
#include <QLocale>
#include <QRandomGenerator>
#include <QUrl>
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace feed {
namespace {
// Pairs of the server's short name and the name shown to the user; DisplayIndexName and
// ServerIndexName search it in opposite directions, and a name found in neither column passes
// through unchanged.
constexpr std::array<std::pair<const char16_t*, const char16_t*>, 13> SectorNames{{
    {u"WIG-Ukrain", u"WIG-Ukraine"},
    {u"WIG-SUROWC", u"WIG-surowce"},
    {u"WIG-BUDOW", u"WIG-budownictwo"},
    {u"WIG-INFO", u"WIG-informatyka"},
    {u"TECHWIG", u"TechWIG"},
    {u"WIG-BANKI", u"WIG-banki"},
    {u"WIG-MEDIA", u"WIG-media"},
    {u"WIG-PALIWA", u"WIG-paliwa"},
    {u"WIG-SPOZYW", u"WIG-spożywczy"},
    {u"WIG-TELKOM", u"WIG-telekomunikacja"},
    {u"WIG-DEWEL", u"WIG-deweloperzy"},
    {u"WIG-CHEMIA", u"WIG-chemia"},
    {u"WIG-ENERG", u"WIG-energia"},
}};
} // namespace

QString QuoteUrl(const QString& query) {
    return platform::QuoteHost() + QStringLiteral("/notowania/notowania.php?") + query;
}

// The random "p" value makes each request URL differ from the last, e.g. "...?zrodlo=1&p=48213".
QString WithCacheBuster(const QString& url) {
    return url + QStringLiteral("&p=") +
           QString::number(QRandomGenerator::global()->bounded(1000000));
}

platform::HttpCall GetAsync(const QString& url, QObject* context,
                            std::function<void(const FetchResult&)> done, qint64 maxBytes) {
    platform::HttpOptions options;
    options.maxBytes = maxBytes;
    // The caller's `maxBytes` limit travels in the HTTP options, and the reply's ok flag, text and
    // error are copied unchanged into the FetchResult.
    return platform::HttpGetAsync(
        QUrl(WithCacheBuster(url)), context,
        [done = std::move(done)](const platform::HttpReply& reply) {
            done(FetchResult{reply.ok, reply.text, reply.error});
        },
        options);
}

QString CompanyListQuery(int index) {
    return QStringLiteral("version=7&index=") + QString::number(index);
}

QString IndexListQuery() {
    return QStringLiteral("version=8&index=-1");
}

QString DataSourceQuery() {
    return QStringLiteral("zrodlo=1");
}

DataSourceLabel ParseDataSource(const QString& answer) {
    const QStringList lines = answer.left(200).split(QLatin1Char('\n'));
    const QString kind = lines.value(0).trimmed();
    if (kind == QLatin1String("symulacja"))
        return {QStringLiteral("Dane: symulacja"),
                QStringLiteral("Notowania symulowane przez lokalny serwer notowań, "
                               "bez połączenia z giełdą.")};
    if (kind == QLatin1String("stooq"))
        return {QStringLiteral("Dane: Stooq (opóźnione)"),
                QStringLiteral("Bieżące notowania GPW z serwisu Stooq, opóźnione względem "
                               "giełdy.")};
    if (kind == QLatin1String("historia")) {
        // "historia\n2024-03-15" gives the text "Dane: historia, sesja z dnia 15.03.2024"; a day
        // that does not parse yields an empty label rather than a half-filled one.
        const QDate day = QDate::fromString(lines.value(1).trimmed(), QStringLiteral("yyyy-MM-dd"));
        if (!day.isValid())
            return {};
        const QString shown = day.toString(QStringLiteral("dd.MM.yyyy"));
        return {QStringLiteral("Dane: historia, sesja z dnia ") + shown,
                QStringLiteral("Notowania historyczne GPW: sesja z dnia %1 odtwarzana przez "
                               "lokalny serwer notowań.")
                    .arg(shown)};
    }
    return {};
}

platform::HttpCall AskDataSource(QObject* context,
                                 std::function<void(const DataSourceLabel&)> done) {
    return GetAsync(
        QuoteUrl(DataSourceQuery()), context,
        [done = std::move(done)](const FetchResult& result) {
            // A failed request never calls `done`, so the caller keeps whatever label it showed
            // before; the answer is capped at 4096 bytes.
            if (result.ok)
                done(ParseDataSource(result.text));
        },
        4096);
}

QStringList Normalise(const QString& answer, QChar separator) {
    // One pass: both decimal marks become the user's, blanks go, CR LF / LF / CR end a line.
    QStringList lines;
    // Any separator other than '.' maps both marks to ',', so "1.5" and "1,5" become the same
    // cell.
    const QChar decimal = separator == QLatin1Char('.') ? QLatin1Char('.') : QLatin1Char(',');
    const QChar* text = answer.constData();
    const qsizetype size = answer.size();
    QString line;
    // A space also sets `open`, so a line made only of spaces still ends as an empty line at the
    // end of the text.
    bool open = false; // characters since the last line break
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(std::exchange(line, QString()));
            open = false;
            // Swallowing the LF after a CR keeps CR LF as a single break; otherwise every Windows
            // line end would add an empty line and shift all records after it.
            if (c == QLatin1Char('\r') && i + 1 < size && text[i + 1] == QLatin1Char('\n'))
                ++i;
            continue;
        }
        open = true;
        if (c == QLatin1Char(' '))
            continue;
        line += c == QLatin1Char('.') || c == QLatin1Char(',') ? decimal : c;
    }
    // A final line break ends the last line; it does not open an empty one.
    if (open)
        lines.append(line);
    return lines;
}

// 43 lines with records of 21 give (43 - 1) / 21 + 1 = 3, the last one partial; zero or negative
// lines give 0.
int RecordCount(int lines, int recordSize) {
    if (lines <= 0)
        return 0;
    return (lines - 1) / recordSize + 1;
}

namespace {
// Plain quote cells ("-12,34" in the user's format) without the locale machinery: up to 15
// digits divided by a power of ten is the correctly rounded value, as the locale would give.
bool PlainDecimal(QStringView text, QChar decimal, double* value) {
    // At most 15 digits keeps `digits` below 1e15, which a double holds exactly, and keeps
    // `fraction` within this table.
    static constexpr double PowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    qsizetype i = 0;
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative)
        ++i;
    qint64 digits = 0;
    int count = 0;
    int fraction = -1; // digits after the decimal mark; -1: no mark yet
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            if (++count > 15)
                return false;
            digits = digits * 10 + (c.unicode() - '0');
            if (fraction >= 0)
                ++fraction;
        } else if (c == decimal && fraction < 0 && count > 0) {
            fraction = 0;
        } else {
            return false;
        }
    }
    // "12," (a mark with no digits after it) is refused; with no mark `fraction` stays -1 and max
    // turns it into division by 1. "-12,34" gives digits 1234, fraction 2, so -12.34.
    if (count == 0 || fraction == 0)
        return false;
    const double magnitude = double(digits) / PowersOfTen[std::max(fraction, 0)];
    *value = negative ? -magnitude : magnitude;
    return true;
}
} // namespace

double ToFloat(const QString& value) {
    if (value.isEmpty() || value == QLatin1String("-"))
        return 0;
    const QString decimal = QLocale().decimalPoint();
    double plain = 0;
    // The fast path is tried only when the locale's decimal point is a single character; anything
    // it refuses falls to platform::ParseNumber.
    if (decimal.size() == 1 && PlainDecimal(value, decimal[0], &plain))
        return plain;
    bool ok = false;
    const double number = platform::ParseNumber(value, &ok);
    if (!ok || !std::isfinite(number)) // "nan" and "inf" from outside are no prices
        throw NumberError("'" + value.toStdString() + "' nie jest poprawną liczbą");
    return number;
}

QString DisplayIndexName(const QString& serverName) {
    for (const auto& [server, display] : SectorNames)
        if (serverName == QStringView(server))
            return QString::fromUtf16(display);
    return serverName;
}

QString ServerIndexName(const QString& displayName) {
    for (const auto& [server, display] : SectorNames)
        if (displayName == QStringView(display))
            return QString::fromUtf16(server);
    return displayName;
}

} // namespace feed
