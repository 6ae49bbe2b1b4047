// The chart window: loads in the background, tabs and dates, chart type and scrolling,
// read-outs, messages, export and help; and end to end against tarvelio-serwer.
#include "LocalHttp.h"
#include "MarketServer.h"
#include "SyncFetch.h"
#include "TestSupport.h"
#include "WidgetSupport.h"
#include "chart/Chart.h"
#include "platform/Clock.h"
#include "platform/Numbers.h"
#include "state/ProgramState.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// Friday 2024-03-15 at noon, set as the program's clock in SetUp. Every requested date below
// counts from it, so a month-back tab asks 2024-02-15 to 2024-03-15 and a week-back one starts at
// 2024-03-08.
const QDateTime Noon(QDate(2024, 3, 15), QTime(12, 0));

// A period answer of n sessions ending on 2024-03-15 (weekdays), rising and falling.
QByteArray PeriodAnswer(int n) {
    QByteArray out;
    QDate day(2024, 3, 15);
    std::vector<QDate> days;
    // Walks back from the clock's day and keeps only Monday to Friday (dayOfWeek 1 to 5) until n
    // sessions are collected. For n = 6 that gives 2024-03-08 and then 2024-03-11 through
    // 2024-03-15.
    while (int(days.size()) < n) {
        if (day.dayOfWeek() <= 5)
            days.push_back(day);
        day = day.addDays(-1);
    }
    // The walk collects the newest day first. Reversing gives the oldest-first order of a server
    // answer, so the first line holds the earliest date, which a later test reads with left(10).
    std::reverse(days.begin(), days.end());
    for (std::size_t i = 0; i < days.size(); ++i) {
        // Opens step by 0.50 and repeat every nine sessions, running from 20.00 to 24.00.
        const double open = 20 + (i % 9) * 0.5;
        // The close follows i % 3: +0.70, then −0.60, then unchanged, so up, down and flat
        // sessions alternate. For i = 4 the open is 22.00 and the close 21.40.
        const double close = open + ((i % 3) == 0 ? 0.7 : (i % 3) == 1 ? -0.6 : 0.0);
        const auto v = [](double x) { return QByteArray::number(x, 'f', 2).replace('.', ','); };
        // Each session is six lines: date, open, a low 0.30 under the lower of open and close, a
        // high 0.40 over the higher, the close, and volume 1000, all with comma decimals. For i =
        // 0 that is 20,00 / 19,70 / 21,10 / 20,70.
        out += days[i].toString(Qt::ISODate).toLatin1() + "\n" + v(open) + "\n" +
               v(std::min(open, close) - 0.3) + "\n" + v(std::max(open, close) + 0.4) + "\n" +
               v(close) + "\n1000\n";
    }
    return out;
}

QByteArray IntradayAnswer() {
    QByteArray out;
    // m runs 180, 177, … 0, which gives 61 lines, the 61 points the first window test expects.
    // Each time is 09:00:15 plus m minutes, from 12:00:15 down to 09:00:15, priced 20 + (m % 17) ×
    // 0.10; m = 180 gives 21,00.
    for (int m = 180; m >= 0; m -= 3) // newest first
        out += QTime(9, 0).addSecs(m * 60 + 15).toString("hh:mm:ss").toLatin1() + " " +
               QByteArray::number(20 + (m % 17) * 0.1, 'f', 2).replace('.', ',') + " \n";
    return out;
}

// Takes the request line up to the first CRLF and its second space-separated token as the request
// target, then returns that target's query items. A head with no space yields an empty target and
// so an empty query.
QUrlQuery QueryOf(const QByteArray& head) {
    const QByteArray line = head.left(head.indexOf("\r\n"));
    const QByteArray target = line.split(' ').value(1);
    return QUrlQuery(QUrl(QString::fromLatin1(target)));
}

// Fills only the name, TKO and reference cells of a company row; every other cell keeps its
// default.
feed::CompanyQuote CompanyRow(const QString& name, const QString& tko, const QString& reference) {
    feed::CompanyQuote row;
    row.cells[feed::QName] = name;
    row.cells[feed::QTko] = tko;
    row.cells[feed::QReference] = reference;
    return row;
}

// One quote server inside the test, answering the chart requests with what the test sets.
struct ChartServer {
    // Every period request gets this answer whatever dates it names. The window's shown start
    // therefore follows the answer, not the requested date1.
    QByteArray period = PeriodAnswer(100);
    QByteArray intraday = IntradayAnswer();
    QByteArray list;     // the quote list a session chart asks for with its trades
    bool silent = false; // hold every answer back
    int status = 200;
    QList<QUrlQuery> queries;
    // Each request is recorded before anything else, so queries also counts held-back and failing
    // requests. The answer is chosen in this order: silence, then a non-200 status, then the list
    // for a request carrying "version", the period for one with date1, and the intraday trades for
    // any other.
    LocalHttp http{[this](const QByteArray& head) -> QByteArray {
        const QUrlQuery query = QueryOf(head);
        queries.push_back(query);
        if (silent)
            return {};
        if (status != 200)
            return LocalHttp::Answer("", status);
        if (query.hasQueryItem("version"))
            return LocalHttp::Answer(list);
        return LocalHttp::Answer(query.hasQueryItem("date1") ? period : intraday);
    }};
    // Declared after http, so the server already listens when its address is put into
    // TARVELIO_QUOTE_HOST. Members are built in declaration order and destroyed in reverse, so the
    // variable is restored before the server goes away.
    EnvScope host{"TARVELIO_QUOTE_HOST", http.address()};
};

// server is the first member, so the quote host variable is set before state and any window exist.
class ChartWindow : public ::testing::Test {
protected:
    // Fixes the clock so tab ranges and window titles, such as "do 15.03.2024", do not depend on
    // the day the tests run.
    void SetUp() override { platform::setNow(Noon); }
    void TearDown() override {
        // QPointer turns null once a test has deleted the window or it deleted itself on close.
        // Deleting null does nothing, so TearDown can run this in every case.
        delete form.data();
        platform::setNow(std::nullopt);
    }

    TFormChart* open(const chart::ChartSubject& subject) {
        form = new TFormChart(state, subject);
        form->resize(784, 564);
        // The spy is made before show() because showing the window starts the first load. A
        // five-second timeout only records a failure, so the window is returned either way.
        QSignalSpy spy(form.data(), &TFormChart::loadFinished);
        form->show();
        EXPECT_TRUE(spy.wait(5000));
        return form;
    }
    void waitLoad(const std::function<void()>& action) {
        // The spy is attached before the action runs, because the action may start the load.
        // ASSERT ends the test when no loadFinished arrives within five seconds.
        QSignalSpy spy(form.data(), &TFormChart::loadFinished);
        action();
        ASSERT_TRUE(spy.wait(5000));
    }
    // Looks a child up by object name. A missing one is reported as a non-fatal failure and null
    // is returned.
    template <typename T> T* child(const char* name) {
        T* w = form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    chart::ChartSubject company() {
        chart::ChartSubject s;
        s.name = QStringLiteral("ALFA");
        // TKO "0,00" with reference "20,00"; the first test shows the session's first open taking
        // 20.00 with these cells.
        s.company = CompanyRow(s.name, QStringLiteral("0,00"), QStringLiteral("20,00"));
        return s;
    }

    ChartServer server;
    MessageRecorder messages;
    ProgramState state;
    QPointer<TFormChart> form;
};

} // namespace

