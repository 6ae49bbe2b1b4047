// The main window's commands that open other programs and windows, against the local market
// server: the hand-over to the updater and the charts of the selected rows.
#include "MarketServer.h"
#include "TestSupport.h"
#include "WidgetSupport.h"
#include "app/FormMain.h"
#include "chart/Chart.h"
#include "data/DataBase.h"
#include "feed/UpdateCheck.h"
#include "history/PerformanceWindow.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "ui/FormBackups.h"
#include "ui/ListView.h"
#include "ui/TableView.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// Points a host variable at a server for the lifetime of the object.
class HostScope {
public:
    // Keeps the variable's current value before overwriting it, so the destructor puts it back and
    // the tests that follow see the host they started with.
    HostScope(const char* name, const QString& value) : FName(name), FOld(qgetenv(name)) {
        qputenv(name, value.toUtf8());
    }
    ~HostScope() { qputenv(FName, FOld); }

private:
    // The pointer is kept as handed in; every caller passes a string literal, which outlives the
    // object.
    const char* FName;
    QByteArray FOld;
};

// Each test gets fresh temporary folders, recorders of the messages shown and targets opened, and
// a ProgramState; the window is built only by open() or openWithALot(), after the test has started
// its server and set its data.
class MainCommands : public ::testing::Test {
protected:
    // A build with the publisher's key offers updating; the test build has none of its own.
    void SetUp() override { feed::setBuildUpdateKey(QByteArray(64, 'a')); }
    // The window goes first, while the test key is still set; only then is the key cleared, so the
    // next test starts from what SetUp gives it.
    void TearDown() override {
        form.reset();
        feed::setBuildUpdateKey(std::nullopt);
    }
    // The window is built on the fixture's state, then the test waits for any refresh that
    // creating it started, so each test begins with the window idle.
    void open() {
        form = std::make_unique<TFormMain>(state);
        form->FormCreate(false);
        settle();
    }
    // Polls Busy() for up to 10 s; a timeout is reported as a failure, but the test goes on
    // because this is an EXPECT and not an ASSERT.
    void settle() {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !form->Busy(); }, 10000));
    }
    // The settings file the window reads and writes, inside the temporary profile folder.
    QString ini() const { return QDir(folders.profile()).filePath(QStringLiteral("tarvset.ini")); }
    // The window over a market server, with 100 KGHM bought into the first portfolio.
    void openWithALot() {
        // Load comes before Buy so the database and its first portfolio exist to buy into; 100 ×
        // 10 gives 1000 of value, and 1000 + 2.5 commission gives the 1002.5 paid.
        state.Load();
        state.DataBase().Buy(QStringLiteral("KGHM"), QStringLiteral("Mój pierwszy portfel"),
                             QStringLiteral("WIG20"), QStringLiteral("2024-03-01 10:00:00"), 100,
                             10, 1002.5, 2.5);
        state.Net = false;
        open();
    }

    // Declared before form, so the members are destroyed after it: the window never outlives the
    // state it was built on.
    TempFolders folders;
    MessageRecorder messages;
    OpenRecorder opened;
    ProgramState state;
    std::unique_ptr<TFormMain> form;
};

// Every command of the menus, popups and tray is one action under one name, and one
// shortcut starts one command.
TEST_F(MainCommands, EachCommandHasOneNameAndEachShortcutOneCommand) {
    // Actions that are separators, open a submenu or have no object name are skipped; the rest are
    // counted by name, and each non-empty shortcut is recorded against the first action that had
    // it.
    open();
    QMap<QString, int> names;
    QMap<QString, QString> shortcuts;
    // findChildren searches recursively, so actions owned by the menus and popups under the window
    // are included too.
    for (QAction* a : form->findChildren<QAction*>()) {
        if (a->isSeparator() || a->menu() || a->objectName().isEmpty())
            continue;
        ++names[a->objectName()];
        if (a->shortcut().isEmpty())
            continue;
        const QString key = a->shortcut().toString();
        EXPECT_FALSE(shortcuts.contains(key))
            << key.toStdString() << ": " << shortcuts.value(key).toStdString() << " and "
            << a->objectName().toStdString();
        shortcuts[key] = a->objectName();
    }
    // A name counted twice would mean two QAction objects under one name, which is what the popups
    // must avoid by sharing the menus' actions.
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    // The popups and the tray reuse the menus' actions rather than copies.
    EXPECT_TRUE(form->PopupMenu1->actions().contains(form->action("Kupudziay1")));
    EXPECT_TRUE(form->PopupMenu2->actions().contains(form->action("Odwie1")));
    EXPECT_EQ(shortcuts.value("Ctrl+P"), "Ustawienia1");
    EXPECT_EQ(shortcuts.value("F5"), "Odwie1");
}

