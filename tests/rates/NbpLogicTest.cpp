/*
 * Unit tests of the exchange-rate logic with no network. They cover the choice of the day whose
 * table is asked for, the date key, the search of the bank's directory listing for a table name,
 * the XML reader of one table, and the rows the rates window shows. The helpers Latin2, Position
 * and Table build table documents in the bank's ISO-8859-2 form, so each test can vary one
 * element. Several tests switch the locale with LocaleScope, because rates are written with a
 * decimal comma and the list's numbers follow the current locale.
 */
#include "TestSupport.h"
#include "archive/ListSort.h"
#include "rates/NBP.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

using testing_support::LocaleScope;

namespace {

// 2024-03-18 is a Monday.
const QDate Monday(2024, 3, 18);

// Each case gives the requested day, the clock and the day AdjustDay must return. A weekend day
// moves back to the Friday before it, and a request for today before 11:00 moves to the previous
// day. The weekend rule applies first, so a Saturday morning ends on Friday while a Monday morning
// ends on Sunday.
TEST(NbpDay, WeekendsMoveToFridayAndTodayBeforeElevenToYesterday) {
    const QDateTime tuesdayNoon(Monday.addDays(1), QTime(12, 0));
    struct Case {
        QDate day;
        QDateTime now;
        QDate expected;
    } cases[] = {
        {Monday.addDays(-2), tuesdayNoon, Monday.addDays(-3)}, // Saturday -> Friday
        {Monday.addDays(-1), tuesdayNoon, Monday.addDays(-3)}, // Sunday -> Friday
        {Monday, tuesdayNoon, Monday},
        {Monday.addDays(1), QDateTime(Monday.addDays(1), QTime(10, 59, 59)), Monday},
        {Monday.addDays(1), QDateTime(Monday.addDays(1), QTime(11, 0)), Monday.addDays(1)},
        // Monday morning asks for Sunday, which has no table.
        {Monday, QDateTime(Monday, QTime(9, 0)), Monday.addDays(-1)},
        // A Saturday today before 11:00 moves to Friday first, which is not today.
        {Monday.addDays(5), QDateTime(Monday.addDays(5), QTime(9, 0)), Monday.addDays(4)},
    };
    // The streamed day names the failing case in the test output.
    for (const Case& c : cases)
        EXPECT_EQ(TNBP::AdjustDay(c.day, c.now), c.expected) << c.day.toString().toStdString();
    // The key is the last two digits of the year, then the month and the day, each padded to two
    // digits.
    EXPECT_EQ(TNBP::DateKey(QDate(2002, 1, 2)), QStringLiteral("020102"));
    EXPECT_EQ(TNBP::DateKey(QDate(2024, 11, 29)), QStringLiteral("241129"));

    // CheckDay compares a day with a reference day (here the Monday). A later day is Future, and a
    // weekend day is named Saturday or Sunday so that DayMessage can explain the refusal.
    EXPECT_EQ(rates::CheckDay(Monday.addDays(1), Monday), rates::DayCheck::Future);
    EXPECT_EQ(rates::CheckDay(Monday, Monday), rates::DayCheck::Ok);
    EXPECT_EQ(rates::CheckDay(Monday.addDays(-1), Monday), rates::DayCheck::Sunday);
    EXPECT_EQ(rates::CheckDay(Monday.addDays(-2), Monday), rates::DayCheck::Saturday);
    // The Saturday message is compared word for word, so any rewording of it in rates changes this
    // test.
    EXPECT_EQ(rates::DayMessage(rates::DayCheck::Saturday),
              QStringLiteral("Wybrany dzień to sobota, a w soboty NBP nie publikuje kursów walut. "
                             "Wybierz inny dzień tygodnia."));
}

// Each directory line is a table letter, a three-digit number, "z" and the date key. Only a line
// starting with "a" counts, and TableName returns it without that letter.
TEST(NbpDirectory, OnlyTheTableALineOfTheDayNamesTheFile) {
    // The bank's directory lists tables A, B, C and H; C is published before A with another
    // number, so the first occurrence of the date is not table A's.
    const QString directory =
        QStringLiteral("c052z240314\r\nh052z240314\r\na053z240314\r\nc053z240315\r\nh053z240315\r\n"
                       "a054z240315\r\nb011z240313\r\n");
    // For the later day, the "c053" and "h053" lines carry the same key with a lower number than
    // "a054", so a search taking the first match of the key would return a C or H table.
    EXPECT_EQ(TNBP::TableName(directory, QDate(2024, 3, 15)), QStringLiteral("054z240315"));
    EXPECT_EQ(TNBP::TableName(directory, QDate(2024, 3, 14)), QStringLiteral("053z240314"));
    // A day that the directory does not hold (a holiday, a day not yet published) is no table,
    // also when the date key occurs in another kind of table.
    EXPECT_EQ(TNBP::TableName(directory, QDate(2024, 3, 13)), std::nullopt);
    // The Monday after the listed days has no line at all.
    EXPECT_EQ(TNBP::TableName(directory, QDate(2024, 3, 18)), std::nullopt);
    // An empty directory yields no table rather than an error.
    EXPECT_EQ(TNBP::TableName(QString(), QDate(2024, 3, 15)), std::nullopt);
    EXPECT_EQ(TNBP::TableName(QStringLiteral("a054z240315"), QDate(2024, 3, 15)),
              QStringLiteral("054z240315")); // the last line without a line break

    // TableBefore finds the table A of the nearest earlier day and reports that day through the
    // out pointer: from the Monday it skips the weekend and lands on the Friday.
    QDate found;
    EXPECT_EQ(TNBP::TableBefore(directory, QDate(2024, 3, 18), &found),
              QStringLiteral("054z240315"));
    EXPECT_EQ(found, QDate(2024, 3, 15));
    // The B line carries an earlier key but is not table A, so nothing precedes the first A line.
    EXPECT_EQ(TNBP::TableBefore(directory, QDate(2024, 3, 14), &found), std::nullopt);
}

// Encodes names with Polish letters the way the bank's file does, so the reader's decoding by the
// declared encoding is exercised.
QByteArray Latin2(const QString& text) {
    QStringEncoder encoder("ISO-8859-2");
    return encoder.encode(text);
}

// Builds one currency entry. The unit defaults to "1" and is taken as raw text, so invalid numbers
// can be passed too.
QByteArray Position(const QByteArray& name, const QByteArray& code, const QByteArray& rate,
                    const QByteArray& unit = "1") {
    return "<pozycja><nazwa_waluty>" + name + "</nazwa_waluty><przelicznik>" + unit +
           "</przelicznik><kod_waluty>" + code + "</kod_waluty><kurs_sredni>" + rate +
           "</kurs_sredni></pozycja>\n";
}

// Wraps entries in a table A document with its number; an empty number gives an empty numer_tabeli
// element.
QByteArray Table(const QByteArray& positions, const QByteArray& number = "054/A/NBP/2024") {
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>\n<tabela_kursow typ=\"A\">\n"
           "<numer_tabeli>" +
           number + "</numer_tabeli>\n" + positions + "</tabela_kursow>\n";
}

// The XML varies everything a conforming reader must accept: a comment, extra attributes, CRLF
// line ends, whitespace around text, entities and character references, CDATA, a missing unit and
// both decimal separators.
TEST(NbpTable, ReadsWhatAnyXmlReaderReads) {
    LocaleScope polish(QStringLiteral("pl_PL"));
    TNBP nbp;
    const QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>\r\n"
        "<!-- tabela A -->\r\n"
        "<tabela_kursow typ=\"A\" uid=\"24a054\">\r\n"
        "  <numer_tabeli> 054/A/NBP/2024 </numer_tabeli>\r\n"
        "  <pozycja>\r\n"
        "    <nazwa_waluty>" +
        Latin2(QStringLiteral("forint (Węgry)")) +
        "</nazwa_waluty>\r\n"
        "    <przelicznik>100</przelicznik>\r\n"
        "    <kod_waluty>HUF</kod_waluty>\r\n"
        "    <kurs_sredni>\r\n      1,0954\r\n    </kurs_sredni>\r\n"
        "  </pozycja>\r\n"
        "  <pozycja><nazwa_waluty>dolar &amp; &#261;&lt;&gt;</nazwa_waluty>"
        "<kod_waluty kraj=\"US\">USD</kod_waluty><kurs_sredni>3.9512</kurs_sredni></pozycja>\r\n"
        "  <pozycja><nazwa_waluty><![CDATA[euro <wspolna>]]></nazwa_waluty>"
        "<kod_waluty>EUR</kod_waluty><kurs_sredni><![CDATA[4,3]]></kurs_sredni></pozycja>\r\n"
        "</tabela_kursow>\r\n";
    // ReadTable reports failure by returning false and leaves a description in Error.
    ASSERT_TRUE(nbp.ReadTable(xml)) << nbp.Error().toStdString();
    EXPECT_EQ(nbp.NumerTabeli(), QStringLiteral("054/A/NBP/2024"));
    ASSERT_EQ(nbp.Ilosc(), 3);
    EXPECT_EQ(nbp.Waluta(0).Nazwa, QStringLiteral("forint (Węgry)"));
    // Whitespace and line breaks around the rate are trimmed before parsing.
    EXPECT_DOUBLE_EQ(nbp.Waluta(0).Kurs, 1.0954);
    EXPECT_EQ(nbp.Waluta(0).Przelicznik, 100);
    // KursJednostki divides the rate by the unit: 1.0954 / 100 = 0.010954.
    EXPECT_DOUBLE_EQ(nbp.Waluta(0).KursJednostki(), 0.010954);
    EXPECT_EQ(nbp.Waluta(1).Przelicznik, 1); // no unit given: one
    EXPECT_EQ(nbp.Waluta(1).Nazwa, QStringLiteral("dolar & ą<>"));
    EXPECT_EQ(nbp.Waluta(1).Identyfikator, QStringLiteral("USD"));
    EXPECT_DOUBLE_EQ(nbp.Waluta(1).Kurs, 3.9512); // a point under a decimal-comma locale
    EXPECT_EQ(nbp.Waluta(2).Nazwa, QStringLiteral("euro <wspolna>"));
    EXPECT_DOUBLE_EQ(nbp.Waluta(2).Kurs, 4.3);
    // Kurs finds a currency by its code or by its full name.
    EXPECT_DOUBLE_EQ(nbp.Kurs(QStringLiteral("EUR")), 4.3);
    EXPECT_DOUBLE_EQ(nbp.Kurs(QStringLiteral("forint (Węgry)")), 1.0954);
    double kurs = 0;
    // The two-argument form reports a miss by returning false and setting the output to -1.
    EXPECT_FALSE(nbp.Kurs(QStringLiteral("XXX"), kurs));
    EXPECT_EQ(kurs, -1);

    // The same bytes are read again under a decimal-point locale, so parsing does not follow the
    // locale, and the same object can read a second time.
    LocaleScope english(QStringLiteral("en_US"));
    ASSERT_TRUE(nbp.ReadTable(xml));
    EXPECT_DOUBLE_EQ(nbp.Waluta(0).Kurs, 1.0954); // a comma under a decimal-point locale
}

// After a good table, every malformed document must fail and leave the object empty, with no
// currencies and no table number kept from the good read.
TEST(NbpTable, WhatIsNoTableLeavesNothing) {
    TNBP nbp;
    const QByteArray good = Position("euro", "EUR", "4,3");
    // Rejected rates are non-numeric, zero, negative, with two separators, or empty. Rejected
    // units are zero, negative, fractional, non-numeric, or 10000000.
    const QByteArray cases[] = {
        Table(Position("euro", "EUR", "abc")),
        Table(Position("euro", "EUR", "0")),
        Table(Position("euro", "EUR", "-4,3")),
        Table(Position("euro", "EUR", "4,3,1")),
        Table(Position("euro", "EUR", "")),
        Table(Position("forint", "HUF", "1,1", "0")),
        Table(Position("forint", "HUF", "1,1", "-100")),
        Table(Position("forint", "HUF", "1,1", "1,5")),
        Table(Position("forint", "HUF", "1,1", "abc")),
        Table(Position("forint", "HUF", "1,1", "10000000")),
        Table(good + "<pozycja><nazwa_waluty>dolar</nazwa_waluty>"
                     "<kurs_sredni>3,9</kurs_sredni></pozycja>"), // no code
        Table(good, ""),                                          // no number
        Table(""),                                                // no currency
        Table(good).replace("</tabela_kursow>", ""),              // cut off
        Table(good).replace("&", "") + "<a>&nieznana;</a>",       // bad XML after the table
        QByteArray("<html><body>404 Not Found</body></html>"),
        QByteArray(),
    };
    // The first read must succeed, so each later failure is shown to clear what was there.
    ASSERT_TRUE(nbp.ReadTable(Table(good)));
    for (const QByteArray& xml : cases) {
        EXPECT_FALSE(nbp.ReadTable(xml)) << xml.toStdString();
        EXPECT_EQ(nbp.Ilosc(), 0);
        EXPECT_TRUE(nbp.NumerTabeli().isEmpty());
    }
}

// 100 entries are kept whole, more than 64; the limit is TNBP::MaxCurrencies.
TEST(NbpTable, MoreThanSixtyFourCurrenciesAreKeptWhole) {
    QByteArray positions;
    for (int i = 0; i < 100; ++i)
        positions += Position("waluta " + QByteArray::number(i), "C" + QByteArray::number(i),
                              QByteArray::number(i + 1) + ",5");
    TNBP nbp;
    ASSERT_TRUE(nbp.ReadTable(Table(positions)));
    ASSERT_EQ(nbp.Ilosc(), 100);
    // Entry i has the rate i + 1 followed by ",5", so entry 99 reads as 100.5.
    EXPECT_EQ(nbp.Waluta(99).Identyfikator, QStringLiteral("C99"));
    EXPECT_DOUBLE_EQ(nbp.Waluta(99).Kurs, 100.5);

    QByteArray tooMany;
    // The loop runs MaxCurrencies + 1 times, one entry over the limit, so the read must fail.
    for (int i = 0; i <= TNBP::MaxCurrencies; ++i)
        tooMany += Position("w", "C", "1");
    EXPECT_FALSE(nbp.ReadTable(Table(tooMany)));
}

// Rows pair each currency of the current table with the same code in the previous table, whatever
// the order. The change is shown in percent with two decimals.
TEST(NbpRows, ChangeAgainstTheSameCurrencyOfThePreviousTable) {
    TNBP current;
    TNBP previous;
    ASSERT_TRUE(current.ReadTable(
        Table(Position(Latin2(QStringLiteral("forint (Węgry)")), "HUF", "1,1000") +
              Position("euro", "EUR", "4,3000") + Position("dolar", "USD", "3,9000") +
              Position("nowa", "NEW", "2,0000"))));
    // The previous table lists the currencies in another order and lacks one.
    ASSERT_TRUE(previous.ReadTable(Table(Position("dolar", "USD", "4,0000") +
                                         Position("euro", "EUR", "4,3000") +
                                         Position("forint", "HUF", "1,0000"))));
    // Both locales are run because MakeRows formats its numbers with the current locale.
    for (const char* locale : {"pl_PL", "en_US"}) {
        LocaleScope scope(QString::fromLatin1(locale));
        const QList<TListRow> rows = rates::MakeRows(current, previous);
        ASSERT_EQ(rows.size(), 4);
        // Turns an expected number into the current locale's form, swapping the point for a comma
        // where the locale uses one.
        const auto n = [&](const char* text) {
            QString s = QString::fromLatin1(text);
            if (QLocale().decimalPoint() == QLatin1String(","))
                s.replace(QLatin1Char('.'), QLatin1Char(','));
            return s;
        };
        // The name is upper-cased, and the change of HUF is 1.1 / 1.0 * 100 - 100 = 10.00.
        EXPECT_EQ(rows[0].Cells,
                  QStringList({QStringLiteral("FORINT (WĘGRY)"), "HUF", n("1.1000"), n("10.00")}));
        EXPECT_EQ(rows[0].ImageIndex, rates::ImageUp);
        EXPECT_EQ(rows[1].Cells[3], n("0.00"));
        EXPECT_EQ(rows[1].ImageIndex, rates::ImageSame);
        // USD falls from 4.0 to 3.9: 3.9 / 4.0 * 100 - 100 = -2.50, shown with a down image.
        EXPECT_EQ(rows[2].Cells[3], n("-2.50"));
        EXPECT_EQ(rows[2].ImageIndex, rates::ImageDown);
        EXPECT_EQ(rows[3].Cells[3], QStringLiteral("-")); // not in the previous table
        // There is no image either when there is nothing to compare with.
        EXPECT_EQ(rows[3].ImageIndex, -1);
    }
    LocaleScope polish(QStringLiteral("pl_PL"));
    EXPECT_EQ(rates::Caption(current.NumerTabeli(), QDate(2024, 3, 15)),
              QStringLiteral(
                  "Kursy walut NBP - tabela kursowa NBP numer : 054/A/NBP/2024 z dnia 15.03.2024"));
}

// A rate quoted for 100 or 10000 units shows the unit before the code, and both the change and the
// sort use the rate of one unit.
TEST(NbpRows, RatesOfManyUnitsShowTheUnitAndSortPerUnit) {
    LocaleScope polish(QStringLiteral("pl_PL"));
    TNBP current;
    TNBP previous;
    // Per unit: INR 0,0475, HUF 0,0110, IDR 0,00025, GBP 5,0, USD 3,9.
    ASSERT_TRUE(current.ReadTable(Table(
        Position("funt", "GBP", "5,0000") + Position("rupia indyjska", "INR", "4,7500", "100") +
        Position("forint", "HUF", "1,1000", "100") + Position("dolar", "USD", "3,9000") +
        Position("rupia indonezyjska", "IDR", "2,5000", "10000"))));
    // The forint's rate was of one unit in the previous table: its change compares per unit.
    ASSERT_TRUE(previous.ReadTable(Table(
        Position("funt", "GBP", "5,0000") + Position("rupia indyjska", "INR", "5,0000", "100") +
        Position("forint", "HUF", "0,0100") + Position("dolar", "USD", "3,9000") +
        Position("rupia indonezyjska", "IDR", "2,5000", "10000"))));
    QList<TListRow> rows = rates::MakeRows(current, previous);
    ASSERT_EQ(rows.size(), 5);
    // INR per unit is 0.0475 against 0.05, so 0.0475 / 0.05 * 100 - 100 = -5.00.
    EXPECT_EQ(rows[1].Cells,
              QStringList({QStringLiteral("RUPIA INDYJSKA"), "100 INR", "4,7500", "-5,00"}));
    // HUF per unit is 1.1 / 100 = 0.011 against 0.01 of one unit, giving 10.00. Compared as shown,
    // the rate would seem to grow from 0.01 to 1.1.
    EXPECT_EQ(rows[2].Cells, QStringList({QStringLiteral("FORINT"), "100 HUF", "1,1000", "10,00"}));
    // A unit of one shows the code alone.
    EXPECT_EQ(rows[0].Cell(rates::CCode), QStringLiteral("GBP"));
    EXPECT_EQ(rows[4].Cell(rates::CCode), QStringLiteral("10000 IDR"));

    const auto codes = [](const QList<TListRow>& sorted) {
        QStringList out;
        for (const TListRow& row : sorted)
            out << row.Cell(rates::CCode);
        return out;
    };
    // With direction 1 the rate column sorts per unit from high to low: GBP 5.0, USD 3.9, INR
    // 0.0475, HUF 0.011, IDR 0.00025. The shown 4,75 of INR is above USD's 3,9.
    ASSERT_TRUE(listsort::SelectionSort(rows, rates::CRate, 1, listsort::KeyKind::Number,
                                        rates::SortNumber));
    EXPECT_EQ(codes(rows), QStringList({"GBP", "USD", "100 INR", "100 HUF", "10000 IDR"}));
    // Direction 0 gives the same per-unit order from low to high.
    ASSERT_TRUE(listsort::SelectionSort(rows, rates::CRate, 0, listsort::KeyKind::Number,
                                        rates::SortNumber));
    EXPECT_EQ(codes(rows), QStringList({"10000 IDR", "100 HUF", "100 INR", "USD", "GBP"}));
    // The change column sorts by its own numbers.
    ASSERT_TRUE(listsort::SelectionSort(rows, rates::CChange, 0, listsort::KeyKind::Number,
                                        rates::SortNumber));
    // From low to high by change, INR's -5.00 comes first and HUF's 10.00 last; the rest are 0.00.
    EXPECT_EQ(codes(rows).first(), QStringLiteral("100 INR"));
    EXPECT_EQ(codes(rows).last(), QStringLiteral("100 HUF"));

    // A row whose rate cell is not a number yields no sort key rather than a value.
    TListRow broken;
    broken.Cells = {QStringLiteral("X"), QStringLiteral("100 XXX"), QStringLiteral("abc")};
    EXPECT_EQ(rates::SortNumber(broken, rates::CRate), std::nullopt);
}

} // namespace
