/*
 * Drives the archive quotes window end to end against a local market server, with the clock pinned
 * to Monday evening. The tests cover the day buttons' weekend and future-day messages, the list
 * against the server's own period series, header sorting and layout storage, locale separators,
 * failure recovery, superseded requests, the chart hook and export. The fixture's open writes the
 * archive section's date and tab into the configuration before the form is built, so the form
 * starts from them. It then spies on loadFinished and waits for the first load. Every later step
 * waits on that same spy's growing count. TearDown clears the chart hook and destroys the form
 * before state shuts down.
 */
#include "../feed/LocalHttp.h"
#include "MarketServer.h"
#include "SyncFetch.h"
#include "TestSupport.h"
#include "WidgetSupport.h"
#include "archive/Archive.h"
#include "archive/FormArchive.h"
#include "feed/Feed.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "state/ProgramState.h"
#include "ui/ListView.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using testing_support::ClickAndWait;
using testing_support::ClickHeader;
using testing_support::ColumnTexts;
using testing_support::FileAnswerer;
using testing_support::LocaleScope;
using testing_support::MarketServer;
using testing_support::MessageRecorder;
using testing_support::OpenRecorder;
using testing_support::TempFolders;
using testing_support::WaitForSignals;

namespace {

// The market's last session is Friday 2024-03-15; the program runs on Monday 2024-03-18.
const QDate Friday(2024, 3, 15);
const QDate Monday(2024, 3, 18);
// The same text is expected both in the error message box and in the window's status label after a
// failed request.
const QString Failure = QStringLiteral("Nie można pobrać notowań archiwalnych dla podanej daty.");

class ArchiveWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The ASSERT stops the test if the local server failed to start. The clock is pinned
        // before state.Load, so anything read during loading sees Monday 19:00.
        ASSERT_TRUE(server.started());
        platform::setNow(QDateTime(Monday, QTime(19, 0)));
        state.Load();
    }
    void TearDown() override {
        // The hook set in the chart test captures that test's locals by reference, so it must not
        // outlive the test.
        TFormArchive::setChartOpener({});
        // The form is built on state and stores its layout into state's configuration when
        // destroyed, so it has to go before Shutdown.
        form.reset();
        state.Shutdown();
        platform::setNow(std::nullopt);
    }

    // Opens the window with the "Archive" section's date and list kind, and waits for the
    // first load.
    void open(QDate day, int tab = archive::Shares) {
        // The date is written as yyyy-MM-dd, the same form the window stores back on close, as the
        // sorting test reads it.
        state.Configuration().WriteString(QStringLiteral("Archive"), QStringLiteral("Date"),
                                          day.toString(QStringLiteral("yyyy-MM-dd")));
        state.Configuration().WriteInteger(QStringLiteral("Archive"), QStringLiteral("TabIndex"),
                                           tab);
        form = std::make_unique<TFormArchive>(state);
        // The spy exists before show(), so the load that showing starts is counted as signal 1.
        spy = std::make_unique<QSignalSpy>(form.get(), &TFormArchive::loadFinished);
        form->show();
        waitLoads(1);
    }
    void waitLoads(int count) { WaitForSignals(*spy, count); }
    // Clicks a button and waits for the load it starts.
    void clickAndWait(QToolButton* button) { ClickAndWait(button, *spy); }
    QStringList column(int c) const { return ColumnTexts(form->ListView, c); }
    // Looks up by exact text in column 0 and returns nullptr when absent, so callers can ASSERT on
    // it.
    QTreeWidgetItem* row(const QString& name) const {
        const auto found = form->ListView->findItems(name, Qt::MatchExactly, 0);
        return found.isEmpty() ? nullptr : found.first();
    }
    void clickHeader(int column) { ClickHeader(form->ListView, column); }

    // Members are destroyed in reverse order, so the spy and the form go before state, the server
    // and the temporary folders.
    TempFolders folders;
    MarketServer server{QStringLiteral("2024-03-18 18:00:00")};
    MessageRecorder messages;
    ProgramState state;
    std::unique_ptr<TFormArchive> form;
    std::unique_ptr<QSignalSpy> spy;
};

