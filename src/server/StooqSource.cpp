/*
 * Keeps delayed Stooq quotes for every catalogue company and index and answers the QuoteSource
 * calls from them and from the market store. The constructor builds one Live entry per instrument,
 * with its store id and a RowKey entry in bySymbol. momentAt asks stale() and, when needed,
 * refresh(), which fetches all symbols in batches through get(), stores the received bars as daily
 * bars, then replaces quotes and tick lists. The quote methods read those cached values, and
 * bars() first lets ensureHistory fill missing days once per instrument. Two mutexes are in use:
 * callMutex serializes HTTP calls and store writes, and mutex guards the live values; refresh
 * takes callMutex before mutex.
 */
#include "server/StooqSource.h"

#include "server/Calendar.h"
#include "server/StooqFormat.h"

#include <QElapsedTimer>
#include <QSet>
#include <QUrl>
#include <algorithm>
#include <httplib.h>
#include <map>
#include <mutex>
#include <set>

namespace market {
namespace {

// Checked on every received chunk in get(); once the body passes this size the transfer is
// cancelled.
constexpr qsizetype MaxAnswerBytes = 1024 * 1024;
// Symbols per request; with 450 symbols refresh makes two calls, for positions 0 to 399 and 400 to
// 449.
constexpr int MaxSymbolsPerCall = 400; // the server's whole table in one call
// When the list is full, later quotes still replace `quote` but add no tick until the day changes
// and the list is cleared.
constexpr int MaxTicksPerDay = 2000;   // quotes kept for the intraday chart
// Searched for in a body that already came with HTTP 200, so it is told apart from an unreadable
// answer.
constexpr char QuotaText[] = "Exceeded the daily hits limit";
// ensureHistory never asks for days earlier than this.
const QDate HistoryStart(2000, 1, 1);
// Given to httplib as the CA file, with its folder as the CA directory.
constexpr char SystemCertificates[] = "/etc/ssl/certs/ca-certificates.crt"; // Debian's bundle

// The last quote of an instrument: its session so far and the time of its last trade.
struct LiveQuote {
    Bar bar;
    // Time of the last trade as read from the row, raised to 0 when negative; ticks compare it to
    // order themselves.
    int time = 0;
};

// One instrument of the server's tables as the live source follows it.
struct Live {
    QByteArray symbol; // Stooq's, lower case
    qint64 id = 0;     // in the store
    std::optional<LiveQuote> quote;
    std::vector<Tick> ticks; // of the quote's day
    // `reference` is recomputed only when a different day is asked for, or after ensureHistory
    // clears this.
    QDate referenceDay;      // the day `reference` was looked up for
    qint64 reference = 0;
    // Set before the first history fetch, so a failed fetch is not repeated by this object.
    bool historyTried = false;
};

// "kgh" of KGHM, the symbol Stooq answers with, as the key of the answer's rows.
QByteArray RowKey(QByteArrayView symbol) {
    QByteArray key = symbol.toByteArray().toUpper();
    // dot > 0 keeps a key with a leading dot whole; "wig20" gives "WIG20".
    if (const qsizetype dot = key.indexOf('.'); dot > 0)
        key.truncate(dot); // "KGH.PL"
    return key;
}

} // namespace

QByteArray StooqSource::IndexSymbol(QByteArrayView name) {
    QByteArray symbol = name.toByteArray().toLower();
    symbol.replace('-', '_');
    return symbol;
}

// The members are mutable because every QuoteSource method is const, yet quotes, ticks and the
// cache change behind them.
struct StooqSource::Impl {
    MarketStore& store;
    StooqOptions options;
    Market catalogue{0};          // the server's instruments: names, lists, lookup
    mutable std::mutex mutex;     // the live values
    mutable std::mutex callMutex; // one call to Stooq at a time
    mutable std::vector<Live> companies;
    mutable std::vector<Live> indices;
    // The value is (isIndex, position in companies or indices), filled by the constructor; rows
    // whose ticker has no entry are ignored.
    mutable std::map<QByteArray, std::pair<bool, int>> bySymbol; // RowKey -> instrument
    // Set before the network call, so a failed attempt also waits a full cache period.
    mutable QDateTime fetched;                                   // of the last attempt
    mutable int calls = 0;
    // A log line is written only when a refresh's problem differs from this one.
    mutable QString failure; // the state last logged: empty when Stooq answered
    // The symbols last reported without data; the log repeats them only when the set changes.
    mutable QSet<QByteArray> withoutData;

