/*
 * Exercises the view logic behind the main window with no window shown: merging a quote answer
 * with the user's lots into company rows, per-index holdings, record sorting, status texts,
 * session hours, the commands a selection enables, captions and the plan for deleting a portfolio.
 * Records are flat string lists of fixed length, 21 lines for a company and 11 for an index, so
 * cell c of record r sits at r times the length plus c. Answers pass through the same normalising
 * the window applies. Tests that compare formatted numbers pin a locale with LocaleScope, since
 * parsing and output follow its decimal separator.
 */
#include "app/Views.h"
#include "FakeQuoteServer.h"
#include "TestSupport.h"
#include "feed/Feed.h"
#include "platform/Numbers.h"
#include "platform/TradingCalendar.h"

#include <gtest/gtest.h>

using namespace testing_support;
using namespace views;

namespace {

// Builds a lot with a fixed timestamp; the index defaults to WIG, so only index tests pass one.
// The tests give investment as price times shares plus 2.50, e.g. 10 x 90 + 2.5 = 902.5.
TRecord Lot(const QString& name, const QString& wallet, double price, int shares, double investment,
            const QString& id, const QString& index = QStringLiteral("WIG")) {
    TRecord lot;
    lot.ID = id;
    lot.Name = name;
    lot.Wallet = wallet;
    lot.Index = index;
    lot.DateTime = QStringLiteral("2015-06-01 12:34:56");
    lot.Price = price;
    lot.NumberOf = shares;
    lot.Investment = investment;
    return lot;
}

// An answer as the main window holds it: normalised for the current locale.
QStringList Answer(const QStringList& records) {
    // Joins the records into one answer text, then Normalise splits it and turns decimal
    // separators into the one DetectSeparator picks, so expected numbers must come from
    // FormatFixed or a pinned locale.
    return feed::Normalise(answers::Join(records), platform::DetectSeparator());
}

// The records' cells in column c.
QStringList Column(const QStringList& lines, int recordLength, int c) {
    // Steps a whole record at a time and stops when the next one no longer fits, so an incomplete
    // tail gives no cell: 5 lines of length 2 give cells from the records at 0 and 2.
    QStringList cells;
    for (int at = 0; at + recordLength <= lines.size(); at += recordLength)
        cells << lines[at + c];
    return cells;
}

// All sits at chooser position 0 under AllWallets' name and Alfa is a named portfolio at 1;
// WalletChoice{-1, QString()} below has no position, and the tests treat it as neither.
const WalletChoice All{0, AllWallets()};
const WalletChoice Alfa{1, QStringLiteral("Alfa")};

TEST(MergeLots, EveryLotOfAHeldCompanyIsARowOfItsOwn) {
    const QStringList answer = Answer({answers::Company("KGHM", "100.00", "1.5"),
                                       answers::Company("ORLEN", "50.00", "-0.5"),
                                       answers::Company("PKO BP", "30.00", "0")});
    const std::vector<TRecord> lots = {
        Lot("KGHM", "Alfa", 90, 10, 902.5, "A1"), Lot("PKOBP", "Alfa", 20, 5, 102.5, "A2"),
        Lot("KGHM", "Alfa", 110, 1, 112.5, "A3"), Lot("KGHM", "Beta", 95, 3, 287.5, "B1")};
    // Under Alfa the Beta lot is left out; each Alfa lot becomes a row of its own under its
    // company, lots of one company in lot order, and a company with no lot keeps one row with
    // blank holding cells.
    const CompanyMerge merged = MergeLots(answer, lots, Alfa, false);
    // Blanks are gone from names, so "PKO BP" is held as "PKOBP".
    EXPECT_EQ(Column(merged.lines, 21, CName), (QStringList{"KGHM", "KGHM", "ORLEN", "PKOBP"}));
    EXPECT_EQ(Column(merged.lines, 21, CId), (QStringList{"A1", "A3", "", "A2"}));
    EXPECT_EQ(Column(merged.lines, 21, CShares), (QStringList{"10", "1", "", "5"}));
    EXPECT_EQ(Column(merged.lines, 21, CWallet), (QStringList{"Alfa", "Alfa", "", "Alfa"}));
    // The second row, lot A3, still shows its company's last price formatted for the current
    // locale.
    EXPECT_EQ(Column(merged.lines, 21, CLastPrice)[1], platform::FormatFixed(100));
    // 10 x 100 - 902.5, 1 x 100 - 112.5, 5 x 30 - 102.5
    EXPECT_DOUBLE_EQ(merged.value, 1000 + 100 + 150);
    // Profit is value minus investment per lot, 97.5, -12.5 and 47.5; the company with no lot adds
    // nothing to either sum.
    EXPECT_DOUBLE_EQ(merged.profit, 97.5 - 12.5 + 47.5);

    // With All the Beta lot joins its company's rows after A3, ahead of the company with no lot.
    const CompanyMerge all = MergeLots(answer, lots, All, false);
    EXPECT_EQ(Column(all.lines, 21, CId), (QStringList{"A1", "A3", "B1", "", "A2"}));
    // The last argument keeps only companies with a lot in the choice, so the lotless company's
    // row is gone while every lot row stays.
    const CompanyMerge held = MergeLots(answer, lots, All, true);
    EXPECT_EQ(Column(held.lines, 21, CName), (QStringList{"KGHM", "KGHM", "KGHM", "PKOBP"}));
}

TEST(MergeLots, DeletedLotsAndOtherPortfoliosAreLeftOut) {
    const QStringList answer = Answer({answers::Company("KGHM", "100.00", "1.5")});
    const std::vector<TRecord> lots = {Lot("KGHM", DeletedWallet(), 90, 10, 902.5, "D1"),
                                       Lot("KGHM", "Beta", 90, 1, 92.5, "B1")};
    for (const WalletChoice& choice : {All, Alfa, WalletChoice{-1, QString()}}) {
        const CompanyMerge merged = MergeLots(answer, lots, choice, true);
        // Only All takes in the Beta lot, and the deleted-portfolio lot counts under no choice:
        // All gives one row worth 1 x 100, the others none, as the held-only flag drops the
        // lotless company.
        const bool beta = choice.all();
        EXPECT_EQ(merged.lines.size(), beta ? 21 : 0) << choice.position;
        EXPECT_DOUBLE_EQ(merged.value, beta ? 100 : 0) << choice.position;
    }
}

TEST(MergeLots, StopsAtAnIncompleteRecord) {
    QStringList answer = Answer(
        {answers::Company("KGHM", "100.00", "1.5"), answers::Company("ORLEN", "50.00", "-0.5")});
    // Keeps the whole first record of 21 lines and 13 lines of the second, which is not a complete
    // record.
    answer = answer.mid(0, 21 + 13);
    const CompanyMerge merged = MergeLots(answer, {Lot("ORLEN", "Alfa", 1, 1, 1, "A")}, All, false);
    EXPECT_EQ(Column(merged.lines, 21, CName), QStringList{"KGHM"});
    // Merging stops before the cut record, so the lot of that company is never valued and the sum
    // stays 0.
    EXPECT_DOUBLE_EQ(merged.value, 0);
}

// 100 shares bought for 1002.50 in total, last price 11.00, on both decimal separators.
TEST(MergeLots, ProfitOfALotInBothNumberFormats) {
    for (const char* locale : {"pl_PL", "en_US"}) {
        LocaleScope scope(QString::fromLatin1(locale));
        const QStringList answer = Answer({answers::Company("ABC", "11.00", "0.92")});
        const CompanyMerge merged =
            MergeLots(answer, {Lot("ABC", "Alfa", 10, 100, 1002.5, "A")}, Alfa, false);
        ASSERT_EQ(merged.lines.size(), 21) << locale;
        const bool comma = QString::fromLatin1(locale) == QLatin1String("pl_PL");
        // Turns expected text written with a dot into the comma form when the locale is Polish.
        const auto n = [comma](const char* text) {
            QString s = QString::fromLatin1(text);
            return comma ? s.replace('.', ',') : s;
        };
        EXPECT_EQ(merged.lines[CPurchasePrice], n("10.00")) << locale;
        EXPECT_EQ(merged.lines[CShares], "100") << locale;
        // Value is 100 x 11.00 = 1100, profit 1100 - 1002.5 = 97.5, and percent 1100 x 100 /
        // 1002.5 - 100 = 9.7257, shown as 9.73.
        EXPECT_EQ(merged.lines[CValue], n("1100.00")) << locale;
        EXPECT_EQ(merged.lines[CProfit], n("97.50")) << locale;
        EXPECT_EQ(merged.lines[CProfitPercent], n("9.73")) << locale;
        EXPECT_EQ(merged.lines[CChange], n("0.92")) << locale;
        EXPECT_DOUBLE_EQ(merged.profit, 97.5) << locale;
        const auto rows = CompanyRows(merged.lines, Alfa, {});
        // The tests expect an icon of 3 times the sign of the change plus the sign of the profit
        // plus 4, here 3 + 1 + 4 = 8.
        EXPECT_EQ(rows[0].icon, 3 * 1 + 1 + 4) << locale;
    }
}

TEST(MergeLots, ALotWithoutALastPriceIsValuedAtItsPurchasePrice) {
    const QStringList answer =
        Answer({answers::Company("ABC", "-", "-"), answers::Company("XYZ", "5.00", "1")});
    // ABC has no last price, so its lot is valued at its purchase price, 100 x 10 = 1000, losing
    // 2.5 against 1002.5 invested; the unheld XYZ keeps its row.
    const CompanyMerge merged =
        MergeLots(answer, {Lot("ABC", "Alfa", 10, 100, 1002.5, "A")}, Alfa, false);
    EXPECT_EQ(Column(merged.lines, 21, CName), (QStringList{"ABC", "XYZ"}));
    EXPECT_EQ(merged.lines[CValue], platform::FormatFixed(1000));
    EXPECT_DOUBLE_EQ(merged.profit, -2.5);
}

TEST(CompanyRows, OtherPortfoliosShowNoHoldingAndAlertsMarkTheIcon) {
    QStringList lines =
        Answer({answers::Company("ABC", "11.00", "-1"), answers::Company("XYZ", "5.00", "1")});
    // The server's unused holding cells of XYZ hold something: a chosen portfolio hides it.
    lines[21 + CValue] = QStringLiteral("1");
    lines[21 + CProfitPercent] = QStringLiteral("5");
    // The predicate marks XYZ as having an alert; ABC, with no lot, gets a profit sign of 0.
    const auto rows =
        CompanyRows(lines, Alfa, [](const QString& name) { return name == QLatin1String("XYZ"); });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].icon, 3 * -1 + 0 + 4);
    // Under a named portfolio the planted holding cells are blanked, so XYZ's profit sign is 0 and
    // the alert adds 9: 3 + 0 + 4 + 9 = 16.
    EXPECT_TRUE(rows[1].cells[CValue].isEmpty());
    EXPECT_EQ(rows[1].icon, 3 * 1 + 0 + 4 + 9);
    // Under All the planted cells are shown and count, giving a positive profit sign and, with no
    // predicate, no alert mark.
    const auto all = CompanyRows(lines, All, {});
    EXPECT_EQ(all[1].cells[CValue], "1");
    EXPECT_EQ(all[1].icon, 3 * 1 + 1 + 4);
}

