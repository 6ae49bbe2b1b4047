// The alert dialog, the notices and the alert engine: checks against a local endpoint that
// serves exactly the prices a test wants and against tarvelio-serwer at two moments, notices
// that queue without blocking, removal from a notice, no overlapping checks, shutdown during a
// check, and the main window's rows and commands.
#include "../feed/LocalHttp.h"
#include "MarketServer.h"
#include "SyncFetch.h"
#include "TestSupport.h"
#include "WidgetSupport.h"
#include "alerts/Alert.h"
#include "alerts/AlertCenter.h"
#include "alerts/AlertRules.h"
#include "alerts/AlertThread.h"
#include "alerts/Info.h"
#include "app/FormMain.h"
#include "data/EventLog.h"
#include "platform/Clock.h"
#include "platform/Http.h"
#include "platform/IniFile.h"
#include "state/ProgramState.h"
#include "trade/Orders.h"
#include "ui/TableView.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// Group under which each alert is kept as four keys, Company., Min., Max. and Last., each followed
// by the company name.
const QString Alerts = QStringLiteral("Alerts");

// Each test gets temporary folders, recorders for message boxes and opened links, a loaded
// ProgramState and a local endpoint whose answer is steered through prices, silent and failing.
// The window and center are created only by the tests that need them.
class AlertWindows : public ::testing::Test {
protected:
    void SetUp() override { state.Load(); }
    // The center is destroyed before the window it was given and before the state shuts down, so
    // it never outlives either of them.
    void TearDown() override {
        center.reset();
        window.reset();
        state.Shutdown();
    }
    platform::IniFile& ini() { return state.Configuration(); }
    // Writes one alert as its four keys; an empty min or max leaves that side without a level, and
    // last defaults to empty.
    void alert(const QString& company, const QString& min, const QString& max,
               const QString& last = {}) {
        ini().WriteString(Alerts, "Company." + company, "1");
        ini().WriteString(Alerts, "Min." + company, min);
        ini().WriteString(Alerts, "Max." + company, max);
        ini().WriteString(Alerts, "Last." + company, last);
    }
    // An engine whose quote host is the local endpoint serving `prices`.
    void makeCenter() {
        // The window is shown because a visible main window gets notices, while a hidden one also
        // gets a tray balloon (see the balloon test). The host variable is set after the center
        // exists, so the address is read when a check fetches, not when the center is built.
        window = std::make_unique<QMainWindow>();
        window->show();
        center = std::make_unique<TAlertCenter>(state, window.get());
        host = std::make_unique<EnvScope>("TARVELIO_QUOTE_HOST", http.address());
    }
    void check() {
        // The spy exists before CheckAlerts, so a check that ends inside the call (the index view,
        // which sends no request) is already counted; otherwise it waits up to ten seconds.
        QSignalSpy finished(center.get(), &TAlertCenter::checkFinished);
        center->CheckAlerts();
        ASSERT_TRUE(finished.count() > 0 || finished.wait(10000)) << "no check ended";
    }
    QString shownText() const {
        // Empty text when no notice is shown, so a comparison fails instead of dereferencing null.
        TFormInfo* notice = center->shownNotice();
        return notice ? notice->Label1->text() : QString();
    }

    TempFolders folders;
    MessageRecorder messages;
    OpenRecorder opened;
    ProgramState state;
    QByteArray prices;
    bool silent = false;  // keep the connection open without an answer
    bool failing = false; // answer 500
    // Only the quote request with version=7 and index=-2 is served; any other path gets 404.
    // failing takes precedence over silent and prices.
    LocalHttp http{[this](const QByteArray& head) {
        if (!head.startsWith("GET /notowania/notowania.php?version=7&index=-2&p="))
            return LocalHttp::Answer("", 404);
        if (failing)
            return LocalHttp::Answer("", 500);
        return silent ? QByteArray() : LocalHttp::Answer(prices);
    }};
    std::unique_ptr<EnvScope> host;
    std::unique_ptr<QMainWindow> window;
    std::unique_ptr<TAlertCenter> center;
};

