#include "feed/Feed.h"

#include "platform/Hosts.h"
#include "platform/Http.h"
#include "platform/Numbers.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>
#include <array>
#include <utility>

namespace feed {
namespace {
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

QString WithCacheBuster(const QString& url) {
    return url + QStringLiteral("&p=") +
           QString::number(QRandomGenerator::global()->bounded(1000000));
}

QString Get(const QString& url) {
    const platform::HttpReply reply = platform::HttpGet(QUrl(WithCacheBuster(url)));
    if (!reply.ok)
        throw FetchError(reply.error.toStdString());
    return reply.text;
}

QString GetDataP2P(int index) {
    return Get(QuoteUrl(QStringLiteral("version=7&index=") + QString::number(index)));
}

QString GetData1P2P() {
    return Get(QuoteUrl(QStringLiteral("version=8&index=-1")));
}

QStringList Normalise(const QString& answer, QChar separator) {
    QString text = answer;
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineBreak);
    // A final line break ends the last line; it does not open an empty one.
    if (!lines.isEmpty() && lines.last().isEmpty() && !text.isEmpty())
        lines.removeLast();
    for (QString& line : lines) {
        line.remove(QLatin1Char(' '));
        if (separator == QLatin1Char('.'))
            line.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    return lines;
}

int RecordCount(int lines, int recordSize) {
    if (lines <= 0)
        return 0;
    return (lines - 1) / recordSize + 1;
}

double ToFloat(const QString& value) {
    if (value.isEmpty() || value == QLatin1String("-"))
        return 0;
    bool ok = false;
    const double number = platform::ParseNumber(value, &ok);
    if (!ok)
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