TEST_F(ChartWindow, FirstLoadIsTheSessionThenTabsLoadPeriods) {
    // A company opened without a lot or day starts on the session. That sends two requests, the
    // trades and the all-companies list, in no fixed order, hence the pick by the "name" item
    // below.
    open(company());
    // The session's trades and the all-companies list for the reference price.
    ASSERT_EQ(server.queries.size(), 2);
    const QUrlQuery trades =
        server.queries[0].hasQueryItem("name") ? server.queries[0] : server.queries[1];
    const QUrlQuery list =
        server.queries[0].hasQueryItem("name") ? server.queries[1] : server.queries[0];
    EXPECT_EQ(trades.queryItemValue("name"), QStringLiteral("ALFA"));
    EXPECT_FALSE(trades.hasQueryItem("date1"));
    EXPECT_EQ(list.queryItemValue("index"), QString::number(feed::AllCompanies));
    EXPECT_TRUE(messages.shown().empty());
    const chart::TChartStore& store = form->Store();
    EXPECT_TRUE(store.Intraday);
    // 61 points, one for each line of IntradayAnswer.
    EXPECT_EQ(store.DataCount, 61);
    EXPECT_DOUBLE_EQ(store.Data[0].Open, 20.0); // TKO "0,00": the reference price
    EXPECT_EQ(form->windowTitle(), QStringLiteral("ALFA - Dzisiaj"));
    EXPECT_TRUE(child<QRadioButton>("RB_Liniowy")->isChecked());
    EXPECT_FALSE(child<QRadioButton>("RB_Liniowy")->isEnabled());
    EXPECT_FALSE(child<QRadioButton>("RB_Swiecowy")->isEnabled());
    EXPECT_EQ(child<QCheckBox>("CheckBoxClose")->text(), QStringLiteral("Wartość kursu"));
    EXPECT_EQ(child<QCheckBox>("CheckBox6")->text(), QStringLiteral("Czas"));
    EXPECT_TRUE(child<QLabel>("Label3")->isHidden());
    EXPECT_TRUE(child<QLabel>("Label4")->isHidden());
    EXPECT_EQ(form->TabIndex(), 0);

    // Tab 3 reaches back one month from the clock.
    waitLoad([&] { child<QTabBar>("TabSet")->setCurrentIndex(3); });
    ASSERT_EQ(server.queries.size(), 3);
    EXPECT_EQ(server.queries[2].queryItemValue("date1"), QStringLiteral("2024-02-15"));
    EXPECT_EQ(server.queries[2].queryItemValue("date2"), QStringLiteral("2024-03-15"));
    EXPECT_FALSE(form->Store().Intraday);
    // The test server returns all 100 sessions although only a month was asked, so the store holds
    // 100 and the start picker follows its first session.
    EXPECT_EQ(form->Store().DataCount, 100);
    // The start picker shows the first session the server returned.
    EXPECT_EQ(child<QDateEdit>("DateTimePicker1")->date(),
              chart::DateOfDay(form->Store().Data[0].Date));
    // Candles are offered only for periods; the session chart is line only.
    EXPECT_TRUE(child<QRadioButton>("RB_Swiecowy")->isEnabled());
    EXPECT_EQ(child<QCheckBox>("CheckBoxClose")->text(), QStringLiteral("Kurs na zamknięciu"));
    EXPECT_EQ(child<QCheckBox>("CheckBox6")->text(), QStringLiteral("Data"));
    EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("ALFA - od ")));
    EXPECT_EQ(form->TabIndex(), 3);
}

TEST_F(ChartWindow, CandlesScrollOneSessionPerStepAndTabsForceTheLine) {
    open(company());
    // Tab 4 loads the 100-session period. As a line it fits the plot's width, so the scroll bar
    // stays off.
    waitLoad([&] { child<QTabBar>("TabSet")->setCurrentIndex(4); });
    auto* bar = child<QScrollBar>("SB_Scroll");
    EXPECT_FALSE(bar->isEnabled()); // the line chart fits the width
    child<QRadioButton>("RB_Swiecowy")->click();
    ASSERT_TRUE(bar->isEnabled());
    // Whole 10-pixel slots of the plot; the last position shows the newest in the last one.
    const int w = form->findChild<TChartArea*>("Image")->plot().width();
    // Candles take 10 pixels each. With w = 640 the plot holds 64 of them and the bar runs from 0
    // to 36, the last position putting session 99 in the last slot.
    EXPECT_EQ(bar->maximum(), 100 - w / 10);
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->singleStep(), 1);
    EXPECT_FALSE(child<QCheckBox>("CheckBoxOpen")->isEnabled());

    // One step moves the view by one session: the date under the first slot follows.
    auto* image = form->findChild<QWidget*>("Image");
    // x = 5 lies in the first slot, so both reads at this point show whichever session the bar
    // puts first.
    form->ImageMouseMove(QPoint(5, 50));
    const QString first = child<QLabel>("Label1")->text();
    const QImage before = form->ChartImage();
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(bar->value(), 1);
    EXPECT_NE(form->ChartImage(), before);
    form->ImageMouseMove(QPoint(5, 50));
    // After one step the first slot holds session 1.
    EXPECT_EQ(child<QLabel>("Label1")->text(), chart::DateReadout(form->Store(), 1));
    EXPECT_NE(child<QLabel>("Label1")->text(), first);
    // At the far end, a column beyond the last session shows no date.
    bar->setValue(bar->maximum());
    form->ImageMouseMove(QPoint(w - 1, 50));
    EXPECT_EQ(child<QLabel>("Label1")->text(), chart::DateReadout(form->Store(), 99));
    // Over the value labels right of the plot: no read-out.
    form->ImageMouseMove(QPoint(image->width() - 2, 50));
    // Two pixels from the widget's right edge is over the value labels, outside the plot, and the
    // read-out label is hidden rather than emptied.
    EXPECT_TRUE(child<QLabel>("Label1")->isHidden());

    // A tab of equal dates forces the line chart, and the session disables the type buttons.
    waitLoad([&] { child<QTabBar>("TabSet")->setCurrentIndex(0); });
    // Tab 0 loads the session. The candle choice is dropped and the line radio is checked again.
    EXPECT_TRUE(child<QRadioButton>("RB_Liniowy")->isChecked());
    EXPECT_FALSE(child<QRadioButton>("RB_Swiecowy")->isEnabled());
    EXPECT_FALSE(bar->isEnabled());
    EXPECT_TRUE(child<QCheckBox>("CheckBoxOpen")->isEnabled());
}