TEST_F(AlertWindows, TheDialogEnablesByTheLowerThenTheUpperEditAndEnterOnlyMovesTheFocus) {
    // Traced: "abc" in the lower edit alone leaves the button off, adding "10" above turns it on,
    // "10" below with "abc" above turns it off again, and "12.5" above turns it on. Return in the
    // lower edit only moves the focus to the button and stores nothing.
    TFormAlert form(state, "KGHM", 120.5, nullptr);
    form.show();
    EXPECT_EQ(form.windowTitle(), "KGHM");
    EXPECT_TRUE(form.Nowy);
    EXPECT_EQ(form.Button1->text(), "&Dodaj");
    EXPECT_EQ(form.GroupBox1->title(), " Dodawanie alertu ");
    EXPECT_FALSE(form.Button1->isEnabled());
    EXPECT_EQ(form.E_Min->maxLength(), 80);
    typeText(form.E_Min, "abc");
    EXPECT_FALSE(form.Button1->isEnabled());
    typeText(form.E_Max, "10");
    EXPECT_TRUE(form.Button1->isEnabled());
    typeText(form.E_Min, "10");
    typeText(form.E_Max, "abc");
    EXPECT_FALSE(form.Button1->isEnabled());
    typeText(form.E_Max, "12.5");
    EXPECT_TRUE(form.Button1->isEnabled());
    form.E_Min->setFocus();
    QTest::keyClick(form.E_Min, Qt::Key_Return);
    EXPECT_EQ(form.focusWidget(), form.Button1);
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(state.HasAlert("KGHM"));
    EXPECT_FALSE(ini().ValueExists(Alerts, "Min.KGHM"));
    // The help button opens one link ending in the Alerty help page; Button2 closes the dialog
    // without storing an alert.
    form.Button3->click();
    ASSERT_EQ(opened.targets.size(), 1);
    EXPECT_TRUE(opened.targets[0].endsWith("/pomoc.php?v=5.8.2015&t=Alerty"))
        << opened.targets[0].toStdString();
    form.Button2->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(state.HasAlert("KGHM"));
}

