#include "TestSupport.h"
#include "app/FormMain.h"
#include "data/DataBase.h"
#include "platform/IniFile.h"
#include "ui/TableView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QThread>
#include <QToolBar>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace testing_support;

namespace {

struct StartupTest : ::testing::Test {
    StartupTest() {
        // Nothing listens here: refreshes fail at once instead of reaching any network.
        qputenv("TARVELIO_QUOTE_HOST", "http://127.0.0.1:1");
    }
    QString data(const char* name) const { return QDir(folders.data()).filePath(name); }
    QString ini() const { return QDir(folders.profile()).filePath("tarvset.ini"); }
    // The real program, started by a test, on the offscreen platform with the test's folders.
    void useFolders(QProcess& program) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("TARVELIO_PROFILE_DIR", folders.profile());
        env.insert("TARVELIO_DATA_DIR", folders.data());
        program.setProcessEnvironment(env);
    }

    TempFolders folders;
    MessageRecorder messages;
};

TEST_F(StartupTest, FirstStartWithNoFiles) {
    {
        ProgramState state;
        TFormMain form(state);
        form.FormCreate(false);
        ASSERT_EQ(form.State.DataBase().GetWalletCount(), 1);
        EXPECT_EQ(form.State.DataBase().GetWallet(1).Name, QStringLiteral("Mój pierwszy portfel"));
        EXPECT_DOUBLE_EQ(form.State.DataBase().GetWallet(1).Capital, 50000);
        EXPECT_EQ(form.Index, 4);
        EXPECT_DOUBLE_EQ(form.State.Tax(), 0.25);
        EXPECT_DOUBLE_EQ(form.State.MinTax(), 2.5);
        EXPECT_EQ(form.Timer->interval(), 300000);
        // The first start: wide enough for every column, in the middle of the screen.
        const QRect screen = QApplication::primaryScreen()->availableGeometry();
        EXPECT_EQ(form.height(), 700);
        EXPECT_GT(form.width(), form.ListView->header()->length());
        EXPECT_EQ(form.geometry().center(), screen.center());
        EXPECT_TRUE(form.State.Net);
        ASSERT_EQ(form.ComboBox->count(), 2);
        EXPECT_EQ(form.ComboBox->itemText(0), QStringLiteral("Moje wszystkie inwestycje"));
        EXPECT_EQ(form.ComboBox->currentIndex(), 1);
        EXPECT_EQ(form.button("ToolButton2")->text(), QStringLiteral("&Zakup\nakcji"));
        // Default widths, grown where the fonts in use need more.
        EXPECT_GE(form.ListView->columnWidthOrZero(0), 120);
        EXPECT_EQ(form.ListView->columnWidthOrZero(1), 0);
        EXPECT_GE(form.ListView1->columnWidthOrZero(6), 90);
    }
    EXPECT_EQ(readFile(data("portfele.dat")).size(), 272);
    EXPECT_TRUE(QFile::exists(data("inwestycje.dat")));
    EXPECT_TRUE(QFile::exists(data("transakcje.dat")));
    platform::IniFile settings(ini());
    EXPECT_EQ(settings.ReadInteger("Interface", "TabSet", -1), 4);
    EXPECT_EQ(settings.ReadInteger("Program", "Version", -1), 8);
    EXPECT_EQ(settings.ReadInteger("Parametrs", "Wallet", -1), 1);
    EXPECT_GE(settings.ReadInteger("Interface", "Column20", -1), 150);
}

TEST_F(StartupTest, ShutdownWithoutNetWritesNoSettingsButTheRecordFiles) {
    {
        ProgramState state;
        TFormMain form(state);
        form.FormCreate(false);
        QFile::remove(ini());
        QFile::remove(data("portfele.dat"));
        form.State.Net = false; // as the update hand-over does
    }
    EXPECT_FALSE(QFile::exists(ini()));
    EXPECT_EQ(readFile(data("portfele.dat")).size(), 272);
}

