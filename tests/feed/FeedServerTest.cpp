/*
 * Checks the quote feed against a local market simulator. Each request the program makes is
 * fetched, normalised under a Polish and an English locale and checked field by field. The answers
 * of different requests are then held against one another: lists against the all-companies list,
 * period rows against list rows and the archive, and trades against last prices. One MarketServer,
 * built from a fixed clock and seed, serves the whole FeedServerTest suite;
 * SameSeedAndClockGiveTheSameAnswers starts more servers to show that the answers follow from
 * those two values. FeedFailureTest turns to failing hosts (closed ports, error statuses, silence,
 * cut answers and garbage queries) and restores any default HTTP timeout it changes.
 */
#include "LocalHttp.h"
#include "MarketServer.h"
#include "SyncFetch.h"
#include "TestSupport.h"
#include "feed/Feed.h"
#include "platform/Http.h"
#include "platform/Numbers.h"

#include <QDate>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

using testing_support::LocaleScope;
using testing_support::MarketServer;

namespace {

// SameSeedAndClockGiveTheSameAnswers compares against a server five minutes later than this, and
// the period query ending 2024-03-15 and the 2024-03-14 archive are dated from this day.
const QString Clock = QStringLiteral("2024-03-15 12:00:00"); // a Friday, mid-session

// Queries of the seven requests (the lists once each).
const QStringList SevenQueries = {
    QStringLiteral("version=7&index=0"),
    QStringLiteral("version=7&index=1"),
    QStringLiteral("version=7&index=2"),
    QStringLiteral("version=7&index=3"),
    QStringLiteral("version=7&index=13"),
    QStringLiteral("version=7&index=22"),
    QStringLiteral("version=7&index=23"),
    QStringLiteral("version=7&index=50"),
    QStringLiteral("version=8&index=-1"),
    QStringLiteral("version=7&index=-2"),
    QStringLiteral("name=KGHM&date1=2024-01-02&date2=2024-03-15"),
    QStringLiteral("name=WIG20"),
    QStringLiteral("name=CDPROJEKT"),
    QStringLiteral("date=2024-03-14"),
    QStringLiteral("indeksy=1&date=2024-03-14"),
};

// The raw answer of one server (not through TARVELIO_QUOTE_HOST, so two servers can be asked).
QByteArray Fetch(const MarketServer& server, const QString& query) {
    // The p=1 cache buster is fixed, so each server is asked with the same URL and their answers
    // can be compared byte for byte.
    const platform::HttpReply reply =
        testfetch::HttpGet(QUrl(server.address() + QStringLiteral("/notowania/notowania.php?") +
                                query + QStringLiteral("&p=1")),
                           10000);
    // A failed fetch is recorded but does not stop the test: the empty body it returns then fails
    // the comparison that follows, which names the query.
    EXPECT_TRUE(reply.ok) << query.toStdString() << ": " << reply.error.toStdString();
    return reply.body;
}

// Lines as the chart and archive windows read them: split, separator replaced, blanks kept.
QStringList PlainLines(const QString& answer, QChar separator) {
    QString text = answer;
    // Every '.' becomes ',' first, and under a point separator every ',' then becomes '.', so both
    // server forms end with the user's separator; e.g. "1.5" gives "1,5" under ',' and "12,5"
    // gives "12.5" under '.'.
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    if (separator == QLatin1Char('.'))
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // Only the empty line left by the final '\n' is dropped; empty lines inside the answer stay,
    // so the fixed six-line groups keep their positions.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// One server for the suite: started once, asked by every test.
class FeedServerTest : public ::testing::Test {
protected:
    // Started once for all tests of the suite, with the shared clock and seed 7; SetUp then fails
    // each test at once if it did not start, instead of letting every fetch fail on its own.
    static void SetUpTestSuite() { server = std::make_unique<MarketServer>(Clock, 7); }
    static void TearDownTestSuite() { server.reset(); }
    void SetUp() override { ASSERT_TRUE(server && server->started()); }

    static std::unique_ptr<MarketServer> server;
};

std::unique_ptr<MarketServer> FeedServerTest::server;

TEST_F(FeedServerTest, EveryRequestParsesIntoCompleteRecords) {
    static const QRegularExpression time(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"));
    static const QRegularExpression trade(QStringLiteral("^(\\d\\d:\\d\\d:\\d\\d) (\\S+) $"));
    // Each locale gets a full run, because normalisation turns every decimal mark into the
    // separator DetectSeparator gives for that locale.
    for (const char* locale : {"pl_PL", "en_US"}) {
        LocaleScope scope(QString::fromLatin1(locale));
        const QChar separator = platform::DetectSeparator();
        SCOPED_TRACE(locale);

        // Each pair is a list index and its expected record count; -1 leaves the count unchecked,
        // so only the split into whole records is tested.
        const std::pair<int, int> lists[] = {{0, 20},  {1, 40},  {2, 80},  {3, -1},
                                             {13, -1}, {22, -1}, {23, 30}, {50, -1}};
        for (const auto& [index, size] : lists) {
            const QStringList lines = feed::Normalise(testfetch::GetDataP2P(index), separator);
            ASSERT_FALSE(lines.isEmpty()) << index;
            // A remainder would mean a cut or split record; RecordCount rounds up, so it would
            // then count one record more than the whole ones.
            ASSERT_EQ(lines.size() % feed::CompanyLines, 0) << index;
            const int records = feed::RecordCount(int(lines.size()), feed::CompanyLines);
            EXPECT_EQ(records * feed::CompanyLines, lines.size());
            if (size > 0) {
                EXPECT_EQ(records, size) << index;
            }
            for (int r = 0; r < records; ++r) {
                const QStringList record = lines.mid(r * feed::CompanyLines, feed::CompanyLines);
                EXPECT_FALSE(record[0].isEmpty());
                EXPECT_FALSE(record[0].contains(QLatin1Char(' ')));
                // Cells 3 to 12 must all parse as numbers, and the reference price in cell 4 must
                // be positive.
                for (int k = 3; k <= 12; ++k)
                    EXPECT_NO_THROW(feed::ToFloat(record[k])) << record[0].toStdString() << k;
                EXPECT_GT(feed::ToFloat(record[4]), 0); // the reference price
                // Cell 8 holds the last price, or "-" when the company has not traded; only traded
                // records must carry a time in cell 2 and keep low (cell 6) ≤ last ≤ high (cell
                // 7).
                if (record[8] != QLatin1String("-")) {
                    EXPECT_TRUE(time.match(record[2]).hasMatch());
                    EXPECT_GT(feed::ToFloat(record[8]), 0);
                    EXPECT_LE(feed::ToFloat(record[6]), feed::ToFloat(record[8]));
                    EXPECT_GE(feed::ToFloat(record[7]), feed::ToFloat(record[8]));
                }
            }
        }

        // An index record is a name and a time, then numbers in cells 2 to 6 with the value in
        // cell 3; the five main indices and one sector index must appear under their server names.
        const QStringList indices = feed::Normalise(testfetch::GetData1P2P(), separator);
        ASSERT_EQ(indices.size() % feed::IndexLines, 0);
        QStringList names;
        for (qsizetype r = 0; r < indices.size(); r += feed::IndexLines) {
            names << indices[r];
            EXPECT_TRUE(time.match(indices[r + 1]).hasMatch());
            for (int k = 2; k <= 6; ++k)
                EXPECT_NO_THROW(feed::ToFloat(indices[r + k]));
            EXPECT_GT(feed::ToFloat(indices[r + 3]), 0);
        }
        for (const char* main : {"WIG20", "WIG30", "mWIG40", "sWIG80", "WIG"})
            EXPECT_TRUE(names.contains(QLatin1String(main))) << main;
        EXPECT_TRUE(names.contains(QLatin1String("WIG-SPOZYW")));

        // The alert list (-2) alternates name and price lines, so only the odd positions must be
        // numbers.
        const QStringList prices = feed::Normalise(testfetch::GetDataP2P(-2), separator);
        ASSERT_FALSE(prices.isEmpty());
        ASSERT_EQ(prices.size() % 2, 0);
        for (qsizetype k = 1; k < prices.size(); k += 2)
            EXPECT_NO_THROW(feed::ToFloat(prices[k]));

        // A period query gives six-line rows of a date and five numbers; the range must start on
        // its first day.
        const QStringList period = PlainLines(testfetch::Get(feed::QuoteUrl(QStringLiteral(
                                                  "name=KGHM&date1=2024-01-02&date2=2024-03-15"))),
                                              separator);
        ASSERT_EQ(period.size() % 6, 0);
        EXPECT_GT(period.size() / 6, 45); // the sessions of ten weeks
        EXPECT_EQ(period.first(), QLatin1String("2024-01-02"));
        for (qsizetype g = 0; g < period.size(); g += 6) {
            EXPECT_TRUE(QDate::fromString(period[g], QStringLiteral("yyyy-MM-dd")).isValid());
            for (int k = 1; k <= 5; ++k) {
                bool ok = false;
                platform::ParseNumber(period[g + k], &ok);
                EXPECT_TRUE(ok) << period[g + k].toStdString();
            }
        }

        // Intraday trades for a company and for an index: each line must be a time, one price and
        // a trailing space, and by noon there must be more than 50 of them.
        for (const char* name : {"CDPROJEKT", "WIG20"}) {
            const QString intraday = testfetch::Get(feed::QuoteUrl(QStringLiteral("name=") + name));
            const QStringList trades = PlainLines(intraday, separator);
            ASSERT_GT(trades.size(), 50) << name;
            for (const QString& line : trades) {
                const auto m = trade.match(line);
                ASSERT_TRUE(m.hasMatch()) << line.toStdString();
                bool ok = false;
                platform::ParseNumber(m.captured(2), &ok);
                EXPECT_TRUE(ok);
            }
        }

        // The company archive and the index archive of the previous session must each hold more
        // than five whole six-line rows.
        for (const char* query : {"date=2024-03-14", "indeksy=1&date=2024-03-14"}) {
            const QStringList archive =
                PlainLines(testfetch::Get(feed::QuoteUrl(QString::fromLatin1(query))), separator);
            ASSERT_EQ(archive.size() % 6, 0) << query;
            ASSERT_GT(archive.size(), 5 * 6) << query;
        }
    }
}

TEST_F(FeedServerTest, TheServerNamesItsSource) {
    // The server's answer to the data-source query must give the same label (text and tool tip) as
    // parsing the bare word "symulacja".
    EXPECT_EQ(feed::ParseDataSource(QString::fromLatin1(Fetch(*server, feed::DataSourceQuery()))),
              (feed::DataSourceLabel{QStringLiteral("Dane: symulacja"),
                                     feed::ParseDataSource(QStringLiteral("symulacja")).toolTip}));
}

// The alert check fetches from a worker thread while the main thread goes on.
TEST_F(FeedServerTest, GetWorksFromAWorkerThread) {
    QString answer;
    QString error;
    // The worker writes answer or error by reference; both are read only after wait returns true,
    // which means the thread has ended.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            answer = testfetch::Get(feed::QuoteUrl(QStringLiteral("version=7&index=-2")));
        } catch (const feed::FetchError& e) {
            error = QString::fromStdString(e.what());
        }
    }));
    worker->start();
    // A hung fetch fails here after 20 seconds instead of blocking the suite.
    ASSERT_TRUE(worker->wait(20000));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    const QStringList lines = feed::Normalise(answer, QLatin1Char(','));
    EXPECT_GT(lines.size(), 20);
    EXPECT_EQ(lines.size() % 2, 0); // pairs of name and price
}

