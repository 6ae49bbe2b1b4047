// An update killed (SIGKILL) at every step of its switch, one run per step: after each, the next
// start of either program in the folder leaves the whole old or the whole new version, and the
// program starts. The updater and the program run as processes on copies of one installed
// folder; a preloaded library stops the updater just before its K-th rename or unlink there.
#include "FolderSnapshot.h"
#include "MarketServer.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

using testing_support::MarketServer;

namespace {

using Tree = std::map<std::string, std::string>;

// The folder without the updater's lock file (it stays, empty, once an updater has run).
Tree Contents(const QString& folder) {
    Tree entries = Snapshot(folder);
    entries.erase(".aktualizacja.lock");
    return entries;
}

bool Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

bool Copy(const QString& from, const QString& to, const QByteArray& trailer = {}) {
    QDir().mkpath(QFileInfo(to).absolutePath());
    QFile::remove(to);
    if (!QFile::copy(from, to))
        return false;
    QFile file(to);
    return trailer.isEmpty() || (file.open(QIODevice::Append) && file.write(trailer) > 0);
}

struct Ran {
    bool finished = false;
    bool killed = false;
    int code = -1;
    QByteArray out, err;
};

Ran Start(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
          int timeoutMs = 60000) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    Ran ran;
    ran.finished = process.waitForFinished(timeoutMs);
    if (!ran.finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    ran.killed = process.exitStatus() == QProcess::CrashExit;
    ran.code = process.exitCode();
    ran.out = process.readAllStandardOutput();
    ran.err = process.readAllStandardError();
    return ran;
}

class UpdaterKill : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(work.isValid() && fixture.isValid() && update.isValid() && keys.isValid());
        // The installed folder: the real program, the updater, data files and the user's data.
        ASSERT_TRUE(Copy(PROGRAM_UNDER_TEST, fixture.filePath("tarvelio")));
        ASSERT_TRUE(Copy(UPDATER_UNDER_TEST, fixture.filePath("aktualizacja")));
        ASSERT_TRUE(Write(fixture.filePath("dane.txt"), "stare dane, dłuższe niż nowe\n"));
        ASSERT_TRUE(Write(fixture.filePath("pomoc/opis.txt"), "stary opis\n"));
        ASSERT_TRUE(Write(fixture.filePath("portfele.dat"), QByteArray(272, 'W')));
        // What the update before this one replaced: it makes way for this update's.
        ASSERT_TRUE(Write(fixture.filePath("poprzednia-wersja/dane.txt"), "jeszcze starsze\n"));
        // The update: both programs changed (bytes after an executable do not stop it), a data
        // file, a help page and a file in a new folder.
        ASSERT_TRUE(Copy(PROGRAM_UNDER_TEST, update.filePath("tarvelio"), "\nnowa wersja\n"));
        ASSERT_TRUE(Copy(UPDATER_UNDER_TEST, update.filePath("aktualizacja"), "\nnowa\n"));
        ASSERT_TRUE(Write(update.filePath("dane.txt"), "nowe dane\n"));
        ASSERT_TRUE(Write(update.filePath("pomoc/opis.txt"), "nowy opis\n"));
        ASSERT_TRUE(Write(update.filePath("nowe/narzedzia/lista.txt"), "nowy plik\n"));