TEST_F(AlertWindows, DefiningAndChangingAnAlertKeepsTheWholeNoteAndTheCurrentPrice) {
    {
        // The dialog lives in its own scope, so it is destroyed before the stored keys are read.
        TFormAlert form(state, "KGHM", 120.5, nullptr);
        form.show();
        // The limits are stored exactly as typed, comma or dot, while Last gets the price passed
        // to the dialog, 120.5.
        typeText(form.E_Min, "100,5");
        typeText(form.E_Max, "130.25");
        form.M_Info->setFocus();
        QTest::keyClicks(form.M_Info, "Kupic");
        // Return inside the note inserts a line break rather than accepting; only Return on the
        // focused button accepts.
        QTest::keyClick(form.M_Info, Qt::Key_Return);
        QTest::keyClicks(form.M_Info, "po spadku");
        form.Button1->setFocus();
        QTest::keyClick(form.Button1, Qt::Key_Return);
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(state.HasAlert("KGHM"));
    EXPECT_EQ(ini().ReadString(Alerts, "Min.KGHM", {}), "100,5");
    EXPECT_EQ(ini().ReadString(Alerts, "Max.KGHM", {}), "130.25");
    EXPECT_DOUBLE_EQ(ini().ReadFloat(Alerts, "Last.KGHM", 0), 120.5);
    // The price at definition is not reported; another one beyond a threshold is.
    EXPECT_TRUE(alerts::CheckAlerts(ini(), {"KGHM", "120,50"}).notices.empty());
    const auto result = alerts::CheckAlerts(ini(), {"KGHM", "99,00"});
    ASSERT_EQ(result.notices.size(), 1u);
    EXPECT_EQ(result.notices[0].info, "Kupic\npo spadku");

    // For a company that already has an alert the dialog opens in change mode, with both edits and
    // the note filled from the stored text.
    TFormAlert again(state, "KGHM", 99, nullptr);
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    EXPECT_FALSE(again.Nowy);
    EXPECT_EQ(again.Button1->text(), "&Zmień");
    EXPECT_EQ(again.GroupBox1->title(), " Modyfikacja alertu ");
    EXPECT_EQ(again.E_Min->text(), "100,5");
    EXPECT_EQ(again.E_Max->text(), "130.25");
    EXPECT_EQ(again.M_Info->toPlainText(), "Kupic\npo spadku");
    EXPECT_TRUE(again.Button1->isEnabled());
}

TEST_F(AlertWindows, ANoticeShowsTheTextAndTheNoteWhole) {
    // 49 against the levels 50 and 60 reports a fall below 50,00, written with a decimal comma.
    // Without a note the memo is hidden and the notice is 140 high; with one it shows, read-only,
    // at 250.
    TFormInfo plain({"KGHM", "", 50, 60, 49}, nullptr);
    plain.show();
    EXPECT_EQ(plain.windowTitle(), "Brenvo Tarvelio");
    EXPECT_EQ(plain.Label1->text(), "Kurs spółki KGHM spadł poniżej ustalonego poziomu 50,00 zł.");
    EXPECT_TRUE(plain.Label1->font().bold());
    EXPECT_FALSE(plain.Memo1->isVisible());
    EXPECT_EQ(plain.height(), 140);
    EXPECT_TRUE(plain.CheckBox1->isChecked());
    EXPECT_EQ(plain.CheckBox1->text(), "Usuń alert po zamknięciu okna");
    EXPECT_EQ(plain.Button1->text(), "&Zamknij");
    EXPECT_FALSE(plain.isModal());

    TFormInfo noted({"PKOBP", "linia 1\nlinia 2", 0, 30, 31}, nullptr);
    noted.show();
    EXPECT_EQ(noted.Label1->text(),
              "Kurs spółki PKOBP wzrósł powyżej ustalonego poziomu 30,00 zł.");
    EXPECT_TRUE(noted.Memo1->isVisible());
    EXPECT_TRUE(noted.Memo1->isReadOnly());
    EXPECT_EQ(noted.Memo1->toPlainText(), "linia 1\nlinia 2");
    EXPECT_EQ(noted.height(), 250);
    // The closed signal carries the company and the state of the removal box, here unchecked, so
    // false.
    QSignalSpy closed(&noted, &TFormInfo::closed);
    noted.CheckBox1->setChecked(false);
    noted.Button1->click();
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(closed[0][0].toString(), "PKOBP");
    EXPECT_FALSE(closed[0][1].toBool());
}

TEST_F(AlertWindows, ACheckNotifiesOncePerPriceAndNoticesQueueWithoutBlocking) {
    // PKOBP has only an upper level of 30. Traced: 55 lies inside 50..60 and 29 is below 30, so
    // the first check shows nothing. 49 crosses 50, shows a notice and becomes Last.
    alert("KGHM", "50", "60");
    alert("PKOBP", "", "30");
    makeCenter();
    QSignalSpy fetches(center.get(), &TAlertCenter::fetchStarted);
    prices = "KGHM\n55.00\nPKOBP\n29.00\n";
    check();
    EXPECT_EQ(center->shownNotice(), nullptr);
    prices = "KGHM\n49.00\nPKOBP\n29.00\n";
    check();
    EXPECT_EQ(shownText(), "Kurs spółki KGHM spadł poniżej ustalonego poziomu 50,00 zł.");
    EXPECT_FALSE(center->shownNotice()->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_DOUBLE_EQ(ini().ReadFloat(Alerts, "Last.KGHM", 0), 49.0);
    // The same price again: nothing new. A second company crosses: its notice waits.
    prices = "KGHM\n49.00\nPKOBP\n31.00\n";
    check();
    EXPECT_EQ(center->waitingNotices(), 1);
    EXPECT_EQ(fetches.count(), 3);
    EXPECT_EQ(http.requests.size(), 3);
    // Closing the first with the box unchecked keeps its alert; the next one follows.
    center->shownNotice()->CheckBox1->setChecked(false);
    // Closing with the box unchecked keeps KGHM's alert, and the waiting PKOBP notice then takes
    // its place.
    center->shownNotice()->Button1->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return shownText().startsWith("Kurs spółki PKOBP wzrósł powyżej"); }, 5000));
    EXPECT_TRUE(state.HasAlert("KGHM"));
    EXPECT_EQ(center->waitingNotices(), 0);
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(AlertWindows, ClosingANoticeWithTheBoxCheckedRemovesTheAlert) {
    // 70 is above 60, so a notice appears; its removal box is checked by default.
    alert("KGHM", "50", "60");
    makeCenter();
    QSignalSpy changed(center.get(), &TAlertCenter::alertsChanged);
    prices = "KGHM\n70.00\n";
    check();
    ASSERT_NE(center->shownNotice(), nullptr);
    center->shownNotice()->close(); // the frame's close button: the same as "&Zamknij"
    EXPECT_FALSE(state.HasAlert("KGHM"));
    EXPECT_EQ(changed.count(), 1);
    // Removal clears the alert flag but leaves the level keys, and alertsChanged fires once.
    EXPECT_EQ(ini().ReadString(Alerts, "Min.KGHM", {}), "50"); // the other keys stay
    // A notice of an alert that was defined again meanwhile leaves the new alert alone.
    alert("KGHM", "50", "60");
    prices = "KGHM\n71.00\n";
    check();
    ASSERT_NE(center->shownNotice(), nullptr);
    TFormInfo* old = center->shownNotice();
    // The center asks for confirmation with No as the default button; the recorder answers yes, so
    // the alert goes.
    center->removeAlert("KGHM"); // answered Tak by the recorder
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text,
              "Czy jesteś pewien, że chcesz usunąć alert dla spółki KGHM?");
    EXPECT_EQ(messages.shown()[0].defaultButton, platform::Answer::No);
    EXPECT_FALSE(state.HasAlert("KGHM"));
    // The alert is defined again with other levels, and closing the older notice with its box
    // checked must not remove this new alert.
    alert("KGHM", "10", "20");
    old->Button1->click();
    EXPECT_TRUE(state.HasAlert("KGHM"));
}