TEST(Icons, SignsOfTheTwoCells) {
    const struct {
        const char* change;
        const char* profit;
        int company;
        int index;
    } cases[] = {
        {"-1,5", "-2", 0, 0}, {"-1,5", "", 1, 1}, {"0", "3", 5, 5},       {"2", "-", 7, 7},
        {"abc", "1", 5, -1},  {"", "", 4, -1},    {"0,01", "0,00", 7, 7}, {"-0,01", "2,5", 2, 2},
    };
    // Both icons follow 3 x sign of change + sign of profit + 4 for numeric cells, e.g. -0,01 and
    // 2,5 give -3 + 1 + 4 = 2; an empty, dash or unreadable cell counts as 0 for a company, while
    // an index whose change cell is empty or no number gets -1.
    for (const auto& c : cases) {
        EXPECT_EQ(CompanyIcon(c.change, c.profit), c.company) << c.change << " " << c.profit;
        EXPECT_EQ(IndexIcon(c.change, c.profit), c.index) << c.change << " " << c.profit;
    }
}

TEST(IndexHoldings, HoldingsPerIndexAndTheFiveShownIndices) {
    const QStringList indices = Answer({answers::IndexRecord("WIG-SPOZYW", "3000", "0.5"),
                                        answers::IndexRecord("WIG20", "2400.5", "-1.2", "1 234.5"),
                                        answers::IndexRecord("WIG", "50000", "0.3"),
                                        answers::IndexRecord("mWIG40", "3800", "0"),
                                        answers::IndexRecord("sWIG80", "12000", "0.1"),
                                        answers::IndexRecord("WIG30", "2600", "0.2"),
                                        answers::IndexRecord("NCIndex", "400", "1")});
    // AAA's short name is BBB: only a record's name line names a company.
    const QStringList companies = Answer(
        {answers::Company("AAA", "20.00", "1", "BBB"), answers::Company("BBB", "5.00", "1")});
    const std::vector<TRecord> lots = {
        Lot("AAA", "Alfa", 10, 10, 102.5, "1", "WIG20"),   // 200
        Lot("BBB", "Alfa", 10, 100, 1002.5, "2", "WIG20"), // 500
        Lot("AAA", "Beta", 10, 1, 12.5, "3", "WIG20"),     // other portfolio
        Lot("GONE", "Alfa", 8, 10, 82.5, "4", "WIG"),      // not quoted: its purchase price
        Lot("AAA", DeletedWallet(), 10, 50, 502.5, "5", "WIG20"),
        Lot("BBB", "Alfa", 4, 10, 42.5, "6", "WIG-spożywczy")};
    // Only Alfa lots count: the second index record holds lots 1 and 2, 10 x 20 + 100 x 5 = 700
    // against 102.5 + 1002.5 = 1105 invested, lot 2's company being matched by its own record's
    // name line.
    const IndexHoldings h = ComputeIndexHoldings(indices, companies, lots, Alfa);
    ASSERT_EQ(h.lines.size(), 7 * 11);
    const QStringList names = Column(h.lines, 11, IName);
    // The sector record's name comes out in the lots' longer spelling, which is how lot 6 is
    // matched to it.
    EXPECT_EQ(names, (QStringList{"WIG-spożywczy", "WIG20", "WIG", "mWIG40", "sWIG80", "WIG30",
                                  "NCIndex"}));
    const auto at = [&](int record, int column) { return h.lines[record * 11 + column]; };
    const auto f = [](double v) { return platform::FormatFixed(v); };
    // The turnover with a space between thousands reads as 1234.5.
    EXPECT_EQ(at(1, ITurnover), f(1234.5));
    EXPECT_EQ(at(1, IHeld), "2");
    EXPECT_EQ(at(1, IValue), f(700));
    EXPECT_EQ(at(1, IProfit), f(700 - 1105));
    // Percent is value x 100 / investment - 100: 70000 / 1105 - 100, about -36.65.
    EXPECT_EQ(at(1, IProfitPercent), f(700 * 100 / 1105.0 - 100));
    EXPECT_EQ(at(2, IHeld), "1");
    // Lot 4's company has no quote, so the lot is valued at its purchase price, 10 x 8 = 80,
    // against 82.5.
    EXPECT_EQ(at(2, IValue), f(80));
    EXPECT_EQ(at(0, IHeld), "1"); // sector indices are valued too, though not shown
    // An index with no held lot leaves its held and profit-percent cells blank.
    EXPECT_EQ(at(3, IHeld), "");
    EXPECT_EQ(at(3, IProfitPercent), "");
    // Totals run over every record, the sector one that ShownIndexRows drops included: 700 + 80 +
    // 50.
    EXPECT_DOUBLE_EQ(h.value, 700 + 80 + 50);
    EXPECT_DOUBLE_EQ(h.profit, (700 - 1105) + (80 - 82.5) + (50 - 42.5));

    // ShownIndexRows keeps five of the seven records in answer order, dropping the sector record
    // and the last one.
    const auto rows = ShownIndexRows(h.lines);
    QStringList shown;
    for (const Row& r : rows)
        shown << r.cells[IName];
    EXPECT_EQ(shown, (QStringList{"WIG20", "WIG", "mWIG40", "sWIG80", "WIG30"}));
    // A falling change and a loss give 3 x -1 + 4 - 1 = 0.
    EXPECT_EQ(rows[0].icon, 3 * -1 + 4 - 1);
    EXPECT_EQ(rows[2].icon, 4); // unchanged, nothing held
}

