#include "TestSupport.h"
#include "archive/Archive.h"
#include "archive/ListSort.h"
#include "feed/Quotes.h"

#include <gtest/gtest.h>

using testing_support::LocaleScope;

namespace {

// 2024-03-18 is a Monday.
const QDate Monday(2024, 3, 18);

TEST(ArchiveDay, WeekendsAndDaysNotYetPastAreRefused) {
    struct Case {
        QDate day;
        archive::DayCheck expected;
    } cases[] = {
        {Monday.addDays(-1), archive::DayCheck::Sunday},   // the default on a Monday
        {Monday.addDays(-2), archive::DayCheck::Saturday}, //
        {Monday.addDays(-3), archive::DayCheck::Ok},       // Friday
        {Monday, archive::DayCheck::NotPast},              // today
        {Monday.addDays(5), archive::DayCheck::NotPast},   // a Saturday after today
        {QDate(), archive::DayCheck::NotPast},
    };
    for (const Case& c : cases)
        EXPECT_EQ(archive::CheckDay(c.day, Monday), c.expected) << c.day.toString().toStdString();
    EXPECT_EQ(archive::DayMessage(archive::DayCheck::Sunday),
              QStringLiteral("Wybrany dzień to niedziela, a w niedziele nie odbywają się sesje "
                             "giełdowe. Wybierz inny dzień tygodnia."));
    EXPECT_EQ(archive::DayMessage(archive::DayCheck::Saturday),
              QStringLiteral("Wybrany dzień to sobota, a w soboty nie odbywają się sesje "
                             "giełdowe. Wybierz inny dzień tygodnia."));
    EXPECT_EQ(
        archive::DayMessage(archive::DayCheck::NotPast),
        QStringLiteral("Notowania archiwalne mogą dotyczyć dnia maksymalnie z wczorajszą datą."));
}

TEST(ArchiveDay, QueriesAndCaptions) {
    EXPECT_EQ(archive::Query(archive::Shares, QDate(2024, 3, 5)),
              QStringLiteral("date=2024-03-05"));
    EXPECT_EQ(archive::Query(archive::Indices, QDate(2024, 3, 5)),
              QStringLiteral("indeksy=1&date=2024-03-05"));
    LocaleScope polish(QStringLiteral("pl_PL"));
    EXPECT_EQ(archive::Caption(archive::Shares, QDate(2024, 3, 15)),
              QStringLiteral("Notowania archiwalne akcji na dzień 15.03.2024"));
    EXPECT_EQ(archive::Caption(archive::Indices, QDate(2024, 3, 15)),
              QStringLiteral("Notowania archiwalne indeksów na dzień 15.03.2024"));
    EXPECT_EQ(archive::ColumnCaptions(archive::Indices)[4], QStringLiteral("Wart. ost."));
    EXPECT_EQ(archive::ColumnCaptions(archive::Shares)[3], QStringLiteral("Kurs maks."));
}

TEST(ArchiveChange, IsRelativeToTheLastPrice) {
    LocaleScope polish(QStringLiteral("pl_PL"));
    struct Case {
        const char* open;
        const char* last;
        const char* shown;
        int image;
    } cases[] = {
        {"100", "110", "9,09", archive::ImageUp},
        {"110", "100", "-10,00", archive::ImageDown},
        {"50", "50", "0,00", archive::ImageSame},
        {"12,5", "0", "0,00", archive::ImageSame},        // no division by a last price of 0
        {"-", "12,5", "0,00", archive::ImageSame},        // no opening price
        {"100", "100,001", "0,00", archive::ImageSame},   // shown as 0: no arrow
        {"100,004", "100", "0,00", archive::ImageSame},   // never "-0,00"
        {"1", "0,000000001", "0,00", archive::ImageSame}, // no price: under one grosz
        {"2000000000", "1", "0,00", archive::ImageSame},  // no price: beyond the sane bound
    };
    for (const Case& c : cases) {
        const double change = archive::Change(QString::fromUtf8(c.open), QString::fromUtf8(c.last));
        EXPECT_EQ(archive::FormatChange(change), QString::fromUtf8(c.shown))
            << c.open << " " << c.last;
        EXPECT_EQ(archive::ChangeImage(change), c.image) << c.open << " " << c.last;
    }
}

TEST(ArchiveAnswer, NormalisesToTheUsersSeparator) {
    const QString answer = QStringLiteral("KGHM\n12.50\n12,40\n13.1\n12.9\n1500\n");
    {
        LocaleScope polish(QStringLiteral("pl_PL"));
        EXPECT_EQ(archive::Normalise(answer, QLatin1Char(',')),
                  QStringList({"KGHM", "12,50", "12,40", "13,1", "12,9", "1500"}));
    }
    LocaleScope english(QStringLiteral("en_US"));
    const QStringList lines = archive::Normalise(answer, QLatin1Char('.'));
    EXPECT_EQ(lines, QStringList({"KGHM", "12.50", "12.40", "13.1", "12.9", "1500"}));
    const archive::Rows rows = archive::MakeRows(lines, archive::Shares);
    ASSERT_EQ(rows.rows.size(), 1);
    EXPECT_EQ(rows.rows[0].Cells[5], QStringLiteral("3.10")); // 100 - 12.5 * 100 / 12.9
}

TEST(ArchiveAnswer, IndicesListOnlyTheFiveNamedOnesInAnswerOrder) {
    LocaleScope polish(QStringLiteral("pl_PL"));
    // Groups of other indices are skipped line by line.
    const QStringList data = {
        "WIG-BANKI", "1", "1", "1", "1", "10", //
        "sWIG80",    "2", "2", "3", "2", "20", //
        "WIG",       "3", "3", "3", "4", "30", //
        "RESPECT",   "5", "5", "5", "5", "50", //
        "WIG20",     "6", "6", "6", "5", "60", //
        "mWIG40",    "7", "7", "7", "7", "70", //
        "WIG30",     "8", "8", "8", "8", "80", //
        "wig20",     "9", "9", "9", "9", "90", // case counts
    };
    const archive::Rows rows = archive::MakeRows(data, archive::Indices);
    EXPECT_TRUE(rows.complete);
    QStringList names;
    for (const TListRow& row : rows.rows)
        names << row.Cells[0];
    EXPECT_EQ(names, QStringList({"sWIG80", "WIG", "WIG20", "mWIG40", "WIG30"}));
    EXPECT_EQ(rows.rows[2].ImageIndex, archive::ImageDown);
    EXPECT_EQ(rows.rows[1].Cells, QStringList({"WIG", "3", "3", "3", "4", "25,00", "30"}));

    // Shares: every line starts a group; an answer that ends inside a group is incomplete.
    const archive::Rows cut =
        archive::MakeRows({"A", "1", "1", "1", "1", "5", "B", "2", "2"}, archive::Shares);
    EXPECT_FALSE(cut.complete);
    EXPECT_EQ(cut.rows.size(), 1);
    EXPECT_TRUE(archive::MakeRows(archive::Normalise(QString(), QLatin1Char(',')), archive::Shares)
                    .rows.isEmpty());
}

// A hostile answer gives rows a real market could: no name that is no name, no row shifted by
// one, cells no longer than a quote cell, no more rows than a quote answer holds.
TEST(ArchiveAnswer, HostileAnswersGiveSaneRows) {
    LocaleScope polish(QStringLiteral("pl_PL"));
    const QString longCell(100000, QLatin1Char('9'));
    const struct {
        const char* what;
        QStringList data;
        QStringList names;
        bool complete;
    } cases[] = {
        {"an empty line before a group",
         {"", "KGHM", "1", "1", "1", "1", "5", "PKN", "2", "2", "2", "2", "6"},
         {"KGHM", "PKN"},
         true},
        {"a control character in a name",
         {QStringLiteral("A"), "KGHM", "1", "1", "1", "1", "5"},
         {"KGHM"},
         true},
        {"a name too long",
         {QString(81, QLatin1Char('N')), "KGHM", "1", "1", "1", "1", "5"},
         {"KGHM"},
         true},
        {"a huge number cell", {"KGHM", longCell, "1", "1", "1", longCell}, {"KGHM"}, true},
    };
    for (const auto& c : cases) {
        const archive::Rows rows = archive::MakeRows(c.data, archive::Shares);
        EXPECT_EQ(rows.complete, c.complete) << c.what;
        QStringList names;
        for (const TListRow& row : rows.rows) {
            names << row.Cells[0];
            ASSERT_EQ(row.Cells.size(), archive::ColumnCount) << c.what;
            for (const QString& cell : row.Cells)
                EXPECT_LE(cell.size(), feed::MaxCellLength) << c.what;
        }
        EXPECT_EQ(names, c.names) << c.what;
    }
    // A flood of groups is cut at what a quote answer may hold.
    QStringList flood;
    for (int i = 0; i < feed::MaxQuoteRecords + 10; ++i)
        flood << QStringLiteral("S%1").arg(i) << "1"
              << "1"
              << "1"
              << "1"
              << "1";
    const archive::Rows cut = archive::MakeRows(flood, archive::Shares);
    EXPECT_EQ(cut.rows.size(), feed::MaxQuoteRecords);
    EXPECT_FALSE(cut.complete);
}

QList<TListRow> Table(std::initializer_list<QStringList> rows) {
    QList<TListRow> list;
    for (const QStringList& cells : rows)
        list.push_back(TListRow{cells, -1});
    return list;
}

QStringList Column(const QList<TListRow>& rows, int column) {
    QStringList cells;
    for (const TListRow& row : rows)
        cells << row.Cell(column);
    return cells;
}

TEST(ListSort, ClickingTogglesTheDirectionWhateverTheColumn) {
    int sort = 0;
    int direction = 0;
    listsort::ToggleSort(sort, direction, 4);
    EXPECT_EQ(sort, 4);
    EXPECT_EQ(direction, 1);
    listsort::ToggleSort(sort, direction, 4);
    EXPECT_EQ(direction, 0);
    listsort::ToggleSort(sort, direction, 2); // another column toggles too
    EXPECT_EQ(sort, 2);
    EXPECT_EQ(direction, 1);
    direction = 7;
    listsort::ToggleSort(sort, direction, 2);
    EXPECT_EQ(direction, 0);
}

TEST(ListSort, SelectionSortOfTextAndNumbers) {
    LocaleScope polish(QStringLiteral("pl_PL"));
    auto rows = Table({{"beta", "10,5"}, {"Alfa", "-"}, {"alfa", "2"}, {"Ćma", "100"}});
    ASSERT_TRUE(listsort::SelectionSort(rows, 0, 0, listsort::KeyKind::Text));
    // Ordinal: upper case before lower case, Polish letters after ASCII.
    EXPECT_EQ(Column(rows, 0), QStringList({"Alfa", "alfa", "beta", "Ćma"}));
    ASSERT_TRUE(listsort::SelectionSort(rows, 1, 1, listsort::KeyKind::Number));
    EXPECT_EQ(Column(rows, 1), QStringList({"100", "10,5", "2", "-"})); // "-" counts as 0
    ASSERT_TRUE(listsort::SelectionSort(rows, 1, 0, listsort::KeyKind::Number));
    EXPECT_EQ(Column(rows, 1), QStringList({"-", "2", "10,5", "100"}));

    // The earliest of equal keys is the candidate; the swap may still move equal rows.
    auto ties = Table({{"a", "2"}, {"b", "2"}, {"c", "1"}});
    ASSERT_TRUE(listsort::SelectionSort(ties, 1, 0, listsort::KeyKind::Number));
    EXPECT_EQ(Column(ties, 0), QStringList({"c", "b", "a"}));

    auto unsorted = Table({{"x", "3"}, {"y", "1"}});
    ASSERT_TRUE(listsort::SelectionSort(unsorted, 1, 0, listsort::KeyKind::None));
    EXPECT_EQ(Column(unsorted, 0), QStringList({"x", "y"}));
}

TEST(ListSort, ACellThatIsNoNumberStopsTheSortWhereItIs) {
    LocaleScope polish(QStringLiteral("pl_PL"));
    auto rows = Table({{"a", "5"}, {"b", "1"}, {"c", "x"}, {"d", "0"}});
    EXPECT_FALSE(listsort::SelectionSort(rows, 1, 0, listsort::KeyKind::Number));
    EXPECT_EQ(Column(rows, 0), QStringList({"a", "b", "c", "d"})); // failed in the first pass
}

} // namespace