TEST_F(ChartWindow, ReadoutsAtTheEdgesAndTheCrosshairOverlay) {
    open(company());
    waitLoad([&] { child<QTabBar>("TabSet")->setCurrentIndex(3); });
    auto* image = form->findChild<TChartArea*>("Image");
    const int w = image->plot().width();
    const int h = image->plot().height();
    // Guards the premise of the checks below: the value labels take room right of the plot and
    // below it.
    ASSERT_LT(w, image->width()); // the labels are beside the plot
    ASSERT_LT(h, image->height());
    const chart::TChartStore& store = form->Store();
    const QImage chartBefore = form->ChartImage();

    // The plot's top-left pixel maps to the first session and to the scale's maximum, shown with
    // two decimals and " zł".
    form->ImageMouseMove(QPoint(0, 0));
    EXPECT_EQ(child<QLabel>("Label1")->text(), chart::DateReadout(store, 0));
    EXPECT_EQ(child<QLabel>("Label2")->text(), platform::FormatFixed(store.Max, 2) + " zł");
    // The bottom-right pixel maps to the last session and to whatever value the bottom row
    // converts back to.
    form->ImageMouseMove(QPoint(w - 1, h - 1));
    EXPECT_EQ(child<QLabel>("Label1")->text(), chart::DateReadout(store, store.DataCount - 1));
    EXPECT_EQ(child<QLabel>("Label2")->text(),
              chart::ValueReadout(store, chart::ValueAtY(store, h - 1, h), false));
    EXPECT_FALSE(child<QLabel>("Label1")->isHidden());
    EXPECT_TRUE(child<QLabel>("LabelZyskPLN")->isHidden()); // not an investment course
    // The crosshair is drawn over the chart image, which stays as it was.
    EXPECT_EQ(form->ChartImage(), chartBefore);
    // The crosshair is drawn on the widget's grab, not into ChartImage. Points at a quarter of the
    // width and a quarter of the height lie on its horizontal and vertical lines.
    form->ImageMouseMove(QPoint(w / 2, h / 2));
    const QImage crossed = image->grab().toImage();
    EXPECT_EQ(crossed.pixelColor(w / 4, h / 2), chart::CrosshairColour);
    EXPECT_EQ(crossed.pixelColor(w / 2, h / 4), chart::CrosshairColour);

    // Moving onto the tabs removes crosshair and read-outs.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // A move event sent to the tab bar, outside the image, clears the read-outs and repaints the
    // plot from the chart image.
    QApplication::sendEvent(child<QTabBar>("TabSet"), &move);
    EXPECT_TRUE(child<QLabel>("Label1")->isHidden());
    EXPECT_TRUE(child<QLabel>("Label2")->isHidden());
    EXPECT_EQ(image->grab().toImage().pixelColor(w / 4, h / 2),
              form->ChartImage().pixelColor(w / 4, h / 2));

    // Without the crosshair box only the read-outs follow the pointer.
    child<QCheckBox>("CheckBox3")->click();
    // With CheckBox3 clicked off, the same move leaves the plot equal to the chart image but still
    // shows Label2.
    form->ImageMouseMove(QPoint(w / 2, h / 2));
    EXPECT_EQ(image->grab().toImage().pixelColor(w / 4, h / 2),
              form->ChartImage().pixelColor(w / 4, h / 2));
    EXPECT_FALSE(child<QLabel>("Label2")->isHidden());
}

TEST_F(ChartWindow, InvestmentCourseStartsAtThePurchaseWithTheBreakEvenLine) {
    chart::ChartSubject subject = company();
    TRecord lot;
    lot.Name = subject.name;
    lot.Price = 21.0;
    lot.NumberOf = 10;
    // The lot's day, 2024-03-01, becomes the period's date1; its time part is not sent.
    lot.DateTime = QStringLiteral("2024-03-01 10:15:00");
    subject.lot = lot;
    open(subject);
    ASSERT_EQ(server.queries.size(), 1);
    EXPECT_EQ(server.queries[0].queryItemValue("date1"), QStringLiteral("2024-03-01"));
    // −1: the investment course opens on no tab.
    EXPECT_EQ(form->TabIndex(), -1);
    EXPECT_FALSE(child<QCheckBox>("CheckBoxRent")->isHidden());
    EXPECT_FALSE(child<QCheckBox>("CheckBoxZysk")->isHidden());
    const int h = form->findChild<TChartArea*>("Image")->plot().height();
    // YOf maps the purchase price 21.0 to the plot row of the break-even line, which is checked at
    // x = 3.
    const int y = chart::YOf(form->Store(), 21.0, h);
    EXPECT_EQ(form->ChartImage().pixelColor(3, y), chart::BreakEvenColour);

    form->ImageMouseMove(QPoint(10, y));
    auto* profit = child<QLabel>("LabelZyskPLN");
    EXPECT_FALSE(profit->isHidden());
    // ValueAtY converts row y back to a price. It differs from 21.0 only by the rounding of one
    // row, so the profit read-out starts with 0,0 or -0,0.
    const double value = chart::ValueAtY(form->Store(), y, h);
    EXPECT_EQ(profit->text(), chart::ProfitReadout(value, 21.0));
    EXPECT_TRUE(profit->text().startsWith(QStringLiteral("0,0")) ||
                profit->text().startsWith(QStringLiteral("-0,0")));

    // Clicking the box off redraws the chart without the break-even line.
    child<QCheckBox>("CheckBoxRent")->click(); // the line goes
    EXPECT_NE(form->ChartImage().pixelColor(3, y), chart::BreakEvenColour);
}

TEST_F(ChartWindow, MessagesOfFailedLoads) {
    // A single minute is too little to draw. The index's session opens with an information message
    // and Label4 shown.
    server.intraday = "10:00:00 12,00 \n"; // one minute only
    chart::ChartSubject index;
    index.name = QStringLiteral("WIG20");
    index.isIndex = true;
    feed::IndexQuote row;
    row.numbers[feed::IQValue] = 2200;
    row.numbers[feed::IQChange] = 10;
    index.index = row;
    open(index);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_TRUE(messages.shown()[0].text.startsWith(
        QStringLiteral("W dniu dzisiejszym giełda nie opublikowała")));
    EXPECT_EQ(messages.shown()[0].icon, platform::Icon::Information);
    EXPECT_FALSE(child<QLabel>("Label4")->isHidden());
    EXPECT_TRUE(child<QLabel>("Label3")->isHidden());

    messages.clear();
    // A period of one session is too narrow to draw and gets its own message.
    server.period = PeriodAnswer(1);
    waitLoad([&] { child<QTabBar>("TabSet")->setCurrentIndex(1); });
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text,
              QStringLiteral("Wybrano zbyt wąski zakres dat, aby można było wykreślić wykres."));
    EXPECT_FALSE(child<QLabel>("Label4")->isHidden());

    messages.clear();
    // A 500 answer sets the store's Error and shows the load error with the error icon.
    server.status = 500;
    waitLoad([&] { child<QTabBar>("TabSet")->setCurrentIndex(2); });
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, QString::fromUtf8(chart::LoadErrorMessage));
    EXPECT_EQ(messages.shown()[0].icon, platform::Icon::Error);
    EXPECT_TRUE(form->Store().Error);

    // A good load clears the error.
    messages.clear();
    server.status = 200;
    // 30 sessions load fine: Label4 hides again and Error is cleared.
    server.period = PeriodAnswer(30);
    waitLoad([&] { child<QTabBar>("TabSet")->setCurrentIndex(3); });
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_TRUE(child<QLabel>("Label4")->isHidden());
    EXPECT_FALSE(form->Store().Error);

    // A company whose reference cannot be found fails like a lost connection.
    delete form.data();
    // No company row is handed over and the test server's list is empty. No reference can be
    // found, so the session fails with the load error message.
    chart::ChartSubject bare;
    bare.name = QStringLiteral("BETA");
    server.intraday = IntradayAnswer();
    messages.clear();
    open(bare);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, QString::fromUtf8(chart::LoadErrorMessage));
}