TEST(IndexHoldings, ATurnoverThatIsNoNumberFails) {
    const QStringList indices = Answer({answers::IndexRecord("WIG20", "2400", "1", "abc")});
    // A turnover that is no number throws NumberError rather than showing as 0; a dash reads as 0.
    EXPECT_THROW(ComputeIndexHoldings(indices, {}, {}, All), feed::NumberError);
    const QStringList dash = Answer({answers::IndexRecord("WIG20", "2400", "1", "-")});
    EXPECT_EQ(ComputeIndexHoldings(dash, {}, {}, All).lines[ITurnover], platform::FormatFixed(0));
}

// Records of two lines: a label and a value.
QStringList Records(const QStringList& values) {
    // Labels the records a, b, c and so on, so the labels read after sorting spell the final
    // order.
    QStringList lines;
    for (int i = 0; i < values.size(); ++i)
        lines << QString(QChar(u'a' + i)) << values[i];
    return lines;
}

TEST(SortRecords, OrdersOfTheSelectionRule) {
    const struct {
        QStringList values;
        int column;
        int direction;
        bool text;
        QString order; // labels after sorting
    } cases[] = {
        {{"3", "1", "2"}, 1, 0, false, "bca"},
        {{"3", "1", "2"}, 1, 1, false, "acb"},
        {{"3", "1", "2"}, 1, 2, false, "bca"},
        {{"3", "-", "-1"}, 1, 0, false, "cba"}, // "-" counts as 0
        {{"", "-", "2"}, 1, 1, false, "cba"},   // equal values: the selection rule's order
        {{"1", "1", "0"}, 1, 0, false, "cba"},  // not the answer's order of a and b
        {{"1", "1", "2"}, 1, 1, false, "cba"},
        {{"1", "1", "1", "1"}, 1, 0, false, "abcd"},
        {{"b", "B", "a"}, 1, 0, true, "bca"}, // by character code: "B" < "a" < "b"
        {{"10", "9", "1,5"}, 1, 0, false, "cba"},
        {{"10", "9", "1,5"}, 1, 0, true, "cab"}, // as text "1,5" < "10" < "9"
        {{"1", "2"}, 0, 1, true, "ba"},
    };
    // Polish locale, so numeric cells such as "1,5" parse with a comma decimal.
    LocaleScope pl(QStringLiteral("pl_PL"));
    for (const auto& c : cases) {
        QStringList lines = Records(c.values);
        // Arguments are record length, key column, direction and text flag; directions 0 and 2
        // sort ascending here, 1 descending. Ties follow a selection sort: for 1, 1, 0 ascending
        // the first pass swaps c to the front, giving c, b, a, and b then stays as the earliest of
        // two equal keys.
        SortRecords(lines, 2, c.column, c.direction, c.text);
        EXPECT_EQ(Column(lines, 2, 0).join(QString()), c.order) << c.values.join(' ').toStdString();
    }
}