TEST_F(StartupTest, ReinitialisationLoadsTheRecordFilesAsTheyNowAre) {
    ProgramState state;
    TFormMain form(state);
    form.FormCreate(false);
    QTimer* timer = form.Timer;
    {
        TDataBase other(folders.data()); // as an import would leave the files
        other.AddWallet(QStringLiteral("Drugi"), 10);
        other.AddWallet(QString(), 10); // a portfolio without a name is not offered
    }
    form.FormCreate(false);
    EXPECT_EQ(form.State.DataBase().GetWalletCount(), 3);
    EXPECT_EQ(form.ComboBox->count(), 3);
    EXPECT_EQ(form.ComboBox->itemText(2), QStringLiteral("Drugi"));
    EXPECT_EQ(form.Timer, timer);
    EXPECT_TRUE(form.Timer->isActive());
}

TEST_F(StartupTest, SavedSettingsAreRestored) {
    {
        platform::IniFile settings(ini());
        settings.WriteInteger("Interface", "Width", 900);
        settings.WriteInteger("Interface", "Column1", 33);
        settings.WriteString("Parametrs", "Tax", "0,39");
        settings.WriteInteger("Parametrs", "Frequency", 60000);
        settings.WriteInteger("Parametrs", "Wallet", 7); // beyond the chooser: nothing selected
    }
    ProgramState state;
    TFormMain form(state);
    form.FormCreate(false);
    EXPECT_EQ(form.width(), 900);
    EXPECT_EQ(form.ListView->columnWidthOrZero(1), 33);
    EXPECT_DOUBLE_EQ(form.State.Tax(), 0.39);
    EXPECT_EQ(form.Timer->interval(), 60000);
    EXPECT_EQ(form.ComboBox->currentIndex(), -1);
}

// The window comes back where it was left, start after start, also where a frame is drawn
// around it; a re-initialisation puts it where the settings say; a place no screen shows is
// brought onto the screen.
TEST_F(StartupTest, WindowPlaceRoundTripsThroughTheSettings) {
    const auto shown = [](TFormMain& form) {
        form.FormCreate(false);
        form.show();
        return QTest::qWaitForWindowExposed(&form);
    };
    const QRect left(120, 90, 900, 600);
    {
        ProgramState state;
        TFormMain form(state);
        ASSERT_TRUE(shown(form));
        form.setGeometry(left); // where the user put it
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.geometry() == left; }, 3000));
        form.FormDestroy();
    }
    for (int start = 1; start <= 3; ++start) {
        ProgramState state;
        TFormMain form(state);
        ASSERT_TRUE(shown(form));
        // A window manager places the window after it is shown: wait for that, then compare.
        QTest::qWait(200);
        (void)QTest::qWaitFor([&] { return form.geometry() == left; }, 2000);
        EXPECT_EQ(form.geometry(), left) << "start " << start;
        EXPECT_NE(form.frameGeometry().topLeft(), form.geometry().topLeft()) << "no frame";
        form.FormDestroy();
    }

    {
        // A running window, after its first activation (no tip, no update check here).
        platform::IniFile settings(ini());
        settings.WriteInteger("Parametrs", "Hint", 0);
        settings.WriteInteger("Program", "Update", 0);
    }
    ProgramState state;
    TFormMain form(state);
    ASSERT_TRUE(shown(form));
    form.FormActivate();
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    for (const QRect& stored : {QRect(200, 150, 700, 500), QRect(-9000, 40000, 700, 500)}) {
        {
            platform::IniFile settings(ini());
            settings.WriteInteger("Interface", "Left", stored.x());
            settings.WriteInteger("Interface", "Top", stored.y());
            settings.WriteInteger("Interface", "Width", stored.width());
            settings.WriteInteger("Interface", "Height", stored.height());
        }
        form.FormCreate(false); // as after an import
        (void)QTest::qWaitFor([&] { return form.geometry() == stored; }, 2000);
        if (screen.contains(stored)) {
            EXPECT_EQ(form.geometry(), stored);
        } else {
            EXPECT_EQ(form.size(), stored.size());
            EXPECT_TRUE(screen.contains(form.geometry()))
                << form.geometry().x() << "," << form.geometry().y();
        }
    }
    form.FormDestroy();
}

