// Every list of every window opens with columns that show their caption and a typical value
// whole in the fonts in use; the user's own widths stay as saved.
#include "ui/ColumnWidths.h"
#include "TestSupport.h"
#include "app/FormMain.h"
#include "archive/FormArchive.h"
#include "history/Pit38Window.h"
#include "history/Struct.h"
#include "history/Transactions.h"
#include "platform/IniFile.h"
#include "rates/FormNBP.h"
#include "state/ProgramState.h"
#include "ui/ListView.h"

#include <QDir>
#include <QFont>
#include <QHeaderView>
#include <QTest>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// What a column must show whole: the values users complained were cut, per list.
struct ListCase {
    const char* name;
    // Maps a column index to a value that must fit whole. Columns without an entry are checked
    // only against their caption.
    std::map<int, QString> typical;
};

// Checks each visible column of a list against its caption and typical value.
void ExpectReadable(const QTreeView* list, const ListCase& c) {
    // Header and cells may use different fonts, so captions and values are each measured with
    // their own metrics.
    const QFontMetrics header = list->header()->fontMetrics();
    const QFontMetrics cells = list->fontMetrics();
    for (int column = 0; column < list->model()->columnCount(); ++column) {
        // Hidden columns are skipped, because their width is not seen.
        if (list->isColumnHidden(column))
            continue;
        const int width = list->columnWidth(column);
        const QString caption = list->model()->headerData(column, Qt::Horizontal).toString();
        // The 8-pixel allowance covers padding around the text. For example, a caption 72 pixels
        // wide needs a column of at least 80.
        EXPECT_GE(width, header.horizontalAdvance(caption) + 8)
            << c.name << " column " << column << " cuts its caption " << caption.toStdString();
        if (const auto typical = c.typical.find(column); typical != c.typical.end()) {
            EXPECT_GE(width, cells.horizontalAdvance(typical->second) + 8)
                << c.name << " column " << column << " cuts " << typical->second.toStdString();
        }
    }
}

struct ColumnWidthsTest : ::testing::Test {
    ColumnWidthsTest() {
        // No server answers: the windows open with empty lists.
        qputenv("TARVELIO_QUOTE_HOST", "http://127.0.0.1:9");
        qputenv("TARVELIO_NBP_HOST", "http://127.0.0.1:9");
        // A large font, as on a high-resolution desktop: the design widths are far too small.
        QFont font = QApplication::font();
        // The old application font is saved so the destructor can restore it. Otherwise the
        // 14-point font would carry over into later tests in the same process.
        FOldFont = font;
        font.setPointSize(14);
        QApplication::setFont(font);
    }
    ~ColumnWidthsTest() override { QApplication::setFont(FOldFont); }
    // Path of the settings file inside the temporary profile. The last part of the first test
    // writes the user's widths there before any window is built.
    QString ini() const { return QDir(folders.profile()).filePath(QStringLiteral("tarvset.ini")); }

    TempFolders folders;
    MessageRecorder messages;
    QFont FOldFont;
};

// Keys are column indices of the main company list. Unlisted columns, such as 1, only need to show
// their caption.
const ListCase MainCompanies{"main company list",
                             {{0, QStringLiteral("ASSECOPOL")},
                              {2, QStringLiteral("11:59:59")},
                              {8, QStringLiteral("1234,56")},
                              {9, QStringLiteral("-12,34")},
                              {12, QStringLiteral("24257873")},
                              {13, QStringLiteral("2015-03-12 11:59:59")},
                              {16, QStringLiteral("123456,78")},
                              {17, QStringLiteral("-12345,67")},
                              {20, QStringLiteral("Mój pierwszy portfel")}}};
const ListCase MainIndices{"main index list",
                           {{1, QStringLiteral("11:59:59")},
                            {3, QStringLiteral("54321,09")},
                            {6, QStringLiteral("1234567,89")},
                            {9, QStringLiteral("-12345,67")}}};