TEST(SortRecords, AnIncompleteLastRecordStaysLastAndBadNumbersFail) {
    // The extra line is a record shorter than the length of 2; it keeps its place after the sorted
    // whole records.
    QStringList lines = Records({"3", "1", "2"}) << QStringLiteral("tail");
    SortRecords(lines, 2, 1, 0, false);
    EXPECT_EQ(lines.join(' '), "b 1 c 2 a 3 tail");

    QStringList bad = Records({"3", "x", "2"});
    // The unreadable cell in one of three records throws NumberError.
    EXPECT_THROW(SortRecords(bad, 2, 1, 0, false), feed::NumberError);
    QStringList single = Records({"x"}); // one record: nothing to compare
    EXPECT_NO_THROW(SortRecords(single, 2, 1, 0, false));
}

TEST(SortRecords, ColumnKinds) {
    // Company text columns are exactly 0 to 2, 13, 19 and 20; index records have text only in 0 to
    // 2.
    for (int c = 0; c < CompanyColumnCount; ++c)
        EXPECT_EQ(IsCompanyTextColumn(c), c <= 2 || c == 13 || c == 19 || c == 20) << c;
    for (int c = 0; c < IndexColumnCount; ++c)
        EXPECT_EQ(IsIndexTextColumn(c), c <= 2) << c;
}