// With no stored date, the picker defaults to Sunday the 17th. Loading a weekend day or today
// shows a message and still emits loadFinished, which is why clickAndWait works on those steps.
// Back twice reaches Friday; forward three times reaches Monday, which is refused and disables the
// forward button.
TEST_F(ArchiveWindow, MondaysDefaultIsASundayAndTheDayButtonsDoNotSkipWeekends) {
    // Without a stored date the form falls back to its own default, the day before today.
    state.Configuration().DeleteKey(QStringLiteral("Archive"), QStringLiteral("Date"));
    form = std::make_unique<TFormArchive>(state);
    spy = std::make_unique<QSignalSpy>(form.get(), &TFormArchive::loadFinished);
    EXPECT_EQ(form->DateTimePicker->date(), Monday.addDays(-1));
    form->show();
    waitLoads(1);
    EXPECT_EQ(messages.texts(), QStringList{archive::DayMessage(archive::DayCheck::Sunday)});
    EXPECT_EQ(messages.shown()[0].icon, platform::Icon::Information);
    EXPECT_EQ(form->ListView->topLevelItemCount(), 0);
    EXPECT_EQ(form->windowTitle(),
              QStringLiteral("Notowania archiwalne akcji na dzień 17.03.2024"));

    clickAndWait(form->SpeedButton1);
    EXPECT_EQ(messages.texts().last(), archive::DayMessage(archive::DayCheck::Saturday));
    // Two messages so far: Sunday and Saturday. The successful Friday load adds none.
    clickAndWait(form->SpeedButton1); // Friday loads
    EXPECT_GT(form->ListView->topLevelItemCount(), 100);
    EXPECT_EQ(messages.texts().size(), 2);
    EXPECT_EQ(form->LastGood, Friday);
    clickAndWait(form->SpeedButton2);
    clickAndWait(form->SpeedButton2);
    clickAndWait(form->SpeedButton2); // Monday = today
    EXPECT_EQ(messages.texts().last(), archive::DayMessage(archive::DayCheck::NotPast));
    EXPECT_FALSE(form->SpeedButton2->isEnabled());
    EXPECT_EQ(form->LastGood, Friday); // the messages are no loads
}

// The window is opened on a trading day with no stored window size, so the default width and the
// column fit are checked as well as the contents.
TEST_F(ArchiveWindow, SharesOfADayAgreeWithTheServersSeriesAndIndicesAreTheFiveNamed) {
    open(Friday);
    ASSERT_TRUE(messages.texts().isEmpty()) << messages.texts().join(' ').toStdString();
    EXPECT_EQ(form->windowTitle(),
              QStringLiteral("Notowania archiwalne akcji na dzień 15.03.2024"));
    EXPECT_TRUE(form->Status->text().isEmpty());
    EXPECT_TRUE(form->SpeedButton2->isEnabled());
    EXPECT_EQ(form->ListView->headerItem()->text(4), QStringLiteral("Kurs ost."));
    // Opened without a stored size: every column whole in the list (a long list's scroll bar
    // included).
    EXPECT_GT(form->width(), 640);
    // The summed column widths must fit in the viewport, so no column is cut off even with a
    // vertical scroll bar.
    EXPECT_LE(form->ListView->header()->length(), form->ListView->viewport()->width());
    const QStringList names = column(0);
    EXPECT_EQ(names, [&] {
        QStringList sorted = names;
        std::sort(sorted.begin(), sorted.end()); // sorted by name (Sort 0, Direction 0)
        return sorted;
    }());

    // The last price of the day is the day's close of the company's period series.
    for (const QString& name : {names.first(), names[names.size() / 2], names.last()}) {
        QTreeWidgetItem* item = row(name);
        ASSERT_TRUE(item);
        // The period series for the same single day is fetched straight from the server. Its lines
        // run date, open, low, high, close, so index 1 is the open and index 4 the close.
        const QStringList series = feed::Normalise(
            testfetch::Get(feed::QuoteUrl(
                QStringLiteral("name=%1&date1=2024-03-15&date2=2024-03-15").arg(name))),
            QLatin1Char(','));
        ASSERT_GE(series.size(), 6) << name.toStdString();
        EXPECT_EQ(item->text(1), series[1]) << name.toStdString(); // open
        EXPECT_EQ(item->text(4), series[4]) << name.toStdString(); // last = close
        // Column 5 and the row icon are both derived from the open and last price shown, so they
        // must match the helpers given those same texts.
        const double change = archive::Change(item->text(1), item->text(4));
        EXPECT_EQ(item->text(5), archive::FormatChange(change));
        EXPECT_EQ(TListView::imageIndex(item), archive::ChangeImage(change));
    }

    // The spy already counts earlier loads, so the wait target is the current count plus the one
    // load the tab change starts.
    const int before = int(spy->count());
    form->TabSet->setCurrentIndex(archive::Indices);
    waitLoads(before + 1);
    EXPECT_EQ(form->windowTitle(),
              QStringLiteral("Notowania archiwalne indeksów na dzień 15.03.2024"));
    EXPECT_EQ(form->ListView->headerItem()->text(4), QStringLiteral("Wart. ost."));
    QStringList indices = column(0);
    std::sort(indices.begin(), indices.end());
    EXPECT_EQ(indices, QStringList({"WIG", "WIG20", "WIG30", "mWIG40", "sWIG80"}));
}

