/*
 * Turns a quote request's parameters into one of a few request kinds, each with a canonical cache
 * key, and answers it through the Answers.h functions at the source's current moment. answer()
 * checks the exact set of keys and derives the key. It looks the key up in a cache bounded by
 * bytes and valid only for the same Moment. On a miss it calls compute() outside the cache lock
 * and stores the result. The source query is answered directly and never cached.
 */
#include "server/Service.h"

#include "server/Answers.h"
#include "server/Instruments.h"

#include <QRegularExpression>
#include <charconv>
#include <initializer_list>

namespace market {
namespace {

// Once adding an answer would pass this total, the whole cache is dropped rather than single
// entries.
constexpr qsizetype CacheLimit = 32 * 1024 * 1024; // bytes of cached answers
constexpr qsizetype MaxName = 100;

Reply BadRequest() {
    Reply reply;
    reply.status = 400;
    reply.contentType = PlainText;
    return reply;
}

// Allowing at most six characters keeps every accepted value inside int. from_chars must consume
// the whole text, so "-2" is accepted while "2x" and "+2" are not.
bool ParseInt(const std::string& text, int* value) {
    if (text.empty() || text.size() > 6)
        return false;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, *value);
    return error == std::errc() && at == end;
}

// True only when keys is exactly the wanted set: the same size and every wanted key present.
bool HasExactly(const std::map<std::string, std::string>& keys,
                std::initializer_list<const char*> wanted) {
    if (keys.size() != wanted.size())
        return false;
    for (const char* key : wanted)
        if (!keys.contains(key))
            return false;
    return true;
}

} // namespace

QDate ParseDay(const std::string& text) {
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    static const QRegularExpression dotted(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})$"));
    // Longer texts cannot match either form. Both 2024-03-07 and 7.3.2024 give 7 March 2024, while
    // 2024-02-30 gives an invalid date.
    if (text.size() > 10)
        return {};
    const QString value = QString::fromLatin1(text.data(), qsizetype(text.size()));
    if (const auto m = iso.match(value); m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (const auto m = dotted.match(value); m.hasMatch())
        return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    return {};
}

QByteArray SourceAnswer(const QuoteSource& source) {
    switch (source.kind()) {
    case SourceKind::Simulation:
        return "symulacja\n";
    case SourceKind::History:
        return "historia\n" + source.sessionDay().toString(Qt::ISODate).toLatin1() + '\n';
    case SourceKind::Stooq:
        return "stooq\n";
    }
    return {};
}

QuoteService::QuoteService(const QuoteSource& source, Clock clock)
    : FSource(source), FClock(std::move(clock)) {}