TEST(SortCommand, SameColumnTogglesAnotherStartsAscending) {
    int column = 0, direction = 0;
    const struct {
        int k, column, direction;
    } steps[] = {{3, 3, 0}, {3, 3, 1}, {3, 3, 2}, {5, 5, 0}, {5, 5, 1}, {0, 0, 0}};
    // From column 0, picking 3 starts it at direction 0; picking 3 again steps to 1, then 2;
    // picking another column restarts at 0.
    for (const auto& s : steps) {
        ApplySortCommand(column, direction, s.k);
        EXPECT_EQ(column, s.column);
        EXPECT_EQ(direction, s.direction);
    }
}

TEST(Status, TextsByViewAndChooser) {
    LocaleScope pl(QStringLiteral("pl_PL"));
    const struct {
        int tabIndex;
        WalletChoice choice;
        double value, profit;
        const char* funds;
        const char* valueText;
        const char* profitText;
        int sign;
    } cases[] = {
        {4, All, 1100, 97.5, "", "Wartość portfeli w tym indeksie: 1 100,00 zł", "Zysk: 97,50 zł",
         1},
        {-1, Alfa, 1100, -2.5, "Środki dostępne na zakup akcji: 1 234,56 zł",
         "Wartość portfela w tym indeksie: 1 100,00 zł", "Strata: 2,50 zł", -1},
        {14, All, 0, 0, "", "Wartość wszystkich portfeli: 0,00 zł", "", 0},
        {14, Alfa, 5, 1e-12, "Środki dostępne na zakup akcji: 1 234,56 zł",
         "Wartość portfela: 5,00 zł", "", 0},
        {51, Alfa, 5, 0.004, "Środki dostępne na zakup akcji: 1 234,56 zł",
         "Wartość portfela: 5,00 zł", "", 0},
    };
    for (const auto& c : cases) {
        // Views 14 and 51 use the plain portfolio wording, other tab indices the per-index
        // wording; funds show only for a named portfolio, a loss is shown by its absolute value
        // with sign -1, and a profit that would print as 0,00, such as 0.004, leaves the text
        // empty with sign 0.
        const StatusTexts t = CompanyStatus(c.tabIndex, c.choice, 1234.56, c.value, c.profit);
        EXPECT_EQ(t.funds, QString::fromUtf8(c.funds)) << c.tabIndex;
        EXPECT_EQ(t.value, QString::fromUtf8(c.valueText)) << c.tabIndex;
        EXPECT_EQ(t.profit, QString::fromUtf8(c.profitText)) << c.tabIndex;
        EXPECT_EQ(t.profitSign, c.sign) << c.tabIndex;
    }
    // IndexStatus words value and funds as CompanyStatus does for views 14 and 51.
    EXPECT_EQ(IndexStatus(All, 1, 10, -1).value, "Wartość wszystkich portfeli: 10,00 zł");
    EXPECT_EQ(IndexStatus(Alfa, 1, 10, -1).funds, "Środki dostępne na zakup akcji: 1,00 zł");
    EXPECT_EQ(IndexStatus(Alfa, 1, 10, -1).value, "Wartość portfela: 10,00 zł");
    LocaleScope en(QStringLiteral("en_US"));
    // Amount groups thousands with a space even under an English locale, while the decimal point
    // follows the locale.
    EXPECT_EQ(Amount(1234.5), "1 234.50 zł");
}