// Column 4 is the last price. The first click sorts it descending (Direction 1) and the second
// ascending (Direction 0). Throughout, the selection must stay on the row chosen before sorting
// rather than on a position.
TEST_F(ArchiveWindow, HeaderClicksToggleTheOrderAndTheSelectionFollowsItsRow) {
    open(Friday);
    const QString chosen = column(0)[3];
    form->ListView->setCurrentItem(row(chosen));
    const auto lastPrices = [&] {
        std::vector<double> values;
        for (const QString& cell : column(4))
            values.push_back(feed::ToFloat(cell));
        return values;
    };
    clickHeader(4);
    EXPECT_EQ(form->Sort, 4);
    EXPECT_EQ(form->Direction, 1);
    auto values = lastPrices();
    EXPECT_TRUE(std::is_sorted(values.rbegin(), values.rend()));
    clickHeader(4);
    EXPECT_EQ(form->Direction, 0);
    values = lastPrices();
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    ASSERT_EQ(form->ListView->selectedItems().size(), 1);
    EXPECT_EQ(form->ListView->selectedItems().first()->text(0), chosen);
    EXPECT_TRUE(form->Status->text().isEmpty());

    // Destroying the form writes the sort, direction, date and column widths into the archive
    // section.
    form.reset(); // the layout is stored
    const platform::IniFile& ini = state.Configuration();
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Archive"), QStringLiteral("Sort"), -1), 4);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Archive"), QStringLiteral("Direction"), -1), 0);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Archive"), QStringLiteral("Date"), {}),
              QStringLiteral("2024-03-15"));
    EXPECT_GE(ini.ReadInteger(QStringLiteral("Archive"), QStringLiteral("Column0"), -1), 140);
}

TEST_F(ArchiveWindow, PricesCarryTheUsersDecimalSeparator) {
    for (const char* locale : {"pl_PL", "en_US"}) {
        LocaleScope scope(QString::fromLatin1(locale));
        // State is reloaded inside each locale scope so that state.Separator follows that locale.
        // The form is destroyed at the end of the loop so the next open builds a fresh one.
        state.Load();
        open(Friday);
        const QChar separator = state.Separator;
        const QChar other = separator == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
        // Columns 1 to 5 are all numeric: each must carry the user's separator and none the other
        // one.
        for (int c = 1; c <= 5; ++c) {
            const QString cell = form->ListView->topLevelItem(0)->text(c);
            EXPECT_TRUE(cell.contains(separator)) << locale << " " << cell.toStdString();
            EXPECT_FALSE(cell.contains(other)) << locale << " " << cell.toStdString();
        }
        form.reset();
    }
}

TEST_F(ArchiveWindow, AFailedRequestReturnsToTheLastGoodDay) {
    open(Friday);
    ASSERT_EQ(form->LastGood, Friday);
    const int rows = form->ListView->topLevelItemCount();
    // The server answers every request with status 500 and an empty body. The environment scope
    // points the quote host at it only for the rest of this test.
    LocalHttp broken([](const QByteArray&) { return LocalHttp::Answer("", 500); });
    EnvScope host("TARVELIO_QUOTE_HOST", broken.address());
    clickAndWait(form->SpeedButton1);
    EXPECT_EQ(messages.texts(), QStringList{Failure});
    EXPECT_EQ(messages.shown()[0].icon, platform::Icon::Error);
    EXPECT_EQ(form->Status->text(), Failure);
    // The picker returns to the last good day instead of staying on Thursday. The list keeps
    // Friday's rows.
    EXPECT_EQ(form->DateTimePicker->date(), Friday);
    EXPECT_EQ(form->ListView->topLevelItemCount(), rows); // the list is not reloaded
    EXPECT_EQ(form->LastGood, Friday);
}