TEST_F(MainCommands, AgreeingToANewerVersionStartsTheUpdaterAndWritesNoSettings) {
    // The server is told to offer version 5.9.2015, so the check finds a newer version to propose.
    MarketServer server(QStringLiteral("2024-03-15 12:00:00"), 7,
                        {QStringLiteral("--update-version"), QStringLiteral("5.9.2015")});
    ASSERT_TRUE(server.started());
    // The updater looks for its host in this variable; the scope points it at the local server
    // until the test ends.
    HostScope update("TARVELIO_UPDATE_HOST", server.address());
    open();
    form->show();
    form->action(QStringLiteral("Aktualizacjaprogramu1"))->trigger();
    // No answer is queued before triggering, so the question gets the recorder's default answer,
    // which this test relies on to agree; the hand-over is seen as a target opened.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.targets.isEmpty(); }, 10000));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].title, QStringLiteral("Aktualizacja programu"));
    EXPECT_TRUE(opened.targets.first().endsWith(QStringLiteral("/aktualizacja")))
        << opened.targets.first().toStdString();
    // After the hand-over the window hides itself and clears Net.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, 5000));
    EXPECT_FALSE(state.Net);
    // The window is destroyed before the settings file is read, so whatever its shutdown would
    // write is already on disk.
    form.reset();
    // The shutdown of the hand-over wrote no settings.
    EXPECT_FALSE(platform::IniFile(ini()).ValueExists(QStringLiteral("Interface"),
                                                      QStringLiteral("TabSet")));
}

TEST_F(MainCommands, RefusingTheUpdateKeepsTheProgramRunning) {
    MarketServer server(QStringLiteral("2024-03-15 12:00:00"), 7,
                        {QStringLiteral("--update-version"), QStringLiteral("5.9.2015")});
    ASSERT_TRUE(server.started());
    HostScope update("TARVELIO_UPDATE_HOST", server.address());
    open();
    form->show();
    // The refusal is queued before the trigger because the question is asked while the command
    // runs.
    messages.answerNext(platform::Answer::No);
    form->action(QStringLiteral("Aktualizacjaprogramu1"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.shown().empty(); }, 10000));
    EXPECT_TRUE(opened.targets.isEmpty());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(state.Net);
}

TEST_F(MainCommands, ABuildWithoutTheKeyOffersNoUpdateAndChecksNothing) {
    MarketServer server(QStringLiteral("2024-03-15 12:00:00"), 7,
                        {QStringLiteral("--update-version"), QStringLiteral("5.9.2015")});
    ASSERT_TRUE(server.started());
    HostScope update("TARVELIO_UPDATE_HOST", server.address());
    // An empty key replaces the one SetUp set; it must be in place before open() so the window
    // builds its command without updating.
    feed::setBuildUpdateKey(QByteArray());
    open();
    // Hint off keeps the tip of the day from delaying the timed check; Update on makes the check
    // run at all.
    state.Settings.Hint = false;
    state.Settings.Update = true;
    form->show();
    QAction* command = form->action(QStringLiteral("Aktualizacjaprogramu1"));
    EXPECT_FALSE(command->isEnabled());
    EXPECT_EQ(command->statusTip(), QStringLiteral("Ta kopia programu została zbudowana bez "
                                                   "klucza aktualizacji i nie może się "
                                                   "aktualizować."));
    // A disabled QAction ignores trigger(), so nothing may be asked or opened here.
    command->trigger();
    // The timed check fires and asks nothing: a newer version is there, but not offered.
    form->FormActivate();
    ASSERT_TRUE(form->TimerUpDate->isActive());
    // Restarting the timer with 1 ms makes it fire well within the 1.5 s wait instead of after its
    // usual interval.
    form->TimerUpDate->start(1);
    QTest::qWait(1500);
    EXPECT_FALSE(form->TimerUpDate->isActive()); // it fired
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_TRUE(opened.targets.isEmpty());
}