TEST(Session, ClosedDaysWeekendsAndHours) {
    const struct {
        const char* moment;
        bool open;
    } cases[] = {
        // Saturday, Sunday, the hours; then fixed holidays; then Easter and Corpus Christi, which
        // move: those of each year are closed, the days the old fixed list named are not;
        // Epiphany is a holiday from 2011.
        {"2015-06-06 12:00", false}, {"2015-06-07 12:00", false}, {"2015-06-08 08:59", false},
        {"2015-06-08 09:00", true},  {"2015-06-08 09:30", true},  {"2015-06-08 16:59", true},
        {"2015-06-08 17:00", false}, {"2015-05-04 12:00", true},  {"2015-05-01 12:00", false},
        {"2016-05-03 12:00", false}, {"2015-11-11 12:00", false}, {"2015-08-14 12:00", true},
        {"2015-12-24 11:00", false}, {"2015-12-28 11:00", true},  {"2016-01-01 11:00", false},
        {"2026-12-31 12:00", false}, {"2015-04-03 12:00", false}, {"2015-04-06 12:00", false},
        {"2015-06-04 12:00", false}, {"2015-04-02 12:00", true},  {"2015-06-03 12:00", true},
        {"2026-04-03 12:00", false}, {"2026-04-02 12:00", true},  {"2026-04-06 10:00", false},
        {"2026-04-07 10:00", true},  {"2026-01-06 12:00", false}, {"2010-01-06 12:00", true},
    };
    for (const auto& c : cases) {
        const QDateTime moment = QDateTime::fromString(QString::fromLatin1(c.moment),
                                                       QStringLiteral("yyyy-MM-dd hh:mm"));
        ASSERT_TRUE(moment.isValid()) << c.moment;
        // The trading hours open at 09:00 and close at 17:00: 08:59 is closed and 16:59 open.
        EXPECT_EQ(platform::SessionOpen(moment), c.open) << c.moment;
    }
    EXPECT_EQ(SessionText(true), "Sesja otwarta");
    EXPECT_EQ(SessionText(false), "Sesja zamknięta");
}

