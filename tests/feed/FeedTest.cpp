/*
 * Unit tests for the feed's parsing and requests, mostly without a market server. They cover
 * Normalise and ToFloat under both locales, record counting, the table of server and display index
 * names, and the cache buster and request lines seen by a LocalHttp server. They also cover the
 * defences against hostile answers: oversized or silent answers, broken or flooded records and
 * implausible trade prices. Locale tests run under a LocaleScope for pl_PL and en_US, whose
 * separators DetectSeparator reports as ',' and '.'. Data-source labels close the file.
 */
#include "feed/Feed.h"
#include "LocalHttp.h"
#include "SyncFetch.h"
#include "TestSupport.h"
#include "feed/Quotes.h"
#include "platform/Numbers.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cmath>
#include <gtest/gtest.h>

using testing_support::LocaleScope;

namespace {

// --- normalisation ----------------------------------------------------------------------------

TEST(Normalise, TurnsAnswersIntoLinesWithTheUsersSeparator) {
    // Each answer comes with the lines expected under each separator. Spaces vanish even inside
    // names, and CR, LF and CRLF each end a line. The one line break at the end adds no empty
    // line, but any further ones do: "x\n\n\n" gives three lines.
    const struct {
        QString answer;
        QStringList comma; // separator ','
        QStringList point; // separator '.'
    } cases[] = {
        {QStringLiteral("A\r\nB C\n1.5"), {"A", "BC", "1,5"}, {"A", "BC", "1.5"}},
        {QStringLiteral("1 234,5"), {"1234,5"}, {"1234.5"}},
        {QStringLiteral("CD PROJEKT\n230,50\n"), {"CDPROJEKT", "230,50"}, {"CDPROJEKT", "230.50"}},
        {QStringLiteral("a\rb\r\n\r\nc"), {"a", "b", "", "c"}, {"a", "b", "", "c"}},
        {QStringLiteral("x\n\n\n"), {"x", "", ""}, {"x", "", ""}},
        {QStringLiteral("  \n-\n"), {"", "-"}, {"", "-"}},
        {QStringLiteral("12,34"), {"12,34"}, {"12.34"}},
        {QStringLiteral("\n"), {""}, {""}},
        {QString(), {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(feed::Normalise(c.answer, QLatin1Char(',')), c.comma) << c.answer.toStdString();
        EXPECT_EQ(feed::Normalise(c.answer, QLatin1Char('.')), c.point) << c.answer.toStdString();
    }
}

TEST(Normalise, AnyServerSeparatorConvertsUnderEitherLocale) {
    for (const char* locale : {"pl_PL", "en_US"}) {
        LocaleScope scope(QString::fromLatin1(locale));
        const QChar separator = platform::DetectSeparator();
        // DetectSeparator must give ',' under pl_PL and '.' under en_US; all four server forms,
        // with or without a thousands space, must then read as 1234.5.
        EXPECT_EQ(separator, QLatin1Char(QByteArray(locale) == "pl_PL" ? ',' : '.'));
        for (const char* answer : {"1 234,5", "1 234.5", "1234,5", "1234.5"}) {
            const QStringList lines = feed::Normalise(QString::fromLatin1(answer), separator);
            ASSERT_EQ(lines.size(), 1);
            EXPECT_DOUBLE_EQ(feed::ToFloat(lines[0]), 1234.5) << locale << " " << answer;
        }
    }
}

// --- numbers ----------------------------------------------------------------------------------

TEST(ToFloat, ConvertsQuoteCellsInTheUsersFormat) {
    // A dash and an empty cell read as 0 under both locales. A number must use the locale's own
    // decimal mark, so "12,34" fails under en_US and "12.34" under pl_PL, and nan and inf are
    // refused.
    const struct {
        const char* text;
        double pl; // under a decimal comma; NAN: an error
        double en; // under a decimal point
    } cases[] = {
        {"-", 0, 0},
        {"", 0, 0},
        {"0,00", 0, NAN},
        {"12,34", 12.34, NAN},
        {"12.34", NAN, 12.34},
        {"-0,83", -0.83, NAN},
        {"-0.83", NAN, -0.83},
        {"1234", 1234, 1234},
        {"1234,5", 1234.5, NAN},
        {"abc", NAN, NAN},
        {"12,3x", NAN, NAN},
        {"--", NAN, NAN},
        {"1,234.5", NAN, NAN},
        {"nan", NAN, NAN},
        {"inf", NAN, NAN},
        {"-inf", NAN, NAN},
    };
    for (const char* locale : {"pl_PL", "en_US"}) {
        LocaleScope scope(QString::fromLatin1(locale));
        const bool comma = QByteArray(locale) == "pl_PL";
        for (const auto& c : cases) {
            const double expected = comma ? c.pl : c.en;
            const QString text = QString::fromLatin1(c.text);
            if (std::isnan(expected)) {
                EXPECT_THROW(feed::ToFloat(text), feed::NumberError) << locale << " " << c.text;
            } else {
                EXPECT_DOUBLE_EQ(feed::ToFloat(text), expected) << locale << " " << c.text;
            }
        }
    }
}

TEST(ToFloat, GivesTheLocalesValueToTheLastBit) {
    // The fixed seed makes the 20000 strings the same on every run: a minus in one case out of
    // four, 1 to 10 integer digits, then 0 to 7 fraction digits after the locale's mark.
    QRandomGenerator random(2015);
    for (const char* locale : {"pl_PL", "en_US"}) {
        LocaleScope scope(QString::fromLatin1(locale));
        const QChar decimal = platform::DetectSeparator();
        for (int k = 0; k < 20000; ++k) {
            const int whole = random.bounded(10);
            const int fraction = random.bounded(8);
            QString text = random.bounded(4) == 0 ? QStringLiteral("-") : QString();
            for (int d = 0; d < whole + 1; ++d)
                text += QChar(u'0' + random.bounded(10));
            if (fraction > 0) {
                text += decimal;
                for (int d = 0; d < fraction; ++d)
                    text += QChar(u'0' + random.bounded(10));
            }
            bool ok = false;
            const double expected = platform::ParseNumber(text, &ok);
            ASSERT_TRUE(ok) << text.toStdString();
            // EXPECT_EQ on doubles: ToFloat must give exactly ParseNumber's value, not merely a
            // close one.
            EXPECT_EQ(feed::ToFloat(text), expected) << locale << " " << text.toStdString();
        }
        // Longer or odd forms go the locale's way as well.
        for (const char* odd : {"12345678901234567,5", "0,1234567890123456789", ",5", "5,", "+5"}) {
            // Each odd form is written with the locale's decimal mark. If ParseNumber accepts it,
            // ToFloat must give the same value exactly; otherwise ToFloat must throw.
            const QString text = QString::fromLatin1(odd).replace(QLatin1Char(','), decimal);
            bool ok = false;
            const double expected = platform::ParseNumber(text, &ok);
            if (ok) {
                EXPECT_EQ(feed::ToFloat(text), expected) << locale << " " << odd;
            } else {
                EXPECT_THROW(feed::ToFloat(text), feed::NumberError) << locale << " " << odd;
            }
        }
    }
}

// RecordCount is the ceiling of lines / size: 22 lines of 21 give 2, 43 lines give 3, and negative
// counts give 0.
TEST(RecordCount, CountsATrailingPartAsARecord) {
    const struct {
        int lines;
        int size;
        int records;
    } cases[] = {{0, 21, 0},  {1, 21, 1},  {21, 21, 1}, {22, 21, 2}, {42, 21, 2},
                 {43, 21, 3}, {11, 11, 1}, {12, 11, 2}, {-5, 21, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(feed::RecordCount(c.lines, c.size), c.records) << c.lines << "/" << c.size;
}

// The thirteen sector indices must map exactly in both directions. Any other name, including a
// mapped name in a different case, must pass through unchanged both ways.
TEST(IndexNames, MapBothWaysExactly) {
    const std::pair<const char*, const char*> table[] = {
        {"WIG-Ukrain", "WIG-Ukraine"},    {"WIG-SUROWC", "WIG-surowce"},
        {"WIG-BUDOW", "WIG-budownictwo"}, {"WIG-INFO", "WIG-informatyka"},
        {"TECHWIG", "TechWIG"},           {"WIG-BANKI", "WIG-banki"},
        {"WIG-MEDIA", "WIG-media"},       {"WIG-PALIWA", "WIG-paliwa"},
        {"WIG-SPOZYW", "WIG-spożywczy"},  {"WIG-TELKOM", "WIG-telekomunikacja"},
        {"WIG-DEWEL", "WIG-deweloperzy"}, {"WIG-CHEMIA", "WIG-chemia"},
        {"WIG-ENERG", "WIG-energia"},
    };
    for (const auto& [server, display] : table) {
        EXPECT_EQ(feed::DisplayIndexName(QString::fromUtf8(server)), QString::fromUtf8(display));
        EXPECT_EQ(feed::ServerIndexName(QString::fromUtf8(display)), QString::fromUtf8(server));
    }
    for (const char* unchanged :
         {"WIG20", "mWIG40", "NCIndex", "wig-spozyw", "WIG-Spożywczy", "KGHM"}) {
        EXPECT_EQ(feed::DisplayIndexName(QString::fromUtf8(unchanged)),
                  QString::fromUtf8(unchanged));
        EXPECT_EQ(feed::ServerIndexName(QString::fromUtf8(unchanged)),
                  QString::fromUtf8(unchanged));
    }
}

// --- the requests -----------------------------------------------------------------------------

TEST(Requests, CarryACacheBusterOfOneToSixDigits) {
    // The buster must come last as &p= with one to six digits and no leading zero, leaving the
    // rest of the URL as it was.
    static const QRegularExpression buster(QStringLiteral("^(.*)&p=(\\d{1,6})$"));
    const QString url = QStringLiteral("http://h/notowania/notowania.php?version=7&index=0");
    QSet<QString> seen;
    // These are 2000 draws from under a million values, so more than 1900 distinct ones shows that
    // a new number is drawn each time.
    for (int k = 0; k < 2000; ++k) {
        const auto m = buster.match(feed::WithCacheBuster(url));
        ASSERT_TRUE(m.hasMatch());
        EXPECT_EQ(m.captured(1), url);
        EXPECT_LT(m.captured(2).toInt(), 1000000);
        EXPECT_FALSE(m.captured(2).size() > 1 && m.captured(2).startsWith(QLatin1Char('0')));
        seen.insert(m.captured(2));
    }
    EXPECT_GT(seen.size(), 1900); // random, so a repeated request is not served from a cache
}

TEST(Requests, GoToTheQuotePathWithTheirQueries) {
    // The server answers every request with "x\n" and records each request line in order.
    LocalHttp server([](const QByteArray&) { return LocalHttp::Answer("x\n"); });
    EnvScope host("TARVELIO_QUOTE_HOST", server.address());
    // The expected queries, in call order: the nine list indices, then the request GetData1P2P
    // makes, then four queries sent directly.
    const QStringList expected = {"version=7&index=0",
                                  "version=7&index=1",
                                  "version=7&index=2",
                                  "version=7&index=3",
                                  "version=7&index=13",
                                  "version=7&index=22",
                                  "version=7&index=23",
                                  "version=7&index=50",
                                  "version=7&index=-2",
                                  "version=8&index=-1",
                                  "name=KGHM&date1=2024-01-02&date2=2024-03-15",
                                  "name=WIG-SPOZYW",
                                  "date=2024-03-14",
                                  "indeksy=1&date=2024-03-14"};
    for (const int index : {0, 1, 2, 3, 13, 22, 23, 50, -2})
        EXPECT_EQ(testfetch::GetDataP2P(index), QStringLiteral("x\n"));
    EXPECT_EQ(testfetch::GetData1P2P(), QStringLiteral("x\n"));
    // mid(10) skips the ten queries that the helper calls above have already sent.
    for (const QString& query : expected.mid(10))
        testfetch::Get(feed::QuoteUrl(query));
    ASSERT_EQ(server.requests.size(), expected.size());
    for (qsizetype k = 0; k < expected.size(); ++k) {
        // Each request line must be a GET of the quote path with the query unchanged (escaped for
        // the pattern) and a cache buster, over HTTP/1.1.
        const QRegularExpression line(
            QStringLiteral("^GET /notowania/notowania\\.php\\?%1&p=\\d{1,6} HTTP/1\\.1$")
                .arg(QRegularExpression::escape(expected[k])));
        EXPECT_TRUE(line.match(QString::fromLatin1(server.requests[k])).hasMatch())
            << server.requests[k].constData();
    }
}

} // namespace

// ---- hostile answers -------------------------------------------------------------------------

namespace {
// A company record in the user's (Polish) format; the session's other prices are "-".
QStringList CompanyLines(const QString& name, const QString& last) {
    // Thirteen cells, with the last price in cell 8 and the session's other prices "-", padded
    // with empty cells to a full record.
    QStringList cells = {name, "ABC", "11:59:30", "-",   "-",    "-",       "-",
                         "-",  last,  "1,00",     "100", "1000", "10000,00"};
    while (cells.size() < feed::CompanyLines)
        cells << QString();
    return cells;
}
} // namespace

TEST(HostileAnswers, TooLargeAnAnswerFailsLikeALostConnectionAndStopsDownloading) {
    // More than the quote lists may hold: refused by its announced length and by what arrives.
    for (const bool announced : {true, false}) {
        // The body is 1 MiB more than MaxAnswerBytes. It is sent first with its true
        // Content-Length, then with that header swapped for Connection: close, so that only the
        // bytes arriving can show its size.
        const QByteArray body(int(feed::MaxAnswerBytes) + 1024 * 1024, 'x');
        LocalHttp server([&](const QByteArray&) {
            QByteArray answer = LocalHttp::Answer(body);
            if (!announced) // no length: the body runs until the connection closes
                answer.replace(QByteArray("Content-Length: ") + QByteArray::number(body.size()) +
                                   "\r\n",
                               "Connection: close\r\n");
            return answer;
        });
        const QString url = server.address() + QStringLiteral("/notowania/notowania.php?x=1");
        EXPECT_THROW(testfetch::Get(url), feed::FetchError) << announced;
    }
}

TEST(HostileAnswers, ASilentServerEndsInAFailureWithinTheTimeOut) {
    LocalHttp server([](const QByteArray&) { return QByteArray(); }); // never answers
    QElapsedTimer clock;
    clock.start();
    // HttpGet with a 500 ms timeout, against a server that never replies, must return a failed
    // reply within 5 seconds instead of hanging.
    const platform::HttpReply reply =
        testfetch::HttpGet(QUrl(server.address() + QStringLiteral("/x")), 500);
    EXPECT_FALSE(reply.ok);
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST(HostileAnswers, BrokenRecordsAreDroppedWithoutShiftingTheOthers) {
    LocaleScope polish(QStringLiteral("pl_PL"));
    QStringList lines;
    lines << CompanyLines("ALFA", "12,00");
    // A line break inside a name: the record is one line too long.
    QStringList broken = CompanyLines("BE", "13,00");
    broken.insert(1, QStringLiteral("TA"));
    lines << broken;
    lines << CompanyLines("GAMMA", "14,00");
    lines << CompanyLines(QStringLiteral("DEL\u0007TA"), "15,00");   // a control character
    lines << CompanyLines("TINY", "0,0000000000001");                // below a grosz
    lines << CompanyLines("HUGE", "99999999999,00");                 // above any sane price
    lines << CompanyLines(QString(5000, QLatin1Char('N')), "16,00"); // a name no market has
    lines << CompanyLines("OMEGA", "17,00");
    // The record with the 5000-character name is dropped as well, while TINY and HUGE stay as
    // companies without a trade price.
    const std::vector<feed::CompanyQuote> quotes = feed::ParseCompanies(lines);
    QStringList names;
    for (const feed::CompanyQuote& q : quotes)
        names << q.name();
    // The broken name's second line reads as a company of its own with that record's own
    // prices; no company after it is shifted, and the control character drops its record.
    EXPECT_EQ(names, (QStringList{"ALFA", "TA", "GAMMA", "TINY", "HUGE", "OMEGA"}));
    EXPECT_DOUBLE_EQ(*feed::FindCompany(quotes, "TA")->tradePrice(), 13.0);
    EXPECT_DOUBLE_EQ(*feed::FindCompany(quotes, "GAMMA")->tradePrice(), 14.0);
    EXPECT_DOUBLE_EQ(*feed::FindCompany(quotes, "OMEGA")->tradePrice(), 17.0);
    EXPECT_FALSE(feed::FindCompany(quotes, "TINY")->tradePrice()); // no trade at 1e-13 zł
    EXPECT_FALSE(feed::FindCompany(quotes, "HUGE")->tradePrice());
    // No cell of a kept company may be longer than MaxCellLength.
    for (const feed::CompanyQuote& q : quotes)
        for (const QString& cell : q.cells)
            EXPECT_LE(cell.size(), feed::MaxCellLength);
}

// The one check of a trade price: what a hostile server sends for a share of about 107 zł, a
// session's range and the tick grid.
TEST(HostileAnswers, OnlyAPricePlausibleForItsSessionIsATradePrice) {
    // A session's reference, low and high. In the cases, {} means there is no session to hold a
    // price against, and {107.0, 0, 0} gives only a reference.
    const feed::SessionRange alior{107.0, 105.1, 108.9};
    const struct {
        double price;
        feed::SessionRange session;
        bool plausible;
    } cases[] = {
        {107.0, alior, true},
        {105.1, alior, true}, // the session's lowest and highest are prices it traded at
        {108.9, alior, true},
        {999999999.99, alior, false},
        {999999999.99, {}, true}, // nothing to hold it against but the sane bound
        {1e10, {}, false},
        {120.0, alior, false},                // outside the session's range
        {105.0, alior, false},                // a grosz below its lowest
        {160.5, {107.0, 0, 0}, true},         // +50 %: still a market
        {160.6, {107.0, 0, 0}, false},        // beyond
        {53.5, {107.0, 0, 0}, true},          // -50 %
        {53.4, {107.0, 0, 0}, false},         //
        {0.01, {100.0, 0, 0}, false},         // one grosz for a 100 zł share
        {0.02, {0.01, 0, 0}, true},           // a penny share moves by a tick at least
        {26.8712345, {}, false},              // more decimals than the tick allows
        {26.87, {}, true},                    //
        {26.875, {}, false},                  // half a grosz above 1 zł
        {0.8765, {}, true},                   // four decimals below 1 zł
        {0.87655, {}, false},                 //
        {1.0, {}, true},                      //
        {0.0, {}, false},                     // no trade ("-")
        {-5.0, {}, false},                    //
        {std::nan(""), {}, false},            //
        {100.0, {100.0, 101.0, 99.0}, false}, // a session lower than its lowest
        {100.0, {-100.0, 0, 0}, false},       // a negative reference is a broken answer
        {100.0, {std::nan(""), 0, 0}, false}, //
    };
    // Among the cases: a price within ±50 % of the reference passes (107 × 1.5 = 160.5); prices of
    // 1 zł or more need whole grosze, and prices below 1 zł may have at most four decimals.
    for (const auto& c : cases)
        EXPECT_EQ(feed::IsPlausibleTradePrice(c.price, c.session), c.plausible)
            << c.price << " ref " << c.session.reference << " low " << c.session.low << " high "
            << c.session.high;

    // The same rule applies inside ParseCompanies: with a 107,00 reference, the 999999999,99 last
    // price gives no trade price, while 107,50 gives 107.5.
    LocaleScope polish(QStringLiteral("pl_PL"));
    QStringList lines = CompanyLines("ALIOR", "999999999,99");
    lines[feed::QReference] = QStringLiteral("107,00");
    EXPECT_FALSE(feed::ParseCompanies(lines).at(0).tradePrice());
    lines[feed::QLast] = QStringLiteral("107,50");
    EXPECT_DOUBLE_EQ(*feed::ParseCompanies(lines).at(0).tradePrice(), 107.5);
}

// With 500 more valid records than MaxQuoteRecords, exactly MaxQuoteRecords companies must come
// back; the surplus is dropped without an error.
TEST(HostileAnswers, ARecordFloodIsCutAtWhatAMarketCanHave) {
    QStringList lines;
    for (int i = 0; i < feed::MaxQuoteRecords + 500; ++i)
        lines << CompanyLines(QStringLiteral("C%1").arg(i), "1,00");
    EXPECT_EQ(int(feed::ParseCompanies(lines).size()), feed::MaxQuoteRecords);
}

TEST(DataSource, TheServersAnswerBecomesTheStatusBarText) {
    const struct {
        const char* answer;
        const char* text; // empty: nothing is shown
    } cases[] = {
        {"symulacja\n", "Dane: symulacja"},
        {"historia\n2024-03-15\n", "Dane: historia, sesja z dnia 15.03.2024"},
        {"historia\r\n2024-03-15\r\n", "Dane: historia, sesja z dnia 15.03.2024"},
        {"stooq", "Dane: Stooq (opóźnione)"},
        {"historia\n2024-02-30\n", ""},
        {"historia\n", ""},
        {"", ""},
        {"<html>Not found</html>", ""},
        {"Symulacja\n", ""},
    };
    // Only the exact lowercase words are recognised. A "historia" answer needs a valid date on its
    // second line, CRLF works like LF, and the tool tip must be empty exactly when the text is.
    for (const auto& c : cases) {
        const feed::DataSourceLabel label = feed::ParseDataSource(QString::fromUtf8(c.answer));
        EXPECT_EQ(label.text, QString::fromUtf8(c.text)) << c.answer;
        EXPECT_EQ(label.toolTip.isEmpty(), label.text.isEmpty()) << c.answer;
    }
    // FeedServerTest sends this query to the market server to read its source.
    EXPECT_EQ(feed::DataSourceQuery(), "zrodlo=1");
}