// The timed check starts only when the tip of the day has closed, so that its question never
// lands on the tip.
TEST_F(MainCommands, TheTimedUpdateQuestionComesAfterTheTipOfTheDay) {
    MarketServer server(QStringLiteral("2024-03-15 12:00:00"), 7,
                        {QStringLiteral("--update-version"), QStringLiteral("5.9.2015")});
    ASSERT_TRUE(server.started());
    HostScope update("TARVELIO_UPDATE_HOST", server.address());
    open();
    // With Hint on, the first activation shows the tip and must leave TimerUpDate stopped until
    // the tip closes.
    state.Settings.Hint = true;
    state.Settings.Update = true;
    form->show();
    form->FormActivate();
    QWidget* tip = form->findChild<QWidget*>(QStringLiteral("FormHint"));
    ASSERT_TRUE(tip && tip->isVisible());
    EXPECT_FALSE(form->TimerUpDate->isActive());
    QTest::qWait(2500); // longer than the timer's 2000 ms
    EXPECT_TRUE(messages.shown().empty());
    // The refusal is queued before closing the tip, because closing it starts the timer whose
    // check asks the question.
    messages.answerNext(platform::Answer::No);
    tip->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.shown().empty(); }, 10000));
    EXPECT_EQ(messages.shown()[0].title, QStringLiteral("Aktualizacja programu"));
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("Dostępna jest nowsza wersja programu.\n\r"
                                                       "Czy chcesz zaktualizować program?"));
    // The tip must be gone altogether, not just hidden, when the question appears.
    EXPECT_TRUE(form->findChildren<QWidget*>(QStringLiteral("FormHint")).isEmpty());
    EXPECT_TRUE(opened.targets.isEmpty());
}

TEST_F(MainCommands, ChartsOpenForTheSelectedCompanyIndexAndLot) {
    MarketServer server;
    ASSERT_TRUE(server.started());
    openWithALot();
    // View 1 lists the WIG20 companies, where the lot bought in openWithALot is shown.
    form->WIG20Click(1);
    settle();
    // Collects the visible top-level chart windows, so a chart that was closed does not count.
    auto charts = [] {
        QList<TFormChart*> list;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* chart = qobject_cast<TFormChart*>(w); chart && chart->isVisible())
                list << chart;
        return list;
    };
    // Column 19 holds a lot's identifier; the last row with one is taken as the lot's row.
    int lotRow = -1;
    for (int i = 0; i < form->ListView->rowCount(); ++i)
        if (!form->ListView->cell(i, 19).isEmpty())
            lotRow = i;
    ASSERT_GE(lotRow, 0);
    form->ListView->selectRow(lotRow);
    // ToolButton5 is the chart button of the company list; with the lot's row selected it opens
    // the company's chart.
    form->button(QStringLiteral("ToolButton5"))->click();
    ASSERT_EQ(charts().size(), 1);
    EXPECT_TRUE(charts().first()->windowTitle().contains(QStringLiteral("KGHM")))
        << charts().first()->windowTitle().toStdString();
    form->action(QStringLiteral("Przebieginwestycji1"))->trigger();
    EXPECT_EQ(charts().size(), 2); // modeless: both stay open

    // View 0 is the index list, shown in ListView1, whose chart command opens an index chart as
    // the third window.
    form->WIG20Click(0);
    settle();
    ASSERT_GT(form->ListView1->rowCount(), 0);
    form->ListView1->selectRow(0);
    form->action(QStringLiteral("Pokawykreszaznaczonegoindeksu1"))->trigger();
    ASSERT_EQ(charts().size(), 3);
    // The charts are closed so that later tests start without them among the top-level widgets.
    for (TFormChart* chart : charts())
        chart->close();
}