TEST(Commands, SelectionEnablesWhatTheRowAllows) {
    const struct {
        bool selected;
        WalletChoice choice;
        int view;
        const char* value;
        int icon;
        CommandStates expected;
    } cases[] = {
        {false, Alfa, 4, "", -1, {false, false, false, false, false}},
        {true, Alfa, 4, "", 7, {true, false, true, true, false}},
        {true, All, 4, "", 7, {false, false, true, true, false}},
        {true, All, 14, "100,00", 1, {false, true, true, true, false}},
        {true, Alfa, 4, "100,00", 9, {true, true, true, true, true}},
        {true, Alfa, 0, "100,00", 9, {true, true, true, false, false}},
        {true, WalletChoice{-1, QString()}, 4, "", 4, {false, false, true, true, false}},
    };
    for (const auto& c : cases) {
        // Chart follows selection alone; buying needs a named portfolio; the holding command needs
        // a value in the row; alerts are offered outside view 0, and removal only for icon 9,
        // which carries the alert's added 9, not for 7 or less.
        const CommandStates s = SelectionCommands(c.selected, c.choice, c.view, c.value, c.icon);
        const CommandStates& e = c.expected;
        const auto line = testing::Message() << c.selected << " " << c.choice.position << " "
                                             << c.view << " " << c.value << " " << c.icon;
        EXPECT_EQ(s.buy, e.buy) << line;
        EXPECT_EQ(s.holding, e.holding) << line;
        EXPECT_EQ(s.chart, e.chart) << line;
        EXPECT_EQ(s.setAlert, e.setAlert) << line;
        EXPECT_EQ(s.removeAlert, e.removeAlert) << line;
    }
}

TEST(Commands, DoubleClickPriceAndPortfolioButtons) {
    // Double-click does nothing without a selection, sells a row with a value under any choice,
    // buys an unheld row in a named portfolio and otherwise asks for a portfolio.
    EXPECT_EQ(DoubleClickAction(false, Alfa, ""), RowAction::None);
    EXPECT_EQ(DoubleClickAction(true, All, ""), RowAction::AskForWallet);
    EXPECT_EQ(DoubleClickAction(true, All, "10,00"), RowAction::Sell);
    EXPECT_EQ(DoubleClickAction(true, Alfa, "10,00"), RowAction::Sell);
    EXPECT_EQ(DoubleClickAction(true, Alfa, ""), RowAction::Buy);
    EXPECT_EQ(DoubleClickAction(true, WalletChoice{-1, QString()}, ""), RowAction::AskForWallet);

    // Under a Polish locale HasLastPrice refuses empty, dash, zero, unreadable and negative cells.
    LocaleScope pl(QStringLiteral("pl_PL"));
    for (const char* cell : {"", "-", "0", "0,00", "abc", "-3"})
        EXPECT_FALSE(HasLastPrice(QString::fromLatin1(cell))) << cell;
    EXPECT_TRUE(HasLastPrice(QStringLiteral("12,5")));

    // CanDeleteWallet takes a count and refuses 2 but allows 3 for a named portfolio; All can be
    // neither deleted nor edited, nor can the choice at -1 be edited.
    EXPECT_FALSE(CanDeleteWallet(2, Alfa)); // one portfolio only
    EXPECT_TRUE(CanDeleteWallet(3, Alfa));
    EXPECT_FALSE(CanDeleteWallet(3, All));
    EXPECT_TRUE(CanEditWallet(Alfa));
    EXPECT_FALSE(CanEditWallet(All));
    EXPECT_FALSE(CanEditWallet(WalletChoice{-1, QString()}));
}

TEST(Views, CaptionsAndIndexNames) {
    const struct {
        int view;
        const char* caption;
    } cases[] = {{0, "Brenvo Tarvelio - indeksy GPW"},
                 {1, "Brenvo Tarvelio - WIG20"},
                 {2, "Brenvo Tarvelio - mWIG40"},
                 {3, "Brenvo Tarvelio - sWIG80"},
                 {4, "Brenvo Tarvelio - WIG"},
                 {14, "Brenvo Tarvelio - Moje inwestycje"},
                 {23, "Brenvo Tarvelio - RESPECT"},
                 {24, "Brenvo Tarvelio - WIG30"},
                 {51, "Brenvo Tarvelio - NewConnect"},
                 {7, "Brenvo Tarvelio"},
                 {-1, "Brenvo Tarvelio"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Caption(c.view), QString::fromUtf8(c.caption)) << c.view;
        // Every non-negative view but 7 is a view; 7 and negative numbers caption with the program
        // name alone.
        EXPECT_EQ(IsView(c.view), c.view >= 0 && c.view != 7) << c.view;
    }
    EXPECT_EQ(ViewOfIndexName("WIG20"), 1);
    EXPECT_EQ(ViewOfIndexName("WIG30"), 24);
    EXPECT_EQ(ViewOfIndexName("mWIG40"), 2);
    EXPECT_EQ(ViewOfIndexName("sWIG80"), 3);
    EXPECT_EQ(ViewOfIndexName("WIG"), 4);
    EXPECT_EQ(ViewOfIndexName("NewConnect"), 51);
    // ViewOfIndexName matches exact, case-sensitive names only; any other name gives -1.
    EXPECT_EQ(ViewOfIndexName("WIG-banki"), -1);
    EXPECT_EQ(ViewOfIndexName("wig20"), -1);
}