TEST_F(AlertWindows, AFailedRequestEndsTheCheckSilentlyAndTheTimerGoesOn) {
    alert("KGHM", "50", "60");
    makeCenter();
    // start arms the timer with more than four seconds to go, so the first check is not immediate.
    center->start();
    EXPECT_TRUE(center->TimerAlert->isActive());
    EXPECT_GT(center->TimerAlert->remainingTime(), 4000);
    failing = true;
    QSignalSpy finished(center.get(), &TAlertCenter::checkFinished);
    // The interval is shortened to ten milliseconds to force a tick, and the endpoint now answers
    // 500.
    center->TimerAlert->setInterval(10);
    center->TimerAlert->start();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(center->shownNotice(), nullptr);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_FALSE(center->checking());
    EXPECT_TRUE(center->TimerAlert->isActive());
    // After a failed check the timer is armed again with the long period, and no message box or
    // notice appears.
    EXPECT_GT(center->TimerAlert->remainingTime(), 290000);
}

TEST_F(AlertWindows, ARestartDuringACheckStartsNoSecondFetchAndFollowsItsEnd) {
    alert("KGHM", "50", "60");
    // A 1.5 second timeout makes the silent request end quickly; the default of 20000 is restored
    // at the end.
    platform::setDefaultHttpTimeout(1500);
    makeCenter();
    silent = true;
    center->start();
    QSignalSpy fetches(center.get(), &TAlertCenter::fetchStarted);
    QSignalSpy finished(center.get(), &TAlertCenter::checkFinished);
    center->CheckAlerts();
    ASSERT_TRUE(QTest::qWaitFor([&] { return http.requests.size() == 1; }, 5000));
    EXPECT_TRUE(center->checking());
    // While a check runs the timer is stopped.
    EXPECT_FALSE(center->TimerAlert->isActive());
    // Neither the deferred restart nor a tick during the check starts a second fetch or arms the
    // timer; the 200 ms wait gives a second request time to show up.
    center->restartSoon(); // a view switch
    center->CheckAlerts(); // a tick
    EXPECT_FALSE(center->TimerAlert->isActive());
    QTest::qWait(200);
    EXPECT_EQ(fetches.count(), 1);
    EXPECT_EQ(http.requests.size(), 1);
    // The request times out: the check ends, and the deferred restart comes five seconds later.
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(http.requests.size(), 1);
    EXPECT_TRUE(center->TimerAlert->isActive());
    EXPECT_LT(center->TimerAlert->remainingTime(), 10000); // five seconds, not five minutes
    EXPECT_TRUE(messages.shown().empty());
    platform::setDefaultHttpTimeout(20000);
}