// The first start opens the window whole on the screen, its frame included, wide enough for
// every column of the lists where the screen allows; a window left maximised comes back so.
TEST_F(StartupTest, WindowPlaceAtTheFirstStartAndMaximised) {
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    {
        ProgramState state;
        TFormMain form(state);
        form.FormCreate(false);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        QTest::qWait(200); // the window manager's frame, and the move that keeps it on screen
        (void)QTest::qWaitFor([&] { return screen.contains(form.frameGeometry()); }, 2000);
        EXPECT_TRUE(screen.contains(form.frameGeometry()))
            << form.frameGeometry().x() << "," << form.frameGeometry().y();
        const int columns = form.ListView->header()->length();
        EXPECT_GE(form.ListView->viewport()->width(), std::min(columns, screen.width() - 100));
        form.showMaximized();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.isMaximized(); }, 3000));
        form.FormDestroy();
    }
    ProgramState state;
    TFormMain form(state);
    form.FormCreate(false);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.isMaximized(); }, 3000));
    form.FormDestroy();
}

// A theme changes the look only: no empty strip between the menu and the tool bar, in any theme.
TEST_F(StartupTest, ThemesChangeTheStyleAndLeaveNoEmptyStrip) {
    ProgramState state;
    TFormMain form(state);
    form.FormCreate(false);
    form.show();
    const QString plain = QApplication::style()->name();
    for (int theme : {3, 0, 9, -1, 8}) {
        form.SetTheme(theme);
        const bool named = theme >= 1 && theme <= 8;
        for (QToolBar* bar : form.findChildren<QToolBar*>())
            EXPECT_TRUE(bar->isHidden() || !bar->actions().isEmpty())
                << theme << " " << bar->objectName().toStdString();
        const QToolBar* tools = form.findChild<QToolBar*>("ToolBar1");
        ASSERT_NE(tools, nullptr);
        EXPECT_LE(tools->y(), form.menuBar()->height() + 2) << theme;
        EXPECT_EQ(QApplication::style()->name().toLower() == "fusion", named || plain == "fusion")
            << theme;
    }
    form.SetTheme(0);
}

// The real program, started with empty folders and ended by SIGTERM, writes its files as on a
// normal close.
TEST_F(StartupTest, ProgramEndsCleanlyOnSigterm) {
    QProcess program;
    useFolders(program);
    program.start(QStringLiteral(TARVELIO_BIN), {});
    ASSERT_TRUE(program.waitForStarted());
    // Wait for the first start to write the default portfolio, then end the program.
    for (int i = 0; i < 100 && readFile(data("portfele.dat")).size() != 272; ++i)
        QThread::msleep(50);
    QThread::msleep(300);
    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    const QByteArray wallets = readFile(data("portfele.dat"));
    ASSERT_EQ(wallets.size(), 272);
    EXPECT_EQ(wallets.left(21), QByteArray("\x14M\xF3j pierwszy portfel"));
    EXPECT_EQ(readFile(data("inwestycje.dat")).size(), 0);
    EXPECT_TRUE(QFile::exists(data("inwestycje.dat")));
    EXPECT_EQ(readFile(data("transakcje.dat")).size(), 0);
    EXPECT_TRUE(QFile::exists(data("transakcje.dat")));

    platform::IniFile settings(ini());
    const char* keys[][2] = {
        {"Parametrs", "Tax"},           {"Parametrs", "MinTax"},    {"Parametrs", "Frequency"},
        {"Parametrs", "Server"},        {"Parametrs", "Hint"},      {"Parametrs", "Wallet"},
        {"Interface", "Column0"},       {"Interface", "Column20"},  {"Interface", "ColumnIndex0"},
        {"Interface", "ColumnIndex10"}, {"Interface", "Left"},      {"Interface", "Top"},
        {"Interface", "Width"},         {"Interface", "Height"},    {"Interface", "TabSet"},
        {"Interface", "Sort"},          {"Interface", "SortIndex"}, {"Interface", "Direction1"},
        {"Interface", "Direction2"},    {"Interface", "Theme"},     {"Interface", "ToTrayIcon"},
        {"Program", "Update"},          {"Program", "Version"},     {"Printers", "Orientation"}};
    for (const auto& [section, key] : keys)
        EXPECT_TRUE(settings.ValueExists(section, key)) << section << "/" << key;
}