        const QString keyFile = keys.filePath(QStringLiteral("klucz"));
        const Ran generated =
            Start(MarketServer::binaryPath(), {QStringLiteral("--generate-update-key"), keyFile},
                  QProcessEnvironment::systemEnvironment());
        ASSERT_EQ(generated.code, 0) << generated.err.toStdString();
        publicKey = generated.out.trimmed();
        const Ran published = Start(MarketServer::binaryPath(),
                                    {QStringLiteral("--publish-update"), update.path(),
                                     QStringLiteral("--update-version"), QStringLiteral("5.9.2015"),
                                     QStringLiteral("--update-key"), keyFile},
                                    QProcessEnvironment::systemEnvironment());
        ASSERT_EQ(published.code, 0) << published.err.toStdString();
        oldVersion = Contents(fixture.path());
    }

    QString folder() const { return work.filePath(QStringLiteral("program")); }

    void FreshCopy() {
        QDir(folder()).removeRecursively();
        QProcess copy;
        copy.start(QStringLiteral("cp"), {QStringLiteral("-a"), fixture.path(), folder()});
        ASSERT_TRUE(copy.waitForFinished(60000));
        ASSERT_EQ(copy.exitCode(), 0);
        ASSERT_EQ(Contents(folder()), oldVersion);
    }

    QProcessEnvironment Environment(const QString& host) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("TARVELIO_WEB_HOST"), host);
        env.insert(QStringLiteral("TARVELIO_UPDATE_HOST"), host);
        env.insert(QStringLiteral("TARVELIO_TEST_UPDATE_PUBLIC_KEY"),
                   QString::fromLatin1(publicKey));
        env.remove(QStringLiteral("LD_PRELOAD"));
        return env;
    }

    // The updater in the folder, handed over by the program, stopped before step stopAt (0:
    // never); the steps are written to log.
    Ran Update(const QString& host, int stopAt, const QString& log) const {
        QProcessEnvironment env = Environment(host);
        testing_support::Preload(env, QStringLiteral(STOP_BEFORE_STEP));
        env.insert(QStringLiteral("TARVELIO_STEP_FOLDER"), folder());
        env.insert(QStringLiteral("TARVELIO_STEP_LOG"), log);
        if (stopAt > 0)
            env.insert(QStringLiteral("TARVELIO_STOP_BEFORE_STEP"), QString::number(stopAt));
        return Start(QDir(folder()).filePath(QStringLiteral("aktualizacja")),
                     {QStringLiteral("questionoff")}, env);
    }

    Ran ProgramVersion() const {
        QProcessEnvironment env = Environment(QStringLiteral("http://127.0.0.1:1"));
        env.remove(QStringLiteral("DISPLAY"));
        return Start(QDir(folder()).filePath(QStringLiteral("tarvelio")),
                     {QStringLiteral("--version")}, env);
    }

    QTemporaryDir work, fixture, update, keys;
    QByteArray publicKey;
    Tree oldVersion;
};

TEST_F(UpdaterKill, EveryStepOfTheSwitchLeavesAWholeVersionThatStarts) {
    MarketServer server(QStringLiteral("2024-03-15 12:00:00"), 7,
                        {QStringLiteral("--update-dir"), update.path()});
    ASSERT_TRUE(server.started());

    // A whole run: the new version, and how many steps its switch takes.
    FreshCopy();
    const QString log = work.filePath(QStringLiteral("kroki.txt"));
    const Ran whole = Update(server.address(), 0, log);
    ASSERT_TRUE(whole.finished && !whole.killed && whole.code == 0) << whole.err.toStdString();
    const Tree newVersion = Contents(folder());
    ASSERT_NE(newVersion, oldVersion);
    for (const auto& [name, what] : newVersion) // no work folder, journal or staging left
        EXPECT_FALSE(name.starts_with(".aktualizacja")) << name;
    EXPECT_EQ(newVersion.at("portfele.dat"), oldVersion.at("portfele.dat"));
    EXPECT_EQ(newVersion.at("poprzednia-wersja/tarvelio"), oldVersion.at("tarvelio"));
    EXPECT_EQ(newVersion.count("poprzednia-wersja/portfele.dat"), 0u);
    EXPECT_EQ(newVersion.at("poprzednia-wersja/dane.txt"), oldVersion.at("dane.txt"));
    QFile steps(log);
    ASSERT_TRUE(steps.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = steps.readAll().trimmed().split('\n');
    const int count = int(lines.size());
    // The journal, a move in per file, the previous version and the tidying at least.
    ASSERT_GE(count, 6) << steps.fileName().toStdString();

    for (int stopAt = 1; stopAt <= count; ++stopAt) {
        SCOPED_TRACE("killed before step " + std::to_string(stopAt) + ": " +
                     lines.at(stopAt - 1).toStdString());
        FreshCopy();
        QFile::remove(log);
        const Ran killed = Update(server.address(), stopAt, log);
        ASSERT_TRUE(killed.finished);
        EXPECT_TRUE(killed.killed) << killed.err.toStdString();

        // The next start: the program, or the updater (which ends at once: no server answers).
        const bool program = stopAt % 2 == 1;
        if (program) {
            const Ran started = ProgramVersion();
            EXPECT_EQ(started.code, 0) << started.err.toStdString();
        } else {
            const Ran started = Start(QDir(folder()).filePath(QStringLiteral("aktualizacja")), {},
                                      Environment(QStringLiteral("http://127.0.0.1:1")));
            EXPECT_TRUE(started.finished && !started.killed);
            EXPECT_TRUE(started.err.contains("okno: Nie można zaktualizować programu"))
                << started.err.toStdString();
        }
        const Tree after = Contents(folder());
        EXPECT_TRUE(after == oldVersion || after == newVersion)
            << (program ? "after tarvelio" : "after aktualizacja");
        const Ran version = ProgramVersion();
        EXPECT_EQ(version.code, 0);
        EXPECT_EQ(version.out, "5.8.2015\n");
    }
}

} // namespace