TEST_F(AlertWindows, EndingTheProgramDuringACheckIsQuickAndDecidesNothing) {
    // silent keeps the request open, so the center is destroyed in the middle of a check.
    alert("KGHM", "50", "60");
    makeCenter();
    silent = true;
    QSignalSpy finished(center.get(), &TAlertCenter::checkFinished);
    center->CheckAlerts();
    ASSERT_TRUE(QTest::qWaitFor([&] { return http.requests.size() == 1; }, 5000));
    QElapsedTimer clock;
    clock.start();
    // Destroying the center must return within a second, and the short wait lets queued events run
    // before Last is checked to be still empty.
    center.reset();
    EXPECT_LT(clock.elapsed(), 1000);
    QTest::qWait(100);
    EXPECT_TRUE(ini().ReadString(Alerts, "Last.KGHM", {}).isEmpty());
}

TEST_F(AlertWindows, TheIndexViewChecksTheQuotesHeldWithoutARequest) {
    alert("KGHM", "50", "60");
    makeCenter();
    // The view source is read on each check; in view 0 the quotes the state already holds are
    // checked and no request is sent.
    int view = 0;
    center->setViewSource([&view] { return view; });
    // One 21-line company record: the quote columns, then the eight empty holding lines.
    const QString record =
        QStringLiteral("KGHM\nKGH\n12:00\n1\n50\n50\n48\n62\n61.5\n1.0\n1\n1\n1\n"
                       "-\n-\n-\n-\n-\n-\n-\n-\n");
    // The record is normalised with a comma separator, parsed into one company and handed to the
    // state; its price is above the upper level 60.
    const auto quotes = feed::ParseCompanies(feed::Normalise(record, ','));
    ASSERT_EQ(quotes.size(), 1u);
    state.SetCompanies(quotes);
    check();
    EXPECT_EQ(shownText(), "Kurs spółki KGHM wzrósł powyżej ustalonego poziomu 60,00 zł.");
    EXPECT_TRUE(http.requests.isEmpty());
    // Another view fetches.
    view = 1;
    prices = "KGHM\n40.00\n";
    check();
    EXPECT_EQ(http.requests.size(), 1);
    EXPECT_EQ(center->waitingNotices(), 1);
}

TEST_F(AlertWindows, InTheBackgroundTheTrayShowsABalloon) {
    alert("KGHM", "50", "60");
    makeCenter();
    // With the main window hidden, the same text also goes to a tray balloon and the notice is
    // still created.
    window->hide();
    QSignalSpy balloons(center.get(), &TAlertCenter::balloonShown);
    prices = "KGHM\n45.00\n";
    check();
    ASSERT_EQ(balloons.count(), 1);
    EXPECT_EQ(balloons[0][0].toString(),
              "Kurs spółki KGHM spadł poniżej ustalonego poziomu 50,00 zł.");
    EXPECT_NE(center->shownNotice(), nullptr);
}

