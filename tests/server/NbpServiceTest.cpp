/*
 * Tests for a simulated NBP exchange-rate service, covering its holiday and table-day calendar,
 * per-year table numbering, the directory listing, the ISO-8859-2 XML tables, and the HTTP pages a
 * test market server serves from them. The tables are read back through TNBP, the parser the
 * program itself uses, so each side is checked against the other. The last test checks that the
 * archive answers for shares and indices agree with a chart's period bars over a month.
 */
#include "server/NbpService.h"
#include "MarketServer.h"
#include "SyncFetch.h"
#include "rates/NBP.h"
#include "server/Answers.h"
#include "server/Market.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <cmath>
#include <gtest/gtest.h>

using namespace market;

namespace {

// Splits text at newlines and trims each line, which also removes any carriage returns. Only the
// empty piece left by a trailing newline is dropped, so "a\nb\n" gives ["a", "b"], but an empty
// line in the middle stays.
QList<QByteArray> Lines(const QByteArray& text) {
    QList<QByteArray> lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray& line : lines)
        line = line.trimmed();
    return lines;
}

// Each date must be a holiday and also have no table. The pairs 2010-01-06 and 2011-01-06, and
// 2024-12-24 and 2025-12-24, show that the rule depends on the year as well as the date.
TEST(NbpCalendar, PolishPublicHolidaysByRule) {
    const QDate holidays[] =
        {
            {2024, 1, 1},  {2024, 4, 1},  {2024, 5, 1},   {2024, 5, 3},   {2024, 5, 30},
            {2024, 8, 15}, {2024, 11, 1}, {2024, 11, 11}, {2024, 12, 25}, {2024, 12, 26},
            {2002, 4, 1},  {2019, 4, 22}, {2019, 6, 20},  {2011, 1, 6},   {2025, 12, 24},
            {2038, 4, 26}, // the latest Easter Monday of the century's rule
        };
    for (const QDate& day : holidays) {
        EXPECT_TRUE(IsPolishHoliday(day)) << day.toString(Qt::ISODate).toStdString();
        EXPECT_FALSE(IsNbpTableDay(day)) << day.toString(Qt::ISODate).toStdString();
    }
    const QDate workingDays[] = {
        {2010, 1, 6}, {2024, 12, 24}, {2024, 3, 29}, {2024, 12, 31}, {2002, 1, 2}, {2024, 5, 2},
    };
    for (const QDate& day : workingDays)
        EXPECT_TRUE(IsNbpTableDay(day)) << day.toString(Qt::ISODate).toStdString();
    EXPECT_FALSE(IsNbpTableDay(QDate(2024, 3, 16)));  // Saturday
    EXPECT_FALSE(IsNbpTableDay(QDate(2024, 3, 17)));  // Sunday
    EXPECT_FALSE(IsNbpTableDay(QDate(2001, 12, 31))); // before the first table
}