TEST_F(ChartWindow, ANewLoadReplacesTheRunningOneAndClosingMidLoadIsSafe) {
    open(company());
    // The server records the request but sends nothing, so the load keeps running.
    server.silent = true;
    child<QTabBar>("TabSet")->setCurrentIndex(5);
    QTRY_COMPARE_WITH_TIMEOUT(server.queries.size(), 2, 5000);
    // Loading() is true and Label3 is shown while the request hangs.
    EXPECT_TRUE(form->Loading());
    EXPECT_FALSE(child<QLabel>("Label3")->isHidden());
    // The window keeps painting while it waits.
    EXPECT_FALSE(form->grab().isNull());

    server.silent = false;
    QSignalSpy spy(form.data(), &TFormChart::loadFinished);
    // Tab 1 reaches back one week, from 2024-03-08 to the clock's day, and replaces the hung tab-5
    // load.
    child<QTabBar>("TabSet")->setCurrentIndex(1);
    ASSERT_TRUE(spy.wait(5000));
    QTest::qWait(100);
    // The 100 ms pause gives any late signal of the dropped load time to arrive before the count
    // is checked.
    EXPECT_EQ(spy.count(), 1); // the replaced load never finishes
    EXPECT_EQ(server.queries.last().queryItemValue("date1"), QStringLiteral("2024-03-08"));
    EXPECT_TRUE(child<QLabel>("Label3")->isHidden());

    server.silent = true;
    child<QTabBar>("TabSet")->setCurrentIndex(6);
    QTRY_VERIFY_WITH_TIMEOUT(form->Loading(), 5000);
    messages.clear();
    // The window is closed while the tab-6 request hangs. It is deleted on close, the QPointer
    // turns null, and no message is shown afterwards.
    form->close();
    QTRY_VERIFY_WITH_TIMEOUT(form.isNull(), 5000); // deleted on close
    QTest::qWait(100);
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(ChartWindow, ExportImageAndTextWithTheOverwriteQuestion) {
    open(company());
    waitLoad([&] { child<QTabBar>("TabSet")->setCurrentIndex(3); });
    // QTemporaryDir removes the exported files when the test ends.
    QTemporaryDir folder;
    struct Choice {
        QString name;
        int filter;
    } choice;
    std::vector<platform::FileRequest> requests;
    // Stands in for the save dialog: each request is recorded and answered with a path in the
    // temporary folder and the filter index set in choice. Index 0 is BMP, 1 the text (xls), and 2
    // is used for PNG below.
    platform::setFileResponder([&](const platform::FileRequest& r) {
        requests.push_back(r);
        return platform::FileAnswer{true, folder.filePath(choice.name), choice.filter};
    });

    choice = {QStringLiteral("wykres.bmp"), 0};
    child<QToolButton>("ToolButton1")->click();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].filters.value(0), QStringLiteral("Mapa bitowa (24-bitowa) (*.bmp)"));
    EXPECT_EQ(requests[0].filters.value(1), QStringLiteral("Microsoft Excel (*.xls)"));
    EXPECT_EQ(requests[0].defaultSuffix, QStringLiteral("bmp"));
    // The saved BMP must match the chart image pixel for pixel once both are RGB32.
    QImage bmp(folder.filePath(choice.name), "BMP");
    ASSERT_FALSE(bmp.isNull());
    EXPECT_EQ(bmp.size(), form->ChartImage().size());
    EXPECT_EQ(bmp.convertToFormat(QImage::Format_RGB32),
              form->ChartImage().convertToFormat(QImage::Format_RGB32));

    choice = {QStringLiteral("wykres.png"), 2};
    child<QToolButton>("ToolButton1")->click();
    EXPECT_EQ(QImage(folder.filePath(choice.name)).convertToFormat(QImage::Format_RGB32),
              form->ChartImage().convertToFormat(QImage::Format_RGB32));

    // Filter 1 writes ExportText of the store, one CRLF-ended row per session, so 100 rows here.
    choice = {QStringLiteral("wykres.xls"), 1};
    child<QToolButton>("ToolButton1")->click();
    const QByteArray text = readFile(folder.filePath(choice.name));
    EXPECT_EQ(text, chart::ExportText(form->Store()));
    EXPECT_EQ(text.count("\r\n"), 100);
    EXPECT_TRUE(messages.shown().empty());

    // The file exists: "Nie" (the default) keeps it, "Tak" replaces it.
    writeFile(folder.filePath(choice.name), "old");
    // The recorder answers the overwrite question with No, so the file keeps "old" and nothing is
    // written.
    messages.answerNext(platform::Answer::No);
    child<QToolButton>("ToolButton1")->click();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text,
              QStringLiteral("Plik o podanej nazwie już istnieje. Czy zastąpić go?"));
    EXPECT_EQ(messages.shown()[0].buttons, platform::Buttons::YesNo);
    EXPECT_EQ(messages.shown()[0].icon, platform::Icon::Question);
    EXPECT_EQ(messages.shown()[0].defaultButton, platform::Answer::No);
    EXPECT_EQ(readFile(folder.filePath(choice.name)), QByteArray("old"));
    messages.answerNext(platform::Answer::Yes);
    child<QToolButton>("ToolButton1")->click();
    EXPECT_EQ(readFile(folder.filePath(choice.name)), text);

    // A folder that cannot be written to is reported.
    messages.clear();
    // The subfolder "brak" does not exist in the temporary folder, so writing fails and an error
    // message is shown.
    choice = {QStringLiteral("brak/wykres.xls"), 1};
    child<QToolButton>("ToolButton1")->click();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].icon, platform::Icon::Error);
    platform::setFileResponder({});
}

