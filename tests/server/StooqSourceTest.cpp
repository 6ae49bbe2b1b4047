/*
 * Tests StooqSource against FakeStooq, an httplib server on loopback that serves the quote and
 * history CSV the test sets, counts calls, keeps the last query's parameters and can delay its
 * answers. Live ties it together: a temporary MarketStore seeded with Thursday's closes, a
 * StooqSource aimed at the fake with a short time-out, a clock the test moves by hand and a
 * captured log, and a QuoteService asked the way the HTTP layer asks it. The tests move `now`
 * forward to pass or stay within the source's refresh spacing, then check list cells, call counts
 * and log lines.
 */
#include "server/StooqSource.h"

#include "ServiceAnswers.h"
#include "server/MarketStore.h"
#include "server/Service.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <httplib.h>
#include <mutex>
#include <thread>

using namespace market;

namespace {

// The session day of every test; the store holds the day before's closes as the references.
const QDate Friday(2024, 3, 15);
// Passed as the key; the tests expect it as the `apikey` parameter of each call and never in a log
// line.
const char Secret[] = "tajny-klucz-123";

// A stand-in for Stooq on loopback: the quote and history CSV answers the test sets, a hang.
class FakeStooq {
public:
    // Handlers are registered before binding; bind_to_any_port picks a free port, so the
    // constructor returns with the port known and requests served on the thread.
    FakeStooq() {
        server.Get("/q/l/", [this](const httplib::Request& request, httplib::Response& response) {
            answer(request, response, FQuotes, &quoteCalls);
        });
        server.Get("/q/d/l/", [this](const httplib::Request& request, httplib::Response& response) {
            answer(request, response, FHistory, &historyCalls);
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
    }
    // stop makes listen_after_bind return, so the join does not block.
    ~FakeStooq() {
        server.stop();
        thread.join();
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }
    void setQuotes(const QByteArray& body) {
        std::lock_guard lock(mutex);
        FQuotes = body;
    }
    void setHistory(const QByteArray& body) {
        std::lock_guard lock(mutex);
        FHistory = body;
    }
    // Empty string when the last request lacked the key.
    std::string lastQuery(const char* key) {
        std::lock_guard lock(mutex);
        return FLast.count(key) ? FLast.find(key)->second : std::string();
    }

    // Atomic because the handlers run on httplib's threads while the test reads and sets these.
    std::atomic<int> quoteCalls{0};
    std::atomic<int> historyCalls{0};
    std::atomic<int> hangMs{0};

private:
    // The call is counted before the delay, so a request the client gives up on still counts; the
    // body is copied under the mutex so setQuotes from the test thread does not race it.
    void answer(const httplib::Request& request, httplib::Response& response,
                const QByteArray& body, std::atomic<int>* calls) {
        ++*calls;
        if (hangMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(hangMs.load()));
        std::lock_guard lock(mutex);
        FLast = request.params;
        response.set_content(body.toStdString(), "text/csv");
    }

    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::mutex mutex;
    QByteArray FQuotes;
    QByteArray FHistory;
    httplib::Params FLast;
};

// PKN's row marks missing data with N/D here and B/D in the Polish answer; the two answers also
// differ in header names and line endings.
const char EnglishQuotes[] = "Symbol,Date,Time,Open,High,Low,Close,Volume\r\n"
                             "KGH,2024-03-15,12:04:31,120.5,122.3,119.8,121.9,834512\r\n"
                             "PKN,N/D,N/D,N/D,N/D,N/D,N/D,N/D\r\n"
                             "WIG20,2024-03-15,12:04:45,2401,2420,2395.5,2398.75,0\r\n";
const char PolishQuotes[] = "Symbol,Data,Czas,Otwarcie,Najwyzszy,Najnizszy,Zamkniecie,Wolumen\n"
                            "KGH,2024-03-15,12:04:31,120.5,122.3,119.8,121.9,834512\n"
                            "PKN,B/D,B/D,B/D,B/D,B/D,B/D,B/D\n"
                            "WIG20,2024-03-15,12:04:45,2401,2420,2395.5,2398.75,0\n";

// Members are destroyed in reverse order, so the service and source go before the store and the
// fake server they use.
struct Live {
    FakeStooq stooq;
    QTemporaryDir dir;
    std::unique_ptr<MarketStore> store;
    QDateTime now{Friday, QTime(12, 5)};
    QStringList logged;
    std::mutex logMutex;
    std::unique_ptr<StooqSource> source;
    std::unique_ptr<QuoteService> service;

    explicit Live(const char* quotes = EnglishQuotes) {
        QString error;
        store = MarketStore::open(dir.filePath(QStringLiteral("s.sqlite")), &error);
        stooq.setQuotes(quotes);
        StooqOptions options;
        options.host = stooq.url();
        options.key = QString::fromLatin1(Secret);
        // Far below the 1500 ms hang case, so a stalled call must be abandoned.
        options.timeoutMs = 400;
        options.clock = [this] { return now; };
        options.log = [this](const QString& line) {
            std::lock_guard lock(logMutex);
            logged << line;
        };
        source = std::make_unique<StooqSource>(*store, options);
        // Thursday's closes: the references.
        for (const auto& [ticker, close] : {std::pair{"KGH", 12020}, std::pair{"WIG20", 240025}}) {
            for (const StoredInstrument& i : store->instruments())
                if (i.ticker == QLatin1String(ticker))
                    store->putDaily(i.id, Bar{Friday.addDays(-1), close, close, close, close, 1});
        }
        service = std::make_unique<QuoteService>(*source, [this] { return now; });
    }

    QByteArray get(service_answers::Query query) {
        return service_answers::Answer(*service, query);
    }
    QList<QByteArray> record(const char* name) {
        return service_answers::CompanyRecord(*service, name);
    }
    QList<QByteArray> index(const char* name) {
        return service_answers::IndexRecord(*service, name);
    }
    QStringList log() {
        std::lock_guard lock(logMutex);
        return logged;
    }
};

TEST(StooqSource, QuotesInEitherLanguageBecomeTheListsWithTheStoresReferences) {
    for (const char* quotes : {EnglishQuotes, PolishQuotes}) {
        Live live(quotes);
        const QList<QByteArray> kghm = live.record("KGHM");
        ASSERT_EQ(kghm.size(), 13);
        // Cells 2 to 9: time, then (after "0,00") reference, open, low, high, close and change;
        // the change is (121.90 - 120.20) / 120.20 = 1.414 %, shown "1,41".
        EXPECT_EQ(kghm.mid(2, 8), (QList<QByteArray>{"12:04:31", "0,00", "120,20", "120,50",
                                                     "119,80", "122,30", "121,90", "1,41"}));
        EXPECT_EQ(kghm[11], "834512");
        // No data: no price, and one line in the log.
        EXPECT_EQ(live.record("ORLEN").value(8), "-");
        // WIG20 moves from 2400,25 to 2398,75, so (-1.50 / 2400.25) gives -0.0625 %, shown
        // "-0,06".
        EXPECT_EQ(live.index("WIG20").mid(1, 4),
                  (QList<QByteArray>{"12:04:45", "0,00", "2398,75", "-0,06"}));
        EXPECT_EQ(live.get({{"zrodlo", "1"}}), "stooq\n");
        EXPECT_EQ(live.stooq.quoteCalls, 1); // every instrument in one call
        EXPECT_EQ(live.stooq.lastQuery("apikey"), Secret);
        // Padding with spaces and turning '+' into spaces lets each symbol be found as a whole
        // word, whichever separator reached the handler.
        std::string symbols = " " + live.stooq.lastQuery("s") + " ";
        std::replace(symbols.begin(), symbols.end(), '+', ' ');
        for (const char* symbol : {" kgh ", " pkn ", " wig20 ", " wig_banki "})
            EXPECT_NE(symbols.find(symbol), std::string::npos) << symbol;
        EXPECT_EQ(live.log().filter(QStringLiteral("brak danych")).size(), 1) << quotes;
        // The day's quotes are kept in the store: charts and the archive show them.
        EXPECT_EQ(live.get({{"date", "2024-03-15"}}).left(40),
                  "KGHM\n120,50\n119,80\n122,30\n121,90\n834512\n");
    }
}

// Sixty refreshes 10 s apart span ten minutes; ten calls means the source fetches at most once a
// minute during the session.
TEST(StooqSource, ARefreshEveryTenSecondsCallsOnceAMinute) {
    Live live;
    for (int refresh = 0; refresh < 60; ++refresh) {
        live.record("KGHM");
        live.index("WIG20");
        live.now = live.now.addSecs(10);
    }
    EXPECT_EQ(live.stooq.quoteCalls, 10);
    // After the session, once in half an hour.
    live.now = QDateTime(Friday, QTime(19, 0));
    const int before = live.stooq.quoteCalls;
    for (int refresh = 0; refresh < 60; ++refresh) {
        live.record("KGHM");
        live.now = live.now.addSecs(10);
    }
    // The same ten minutes after the session bring a single call.
    EXPECT_EQ(live.stooq.quoteCalls - before, 1);
}

TEST(StooqSource, FailuresKeepTheLastGoodValuesAndSaySoOnce) {
    Live live;
    ASSERT_EQ(live.record("KGHM").value(8), "121,90");
    const QByteArray garbage("\x01\xff<html>?</html>\n,,,,\n", 22);
    const struct {
        const char* what;
        QByteArray answer;
        int hangMs;
        const char* logged;
    } cases[] = {
        {"quota", "Exceeded the daily hits limit", 0, "limit"},
        {"garbage", garbage, 0, "nieczytelna"},
        {"hang", EnglishQuotes, 1500, "brak połączenia"},
        {"damaged rows",
         "Symbol,Date,Time,Open,High,Low,Close,Volume\nKGH,2024-03-15,x,1,1,1,1e99,1\n", 0,
         "znów dostępne"},
    };
    // Two rounds each 61 s apart so each passes the once-a-minute spacing and really calls; the
    // value must stay the last good close and the case must add exactly one log line.
    for (const auto& c : cases) {
        live.stooq.setQuotes(c.answer);
        live.stooq.hangMs = c.hangMs;
        const qsizetype lines = live.log().size();
        for (int round = 0; round < 2; ++round) {
            live.now = live.now.addSecs(61);
            QElapsedTimer clock;
            clock.start();
            EXPECT_EQ(live.record("KGHM").value(8), "121,90") << c.what;
            // The hang lasts 1500 ms, so staying under 1200 ms shows the 400 ms time-out cut it
            // short.
            EXPECT_LT(clock.elapsed(), 1200) << c.what; // never longer than the time-out
        }
        const QStringList added = live.log().mid(lines);
        if (*c.logged) {
            ASSERT_EQ(added.size(), 1) << c.what;
            EXPECT_TRUE(added[0].contains(QString::fromUtf8(c.logged))) << added[0].toStdString();
        }
        for (const QString& line : live.log())
            EXPECT_FALSE(line.contains(QLatin1String(Secret)));
    }
    live.stooq.hangMs = 0;
    // A good answer again: the close moves from 121,90 to 122,10, so the last good value is
    // replaced.
    live.stooq.setQuotes(QByteArray(EnglishQuotes).replace("121.9", "122.1"));
    live.now = live.now.addSecs(61);
    EXPECT_EQ(live.record("KGHM").value(8), "122,10");
}

// The very first call fails: the reference still comes from the store, there is no price, and one
// log line.
TEST(StooqSource, WithoutAnyQuoteYetTheListsStillAnswer) {
    Live live("Exceeded the daily hits limit");
    const QList<QByteArray> kghm = live.record("KGHM");
    ASSERT_EQ(kghm.size(), 13);
    EXPECT_EQ(kghm[4], "120,20"); // the store's last close
    EXPECT_EQ(kghm[8], "-");      // no price to trade at
    EXPECT_EQ(live.index("WIG20").value(3), "2400,25");
    EXPECT_EQ(live.log().size(), 1);
}

TEST(StooqSource, MissingHistoryIsFetchedOnceAndKept) {
    Live live;
    // Rows are out of order and include today; the expected answer is sorted, 2024-03-14 comes
    // from the store's reference bar and 2024-03-15 from the quotes, not from this answer's 1,1,1
    // row.
    live.stooq.setHistory("Data,Otwarcie,Najwyzszy,Najnizszy,Zamkniecie,Wolumen\n"
                          "2024-03-13,118,119.5,117.2,119,700000\n"
                          "2024-03-12,117,118,116,117.5,600000\n"
                          "2024-03-15,1,1,1,1,1\n"); // today's bar comes with the quotes
    const QByteArray period =
        live.get({{"name", "KGHM"}, {"date1", "2024-03-01"}, {"date2", "2024-03-31"}});
    EXPECT_EQ(period, "2024-03-12\n117,00\n116,00\n118,00\n117,50\n600000\n"
                      "2024-03-13\n118,00\n117,20\n119,50\n119,00\n700000\n"
                      "2024-03-14\n120,20\n120,20\n120,20\n120,20\n1\n"
                      "2024-03-15\n120,50\n119,80\n122,30\n121,90\n834512\n");
    EXPECT_EQ(live.stooq.historyCalls, 1);
    EXPECT_EQ(live.stooq.lastQuery("s"), "kgh");
    EXPECT_EQ(live.stooq.lastQuery("apikey"), Secret);
    // A wider range over the same instrument does not call again: the fetched history is kept in
    // the store.
    live.get({{"name", "KGHM"}, {"date1", "2024-01-01"}, {"date2", "2024-03-31"}});
    EXPECT_EQ(live.stooq.historyCalls, 1);
}

} // namespace