TEST_F(FeedServerTest, SameSeedAndClockGiveTheSameAnswers) {
    // twin repeats the suite server's clock and seed; otherSeed and otherClock each change one of
    // the two.
    MarketServer twin(Clock, 7);
    MarketServer otherSeed(Clock, 8);
    MarketServer otherClock(QStringLiteral("2024-03-15 12:05:00"), 7);
    ASSERT_TRUE(twin.started() && otherSeed.started() && otherClock.started());
    for (const QString& query : SevenQueries) {
        const QByteArray answer = Fetch(*server, query);
        EXPECT_FALSE(answer.isEmpty()) << query.toStdString();
        EXPECT_EQ(Fetch(twin, query), answer) << query.toStdString();
        // Every query, the archive and period ones included, must change with the seed.
        EXPECT_NE(Fetch(otherSeed, query), answer) << query.toStdString();
    }
    // The first list query must change when the clock moves five minutes.
    EXPECT_NE(Fetch(otherClock, SevenQueries[0]), Fetch(*server, SevenQueries[0]));
    // Only the current session moves with the clock.
    EXPECT_EQ(Fetch(otherClock, QStringLiteral("date=2024-03-14")),
              Fetch(*server, QStringLiteral("date=2024-03-14")));
}

TEST_F(FeedServerTest, ListsPeriodSeriesArchiveAndTradesAgree) {
    const QChar separator = platform::DetectSeparator();
    // The all-companies list is the reference: recordOf finds a company's record in it by name,
    // and for an unknown name it returns an empty list, which then fails the comparisons.
    const QStringList all = feed::Normalise(testfetch::GetDataP2P(feed::AllCompanies), separator);
    auto recordOf = [&](const QString& name) {
        for (qsizetype r = 0; r < all.size(); r += feed::CompanyLines)
            if (all[r] == name)
                return all.mid(r, feed::CompanyLines);
        return QStringList();
    };

    // Every list repeats the all-companies records.
    for (const int index : {0, 1, 2, 3, 22, 23, 50}) {
        // Each list's records must equal the same company's record in the full list, cell for
        // cell.
        const QStringList lines = feed::Normalise(testfetch::GetDataP2P(index), separator);
        for (qsizetype r = 0; r < lines.size(); r += feed::CompanyLines)
            EXPECT_EQ(lines.mid(r, feed::CompanyLines), recordOf(lines[r])) << index;
    }
    // The alert prices are the last prices of the lists.
    const QStringList prices = feed::Normalise(testfetch::GetDataP2P(-2), separator);
    // The alert list must hold exactly one name/price pair per record of the full list, and each
    // price must equal cell 8 of that company's record.
    ASSERT_EQ(prices.size() / 2, all.size() / feed::CompanyLines);
    for (qsizetype k = 0; k < prices.size(); k += 2)
        EXPECT_EQ(prices[k + 1], recordOf(prices[k]).value(8)) << prices[k].toStdString();

    const QStringList archive =
        PlainLines(testfetch::Get(feed::QuoteUrl(QStringLiteral("date=2024-03-14"))), separator);
    // The members of the WIG20 list (index 0) are each checked against their one-day period rows,
    // their archive row and their newest trade.
    const QStringList wig20 = feed::Normalise(testfetch::GetDataP2P(0), separator);
    for (qsizetype r = 0; r < wig20.size(); r += feed::CompanyLines) {
        const QStringList row = wig20.mid(r, feed::CompanyLines);
        const QString name = row[0];
        SCOPED_TRACE(name.toStdString());
        // Today's period row is the list row.
        const QStringList today =
            PlainLines(testfetch::Get(feed::QuoteUrl(
                           QStringLiteral("name=%1&date1=2024-03-15&date2=2024-03-15").arg(name))),
                       separator);
        // A one-day period answer is one six-line row of date, open, low, high, close and volume;
        // today's must equal list cells 5 to 8, and its volume must equal cell 11.
        ASSERT_EQ(today.size(), 6);
        EXPECT_EQ(today.mid(1, 4), row.mid(5, 4)); // open, low, high, last
        EXPECT_EQ(today[5], row[11]);              // volume
        // Yesterday's period row is yesterday's archive row, and its close today's reference.
        const QStringList yesterday =
            PlainLines(testfetch::Get(feed::QuoteUrl(
                           QStringLiteral("name=%1&date1=2024-03-14&date2=2024-03-14").arg(name))),
                       separator);
        ASSERT_EQ(yesterday.size(), 6);
        // Archive names can hold spaces that list names lack, so spaces are removed before
        // comparing; the last match wins, and -1 means the company is missing.
        qsizetype at = -1;
        for (qsizetype g = 0; g < archive.size(); g += 6)
            if (QString(archive[g]).remove(QLatin1Char(' ')) == name)
                at = g;
        ASSERT_GE(at, 0);
        EXPECT_EQ(archive.mid(at + 1, 5), yesterday.mid(1, 5));
        // Yesterday's close (its period row's cell 4) must be today's reference price in list cell
        // 4.
        EXPECT_EQ(yesterday[4], row[4]);
        // The newest trade is the last price at its time.
        const QStringList trades =
            PlainLines(testfetch::Get(feed::QuoteUrl(QStringLiteral("name=") + name)), separator);
        ASSERT_FALSE(trades.isEmpty());
        // Trades come newest first, and a trade line is a time, a price and a trailing space, so
        // the first line is built from list cells 2 and 8.
        EXPECT_EQ(trades.first(), row[2] + QLatin1Char(' ') + row[8] + QLatin1Char(' '));
    }

    // An index: the list's value is its newest publication; its reference yesterday's close.
    const QStringList indices = feed::Normalise(testfetch::GetData1P2P(), separator);
    const QStringList indexArchive = PlainLines(
        testfetch::Get(feed::QuoteUrl(QStringLiteral("indeksy=1&date=2024-03-14"))), separator);
    // Both index lists must start with WIG20, so their first records can be paired without a
    // search.
    ASSERT_EQ(indices[0], QLatin1String("WIG20"));
    ASSERT_EQ(indexArchive[0], QLatin1String("WIG20"));
    const QStringList publications =
        PlainLines(testfetch::Get(feed::QuoteUrl(QStringLiteral("name=WIG20"))), separator);
    // The newest WIG20 publication must carry the list's time (cell 1) and value (cell 3).
    EXPECT_EQ(publications.first(), indices[1] + QLatin1Char(' ') + indices[3] + QLatin1Char(' '));
    const double value = feed::ToFloat(indices[3]);
    const double change = feed::ToFloat(indices[4]);
    // The reference is value / (1 + change / 100), checked against the archive's close within 0.01
    // % of the value; e.g. a value of 2100 with a change of 5 gives 2000.
    EXPECT_NEAR(value / (change / 100 + 1), feed::ToFloat(indexArchive[4]), value * 0.0001);
}