TEST_F(ChartWindow, ChosenDatesLoadWhenConfirmedWithoutATab) {
    open(company());
    auto* start = child<QDateEdit>("DateTimePicker1");
    auto* end = child<QDateEdit>("DateTimePicker2");
    const qsizetype before = server.queries.size();
    // Typing changes the fields and moving to the other picker confirms nothing.
    start->setFocus();
    // Setting the date and then moving focus to the end picker sends no request.
    start->setDate(QDate(2024, 3, 4));
    end->setFocus();
    QTest::qWait(50);
    EXPECT_EQ(server.queries.size(), before);
    // Enter confirms: the period loads and no tab is selected.
    waitLoad([&] { QTest::keyClick(end, Qt::Key_Return); });
    // Dates confirmed with Enter load with no tab selected, from 2024-03-04 to the end picker's
    // 2024-03-15.
    EXPECT_EQ(form->TabIndex(), -1);
    EXPECT_EQ(server.queries.last().queryItemValue("date1"), QStringLiteral("2024-03-04"));
    EXPECT_EQ(server.queries.last().queryItemValue("date2"), QStringLiteral("2024-03-15"));
    const qsizetype asked = server.queries.size();
    // Enter again with unchanged dates requests nothing.
    QTest::keyClick(start, Qt::Key_Return); // nothing changed: no new request
    QTest::qWait(50);
    EXPECT_EQ(server.queries.size(), asked);

    // A start after the end is said when confirmed, once, and loads nothing.
    messages.clear();
    start->setDate(QDate(2024, 3, 4));
    end->setDate(QDate(2024, 3, 1));
    // Start after end: two Enters give one message and no request.
    QTest::keyClick(end, Qt::Key_Return);
    QTest::keyClick(end, Qt::Key_Return);
    QTest::qWait(50);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, chart::RangeMessage(QDate(2024, 3, 4), QDate(2024, 3, 1)));
    EXPECT_TRUE(messages.shown()[0].text.startsWith(QStringLiteral("Data początkowa (")));
    EXPECT_EQ(server.queries.size(), asked);
    messages.clear();
    // A pick in the calendar shows the range message again even though it was already shown.
    emit end->calendarWidget()->clicked(QDate(2024, 3, 1)); // picked in the calendar: said again
    QTest::qWait(50);
    EXPECT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(server.queries.size(), asked);

    // A day picked in the calendar: equal dates give the session.
    end->setDate(QDate(2024, 3, 15));
    // Both pickers at 2024-03-15. Equal dates load the session, whose request carries no date1.
    start->setDate(QDate(2024, 3, 15));
    waitLoad([&] { emit start->calendarWidget()->clicked(QDate(2024, 3, 15)); });
    EXPECT_FALSE(server.queries.last().hasQueryItem("date1"));
    EXPECT_TRUE(form->Store().Intraday);
}

TEST_F(ChartWindow, APeriodLongerThanTheStoreSaysWhereItsChartStarts) {
    // 300 more sessions than the store can hold.
    server.period = PeriodAnswer(chart::MaxPoints + 300);
    open(company());
    waitLoad([&] { child<QTabBar>("TabSet")->setCurrentIndex(7); });
    // The store keeps MaxPoints sessions. The answer is oldest first, and the next assertion shows
    // that the dropped sessions are the earliest ones.
    ASSERT_EQ(form->Store().DataCount, chart::MaxPoints);
    const QDate shown = chart::DateOfDay(form->Store().Data[0].Date);
    const QDate answered =
        QDate::fromString(QString::fromLatin1(server.period.left(10)), Qt::ISODate);
    ASSERT_LT(answered, shown);
    EXPECT_EQ(child<QDateEdit>("DateTimePicker1")->date(), shown);
    // Title and picker use the first kept session, not the first answered one.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("ALFA - od ") +
                                       QLocale().toString(shown, QLocale::ShortFormat) +
                                       QStringLiteral(" do 15.03.2024"));
}

TEST_F(ChartWindow, FromTheArchiveTheChartStartsAtItsDay) {
    chart::ChartSubject subject = company();
    // An archive day opens a period from that day to the clock's day, with no tab selected.
    subject.day = QDate(2024, 3, 1);
    open(subject);
    EXPECT_EQ(form->TabIndex(), -1);
    ASSERT_EQ(server.queries.size(), 1);
    EXPECT_EQ(server.queries[0].queryItemValue("date1"), QStringLiteral("2024-03-01"));
    EXPECT_EQ(server.queries[0].queryItemValue("date2"), QStringLiteral("2024-03-15"));
}

// A company record of a quote list answer: 13 cells and the empty rest of its 21 lines.
QByteArray CompanyRecord(const QByteArray& name, const QByteArray& tko,
                         const QByteArray& reference) {
    // Thirteen cells, each on its own line: name, a code, a time, TKO, reference and eight
    // numbers. Eight empty lines then complete the record's 21 lines.
    return name + "\nABC\n09:03:10\n" + tko + "\n" + reference +
           "\n20,10\n19,90\n20,50\n20,30\n0,50\n10\n2000\n40000,00\n" + QByteArray(8, '\n');
}

TEST_F(ChartWindow, TheSessionsReferenceComesFromTheListFetchedWithIt) {
    // A list some view loaded before the opening: its TKO is no reference any more.
    state.SetCompanies(
        {CompanyRow(QStringLiteral("ALFA"), QStringLiteral("21,00"), QStringLiteral("19,00"))});
    // The list's ALFA has TKO "-" and reference 19,50. That fetched value wins over the 19,00 of
    // the list already held in state.
    server.list = CompanyRecord("BETA", "-", "5,00") + CompanyRecord("ALFA", "-", "19,50");
    open(company());
    EXPECT_TRUE(messages.shown().empty()) << messages.texts().join('|').toStdString();
    EXPECT_DOUBLE_EQ(form->Store().Data[0].Open, 19.5);

    // The list lost: the row the chart was opened for.
    delete form.data();
    // When the answer is no list at all, the chart falls back to the row it was opened with: TKO
    // 0,00 and reference 20,00.
    server.list = "<html>503</html>";
    open(company());
    EXPECT_DOUBLE_EQ(form->Store().Data[0].Open, 20.0);
}

TEST_F(ChartWindow, FromTheArchiveTheSessionOfACompanyAndOfAnIndexLoads) {
    // The archive hands over no quote row: the list fetched for the chart gives the reference.
    server.list = CompanyRecord("ALFA", "-", "19,50");
    chart::ChartSubject company;
    company.name = QStringLiteral("ALFA");
    company.day = QDate(2024, 3, 1);
    // The archive opens the company on a period; tab 0 then loads its session.
    open(company);
    waitLoad([&] { child<QTabBar>("TabSet")->setCurrentIndex(0); });
    EXPECT_TRUE(messages.shown().empty()) << messages.texts().join('|').toStdString();
    ASSERT_TRUE(form->Store().Intraday);
    EXPECT_FALSE(form->Store().Error);
    EXPECT_DOUBLE_EQ(form->Store().Data[0].Open, 19.5);
    delete form.data();

    // A sector index by its display name; the list names it as the server does.
    server.list = "WIG20\n09:03:00\n-\n2420,00\n10,00\n-\n1000,00\n\n\n\n\n"
                  "WIG-BANKI\n09:03:00\n-\n1900,00\n-5,00\n-\n1000,00\n\n\n\n\n";
    chart::ChartSubject index;
    // The display name's case differs from the list's WIG-BANKI, and the test expects the two to
    // be matched.
    index.name = QStringLiteral("WIG-banki");
    index.isIndex = true;
    index.day = QDate(2024, 3, 1);
    open(index);
    waitLoad([&] { child<QTabBar>("TabSet")->setCurrentIndex(0); });
    EXPECT_TRUE(messages.shown().empty()) << messages.texts().join('|').toStdString();
    EXPECT_FALSE(form->Store().Error);
    // The expected 2000 equals 1900 divided by 0.95, that is the list value 1900,00 with its
    // change −5,00 read as a percentage.
    EXPECT_NEAR(form->Store().Data[0].Open, 2000.0, 1e-9);
    // An index session asks for the list with index −1.
    EXPECT_TRUE(std::any_of(server.queries.begin(), server.queries.end(), [](const QUrlQuery& q) {
        return q.queryItemValue("index") == QStringLiteral("-1"); // the index list
    }));
}