TEST_F(ColumnWidthsTest, EveryListOpensReadableAndKeepsTheUsersWidths) {
    {
        ProgramState state;
        TFormMain form(state);
        form.FormCreate(false);
        // The form reports Busy while it loads. Waiting up to 10 seconds lets the lists settle
        // before widths are measured, and since no server answers, only defaults and captions
        // decide them.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !form.Busy(); }, 10000));
        ExpectReadable(form.ListView, MainCompanies);
        ExpectReadable(form.ListView1, MainIndices);
        // Hidden by default stays hidden.
        EXPECT_TRUE(form.ListView->isColumnHidden(1));
        // FormDestroy is called while both form and state are alive; the state was declared first,
        // so it outlives the form.
        form.FormDestroy();
    }
    {
        ProgramState state;
        // Loaded here because these windows are built straight from the state, with no FormCreate
        // step of their own.
        state.Load();
        TFormArchive archive(state);
        // findChild looks the list up by object name, so the names used here must match those the
        // windows give their lists.
        ExpectReadable(archive.findChild<TListView*>(QStringLiteral("ListView")),
                       {"archive",
                        {{0, QStringLiteral("WIG-BUDOWNICTWO")},
                         {4, QStringLiteral("12345,67")},
                         {6, QStringLiteral("24257873")}}});
        TFormNBP nbp(state);
        ExpectReadable(
            nbp.findChild<TListView*>(QStringLiteral("ListView")),
            {"NBP", {{0, QStringLiteral("dolar nowozelandzki")}, {2, QStringLiteral("12,3456")}}});
        const QString dateTime = QStringLiteral("2024-12-31 23:59:59");
        TFormTransactions history(state);
        ExpectReadable(history.findChild<TListView*>(QStringLiteral("ListView")),
                       {"history", {{history::TDate, dateTime}}});
        ExpectReadable(history.findChild<TListView*>(QStringLiteral("ListView1")),
                       {"completed investments",
                        {{history::IBuyDate, dateTime}, {history::ISellDate, dateTime}}});
    }

    // Widths the user set are kept as they are, even narrow ones.
    platform::IniFile settings(ini());
    // Widths are written before any window is built, under the section each window reads:
    // Interface for the main list, NBP and Transactions for the others.
    settings.WriteInteger(QStringLiteral("Interface"), QStringLiteral("Column2"), 40);
    settings.WriteInteger(QStringLiteral("NBP"), QStringLiteral("Column0"), 45);
    settings.WriteInteger(QStringLiteral("Transactions"), QStringLiteral("Column1"), 50);
    ProgramState state;
    TFormMain form(state);
    form.FormCreate(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.Busy(); }, 10000));
    // 40 is far below what the caption and value need at 14 points, yet it is kept: a saved width
    // is not widened.
    EXPECT_EQ(form.ListView->columnWidth(2), 40);
    TFormNBP nbp(state);
    EXPECT_EQ(nbp.findChild<TListView*>(QStringLiteral("ListView"))->columnWidth(0), 45);
    {
        TFormTransactions history(state); // writes its layout as it goes, before the shutdown
        EXPECT_EQ(
            history.findChild<TListView*>(QStringLiteral("ListView"))->columnWidth(history::TDate),
            50);
    }
    form.FormDestroy();
}

TEST_F(ColumnWidthsTest, HeaderElidesAndADoubleClickOnADividerFitsTheColumn) {
    // A bare list outside any window tests the width rules apart from saved settings.
    TListView list;
    list.setColumns({QStringLiteral("Wart.obr.skum."), QStringLiteral("Data i godz. zakupu")});
    // The first column gets a typical value to size for; the second gets none, so only its caption
    // counts by default.
    list.setColumnDefaults({60, 70}, {QStringLiteral("24257873"), QString()});
    list.addRow({QStringLiteral("1"), QStringLiteral("2015-03-12 11:59:59")});
    EXPECT_EQ(list.header()->textElideMode(), Qt::ElideRight);

    list.setColumnWidthOrHide(0, 60); // the default: grows
    EXPECT_GE(list.columnWidth(0),
              list.fontMetrics().horizontalAdvance(QStringLiteral("24257873")));
    // The grown width equals ui::NeededWidth for the typical value, so the list and the helper
    // share one rule.
    EXPECT_EQ(list.columnWidth(0), ui::NeededWidth(&list, 0, QStringLiteral("24257873")));
    list.setColumnWidthOrHide(1, 45); // the user's own: kept
    EXPECT_EQ(list.columnWidth(1), 45);
    // A width of 0 hides the column instead of setting it to zero pixels.
    list.setColumnWidthOrHide(1, 0); // hidden
    EXPECT_TRUE(list.isColumnHidden(1));
    // Shown again at a narrow 20, so the double click below has something to widen.
    list.setColumnWidthOrHide(1, 20);

    // The signal is emitted directly, as the header does on a double click on this section's
    // divider. The column must then fit both its widest cell and its caption.
    emit list.header()->sectionHandleDoubleClicked(1);
    EXPECT_GE(list.columnWidth(1),
              list.fontMetrics().horizontalAdvance(QStringLiteral("2015-03-12 11:59:59")));
    EXPECT_GE(list.columnWidth(1), list.header()->fontMetrics().horizontalAdvance(
                                       QStringLiteral("Data i godz. zakupu")));
}

} // namespace