TEST_F(ArchiveWindow, ASecondRequestReplacesTheFirstAndClosingDuringARequestIsSafe) {
    // Thursday's answer never comes; Wednesday's does.
    LocalHttp slow([](const QByteArray& head) -> QByteArray {
        if (head.contains("2024-03-14"))
            return {};
        return LocalHttp::Answer("KGHM\n10.00\n9.50\n10.50\n10.00\n100\n");
    });
    EnvScope host("TARVELIO_QUOTE_HOST", slow.address());
    open(Friday);
    const int before = int(spy->count());
    // The click is not waited on, because no loadFinished comes for Thursday; only the wait status
    // shows.
    QTest::mouseClick(form->SpeedButton1, Qt::LeftButton); // Thursday: waits
    QTest::qWait(100);
    EXPECT_EQ(spy->count(), before);
    EXPECT_EQ(form->Status->text(),
              QStringLiteral("Proszę czekać trwa pobieranie i przetwarzanie danych..."));
    // The picker is already on Thursday, so this click asks for Wednesday. Its answer replaces the
    // pending request and fills the list with the single KGHM row.
    clickAndWait(form->SpeedButton1); // Wednesday
    EXPECT_EQ(form->windowTitle(),
              QStringLiteral("Notowania archiwalne akcji na dzień 13.03.2024"));
    EXPECT_EQ(column(0), QStringList{"KGHM"});
    QTest::qWait(200);
    // Another 200 ms pass with no second signal, so the abandoned Thursday request never finishes
    // a load.
    EXPECT_EQ(spy->count(), before + 1); // nothing came of Thursday

    // Forward goes back to Thursday, whose request is still pending when the form is destroyed 50
    // ms later. Afterwards no message may appear.
    QTest::mouseClick(form->SpeedButton2, Qt::LeftButton); // Thursday again, then close
    QTest::qWait(50);
    form.reset();
    QTest::qWait(100);
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(ArchiveWindow, ChartOfTheSelectedRowNeedsTheHookAndARow) {
    open(Friday);
    // Without a chart opener the chart button stays disabled even after a load.
    EXPECT_FALSE(form->SpeedButton3->isEnabled()); // no chart window wired
    form.reset();
    std::vector<TFormArchive::ChartRequest> requests;
    QWidget* owner = nullptr;
    // owner and requests are captured by reference, which is why TearDown resets the opener.
    TFormArchive::setChartOpener([&](QWidget* o, const TFormArchive::ChartRequest& request) {
        owner = o;
        requests.push_back(request);
    });
    open(Friday);
    EXPECT_FALSE(form->SpeedButton3->isEnabled()); // no row selected
    const QString name = column(0)[2];
    form->ListView->setCurrentItem(row(name));
    ASSERT_TRUE(form->SpeedButton3->isEnabled());
    QTest::mouseClick(form->SpeedButton3, Qt::LeftButton);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(owner, form.get());
    EXPECT_EQ(requests[0].name, name);
    // index is false because the list was opened on the shares tab. day is the picker's day, not
    // today.
    EXPECT_FALSE(requests[0].index);
    EXPECT_EQ(requests[0].day, Friday);
}

TEST_F(ArchiveWindow, ExportWritesTheListUnderTheDaysTitle) {
    open(Friday);
    const QString file = QDir(folders.data()).filePath(QStringLiteral("archiwum.html"));
    // The answerer is given the target path in the temporary data folder. ToolButton1 then writes
    // the HTML export there.
    FileAnswerer answer(file);
    QTest::mouseClick(form->ToolButton1, Qt::LeftButton);
    const QByteArray html = testing_support::readFile(file);
    // The title is compared as raw bytes against the window title of the loaded day. The first
    // company name must appear in the Latin-1 bytes too.
    EXPECT_TRUE(html.contains("<title>Notowania archiwalne akcji na dzie\xf1 15.03.2024</title>"))
        << html.left(200).toStdString();
    EXPECT_TRUE(html.contains(column(0).first().toLatin1()));

    OpenRecorder opened;
    // ToolButton3 opens exactly one target, and that target must end in the archive's query
    // suffix.
    QTest::mouseClick(form->ToolButton3, Qt::LeftButton);
    ASSERT_EQ(opened.targets.size(), 1);
    EXPECT_TRUE(opened.targets[0].endsWith(QStringLiteral("&t=Archiwum")));
}

} // namespace