TEST_F(ChartWindow, HelpOpensTheChartsPage) {
    open(company());
    OpenRecorder opened;
    child<QToolButton>("ToolButton3")->click();
    ASSERT_EQ(opened.targets.size(), 1);
    // The help target carries a v= parameter and ends with the charts page's t=Wykresy.
    EXPECT_TRUE(opened.targets[0].contains(QStringLiteral("/pomoc.php?v=")));
    EXPECT_TRUE(opened.targets[0].endsWith(QStringLiteral("&t=Wykresy")));
}

// Against the market server after the session: the charts of today end at the lists' values,
// and both kinds of series of a company and an index export.
TEST(ChartRoad, CompanyAndIndexAgainstTheMarketServer) {
    // 17:30, after the session, matching the market server's own time.
    platform::setNow(QDateTime(QDate(2024, 3, 15), QTime(17, 30)));
    MarketServer server(QStringLiteral("2024-03-15 17:30:00"));
    ASSERT_TRUE(server.started());
    MessageRecorder messages;
    ProgramState state;
    // The company and index lists are fetched and parsed here directly, so the test knows the
    // values the charts must end at.
    const QStringList companyLines =
        feed::Normalise(testfetch::GetDataP2P(feed::AllCompanies), QLatin1Char(','));
    const auto companies = feed::ParseCompanies(companyLines);
    const auto indices =
        feed::ParseIndices(feed::Normalise(testfetch::GetData1P2P(), QLatin1Char(',')));
    ASSERT_FALSE(companies.empty());
    ASSERT_FALSE(indices.empty());
    state.SetCompanies(companies);

    // The first company with a trade price; a company without one would have no last value to
    // compare against.
    const feed::CompanyQuote* traded = nullptr;
    for (const auto& c : companies)
        if (c.tradePrice()) {
            traded = &c;
            break;
        }
    ASSERT_TRUE(traded);
    chart::ChartSubject company;
    company.name = traded->name();
    company.company = *traded;
    chart::ChartSubject index;
    index.isIndex = true;
    index.name = feed::DisplayIndexName(indices.front().name());
    index.index = indices.front();

    const QString shots = qEnvironmentVariable("TARVELIO_SCREENSHOTS");
    QTemporaryDir folder;
    // Each pair is a subject and the last value its session and period charts must end at, to
    // within 0.005.
    for (const auto& [subject, last] : {std::pair{company, traded->last()},
                                        std::pair{index, indices.front().numbers[feed::IQValue]}}) {
        SCOPED_TRACE(subject.name.toStdString());
        QPointer<TFormChart> form = new TFormChart(state, subject);
        form->resize(900, 600);
        {
            QSignalSpy spy(form.data(), &TFormChart::loadFinished);
            form->show();
            ASSERT_TRUE(spy.wait(10000));
        }
        ASSERT_TRUE(messages.shown().empty()) << messages.texts().join('|').toStdString();
        const chart::TChartStore& store = form->Store();
        ASSERT_TRUE(store.Intraday);
        ASSERT_GE(store.DataCount, 2);
        EXPECT_NEAR(store.Data[std::size_t(store.DataCount - 1)].Close, last, 0.005);
        const QString tag = subject.isIndex ? QStringLiteral("indeks") : QStringLiteral("spolka");
        if (!shots.isEmpty())
            SaveShot(*form, shots + "/" + tag + "_sesja.png");

        QSignalSpy spy(form.data(), &TFormChart::loadFinished);
        // Tab 4 reaches back as in the window tests, and its last session must be the clock's day.
        form->findChild<QTabBar*>("TabSet")->setCurrentIndex(4);
        ASSERT_TRUE(spy.wait(10000));
        ASSERT_TRUE(messages.shown().empty()) << messages.texts().join('|').toStdString();
        ASSERT_FALSE(store.Intraday);
        ASSERT_GE(store.DataCount, 50);
        EXPECT_EQ(chart::DateOfDay(store.Data[std::size_t(store.DataCount - 1)].Date),
                  QDate(2024, 3, 15));
        EXPECT_NEAR(store.Data[std::size_t(store.DataCount - 1)].Close, last, 0.005);
        if (!shots.isEmpty()) {
            auto* image = form->findChild<QWidget*>("Image");
            form->ImageMouseMove(QPoint(image->width() * 2 / 3, image->height() / 3));
            SaveShot(*form, shots + "/" + tag + "_linia.png");
            form->findChild<QRadioButton*>("RB_Swiecowy")->click();
            form->ImageMouseMove(QPoint(image->width() / 3, image->height() / 2));
            SaveShot(*form, shots + "/" + tag + "_swiece.png");
            form->findChild<QRadioButton*>("RB_Liniowy")->click();
        }

        int filter = 0;
        QString name;
        // The responder reads name and filter when it is called, so setting them before each click
        // chooses the file and format.
        platform::setFileResponder([&](const platform::FileRequest&) {
            return platform::FileAnswer{true, folder.filePath(name), filter};
        });
        name = tag + ".bmp";
        filter = 0;
        form->findChild<QToolButton*>("ToolButton1")->click();
        name = tag + ".xls";
        filter = 1;
        form->findChild<QToolButton*>("ToolButton1")->click();
        platform::setFileResponder({});
        EXPECT_FALSE(QImage(folder.filePath(tag + ".bmp")).isNull());
        const QList<QByteArray> lines = readFile(folder.filePath(tag + ".xls")).split('\n');
        // Splitting on '\n' after the final CRLF leaves one empty element, hence DataCount + 1.
        EXPECT_EQ(lines.size(), store.DataCount + 1);
        EXPECT_TRUE(lines.front().endsWith("\t\r"));
        // Rows end in a tab and a carriage return, and the first row holds no comma.
        EXPECT_FALSE(lines.front().contains(','));
        delete form.data();
    }

    // The investment course of a lot of the company.
    if (!shots.isEmpty()) {
        chart::ChartSubject course = company;
        TRecord lot;
        lot.Name = company.name;
        // A purchase 3 % under the last price.
        lot.Price = traded->last() * 0.97;
        lot.DateTime = QStringLiteral("2024-01-10 11:00:00");
        course.lot = lot;
        QPointer<TFormChart> form = new TFormChart(state, course);
        form->resize(900, 600);
        QSignalSpy spy(form.data(), &TFormChart::loadFinished);
        form->show();
        ASSERT_TRUE(spy.wait(10000));
        auto* image = form->findChild<QWidget*>("Image");
        form->ImageMouseMove(QPoint(image->width() / 2, image->height() / 4));
        SaveShot(*form, shots + "/inwestycja.png");
        delete form.data();
    }

    // As the archive opens them, with no quote row: the session of a company and of a sector
    // index loads, its reference from the list fetched with it.
    const auto sector = std::find_if(indices.begin(), indices.end(), [](const auto& q) {
        // A sector index whose display name differs from the server's name, as WIG-banki does.
        return feed::DisplayIndexName(q.name()) != q.name();
    });
    ASSERT_NE(sector, indices.end());
    chart::ChartSubject archivedCompany;
    archivedCompany.name = traded->name();
    archivedCompany.day = QDate(2024, 3, 1);
    chart::ChartSubject archivedIndex;
    archivedIndex.name = feed::DisplayIndexName(sector->name());
    archivedIndex.isIndex = true;
    archivedIndex.day = QDate(2024, 3, 1);
    // The expected references come from the same helpers, fed the traded company's TKO and
    // reference and the sector's value and change. Both results are dereferenced, so both must
    // hold a value.
    const std::pair<chart::ChartSubject, double> archived[] = {
        {archivedCompany,
         *chart::CompanyReference(traded->cells[feed::QTko], traded->cells[feed::QReference])},
        {archivedIndex,
         *chart::IndexReference(sector->numbers[feed::IQValue], sector->numbers[feed::IQChange])}};
    for (const auto& [subject, reference] : archived) {
        SCOPED_TRACE(subject.name.toStdString());
        QPointer<TFormChart> form = new TFormChart(state, subject);
        {
            QSignalSpy spy(form.data(), &TFormChart::loadFinished);
            form->show();
            ASSERT_TRUE(spy.wait(10000));
        }
        QSignalSpy spy(form.data(), &TFormChart::loadFinished);
        form->findChild<QTabBar*>("TabSet")->setCurrentIndex(0);
        ASSERT_TRUE(spy.wait(10000));
        EXPECT_TRUE(messages.shown().empty()) << messages.texts().join('|').toStdString();
        ASSERT_TRUE(form->Store().Intraday);
        EXPECT_FALSE(form->Store().Error);
        // The session's first open is its reference.
        EXPECT_NEAR(form->Store().Data[0].Open, reference, 1e-6);
        delete form.data();
    }
    platform::setNow(std::nullopt);
}