TEST_F(AlertWindows, ACheckExecutesOrdersLogsWhatItDidAndTellsTheDesktop) {
    // The clock is fixed so that placing the order and executing it happen at a known time; it is
    // reset at the end.
    platform::setNow(QDateTime(QDate(2026, 12, 9), QTime(11, 0)));
    alert("KGHM", "50", "60");
    // A limit purchase of 10 KGHM shares at 48 from wallet 1.
    orders::Request buy;
    buy.wallet = 1;
    buy.company = QStringLiteral("KGHM");
    buy.shares = 10;
    buy.limit = 48;
    ASSERT_EQ(orders::Place(state.DataBase(), buy, {state.Tax(), state.MinTax()}, platform::Now())
                  .outcome,
              orders::Outcome::Ok);
    const int transactions = state.DataBase().GetTransactionCount();
    makeCenter();
    window->hide();
    QSignalSpy balloons(center.get(), &TAlertCenter::balloonShown);
    QSignalSpy changed(center.get(), &TAlertCenter::ordersChanged);
    // Above the limit: the alert fires, the order waits.
    prices = "KGHM\n49.00\n";
    check();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(state.DataBase().GetTransactionCount(), transactions);
    // At 47,50 the purchase executes at its limit, once.
    prices = "KGHM\n47.50\n";
    // 47,50 is below the limit, so the order executes at 48. The second check at the same price
    // neither alerts again nor executes again, so ordersChanged fires once.
    check();
    check();
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(state.DataBase().GetTransactionCount(), transactions + 1);
    EXPECT_DOUBLE_EQ(state.DataBase().GetTransaction(transactions).Price, 48.0);
    ASSERT_GE(balloons.count(), 2);
    EXPECT_TRUE(balloons.last()[0].toString().contains(QStringLiteral("wykonano po 48,00 zł")));
    // The log holds both alerts (at 49,00 and at 47,50) and the execution.
    const std::vector<eventlog::Entry> log = eventlog::Read(state.DataBase().folder());
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].kind, QStringLiteral("Alert"));
    EXPECT_EQ(log[1].kind, QStringLiteral("Alert"));
    EXPECT_EQ(log[2].kind, QStringLiteral("Zlecenie"));
    EXPECT_TRUE(log[2].text.contains(QStringLiteral("Limit nr 1")));
    platform::setNow(std::nullopt);
}

// Against the market server: the price of one company moves between two moments of its clock.
TEST_F(AlertWindows, PricesCrossingBetweenTwoChecksOfTheMarketServerNotifyOnce) {
    // Runs a market server at the given clock only for the length of the call, fetches the
    // last-price list and returns it flat, alternating a name and its price.
    auto lastPrices = [](const QString& clock) {
        MarketServer server(clock, 7);
        EXPECT_TRUE(server.started());
        return alerts::LastPrices(testfetch::Get(TAlertWatek::LastPricesUrl()), ',');
    };
    const QString morning = QStringLiteral("2024-03-15 10:30:00");
    const QString afternoon = QStringLiteral("2024-03-15 15:30:00");
    const QStringList before = lastPrices(morning);
    const QStringList after = lastPrices(afternoon);
    ASSERT_EQ(before.size(), after.size());
    QString company;
    double p1 = 0, p2 = 0;
    // Takes the first position whose name matches in both lists and whose prices differ by at
    // least 0.05; finding one stops the loop with p1 and p2 holding that company's prices.
    for (int i = 0; i + 1 < before.size() && company.isEmpty(); i += 2) {
        bool ok1 = false, ok2 = false;
        p1 = QLocale().toDouble(before[i + 1], &ok1);
        p2 = QLocale().toDouble(after[i + 1], &ok2);
        if (ok1 && ok2 && std::abs(p1 - p2) >= 0.05 && before[i] == after[i])
            company = before[i];
    }
    ASSERT_FALSE(company.isEmpty());
    // The midpoint rounded to cents lies strictly between the two prices. For example, 10.00 and
    // 10.20 give 10.10. Only the side that is crossed gets a level, and Last is the morning price
    // to 15 digits, so that price counts as already reported.
    const double level = std::round((p1 + p2) / 2 * 100) / 100;
    const QString text = QLocale().toString(level, 'f', 2);
    alert(company, p2 < p1 ? text : QString(), p2 > p1 ? text : QString(),
          QLocale().toString(p1, 'g', 15));
    // No EnvScope is set here, so the center uses its usual quote host, which the market server
    // answers.
    window = std::make_unique<QMainWindow>();
    window->show();
    center = std::make_unique<TAlertCenter>(state, window.get());
    {
        // In the morning the price equals Last, so no notice is shown; in the afternoon it has
        // crossed the level.
        MarketServer server(morning, 7);
        ASSERT_TRUE(server.started());
        check();
        EXPECT_EQ(center->shownNotice(), nullptr);
    }
    MarketServer server(afternoon, 7);
    ASSERT_TRUE(server.started());
    check();
    const QString expected =
        QStringLiteral("Kurs spółki ") + company +
        (p2 < p1 ? " spadł poniżej ustalonego poziomu " : " wzrósł powyżej ustalonego poziomu ") +
        text + " zł.";
    EXPECT_EQ(shownText(), expected);
    // A third check at the same afternoon price leaves nothing waiting.
    check();
    EXPECT_EQ(center->waitingNotices(), 0);
}