// --- failures ---------------------------------------------------------------------------------

class FeedFailureTest : public ::testing::Test {
protected:
    // Tests here may change the process-wide default HTTP timeout; it is saved here and restored
    // in TearDown, so later tests keep their own.
    void SetUp() override { FTimeout = platform::defaultHttpTimeout(); }
    void TearDown() override { platform::setDefaultHttpTimeout(FTimeout); }

private:
    int FTimeout = 0;
};

TEST_F(FeedFailureTest, NothingListening) {
    // Listening on a free local port and closing it again gives an address where nothing listens
    // anymore, so the connection is refused.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const QString address = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
    probe.close();
    EnvScope host("TARVELIO_QUOTE_HOST", address);
    EXPECT_THROW(testfetch::GetDataP2P(13), feed::FetchError);
    EXPECT_THROW(testfetch::GetData1P2P(), feed::FetchError);
}

TEST_F(FeedFailureTest, HttpErrorStatus) {
    for (const int status : {400, 404, 500, 503}) {
        // Each of these statuses must raise FetchError instead of returning the empty body.
        LocalHttp server([status](const QByteArray&) { return LocalHttp::Answer("", status); });
        EnvScope host("TARVELIO_QUOTE_HOST", server.address());
        EXPECT_THROW(testfetch::GetDataP2P(13), feed::FetchError) << status;
    }
    // The market server refuses what is none of its requests, and knows only its path.
    MarketServer market(Clock, 7);
    ASSERT_TRUE(market.started());
    // A query in a form the market server does not know (version=9) must end in a failure.
    EXPECT_THROW(testfetch::Get(feed::QuoteUrl(QStringLiteral("version=9&index=0"))),
                 feed::FetchError);
    // A host value with an extra path segment moves the request off the one path the server
    // answers.
    EnvScope wrongPath("TARVELIO_QUOTE_HOST", market.address() + QStringLiteral("/inna"));
    EXPECT_THROW(testfetch::GetDataP2P(13), feed::FetchError);
}