// A number counts the table days of its year, starting from 1. A day with no table gets 0. For
// example, 2024-03-15 is table 54, and the next table day is Monday 2024-03-18, which is table 55,
// because the weekend in between has no table.
TEST(NbpCalendar, TablesAreNumberedFromOneInEachYear) {
    struct Case {
        QDate day;
        int number;
    } cases[] = {
        {{2002, 1, 2}, 1},     {{2024, 1, 2}, 1}, {{2024, 3, 15}, 54}, {{2024, 3, 18}, 55},
        {{2024, 12, 31}, 252}, {{2025, 1, 2}, 1}, {{2024, 3, 16}, 0},  {{2024, 4, 1}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NbpTableNumber(c.day), c.number) << c.day.toString(Qt::ISODate).toStdString();
    // A name is the three-digit number, then 'z', then the date as yyMMdd.
    EXPECT_EQ(NbpTableName(QDate(2024, 3, 15)), QByteArray("054z240315"));
}

TEST(NbpDirectory, ListsEveryPublishedTableOnceInOrder) {
    const QList<QByteArray> lines =
        Lines(NbpDirectory(QDateTime(QDate(2024, 3, 15), QTime(10, 0))));
    // At 10:00 the directory ends with the previous day's table, so the clock time as well as the
    // date decides which tables are listed.
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), QByteArray("a001z020102"));
    EXPECT_EQ(lines.last(), QByteArray("a053z240314")); // today's table comes at 11:00
    static const QRegularExpression form(QStringLiteral("^a(\\d{3})z(\\d{6})$"));
    QDate previous;
    int expectedNumber = 0;
    for (const QByteArray& line : lines) {
        const auto match = form.match(QString::fromLatin1(line));
        ASSERT_TRUE(match.hasMatch()) << line.constData();
        const QDate day =
            QDate::fromString(QStringLiteral("20") + match.captured(2), QStringLiteral("yyyyMMdd"));
        ASSERT_TRUE(IsNbpTableDay(day)) << line.constData();
        // The expected number goes back to 1 whenever the year changes between entries.
        expectedNumber =
            previous.isValid() && previous.year() == day.year() ? expectedNumber + 1 : 1;
        ASSERT_EQ(match.captured(1).toInt(), expectedNumber) << line.constData();
        if (previous.isValid()) {
            ASSERT_GT(day, previous);
            // Every day strictly between two listed tables must have no table, so the directory
            // cannot skip a table day.
            for (QDate d = previous.addDays(1); d < day; d = d.addDays(1))
                ASSERT_FALSE(IsNbpTableDay(d))
                    << "missing " << d.toString(Qt::ISODate).toStdString();
        }
        previous = day;
    }
    EXPECT_EQ(Lines(NbpDirectory(QDateTime(QDate(2024, 3, 15), QTime(11, 0)))).last(),
              QByteArray("a054z240315"));
}

TEST(NbpTable, TheBanksShapeInIso88592WithPlausibleRates) {
    const QByteArray xml = NbpTable(QDate(2024, 3, 15));
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>"));
    EXPECT_TRUE(xml.contains("<tabela_kursow typ=\"A\" uid=\"24a054\">"));
    EXPECT_TRUE(xml.contains("<data_publikacji>2024-03-15</data_publikacji>"));
    EXPECT_TRUE(xml.contains("<nazwa_waluty>forint (W\xeagry)</nazwa_waluty>")); // ę = 0xEA
    TNBP nbp;
    ASSERT_TRUE(nbp.ReadTable(xml)) << nbp.Error().toStdString();
    EXPECT_EQ(nbp.NumerTabeli(), QStringLiteral("054/A/NBP/2024"));
    // There are 35 currencies, and index 1 is USD. The drift loop below relies on this order being
    // the same in every table.
    EXPECT_EQ(nbp.Ilosc(), 35);
    EXPECT_EQ(nbp.Waluta(1).Nazwa, QStringLiteral("dolar amerykański"));
    EXPECT_EQ(nbp.Waluta(1).Identyfikator, QStringLiteral("USD"));
    // A Saturday has no table, so the answer is empty.
    EXPECT_TRUE(NbpTable(QDate(2024, 3, 16)).isEmpty());
    EXPECT_EQ(NbpTable(QDate(2024, 3, 15)), xml); // the same every time

    // The walks: small daily moves and no drift far from where they started.
    TNBP first;
    ASSERT_TRUE(first.ReadTable(NbpTable(QDate(2002, 1, 2))));
    TNBP before;
    ASSERT_TRUE(before.ReadTable(NbpTable(QDate(2010, 6, 1))));
    // Each table day is compared with the previous table and with the first table of 2002. For
    // example, a rate that goes from 4.00 to 4.20 moves by 0.05, which is under the 0.06 limit.
    for (QDate day(2010, 6, 2); day <= QDate(2010, 9, 30); day = day.addDays(1)) {
        if (!IsNbpTableDay(day))
            continue;
        TNBP table;
        ASSERT_TRUE(table.ReadTable(NbpTable(day)));
        for (int i = 0; i < table.Ilosc(); ++i) {
            const double rate = table.Waluta(i).Kurs;
            const double move = std::abs(rate / before.Waluta(i).Kurs - 1);
            EXPECT_LT(move, 0.06) << table.Waluta(i).Identyfikator.toStdString();
            const double drift = rate / first.Waluta(i).Kurs;
            EXPECT_TRUE(drift > 0.33 && drift < 3) << table.Waluta(i).Identyfikator.toStdString();
        }
        // The previous table is replaced only after all of today's rates have been compared with
        // it.
        before.ReadTable(NbpTable(day));
    }
}