TEST_F(MainCommands, TheTransactionsMenuOpensThePortfolioResults) {
    MarketServer server;
    ASSERT_TRUE(server.started());
    open();
    QString shown;
    // A zero-time single shot queued before the trigger runs inside the modal window's own event
    // loop: it reads the title and closes the window, so trigger() can return.
    QTimer::singleShot(0, [&] {
        if (auto* results = qobject_cast<TFormPerformance*>(QApplication::activeModalWidget())) {
            shown = results->windowTitle();
            results->close();
        }
    });
    form->action(QStringLiteral("Wynikiportfela1"))->trigger();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Wyniki portfela"))) << shown.toStdString();
}

TEST_F(MainCommands, TheTipOfTheDayShowsAtTheFirstActivationWithoutHoldingTheProgramUp) {
    MarketServer server;
    ASSERT_TRUE(server.started());
    open();
    form->show();
    QApplication::setActiveWindow(form.get());
    // The tip is polled for because it shows on the activation, which arrives through the event
    // loop.
    QWidget* tip = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            tip = form->findChild<QWidget*>(QStringLiteral("FormHint"));
            return tip && tip->isVisible();
        },
        5000));
    EXPECT_FALSE(tip->isModal());
    // The program goes on meanwhile: a refresh runs and ends.
    form->TimerTimer();
    settle();
    EXPECT_TRUE(tip->isVisible());
}

// While a modal dialog is open (also with its drop-down list open), no shortcut, toolbar
// mnemonic or tray entry of the main window does anything: no window, no question, no trade, no
// refresh.
TEST_F(MainCommands, NoCommandRunsWhileAModalDialogIsOpen) {
    MarketServer server;
    ASSERT_TRUE(server.started());
    openWithALot();
    form->show();
    // View 14 shows the portfolio's holdings, so the lot row is there to select and trade from.
    form->WIG20Click(14);
    settle();
    ASSERT_GT(form->ListView->rowCount(), 0);
    form->ListView->selectRow(0);

    // An application-modal dialog parented to the window, holding a combo box with the focus,
    // stands for any dialog the program shows.
    QDialog dialog(form.get());
    dialog.setWindowModality(Qt::ApplicationModal);
    auto* list = new QComboBox(&dialog);
    list->addItems({QStringLiteral("A"), QStringLiteral("B")});
    dialog.show();
    list->setFocus();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    // A byte copy of the transactions file taken now; every check compares against it to prove
    // that no trade was recorded.
    const QByteArray records =
        readFile(QDir(folders.data()).filePath(QString::fromLatin1(TDataBase::TransactionsFile)));
    const QWidgetList before = QApplication::topLevelWidgets();
    // A command that wrongly opens a dialog of its own over it is recorded and closed, so the
    // test fails instead of waiting for an answer.
    QStringList intruders;
    // Every 20 ms the watchdog looks for a modal window other than the test's dialog; it records
    // its class and closes it, so a test that would otherwise wait for an answer fails instead.
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        QWidget* top = QApplication::activeModalWidget();
        if (top && top != &dialog) {
            intruders << QString::fromLatin1(top->metaObject()->className());
            top->close();
        }
    });
    watchdog.start(20);
    // After processing pending events, each command must have shown no message, opened no target,
    // started no refresh and left the transactions file unchanged; the only new visible top-level
    // widget allowed is the combo box's drop-down container.
    auto unchanged = [&](const QString& what) {
        QApplication::processEvents();
        EXPECT_TRUE(messages.shown().empty()) << what.toStdString();
        EXPECT_TRUE(opened.targets.isEmpty()) << what.toStdString();
        EXPECT_FALSE(form->Busy()) << what.toStdString();
        EXPECT_EQ(
            readFile(
                QDir(folders.data()).filePath(QString::fromLatin1(TDataBase::TransactionsFile))),
            records)
            << what.toStdString();
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_TRUE(before.contains(w) || !w->isVisible() ||
                        w->inherits("QComboBoxPrivateContainer"))
                << what.toStdString() << ": " << w->metaObject()->className();
    };
    // The pass runs twice, first with the drop-down closed, then with it open, because the open
    // list takes the keys in its own way.
    for (const bool dropped : {false, true}) {
        if (dropped)
            list->showPopup();
        for (QAction* a : form->findChildren<QAction*>()) {
            if (a->shortcut().isEmpty() || a->objectName().isEmpty())
                continue;
            // The key sequence goes to whatever has the focus, falling back to the combo box when
            // nothing does.
            QTest::keySequence(QApplication::focusWidget() ? QApplication::focusWidget() : list,
                               a->shortcut());
            unchanged(a->objectName() + QLatin1Char(' ') + a->shortcut().toString());
            // Triggering the action directly covers the ways a command starts without its
            // shortcut, such as the tray menu.
            a->trigger(); // from the tray menu or any other way
            unchanged(a->objectName());
        }
        // Tool buttons with a shortcut, the mnemonic of their text, are pressed both by the key
        // and by a click.
        for (QToolButton* b : form->findChildren<QToolButton*>()) {
            if (b->shortcut().isEmpty())
                continue;
            QTest::keySequence(QApplication::focusWidget() ? QApplication::focusWidget() : list,
                               b->shortcut());
            b->click();
            unchanged(b->objectName());
        }
    }
    EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
    EXPECT_TRUE(intruders.isEmpty()) << intruders.join(QLatin1Char(' ')).toStdString();
}