TEST(DeletionPlan, EachLotOfThePortfolioOnceAtTheLastPrice) {
    LocaleScope pl(QStringLiteral("pl_PL"));
    const QStringList companies =
        Answer({answers::Company("AAA", "20.00", "1"), answers::Company("BBB", "-", "1"),
                answers::Company("AAA", "99.00", "1"), answers::Company("DDD", "78.02", "1")});
    const std::vector<TRecord> lots = {
        Lot("AAA", "Beta", 10, 10, 102.5, "1"),   // 200 -> minimum commission 2.50
        Lot("AAA", "Alfa", 10, 7, 72.5, "2"),     // another portfolio
        Lot("AAA", "Beta", 10, 2000, 20050, "3"), // 40000 -> 0.25 % = 100
        Lot("BBB", "Beta", 4, 10, 42.5, "4"),     // no last price: its purchase price
        Lot("CCC", "Beta", 6, 10, 62.5, "5"),     // not quoted: its purchase price
        Lot("DDD", "Beta", 70, 100, 7017.5, "6"), // 7802 -> 19.505, charged as 19.51
    };
    // Rate 0.25 percent with a 2.50 minimum; the Alfa lot is left out, and both Beta lots of AAA
    // take 20.00 from the first AAA record, not 99.00 from the repeat.
    const auto plan = DeletionPlan(companies, lots, QStringLiteral("Beta"), 0.25, 2.5);
    ASSERT_EQ(plan.size(), 5u);
    const struct {
        const char* id;
        int shares;
        double price, commission;
    } expected[] = {{"1", 10, 20, 2.5},
                    {"3", 2000, 20, 100},
                    {"4", 10, 4, 2.5},
                    {"5", 10, 6, 2.5},
                    {"6", 100, 78.02, 19.51}};
    // Sales come in the lots' order, one per lot.
    for (std::size_t i = 0; i < plan.size(); ++i) {
        EXPECT_EQ(plan[i].id, QString::fromLatin1(expected[i].id));
        EXPECT_EQ(plan[i].numberOf, expected[i].shares);
        EXPECT_DOUBLE_EQ(plan[i].price, expected[i].price);
        EXPECT_DOUBLE_EQ(plan[i].commission, expected[i].commission);
    }
}

} // namespace

TEST(CheckedCompanies, WritesWholeRecordsAndNoPriceForAnInsaneOne) {
    feed::CompanyQuote good, tiny;
    good.cells = {"ALFA",  "ALF",   "11:59:30", "-",   "10,00", "10,00",   "9,50",
                  "10,50", "12,00", "1,00",     "100", "1000",  "10000,00"};
    // Numbers are set alongside the cells; TINY's last price number of 1e-13 is the one the check
    // rejects.
    good.numbers[feed::QLast] = 12;
    tiny.cells = good.cells;
    tiny.cells[feed::QName] = "TINY";
    tiny.cells[feed::QLast] = "0,0000000000001";
    tiny.numbers[feed::QLast] = 1e-13;
    const QStringList lines = CheckedCompanies({good, tiny});
    // Each company is written as a whole record of CompanyLines lines.
    ASSERT_EQ(lines.size(), 2 * feed::CompanyLines);
    EXPECT_EQ(lines[feed::QLast], "12,00");
    EXPECT_EQ(lines[feed::CompanyLines + feed::QLast], "-"); // no trade at 1e-13 zł
    // The lines past the quote columns, up to a full record, are written empty in the first
    // record.
    for (int c = feed::QuoteColumnCount; c < feed::CompanyLines; ++c)
        EXPECT_TRUE(lines[c].isEmpty()) << c;
}