    Impl(MarketStore& s, StooqOptions o) : store(s), options(std::move(o)) {}

    void log(const QString& line) const {
        if (options.log)
            options.log(line);
    }
    // at() throws std::out_of_range for a number outside the list.
    Live& live(Instrument i) const {
        return (i.isIndex ? indices : companies).at(std::size_t(i.number));
    }

    // GET of a path with its query on the Stooq host; the body, or nothing and the reason.
    std::optional<QByteArray> get(const QString& pathAndQuery, QString* reason) const;
    void refresh(const QDateTime& now) const;
    bool stale(const QDateTime& now) const;
    void ensureHistory(Instrument instrument, QDate from, QDate today) const;
    qint64 reference(Live& l, QDate day) const;
};

// Builds a new client for each call and counts every attempt, failed ones included; both callers
// hold callMutex.
std::optional<QByteArray> StooqSource::Impl::get(const QString& pathAndQuery,
                                                 QString* reason) const {
    ++calls;
    const QUrl base(options.host);
    // Only the scheme and authority of the host form the origin; the host's path, without a
    // trailing slash, goes before pathAndQuery.
    const std::string origin =
        (base.scheme() + QStringLiteral("://") + base.authority()).toStdString();
    httplib::Client client(origin);
    // The same limit for connect, read and write; the receiver also enforces it on the whole
    // transfer.
    const auto seconds = std::chrono::milliseconds(options.timeoutMs);
    client.set_connection_timeout(seconds);
    client.set_read_timeout(seconds);
    client.set_write_timeout(seconds);
    client.set_follow_location(true);
    // HTTPS against the system's certificate authorities, the server's certificate checked.
    client.enable_server_certificate_verification(true);
    client.set_ca_cert_path(SystemCertificates, "/etc/ssl/certs");
    QString path = base.path();
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    path += pathAndQuery;
    // Appended with '&' because both callers pass a query that already has '?'; the key is
    // percent-encoded.
    if (!options.key.isEmpty())
        path +=
            QStringLiteral("&apikey=") + QString::fromLatin1(QUrl::toPercentEncoding(options.key));
    QByteArray body;
    QElapsedTimer clock;
    clock.start();
    bool cut = false;
    const auto result = client.Get(path.toStdString(), [&](const char* data, size_t length) {
        body.append(data, qsizetype(length));
        // A server that trickles its answer gets no more time than one that hangs.
        cut = body.size() > MaxAnswerBytes || clock.elapsed() > options.timeoutMs;
        return !cut;
    });
    // Checked before `result`, since a cancelled transfer also fails and this reason is more
    // precise.
    if (cut) {
        *reason = QStringLiteral("odpowiedź za długa lub za wolna");
        return std::nullopt;
    }
    if (!result) {
        *reason = QStringLiteral("brak połączenia (%1)")
                      .arg(QString::fromStdString(httplib::to_string(result.error())));
        return std::nullopt;
    }
    // Redirects are followed first, so this is the status of the final answer.
    if (result->status != 200) {
        *reason = QStringLiteral("odpowiedź HTTP %1").arg(result->status);
        return std::nullopt;
    }
    return body;
}

// Called with mutex held. The session window runs on trading weekdays from PreOpening to 30
// minutes after LastTrade; with sessionCacheSeconds 60, a fetch at 10:00:00 is still fresh at
// 10:00:59 and stale at 10:01:00. A negative age, a clock set back, counts as stale.
bool StooqSource::Impl::stale(const QDateTime& now) const {
    if (!fetched.isValid())
        return true;
    const int second = now.time().msecsSinceStartOfDay() / 1000;
    const bool session =
        IsTradingWeekday(now.date()) && second >= PreOpening && second <= LastTrade + 30 * 60;
    const qint64 age = fetched.secsTo(now);
    return age < 0 || age >= (session ? options.sessionCacheSeconds : options.closedCacheSeconds);
}

void StooqSource::Impl::refresh(const QDateTime& now) const {
    // callMutex is held for the whole refresh, store writes included, so a caller that waited here
    // finds `fetched` new and returns.
    std::lock_guard call(callMutex);
    {
        std::lock_guard lock(mutex);
        if (!stale(now))
            return; // another request refreshed meanwhile
        fetched = now;
    }
    std::vector<QByteArray> symbols;
    for (const Live& l : companies)
        symbols.push_back(l.symbol);
    for (const Live& l : indices)
        symbols.push_back(l.symbol);

    QString problem;
    QSet<QByteArray> missing;
    std::vector<std::pair<Live*, LiveQuote>> received;
    // The loop stops at the first problem; quotes from earlier batches are still applied below.
    for (std::size_t first = 0; first < symbols.size() && problem.isEmpty();
         first += MaxSymbolsPerCall) {
        QByteArray joined;
        for (std::size_t k = first; k < std::min(symbols.size(), first + MaxSymbolsPerCall); ++k)
            joined += (joined.isEmpty() ? "" : "+") + symbols[k];
        const auto body =
            get(QStringLiteral("/q/l/?s=%1&f=sd2t2ohlcv&h&e=csv").arg(QString::fromLatin1(joined)),
                &problem);
        if (!body)
            break;
        if (body->contains(QuotaText)) {
            problem = QStringLiteral("wyczerpany dzienny limit zapytań");
            break;
        }
        const QList<QByteArray> lines = body->split('\n');
        // Rows are matched by ticker, so a header without a ticker column makes the answer
        // unusable.
        const auto columns = ReadStooqHeader(lines.value(0));
        if (!columns || columns->ticker < 0) {
            problem = QStringLiteral("nieczytelna odpowiedź");
            break;
        }
        for (qsizetype n = 1; n < lines.size(); ++n) {
            if (lines[n].trimmed().isEmpty())
                continue;
            StooqRow row;
            // A non-empty result is the reason the row could not be read.
            if (!ReadStooqRow(*columns, lines[n], &row).isEmpty())
                continue; // a damaged line: that symbol keeps its last values
            const auto found = bySymbol.find(RowKey(row.ticker));
            if (found == bySymbol.end())
                continue;
            Live& l = live(Instrument{found->second.first, found->second.second});
            // The symbol keeps its previous quote and is only collected for the log.
            if (row.noData) {
                missing.insert(l.symbol);
                continue;
            }
            received.emplace_back(
                &l, LiveQuote{Bar{row.day, row.open, row.low, row.high, row.close, row.volume},
                              std::max(0, row.time)});
        }
    }

    // Today's bars go to the store: the next session's references and the charts need them.
    if (!received.empty() && store.begin()) {
        bool ok = true;
        // After the first failed putDaily no more bars are written, and the transaction is rolled
        // back.
        for (const auto& [l, q] : received)
            ok = ok && store.putDaily(l->id, q.bar);
        if (ok)
            ok = store.commit();
        else
            store.rollback();
        if (!ok)
            log(QStringLiteral("Stooq: nie zapisano notowań w magazynie: ") + store.lastError());
    }

    // The cache is updated even when the store write failed.
    std::lock_guard lock(mutex);
    for (const auto& [l, q] : received) {
        // A quote of a new day starts a new tick list.
        if (l->quote && l->quote->bar.day != q.bar.day)
            l->ticks.clear();
        // A tick is added only when the trade time moved forward: with a last tick at 36000, a
        // quote with time 36000 replaces `quote` but adds no tick.
        if ((l->ticks.empty() || l->ticks.back().time < q.time) &&
            int(l->ticks.size()) < MaxTicksPerDay)
            l->ticks.push_back(Tick{q.time, q.bar.close, 0});
        l->quote = q;
    }
    if (problem != failure) {
        log(problem.isEmpty()
                ? QStringLiteral("Stooq: notowania znów dostępne.")
                : QStringLiteral("Stooq: %1; podaję ostatnie pobrane notowania.").arg(problem));
        failure = problem;
    }
    // The no-data list is logged only after a refresh without a problem, sorted, and only when it
    // changed.
    if (problem.isEmpty() && missing != withoutData) {
        if (!missing.isEmpty()) {
            QStringList names;
            for (const QByteArray& s : missing)
                names << QString::fromLatin1(s);
            names.sort();
            log(QStringLiteral("Stooq: brak danych dla %1; podaję ostatnie pobrane notowania.")
                    .arg(names.join(QStringLiteral(", "))));
        }
        withoutData = missing;
    }
}

// Called with mutex held; the close of the last stored day before `day`, or 0 when the store has
// none.
qint64 StooqSource::Impl::reference(Live& l, QDate day) const {
    if (l.referenceDay != day) {
        const auto before = store.dailyBefore(l.id, day);
        l.reference = before ? before->close : 0;
        l.referenceDay = day;
    }
    return l.reference;
}

// Runs once per instrument and fills gaps in the store from the history CSV. With the last stored
// bar on Monday and today Thursday, PreviousTradingDay is Wednesday, so recent days are missing;
// if the start of the period is present, `from` becomes Tuesday.
void StooqSource::Impl::ensureHistory(Instrument instrument, QDate from, QDate today) const {
    Live& l = live(instrument);
    {
        std::lock_guard lock(mutex);
        if (l.historyTried)
            return;
        l.historyTried = true;
    }
    // Missing: the last sessions before today, or the first days of the period asked for.
    from = std::max(from, HistoryStart);
    const auto last = store.dailyBefore(l.id, today);
    const bool recentMissing = !last || last->day < PreviousTradingDay(today);
    // Older days count as missing when the store has no bar in the ten days after `from`.
    const bool olderMissing = from < today && store.daily(l.id, from, from.addDays(10)).empty();
    if (!recentMissing && !olderMissing)
        return;
    if (!olderMissing)
        from = last->day.addDays(1);
    std::lock_guard call(callMutex);
    QString problem;
    const auto body =
        get(QStringLiteral("/q/d/l/?s=%1&i=d&d1=%2&d2=%3")
                .arg(QString::fromLatin1(l.symbol), from.toString(QStringLiteral("yyyyMMdd")),
                     today.toString(QStringLiteral("yyyyMMdd"))),
            &problem);
    std::optional<StooqColumns> columns;
    QList<QByteArray> lines;
    if (body) {
        lines = body->split('\n');
        columns = ReadStooqHeader(lines.value(0));
        // The quota text is checked before the header, since a quota answer has no readable header
        // either; without a body, `problem` already holds get's reason.
        if (body->contains(QuotaText))
            problem = QStringLiteral("wyczerpany dzienny limit zapytań");
        else if (!columns)
            problem = QStringLiteral("nieczytelna odpowiedź");
    }
    if (!problem.isEmpty()) {
        log(QStringLiteral("Stooq: nie pobrano historii %1: %2.")
                .arg(QString::fromLatin1(l.symbol), problem));
        return;
    }
    if (!store.begin())
        return;
    bool ok = true;
    // Stops at the first failed putDaily; bars of today and later are skipped.
    for (qsizetype n = 1; n < lines.size() && ok; ++n) {
        StooqRow row;
        if (lines[n].trimmed().isEmpty() || !ReadStooqRow(*columns, lines[n], &row).isEmpty() ||
            row.noData || row.day >= today)
            continue; // today's bar comes with the quotes
        ok = store.putDaily(l.id, Bar{row.day, row.open, row.low, row.high, row.close, row.volume});
    }
    // After a commit the cached reference is cleared, since the stored days before it may have
    // changed.
    if (ok && store.commit()) {
        std::lock_guard lock(mutex);
        l.referenceDay = QDate(); // look the reference up again
        return;
    }
    // Either a failed putDaily or a failed commit is logged with the store's error.
    if (!ok)
        store.rollback();
    log(QStringLiteral("Stooq: nie zapisano historii %1 w magazynie: %2")
            .arg(QString::fromLatin1(l.symbol), store.lastError()));
}

// Companies use their lower-cased ticker and indices IndexSymbol of their name; each gets its id
// from instrumentId. If two symbols give the same RowKey, the later one wins in bySymbol.
StooqSource::StooqSource(MarketStore& store, StooqOptions options)
    : d(std::make_unique<Impl>(store, std::move(options))) {
    const auto add = [&](std::vector<Live>& into, QByteArray symbol, const TickerIdentity& id,
                         bool isIndex) {
        Live l;
        l.symbol = std::move(symbol);
        l.id = store.instrumentId(id.ticker, id.name, id.isIndex, id.members);
        d->bySymbol[RowKey(l.symbol)] = {isIndex, int(into.size())};
        into.push_back(std::move(l));
    };
    for (int c = 0; c < d->catalogue.companyCount(); ++c) {
        const QByteArray symbol = QByteArray(d->catalogue.company(c).ticker).toLower();
        add(d->companies, symbol, IdentifyTicker(symbol, false, false), false);
    }
    for (int i = 0; i < d->catalogue.indexCount(); ++i) {
        const QByteArray symbol = IndexSymbol(d->catalogue.indexName(i));
        add(d->indices, symbol, IdentifyTicker(symbol, true, false), true);
    }
}

StooqSource::~StooqSource() = default;

// Read under callMutex, so this waits while a call to Stooq is running.
int StooqSource::calls() const {
    std::lock_guard lock(d->callMutex);
    return d->calls;
}

// The day is the latest quote day over all instruments, with the current second when that day is
// today and EndOfDay otherwise: on Saturday with Friday's quotes the moment is Friday at EndOfDay.
// Without any quote it falls back to MomentAt.
Moment StooqSource::momentAt(const QDateTime& now) const {
    bool stale = false;
    {
        std::lock_guard lock(d->mutex);
        stale = d->stale(now);
    }
    // Another thread may refresh between the check and this call; refresh checks again under its
    // locks.
    if (stale)
        d->refresh(now);
    std::lock_guard lock(d->mutex);
    QDate day;
    for (const auto* group : {&d->companies, &d->indices})
        for (const Live& l : *group)
            if (l.quote && (!day.isValid() || l.quote->bar.day > day))
                day = l.quote->bar.day;
    if (!day.isValid())
        return MomentAt(now);
    const int second = now.time().msecsSinceStartOfDay() / 1000;
    return Moment{day, day == now.date() ? second : EndOfDay};
}

int StooqSource::companyCount() const {
    return d->catalogue.companyCount();
}

const QByteArray& StooqSource::companyName(int number) const {
    return d->catalogue.companyName(number);
}

QByteArrayView StooqSource::companyTicker(int number) const {
    return d->catalogue.companyTicker(number);
}

int StooqSource::indexCount() const {
    return d->catalogue.indexCount();
}

QByteArrayView StooqSource::indexName(int number) const {
    return d->catalogue.indexName(number);
}

const std::vector<int>& StooqSource::companyList(int listNumber) const {
    return d->catalogue.companyList(listNumber);
}

std::optional<Instrument> StooqSource::find(QStringView name) const {
    return d->catalogue.find(name);
}

CompanyQuote StooqSource::companyQuote(int company, const Moment& moment) const {
    std::lock_guard lock(d->mutex);
    Live& l = d->companies.at(std::size_t(company));
    CompanyQuote quote;
    // Without a quote of the moment's day only the reference is filled.
    if (!l.quote || l.quote->bar.day != moment.day) {
        quote.reference = d->reference(l, moment.day);
        return quote;
    }
    const Bar& q = l.quote->bar;
    quote.reference = d->reference(l, q.day);
    // With no earlier close in the store, the session's open serves as the reference.
    if (quote.reference == 0)
        quote.reference = q.open;
    quote.trades = 1;
    quote.lastTime = l.quote->time;
    quote.open = q.open;
    quote.low = q.low;
    quote.high = q.high;
    quote.last = q.close;
    quote.volume = q.volume;
    // Computed in double and capped at 9e18, below the qint64 maximum of about 9.22e18.
    quote.turnover = qint64(std::min(double(q.close) * double(q.volume), 9e18));
    return quote;
}

IndexQuote StooqSource::indexQuote(int index, const Moment& moment) const {
    std::lock_guard lock(d->mutex);
    Live& l = d->indices.at(std::size_t(index));
    IndexQuote quote;
    // The reference belongs to the quote's own day when there is a quote, else to the moment's
    // day; the value defaults to it.
    const QDate day = l.quote ? l.quote->bar.day : moment.day;
    quote.reference = d->reference(l, day);
    quote.value = quote.reference;
    if (!l.quote || l.quote->bar.day != moment.day)
        return quote;
    if (quote.reference == 0)
        quote.reference = l.quote->bar.open;
    quote.published = true;
    quote.lastTime = l.quote->time;
    quote.value = l.quote->bar.close;
    return quote;
}

std::optional<Bar> StooqSource::bar(Instrument instrument, QDate day, const Moment& moment) const {
    // Served from the store only; no refresh or history fetch, and nothing after the moment's day.
    if (!moment.valid() || !day.isValid() || day > moment.day)
        return std::nullopt;
    return d->store.dailyOn(d->live(instrument).id, day);
}

std::vector<Bar> StooqSource::bars(Instrument instrument, QDate from, QDate to,
                                   const Moment& moment) const {
    if (!moment.valid() || !from.isValid() || !to.isValid() || from > to)
        return {};
    // Called without mutex; ensureHistory takes its own locks, and `to` is then clamped to the
    // moment's day.
    d->ensureHistory(instrument, from, moment.day);
    return d->store.daily(d->live(instrument).id, from, std::min(to, moment.day));
}

std::vector<Tick> StooqSource::ticks(Instrument instrument, const Moment& moment) const {
    std::lock_guard lock(d->mutex);
    const Live& l = d->live(instrument);
    if (!l.quote || l.quote->bar.day != moment.day)
        return {};
    // A copy of the day's ticks, taken under the mutex.
    return l.ticks;
}

} // namespace market