Reply QuoteService::answer(const Params& params) const {
    std::map<std::string, std::string> keys;
    for (const auto& [key, value] : params) {
        // p is ignored, so it neither counts for HasExactly nor changes the cache key.
        if (key == "p")
            continue;
        if (!keys.emplace(key, value).second)
            return BadRequest(); // a key given twice
    }

    // The kind of request and the canonical form of its arguments (the cache key).
    std::string kind;
    if (HasExactly(keys, {"zrodlo"})) {
        if (keys["zrodlo"] != "1")
            return BadRequest();
        Reply reply;
        reply.contentType = PlainText;
        reply.body = SourceAnswer(FSource);
        return reply;
    }
    if (HasExactly(keys, {"version", "index"})) {
        int version = 0;
        int index = 0;
        if (!ParseInt(keys["version"], &version) || !ParseInt(keys["index"], &index))
            return BadRequest();
        // Version 7 asks for a company list, or for the last prices with index -2; version 8
        // allows only index -1, the index list.
        if (version == 7 && (IsCompanyList(index) || index == -2))
            kind = "list:" + std::to_string(index);
        else if (version == 8 && index == -1)
            kind = "indices";
        else
            return BadRequest();
    } else if (HasExactly(keys, {"name", "date1", "date2"}) || HasExactly(keys, {"name"})) {
        const std::string& name = keys["name"];
        if (name.empty() || qsizetype(name.size()) > MaxName)
            return BadRequest();
        if (keys.size() == 1) {
            kind = "intraday:" + name;
        } else {
            const QDate from = ParseDay(keys["date1"]);
            const QDate to = ParseDay(keys["date2"]);
            if (!from.isValid() || !to.isValid())
                return BadRequest();
            // Dates go into the key in ISO form, so the same period written in either date style
            // shares one cache entry.
            kind = "period:" + from.toString(Qt::ISODate).toStdString() + ":" +
                   to.toString(Qt::ISODate).toStdString() + ":" + name;
        }
    } else if (HasExactly(keys, {"date"}) || HasExactly(keys, {"indeksy", "date"})) {
        const QDate day = ParseDay(keys["date"]);
        if (!day.isValid() || (keys.size() == 2 && keys["indeksy"] != "1"))
            return BadRequest();
        kind = (keys.size() == 2 ? "archive-indices:" : "archive-shares:") +
               day.toString(Qt::ISODate).toStdString();
    } else {
        return BadRequest();
    }

    // A cached body is reused only while the source reports the same moment, so answers change as
    // soon as the source moves on.
    const Moment moment = FSource.momentAt(FClock());
    Reply reply;
    reply.contentType = PlainText;
    {
        std::lock_guard lock(FCacheMutex);
        const auto found = FCache.find(kind);
        if (found != FCache.end() && found->second.moment == moment) {
            reply.body = *found->second.body;
            return reply;
        }
    }
    bool bad = false;
    // Computed outside the cache lock so a slow answer does not hold up other requests. If two
    // threads ask for the same kind at once, both compute it and the later store wins.
    auto body = std::make_shared<const QByteArray>(compute(kind, keys, moment, &bad));
    if (bad)
        return BadRequest();
    reply.body = *body;
    std::lock_guard lock(FCacheMutex);
    // With 31 MiB cached, a 2 MiB answer first clears everything and is then stored alone.
    if (FCacheBytes + body->size() > CacheLimit) {
        FCache.clear();
        FCacheBytes = 0;
    }
    // Replacing an entry subtracts the old body's size, so FCacheBytes stays the sum of the cached
    // bodies.
    auto& slot = FCache[kind];
    if (slot.body)
        FCacheBytes -= slot.body->size();
    slot = Cached{moment, body};
    FCacheBytes += body->size();
    return reply;
}

QByteArray QuoteService::compute(const std::string& kind,
                                 const std::map<std::string, std::string>& keys,
                                 const Moment& moment, bool* bad) const {
    if (kind == "indices")
        return IndexListAnswer(FSource, moment);
    if (kind.starts_with("list:")) {
        const int index = std::stoi(kind.substr(5));
        return index == -2 ? LastPricesAnswer(FSource, moment)
                           : CompanyListAnswer(FSource, index, moment);
    }
    if (kind.starts_with("archive-")) {
        // answer() builds this kind only from a valid date, so parsing it again cannot fail.
        const QDate day = ParseDay(keys.at("date"));
        return kind.starts_with("archive-indices:") ? ArchiveIndicesAnswer(FSource, day, moment)
                                                    : ArchiveSharesAnswer(FSource, day, moment);
    }
    const std::string& name = keys.at("name");
    const auto instrument = FSource.find(QString::fromUtf8(name.data(), qsizetype(name.size())));
    // An unknown name gives an empty body, which answer() caches like any other answer.
    if (!instrument)
        return {}; // an unknown name: no data
    if (kind.starts_with("intraday:"))
        return IntradayAnswer(FSource, *instrument, moment);
    if (kind.starts_with("period:"))
        return PeriodAnswer(FSource, *instrument, ParseDay(keys.at("date1")),
                            ParseDay(keys.at("date2")), moment);
    *bad = true;
    // Only a kind answer() never produces gets here, with *bad set so that answer() replies 400.
    return {};
}

} // namespace market