// What stands in place of a record file and is no record file: one message that says so, then
// a read-only session with no portfolio and a status that says it; the file stays as it was and
// no default portfolio is written beside it, at the start or at the end.
TEST_F(StartupTest, ARefusedRecordFileIsToldOnceAndTheSessionRunsReadOnly) {
    struct Case {
        const char* what;
        const char* reason;
        std::function<void(const QString&)> make;
    };
    const Case cases[] = {
        {"FIFO", "nie jest zwykłym plikiem",
         [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p), 0600), 0); }},
        {"/dev/zero", "nie jest zwykłym plikiem",
         [](const QString& p) { ASSERT_TRUE(QFile::link("/dev/zero", p)); }},
        {"folder", "nie jest zwykłym plikiem",
         [](const QString& p) { ASSERT_TRUE(QDir().mkdir(p)); }},
        {"10 GB sparse", "jest za duży",
         [](const QString& p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             ASSERT_TRUE(f.resize(qint64(10) << 30));
         }},
        {"oversized", "jest za duży",
         [](const QString& p) { writeFile(p, QByteArray(4 * 101 * 272 + 272, '\0')); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolders here;
        const QString wallets = QDir(here.data()).filePath("portfele.dat");
        c.make(wallets);
        const QFileInfo before(wallets);
        messages.clear();
        {
            ProgramState state;
            TFormMain form(state);
            form.FormCreate(false);
            ASSERT_EQ(messages.texts().size(), 1) << messages.texts().join('|').toStdString();
            EXPECT_TRUE(messages.texts()[0].contains(QDir::toNativeSeparators(wallets)));
            EXPECT_TRUE(messages.texts()[0].contains(QString::fromUtf8(c.reason)));
            EXPECT_TRUE(messages.texts()[0].contains("tylko do odczytu"));
            EXPECT_EQ(messages.shown()[0].icon, platform::Icon::Error);
            EXPECT_TRUE(form.State.DataBase().readOnly());
            EXPECT_EQ(form.State.DataBase().GetWalletCount(), 0);
            EXPECT_FALSE(form.LOdczyt->isHidden());
            EXPECT_EQ(form.LOdczyt->text(), "Tylko do odczytu: zmiany nie są zapisywane");
        }
        EXPECT_EQ(messages.texts().size(), 1); // nothing more at the end either
        const QFileInfo after(wallets);
        EXPECT_EQ(after.isFile(), before.isFile());
        EXPECT_EQ(after.isSymLink(), before.isSymLink());
        EXPECT_EQ(after.size(), before.size());
        EXPECT_FALSE(QFile::exists(QDir(here.data()).filePath("inwestycje.dat")));
    }

    // Two refused files: still one message, naming both; a start with good files shows no status.
    TempFolders two;
    ASSERT_TRUE(QDir().mkdir(QDir(two.data()).filePath("inwestycje.dat")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(QDir(two.data()).filePath("portfele.dat")), 0600), 0);
    messages.clear();
    {
        ProgramState state;
        TFormMain form(state);
        form.FormCreate(false);
        ASSERT_EQ(messages.texts().size(), 1);
        EXPECT_TRUE(messages.texts()[0].contains("inwestycje.dat"));
        EXPECT_TRUE(messages.texts()[0].contains("portfele.dat"));
    }
    TempFolders good;
    ProgramState state;
    TFormMain form(state);
    form.FormCreate(false);
    EXPECT_TRUE(form.LOdczyt->isHidden());
}

// What a save of tarvset.ini killed before its rename left is removed at the next start; a file
// of another name, or one a running save holds, is not.
TEST_F(StartupTest, StrayTemporaryFilesOfTheSettingsAreRemovedAtStart) {
    const QString stray = ini() + ".aB3xY9";
    const QString other = ini() + ".bak";
    const QString held = ini() + ".Held01";
    writeFile(stray, "[Interface]\nTabSet=2\n");
    writeFile(other, "keep");
    writeFile(held, "a save still running");
    QFile holder(held);
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite));
    ASSERT_EQ(::flock(holder.handle(), LOCK_EX), 0);
    {
        ProgramState state;
        TFormMain form(state);
        form.FormCreate(false);
    }
    EXPECT_FALSE(QFile::exists(stray));
    EXPECT_TRUE(QFile::exists(other));
    EXPECT_TRUE(QFile::exists(held));
    EXPECT_TRUE(QFileInfo(ini()).isFile());
    QStringList left = QDir(folders.profile()).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    EXPECT_EQ(left, (QStringList{"tarvset.ini", "tarvset.ini.Held01", "tarvset.ini.bak"}));
}