TEST(NbpPages, TheServerAnswersWhatTheProgramReads) {
    // The server clock is fixed at 12:00, after the hour when the day's table appears, so the
    // 2024-03-15 table is already listed.
    testing_support::MarketServer server(QStringLiteral("2024-03-15 12:00:00"));
    ASSERT_TRUE(server.started());
    const QString base = server.address() + QStringLiteral("/Kursy/xml/");
    const platform::HttpReply directory = testfetch::HttpGet(QUrl(base + "dir.txt"));
    ASSERT_TRUE(directory.ok);
    // The name is taken from the served directory text, the same way the program finds it.
    const auto name = TNBP::TableName(QString::fromLatin1(directory.body), QDate(2024, 3, 15));
    ASSERT_EQ(name, QStringLiteral("054z240315"));
    const platform::HttpReply table = testfetch::HttpGet(QUrl(base + "a" + *name + ".xml"));
    ASSERT_TRUE(table.ok);
    EXPECT_EQ(table.body, NbpTable(QDate(2024, 3, 15)));
    // Each of these must get a 404: a wrong number for the date, a later date, a weekend, a wrong
    // extension, a different directory file name, and a path that climbs out of the folder.
    for (const char* missing : {"a053z240315.xml", "a055z240318.xml", "a000z240316.xml",
                                "a054z240315.txt", "dir2024.txt", "../dir.txt"}) {
        const platform::HttpReply reply = testfetch::HttpGet(QUrl(base + missing));
        EXPECT_FALSE(reply.ok) << missing;
        EXPECT_EQ(reply.status, 404) << missing;
    }
}

// The archive's last price of a day is that day's close in a chart's period series (which
// carries each day's reference from the day before).
TEST(ArchiveAnswers, AgreeWithPeriodSeriesOverAMonth) {
    const Market market(7);
    const Moment moment{QDate(2024, 3, 15), 12 * 3600};
    const QDate from(2024, 2, 12);
    const QDate to(2024, 3, 15);
    std::vector<Instrument> instruments;
    // Every 17th company is tested, together with every index.
    for (int c = 0; c < market.companyCount(); c += 17)
        instruments.push_back(Instrument{false, c});
    for (int i = 0; i < market.indexCount(); ++i)
        instruments.push_back(Instrument{true, i});
    for (const Instrument& instrument : instruments) {
        const std::vector<Bar> series = market.bars(instrument, from, to, moment);
        ASSERT_FALSE(series.empty());
        for (const Bar& bar : series) {
            const QList<QByteArray> archive =
                Lines(instrument.isIndex ? ArchiveIndicesAnswer(market, bar.day, moment)
                                         : ArchiveSharesAnswer(market, bar.day, moment));
            const QByteArray name = instrument.isIndex
                                        ? QByteArray(market.index(instrument.number).name)
                                        : market.companyName(instrument.number);
            // In the archive, an instrument's name line is followed by its values. The open is the
            // line after the name, and the close is four lines after it.
            const qsizetype at = archive.indexOf(name);
            ASSERT_GE(at, 0) << name.constData();
            // Both values are formatted with Decimal, so this compares exact text and not
            // floating-point numbers.
            ASSERT_EQ(archive[at + 4], Decimal(bar.close))
                << name.constData() << " " << bar.day.toString(Qt::ISODate).toStdString();
            ASSERT_EQ(archive[at + 1], Decimal(bar.open)) << name.constData();
        }
    }
}

} // namespace