// The indicators: chosen from the menu and kept in tarvset.ini; the period asked from earlier
// sessions that are then left out of the chart; the panels drawn; the read-out and the export.
TEST_F(ChartWindow, IndicatorsLoadTheirWarmUpAndShowUnderTheCrosshair) {
    TempFolders folders;
    // With TempFolders, the configuration file is loaded from and written to a temporary folder.
    state.Load(); // tarvset.ini keeps the choice
    open(company());
    waitLoad([&] { child<QTabBar>("TabSet")->setCurrentIndex(4); });
    const QImage plain = form->ChartImage();
    const int plainCount = form->Store().DataCount;
    // The test server answers its sessions whatever the dates: the chart starts at its first.
    const QDate plainFirst = chart::DateOfDay(form->Store().Data[0].Date);
    // Tab 4 without indicators asks from 2023-12-15, three months before the clock.
    EXPECT_EQ(server.queries.last().queryItemValue("date1"), QStringLiteral("2023-12-15"));
    EXPECT_TRUE(form->IndicatorValues().empty());
    // From here on the server answers 300 sessions, reaching before the chart's start, so the
    // indicators get their warm-up sessions.
    server.period = PeriodAnswer(300); // sessions before the chart's start, too

    // RSI and MACD from the menu: each a reload asking from earlier.
    auto* menu = child<QMenu>("IndicatorMenu");
    ASSERT_TRUE(menu);
    // Finds a menu entry by its caption; when none matches, the test fails and null is returned.
    const auto action = [&](const QString& caption) -> QAction* {
        for (QAction* a : menu->actions())
            if (a->text() == caption)
                return a;
        ADD_FAILURE() << caption.toStdString();
        return nullptr;
    };
    // Each trigger reloads, so each waits for its own loadFinished.
    waitLoad([&] { action(QStringLiteral("RSI(14)"))->trigger(); });
    waitLoad([&] { action(QStringLiteral("MACD(12; 26; 9)"))->trigger(); });
    EXPECT_TRUE(action(QStringLiteral("RSI(14)"))->isChecked());
    const QDate asked =
        QDate::fromString(server.queries.last().queryItemValue("date1"), Qt::ISODate);
    // The request now reaches more than 60 days before the chart's first session, earlier than the
    // request made without indicators.
    EXPECT_LT(asked, plainFirst.addDays(-60));
    EXPECT_EQ(server.queries.last().queryItemValue("date2"), QStringLiteral("2024-03-15"));

    // The chart starts where it did without them; the values run beside its points.
    const chart::TChartStore& store = form->Store();
    // The warm-up sessions are left out: the store's count, its first date and the picker stay as
    // they were without indicators.
    EXPECT_EQ(store.DataCount, plainCount);
    EXPECT_EQ(chart::DateOfDay(store.Data[0].Date), plainFirst);
    EXPECT_EQ(child<QDateEdit>("DateTimePicker1")->date(), plainFirst);
    const auto& values = form->IndicatorValues();
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].indicator.kind, chart::IndicatorKind::Rsi);
    for (const auto& v : values)
        for (const auto& line : v.lines)
            ASSERT_EQ(int(line.size()), store.DataCount);
    // RSI(14) already has a value at the first shown session because its warm-up sessions were
    // loaded.
    EXPECT_TRUE(chart::IsDefined(values[0].lines[0][0])); // RSI defined from the first session
    EXPECT_NE(form->ChartImage(), plain);

    // The read-out at a point of the price panel names both indicators with their values.
    auto* image = form->findChild<TChartArea*>("Image");
    const QSize plot = image->plot();
    form->ImageMouseMove(QPoint(plot.width() / 2, 20));
    auto* readout = child<QLabel>("Label5");
    ASSERT_TRUE(readout->isVisible());
    // PointAtX, with the plot's width and no scrolling, gives the session under the pointer's x.
    const auto point = chart::PointAtX(store.DataCount, plot.width() / 2, plot.width(), false, 0);
    ASSERT_TRUE(point);
    // One line per indicator, in the order of the values, joined by newlines.
    EXPECT_EQ(readout->text(), chart::IndicatorReadout(values[0], *point) + "\n" +
                                   chart::IndicatorReadout(values[1], *point));
    EXPECT_TRUE(readout->text().startsWith(QStringLiteral("RSI(14): ")));
    EXPECT_TRUE(child<QLabel>("Label2")->isVisible());
    // In the panels below the prices there is no price to read.
    form->ImageMouseMove(QPoint(plot.width() / 2, plot.height() - 5));
    // Near the plot's bottom lies a panel below the prices. Label2 hides there, while the
    // indicator read-out stays.
    EXPECT_FALSE(child<QLabel>("Label2")->isVisible());
    EXPECT_TRUE(readout->isVisible());
    // A move over the form itself hides the indicator read-out too.
    form->FormMouseMove();
    EXPECT_FALSE(readout->isVisible());

    // The text export adds a column per indicator value: RSI, then MACD's three.
    QTemporaryDir folder;
    platform::setFileResponder([&](const platform::FileRequest&) {
        return platform::FileAnswer{true, folder.filePath(QStringLiteral("wykres.xls")), 1};
    });
    child<QToolButton>("ToolButton1")->click();
    platform::setFileResponder({});
    const QByteArray text = readFile(folder.filePath(QStringLiteral("wykres.xls")));
    const QList<QByteArray> rows = text.split('\n');
    ASSERT_GE(rows.size(), store.DataCount);
    // Five base columns plus RSI's one and MACD's three, each field ending with a tab, so nine
    // tabs.
    EXPECT_EQ(rows[0].count('\t'), 5 + 4);
    // The sixth field, right after the five base ones, is RSI's first value in PlainNumber form.
    EXPECT_EQ(rows[0].split('\t')[5], chart::PlainNumber(values[0].lines[0][0]).toLatin1());
    EXPECT_EQ(text, chart::ExportText(store, chart::ExportColumns(values)));

    // Kept for the next chart window.
    const platform::IniFile& ini = state.Configuration();
    // The choice is written under Wykres/Wskazniki in the codes ParseIndicators reads, here rsi14
    // and macd12_26_9.
    EXPECT_EQ(ini.ReadString("Wykres", "Wskazniki", {}), QStringLiteral("rsi14,macd12_26_9"));
    EXPECT_TRUE(chart::ReadChartIndicators(ini).shown[std::size_t(chart::IndicatorKind::Macd)]);

    // Switched off again: the chart is the one without indicators.
    server.period = PeriodAnswer(100);
    waitLoad([&] { action(QStringLiteral("RSI(14)"))->trigger(); });
    waitLoad([&] { action(QStringLiteral("MACD(12; 26; 9)"))->trigger(); });
    // Without indicators the request starts at the picker's date, which had followed the first
    // session of the earlier 100-session answer.
    EXPECT_EQ(server.queries.last().queryItemValue("date1"), plainFirst.toString(Qt::ISODate));
    // The image equals the first one, so turning the indicators off leaves no trace.
    EXPECT_EQ(form->ChartImage(), plain);
    EXPECT_EQ(ini.ReadString("Wykres", "Wskazniki", {}), QString());
}