// Whether the process has its SIGTERM handler in place (its caught-signals mask says so).
bool CatchesSigterm(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

// Ended by SIGTERM while tarvset.ini cannot be saved (a file size limit): no box waits for an
// answer; the failure is written to standard error and the program ends.
TEST_F(StartupTest, SigtermWithTheSettingsUnsavableEndsAtOnceAndSaysWhy) {
    {
        TDataBase db(folders.data()); // the start has nothing to write
        db.AddWallet(QStringLiteral("Portfel"), 1000);
    }
    QProcess program;
    useFolders(program);
    program.setChildProcessModifier([] {
        // The lock file and one portfolio fit, the settings file does not.
        const rlimit limit{300, 300};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    program.start(QStringLiteral(TARVELIO_BIN), {});
    ASSERT_TRUE(program.waitForStarted());
    for (int i = 0; i < 200 && !CatchesSigterm(program.processId()); ++i)
        QThread::msleep(25);
    ASSERT_TRUE(CatchesSigterm(program.processId()));
    QThread::msleep(500); // into its event loop (or the box of the failed first refresh)
    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(5000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    const QString err = QString::fromUtf8(program.readAllStandardError());
    EXPECT_TRUE(err.contains("Nie można zapisać ustawień programu w pliku")) << err.toStdString();
    EXPECT_TRUE(err.contains(ini())) << err.toStdString();
}

// "tarvelio --pit38" with a record file refused says so in Polish on standard error and fails,
// instead of printing nothing as if there were no trades.
TEST_F(StartupTest, Pit38FailsLoudlyOnARefusedRecordFile) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(data("transakcje.dat")), 0600), 0);
    QProcess program;
    useFolders(program);
    program.start(QStringLiteral(TARVELIO_BIN), {QStringLiteral("--pit38")});
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(program.exitCode(), 0);
    EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
    const QString err = QString::fromUtf8(program.readAllStandardError());
    EXPECT_TRUE(err.contains("transakcje.dat")) << err.toStdString();
    EXPECT_TRUE(err.contains("nie jest zwykłym plikiem")) << err.toStdString();
    EXPECT_TRUE(QFileInfo(data("transakcje.dat")).exists());
    EXPECT_FALSE(QFileInfo(data("transakcje.dat")).isFile());
}

// A FIFO in place of tarvset.ini and of a record file, and geometry at the ends of int: the start
// neither hangs nor overflows, the user is told, the defaults are used, and neither FIFO is
// replaced by a file at shutdown.
TEST_F(StartupTest, ThingsThatAreNotFilesDoNotHangTheStart) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(ini()), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(data("transakcje.dat")), 0600), 0);
    {
        ProgramState state;
        TFormMain form(state);
        form.FormCreate(false);
        EXPECT_EQ(form.State.DataBase().GetCount(), 0);
        EXPECT_EQ(form.Timer->interval(), 300000);
        EXPECT_EQ(form.height(), 700);
    }
    const QStringList texts = messages.texts();
    EXPECT_EQ(texts.filter("tarvset.ini").size(), 1) << texts.join('|').toStdString();
    EXPECT_EQ(texts.filter("transakcje.dat").size(), 1) << texts.join('|').toStdString();
    EXPECT_TRUE(QFileInfo(ini()).exists());
    EXPECT_FALSE(QFileInfo(ini()).isFile());
    EXPECT_FALSE(QFileInfo(data("transakcje.dat")).isFile());
    EXPECT_FALSE(QFile::exists(data("portfele.dat"))); // nothing of the set is written

    QFile::remove(ini());
    writeFile(ini(), "[Interface]\nLeft=2147483647\nTop=2147483647\nWidth=2147483647\n"
                     "Height=99999999\n[Parametrs]\nFrequency=1\n");
    ProgramState state;
    TFormMain form(state);
    form.FormCreate(false);
    EXPECT_EQ(form.Timer->interval(), 10000);
    EXPECT_LE(form.x(), 1 << 16);
    EXPECT_LE(form.width(), 1 << 16);
}

} // namespace