// The main window: the alert commands act on the selected row, whose mark follows the alert.
TEST(AlertMainWindow, RemovingTheAlertFromANoticeClearsTheRowMarkAndTheRemoveCommand) {
    TempFolders folders;
    MessageRecorder messages;
    MarketServer server;
    ASSERT_TRUE(server.started());
    ProgramState state;
    auto form = std::make_unique<TFormMain>(state);
    form->FormCreate(false);
    // Waits up to ten seconds until the main window is no longer busy.
    auto settle = [&] { return QTest::qWaitFor([&] { return !form->Busy(); }, 10000); };
    ASSERT_TRUE(settle());
    form->show();
    form->WIG20Click(1);
    ASSERT_TRUE(settle());
    auto row = [&] { return FindRow(form->ListView, "KGHM"); };
    ASSERT_GE(row(), 0);
    form->ListView->selectRow(row());
    // An image index below 9 is what the test treats as a row without the alert mark, and 9 or
    // more as a row with it.
    EXPECT_LT(form->ListView->imageIndex(row()), 9);
    EXPECT_TRUE(form->action("Ustawalert1")->isEnabled());
    EXPECT_FALSE(form->action("Usualert1")->isEnabled());

    // "Ustaw alert": the dialog for the row's company, with an upper level every price is above.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TFormAlert*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "KGHM");
        typeText(dialog->E_Max, "0,01");
        dialog->Button1->click();
    });
    form->action("Ustawalert1")->trigger();
    ASSERT_TRUE(settle());
    ASSERT_GE(row(), 0);
    EXPECT_GE(form->ListView->imageIndex(row()), 9);
    form->ListView->selectRow(row());
    EXPECT_TRUE(form->action("Usualert1")->isEnabled());

    // The stored price is the row's: the next check reports only another one. Make it differ.
    state.Configuration().WriteString(Alerts, "Last.KGHM", "0,005");
    // The center is looked up among the main window's children.
    auto* center = form->findChild<TAlertCenter*>();
    ASSERT_NE(center, nullptr);
    QSignalSpy finished(center, &TAlertCenter::checkFinished);
    center->CheckAlerts();
    ASSERT_TRUE(finished.wait(10000));
    ASSERT_NE(center->shownNotice(), nullptr);
    EXPECT_TRUE(center->shownNotice()->Label1->text().startsWith("Kurs spółki KGHM wzrósł"));
    // The main window keeps working while the notice is open.
    form->TimerTimer();
    ASSERT_TRUE(settle());
    // The removal box is checked by default, so closing removes the alert. The row loses its mark,
    // keeps the selection, and the remove command is disabled without any message box.
    center->shownNotice()->Button1->click();
    ASSERT_TRUE(settle());
    EXPECT_FALSE(state.HasAlert("KGHM"));
    ASSERT_GE(row(), 0);
    EXPECT_LT(form->ListView->imageIndex(row()), 9);
    EXPECT_EQ(form->ListView->selectedRow(), row()); // the selection stays on the company
    EXPECT_FALSE(form->action("Usualert1")->isEnabled());
    EXPECT_TRUE(messages.shown().empty());
}

} // namespace