// "&Plik" > "Przywróć kopię...": the list of copies with their day and counts, a damaged copy
// that cannot be chosen, "Nie" that keeps everything, and the chosen copy restored and shown.
TEST_F(MainCommands, RestoringACopyFromTheListReloadsTheProgram) {
    // The clock is moved day by day so each change lands on a day of its own: copies are kept per
    // day and named after it.
    const auto day = [](int d) { return QDateTime(QDate(2026, 12, d), QTime(10, 0)); };
    platform::setNow(day(10));
    state.Load(); // "Mój pierwszy portfel"
    platform::setNow(day(11));
    state.DataBase().AddWallet(QStringLiteral("Druga"), 100);
    platform::setNow(day(12));
    state.DataBase().Buy(QStringLiteral("KGHM"), QStringLiteral("Druga"), QStringLiteral("WIG20"),
                         QStringLiteral("2026-12-12 10:00:00"), 10, 5, 52, 2);
    platform::setNow(day(13));
    state.DataBase().AddWallet(QStringLiteral("Trzecia"), 100);
    // The copies hold each day's state before its first change; the oldest is then damaged.
    const QString copies = QDir(folders.data()).filePath(QStringLiteral("kopie"));
    // The 2026-12-11 copy's transakcje.dat is overwritten with three bytes so that copy reads as
    // damaged.
    writeFile(QDir(copies).filePath(QStringLiteral("2026-12-11/transakcje.dat")), "cut");
    // The 2026-12-12 copy's portfele.dat, kept to compare byte for byte with the data file after
    // that copy is restored.
    const QByteArray copied =
        readFile(QDir(copies).filePath(QStringLiteral("2026-12-12/portfele.dat")));
    state.Net = false;
    open();

    QAction* command = form->action(QStringLiteral("Przywrkopi1"));
    ASSERT_TRUE(command);
    EXPECT_EQ(command->text(), QStringLiteral("Przywróć &kopię..."));
    const QList<QAction*> fileMenu = form->findChild<QMenu*>(QStringLiteral("Plik1"))->actions();
    // The command must sit right after Odczytdanych1 in the "Plik1" menu, hence an index above
    // zero and the action before it.
    ASSERT_GT(fileMenu.indexOf(command), 0);
    EXPECT_EQ(fileMenu[fileMenu.indexOf(command) - 1],
              form->action(QStringLiteral("Odczytdanych1")));

    // Queues a zero-time single shot that finds the modal TFormBackups, runs the check on it, then
    // clicks Button2 to close it if still open; seen stays false when no such window appeared.
    const auto withWindow = [&](const std::function<void(TFormBackups&)>& check) {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* window = qobject_cast<TFormBackups*>(QApplication::activeModalWidget());
            if (!window)
                return;
            seen = true;
            check(*window);
            if (window->isVisible())
                window->Button2->click();
        });
        command->trigger();
        EXPECT_TRUE(seen);
    };
    messages.clear();
    withWindow([&](TFormBackups& window) {
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Przywróć kopię"));
        // Newest first: the 2026-12-13 copy holds the state before Trzecia was added (2
        // portfolios, 1 transaction, 1 lot), the 2026-12-12 copy the state before the purchase (2
        // portfolios, none of the others), and the damaged copy shows no counts.
        EXPECT_EQ(ColumnTexts(window.ListView, TFormBackups::Day),
                  (QStringList{"2026-12-13", "2026-12-12", "2026-12-11 – uszkodzona"}));
        EXPECT_EQ(ColumnTexts(window.ListView, TFormBackups::Wallets), (QStringList{"2", "2", ""}));
        EXPECT_EQ(ColumnTexts(window.ListView, TFormBackups::Transactions),
                  (QStringList{"1", "0", ""}));
        EXPECT_EQ(ColumnTexts(window.ListView, TFormBackups::Lots), (QStringList{"1", "0", ""}));
        EXPECT_FALSE(window.Label2->isVisible());
        // The newest is chosen at first; a damaged copy cannot be.
        EXPECT_TRUE(window.Button1->isEnabled());
        window.ListView->topLevelItem(2)->setSelected(true);
        window.ListView->setCurrentItem(window.ListView->topLevelItem(2));
        // Selecting the damaged copy disables Button1, so it cannot be restored.
        EXPECT_FALSE(window.Button1->isEnabled());
        // "Nie" keeps the data and the window.
        window.ListView->setCurrentItem(window.ListView->topLevelItem(1));
        ASSERT_TRUE(window.Button1->isEnabled());
        messages.answerNext(platform::Answer::No);
        window.Button1->click();
        EXPECT_TRUE(window.isVisible());
        ASSERT_EQ(messages.shown().size(), 1u);
        // The restore question defaults to "No", so a plain Enter keeps the data; the database
        // still has three portfolios afterwards.
        EXPECT_EQ(messages.shown()[0].defaultButton, platform::Answer::No);
        EXPECT_EQ(state.DataBase().GetWalletCount(), 3);
    });
    withWindow([&](TFormBackups& window) {
        window.ListView->setCurrentItem(window.ListView->topLevelItem(1));
        messages.clear();
        // No refusal is queued, so the question gets the recorder's default answer, which here
        // agrees to the restore.
        window.Button1->click(); // "Tak"
        EXPECT_FALSE(window.isVisible());
    });
    EXPECT_EQ(messages.texts().last(), "Dane z kopii z dnia 2026-12-12 zostały przywrócone.");
    // After restoring the 2026-12-12 copy: two portfolios, no lots, and portfele.dat identical to
    // the copy's file.
    EXPECT_EQ(state.DataBase().GetWalletCount(), 2);
    EXPECT_EQ(state.DataBase().GetCount(), 0);
    EXPECT_EQ(readFile(QDir(folders.data()).filePath(QStringLiteral("portfele.dat"))), copied);
    // The state that was replaced became the newest copy.
    withWindow([&](TFormBackups& window) {
        // The clock still reads day 13, so the state that was replaced becomes a second copy of
        // that day, marked "(2)", with its three portfolios.
        EXPECT_EQ(ColumnTexts(window.ListView, TFormBackups::Day).first(), "2026-12-13 (2)");
        EXPECT_EQ(ColumnTexts(window.ListView, TFormBackups::Wallets).first(), "3");
    });
    // The clock goes back to real time for the tests that follow.
    platform::setNow(std::nullopt);
}

} // namespace