TEST_F(ChartWindow, IndicatorParametersFromTheDialog) {
    TempFolders folders;
    state.Load();
    open(company());
    // Turns SMA on directly, without the menu, before the dialog is opened.
    chart::ChartIndicators chosen = form->Indicators();
    chosen.shown[std::size_t(chart::IndicatorKind::Sma)] = true;
    waitLoad([&] { form->SetIndicators(chosen); });
    // The dialog: a 30-session SMA.
    QTimer::singleShot(0, [] {
        // Queued with zero delay, this runs once the dialog's own event loop has started, so the
        // modal dialog is already active. It checks the SMA box holds its default 15, sets 30 and
        // confirms.
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        auto* box = dialog->findChild<QSpinBox*>("SmaPeriod");
        ASSERT_TRUE(box);
        EXPECT_EQ(box->value(), 15);
        box->setValue(30);
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    QSignalSpy spy(form.data(), &TFormChart::loadFinished);
    // Blocks until the dialog closes. The confirmed parameters start a reload, which the spy
    // catches.
    form->IndicatorDialog();
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_EQ(form->Indicators().params[std::size_t(chart::IndicatorKind::Sma)].a, 30);
    // The new period shows both in the window's parameters and in the configuration, as sma30.
    EXPECT_EQ(state.Configuration().ReadString("Wykres", "Wskazniki", {}), QStringLiteral("sma30"));
    // Intraday: the values follow the minutes.
    ASSERT_TRUE(form->Store().Intraday);
    // On a session chart the SMA has one value per minute point.
    ASSERT_EQ(form->IndicatorValues().size(), 1u);
    EXPECT_EQ(int(form->IndicatorValues()[0].lines[0].size()), form->Store().DataCount);
}

// Against the market server: KGHM's chart of a quarter with RSI and MACD, their values read
// under the crosshair (and a picture of the window when TARVELIO_SCREENSHOTS names a folder).
TEST(ChartRoad, RsiAndMacdOnKghmAgainstTheMarketServer) {
    platform::setNow(QDateTime(QDate(2024, 3, 15), QTime(17, 30)));
    MarketServer server(QStringLiteral("2024-03-15 17:30:00"));
    ASSERT_TRUE(server.started());
    MessageRecorder messages;
    TempFolders folders;
    ProgramState state;
    state.Load();
    chart::ChartIndicators indicators;
    indicators.shown[std::size_t(chart::IndicatorKind::Rsi)] = true;
    indicators.shown[std::size_t(chart::IndicatorKind::Macd)] = true;
    indicators.shown[std::size_t(chart::IndicatorKind::Sma)] = true;
    indicators.shown[std::size_t(chart::IndicatorKind::Volume)] = true;
    // The indicators are written into the loaded configuration before the window exists, so the
    // window opens with RSI, MACD, SMA and volume already chosen.
    chart::WriteChartIndicators(state.Configuration(), indicators);
    chart::ChartSubject subject;
    subject.name = QStringLiteral("KGHM");
    // KGHM is opened with no quote row, as the archive tests open their subjects.
    QPointer<TFormChart> form = new TFormChart(state, subject);
    form->resize(1000, 700);
    {
        QSignalSpy spy(form.data(), &TFormChart::loadFinished);
        form->show();
        ASSERT_TRUE(spy.wait(10000));
    }
    QSignalSpy spy(form.data(), &TFormChart::loadFinished);
    form->findChild<QTabBar*>("TabSet")->setCurrentIndex(4);
    ASSERT_TRUE(spy.wait(10000));
    ASSERT_TRUE(messages.shown().empty()) << messages.texts().join('|').toStdString();
    const chart::TChartStore& store = form->Store();
    ASSERT_GE(store.DataCount, 50);
    // Even with the warm-up loaded, the first shown session is not before 2023-12-15, where tab 4
    // starts at this clock.
    EXPECT_GE(chart::DateOfDay(store.Data[0].Date), QDate(2023, 12, 15));
    ASSERT_EQ(form->IndicatorValues().size(), 4u);
    // Every line must have a value at the first shown session, which needs the warm-up sessions
    // loaded before the start.
    for (const auto& v : form->IndicatorValues())
        for (const auto& line : v.lines)
            EXPECT_TRUE(chart::IsDefined(line[0]))
                << chart::IndicatorCaption(v.indicator).toStdString();
    auto* image = form->findChild<TChartArea*>("Image");
    form->ImageMouseMove(QPoint(image->plot().width() * 2 / 3, image->plot().height() / 3));
    auto* readout = form->findChild<QLabel*>("Label5");
    ASSERT_TRUE(readout->isVisible());
    EXPECT_TRUE(readout->text().contains(QStringLiteral("RSI(14): ")));
    EXPECT_TRUE(readout->text().contains(QStringLiteral("MACD(12; 26; 9): ")));
    // With every line defined at this point, the read-out holds no en dash.
    EXPECT_FALSE(readout->text().contains(QStringLiteral("–")));
    const QString shots = qEnvironmentVariable("TARVELIO_SCREENSHOTS");
    // The picture is saved only when TARVELIO_SCREENSHOTS names a folder, after a 200 ms wait for
    // the window to paint.
    if (!shots.isEmpty()) {
        QTest::qWait(200);
        SaveShot(*form, shots + "/kghm_rsi_macd.png");
    }
    delete form.data();
    platform::setNow(std::nullopt);
}