TEST_F(FeedFailureTest, ServerThatNeverAnswersTimesOut) {
    LocalHttp silent([](const QByteArray&) { return QByteArray(); });
    EnvScope host("TARVELIO_QUOTE_HOST", silent.address());
    // The timeout is 300 ms. An elapsed time of at least 250 ms allows for timer slack, staying
    // under 5000 ms shows that this timeout ended the wait, and a single request shows there was
    // no retry.
    platform::setDefaultHttpTimeout(300);
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(testfetch::GetDataP2P(13), feed::FetchError);
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(silent.requests.size(), 1);
}

TEST_F(FeedFailureTest, AnswerCutInsideARecord) {
    QByteArray records;
    // Thirty short lines, L0 to L29; the announced 4000 bytes are far more than these, so the
    // connection closes early.
    for (int line = 0; line < 30; ++line) // one record and part of a second
        records += "L" + QByteArray::number(line) + "\n";
    // The connection ends before the announced length: a failure, not a shorter list.
    LocalHttp cut([&](const QByteArray&) {
        return QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 4000\r\n"
                          "Connection: close\r\n\r\n") +
               records;
    });
    {
        EnvScope host("TARVELIO_QUOTE_HOST", cut.address());
        EXPECT_THROW(testfetch::GetDataP2P(13), feed::FetchError);
    }
    // A whole answer that stops inside a record: the last record is incomplete.
    LocalHttp whole([&](const QByteArray&) { return LocalHttp::Answer(records); });
    EnvScope host("TARVELIO_QUOTE_HOST", whole.address());
    const QStringList lines = feed::Normalise(testfetch::GetDataP2P(13), QLatin1Char(','));
    // Served complete, the same 30 lines parse without error: RecordCount rounds up to 2, and the
    // remainder shows that the last record is incomplete.
    EXPECT_EQ(lines.size(), 30);
    EXPECT_EQ(feed::RecordCount(int(lines.size()), feed::CompanyLines), 2);
    EXPECT_NE(lines.size() % feed::CompanyLines, 0);
}

