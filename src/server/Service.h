#pragma once

#include "server/Source.h"

#include <QByteArray>
#include <QDateTime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

// The quote server's one path: the query decides which of the seven answers is sent.
namespace market {

// An HTTP answer: status, body bytes and the Content-Type header.
struct Reply {
    int status = 200;
    QByteArray body;
    QByteArray contentType;
};

// Decoded query keys and values (values in UTF-8), as the HTTP layer parsed them.
using Params = std::multimap<std::string, std::string>;

inline constexpr char PlainText[] = "text/plain; charset=windows-1250";
inline constexpr char HtmlText[] = "text/html; charset=windows-1250";

class QuoteService {
public:
    using Clock = std::function<QDateTime()>;

    QuoteService(const QuoteSource& source, Clock clock);

    // Answer to "/notowania/notowania.php?" + query. The key "p" (against caches on the way)
    // is ignored; a query that is none of the seven requests (nor "zrodlo=1", which names the
    // source: SourceAnswer) gets status 400 and no body.
    Reply answer(const Params& params) const;

    const QuoteSource& source() const { return FSource; }
    QDateTime now() const { return FClock(); }

private:
    QByteArray compute(const std::string& kind, const std::map<std::string, std::string>& keys,
                       const Moment& moment, bool* bad) const;

    const QuoteSource& FSource;
    Clock FClock;

    // Answers depend on the query and the market's moment only: kept until the moment moves.
    struct Cached {
        Moment moment;
        std::shared_ptr<const QByteArray> body;
    };
    mutable std::mutex FCacheMutex;
    mutable std::unordered_map<std::string, Cached> FCache;
    mutable qsizetype FCacheBytes = 0;
};

// The answer to "zrodlo=1": the source's word ("symulacja", "historia", "stooq") on the first
// line and, for a history source, its session day "yyyy-MM-dd" on the second.
QByteArray SourceAnswer(const QuoteSource& source);

// "2024-03-15", "2024-3-5" or "15.03.2024"; an invalid QDate otherwise.
QDate ParseDay(const std::string& text);

} // namespace market