TEST_F(FeedFailureTest, GarbageRequestsLeaveTheServerAnswering) {
    MarketServer market(Clock, 7);
    ASSERT_TRUE(market.started());
    // A normal answer taken before the garbage is sent and compared afterwards, to show the server
    // still answers the same way.
    const QString before = testfetch::GetDataP2P(13);
    // Bad percent-encoding, an overlong number, an oversized key and an oversized name, invalid
    // dates and empty or bare parameters.
    const QString garbage[] = {
        QStringLiteral("version=7&index=%ZZ"),
        QStringLiteral("version=7&index=99999999999999999999"),
        QString(5000, QLatin1Char('x')) + QStringLiteral("=1"),
        QStringLiteral("name=") + QString(20000, QLatin1Char('A')),
        QStringLiteral("date=2024-02-31"),
        QStringLiteral("indeksy=1&date=0000-00-00"),
        QStringLiteral("name=KGHM&date1=&date2="),
        QStringLiteral("&&&==&"),
    };
    for (const QString& query : garbage)
        EXPECT_THROW(testfetch::Get(feed::QuoteUrl(query)), feed::FetchError)
            << query.left(40).toStdString();
    // A name the server does not know: an empty answer, no error.
    EXPECT_TRUE(
        testfetch::Get(feed::QuoteUrl(QStringLiteral("name=%C5%BB%C3%93%C5%81W"))).isEmpty());
    EXPECT_EQ(testfetch::GetDataP2P(13), before);
    // The server process must still be running after all of this.
    EXPECT_EQ(market.process().state(), QProcess::Running);
}

} // namespace
