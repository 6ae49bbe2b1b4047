#include "feed/UpdateCheck.h"
#include "LocalHttp.h"
#include "MarketServer.h"
#include "platform/Http.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>
#include <optional>
#include <tuple>

using namespace feed;
using testing_support::MarketServer;

TEST(UpdateCheck, TheAnswerDecidesTheQuestion) {
    const QString answer = QStringLiteral("Brenvo Tarvelio\r\n%1\r\n");
    const struct {
        bool fetched;
        QString answer;
        UpdateTrigger trigger;
        UpdateQuestion question;
    } cases[] = {
        {true, answer.arg("5.9.2015"), UpdateTrigger::Menu, UpdateQuestion::Newer},
        {true, answer.arg("5.9.2015"), UpdateTrigger::Timer, UpdateQuestion::Newer},
        {true, answer.arg("5.8.2015"), UpdateTrigger::Menu, UpdateQuestion::Anyway},
        {true, answer.arg("5.8.2015"), UpdateTrigger::Timer, UpdateQuestion::None},
        {true, answer.arg("5.10.2015"), UpdateTrigger::Timer, UpdateQuestion::Newer},
        {true, answer.arg("5.7.2015"), UpdateTrigger::Menu, UpdateQuestion::Anyway},
        // Whole versions: a new major version is newer whatever its minor number, an older
        // major or year is not newer whatever its minor number.
        {true, answer.arg("6.0.2016"), UpdateTrigger::Timer, UpdateQuestion::Newer},
        {true, answer.arg("5.8.2016"), UpdateTrigger::Timer, UpdateQuestion::Newer},
        {true, answer.arg("4.9.2015"), UpdateTrigger::Timer, UpdateQuestion::None},
        {true, answer.arg("5.8.2014"), UpdateTrigger::Timer, UpdateQuestion::None},
        {true, answer.arg("5.9"), UpdateTrigger::Timer, UpdateQuestion::None},
        {true, answer.arg("5.9.2015.1"), UpdateTrigger::Timer, UpdateQuestion::None},
        {true, QStringLiteral("Brenvo Tarvelio\n5.9.2015"), UpdateTrigger::Timer,
         UpdateQuestion::Newer},
        {true, QStringLiteral("5.9.2015"), UpdateTrigger::Menu, UpdateQuestion::Anyway},
        {true, QStringLiteral("5.9.2015"), UpdateTrigger::Timer, UpdateQuestion::None},
        {true, QString(), UpdateTrigger::Timer, UpdateQuestion::None},
        {true, answer.arg("piec"), UpdateTrigger::Timer, UpdateQuestion::None},
        // No network: nothing, from the menu either.
        {false, QString(), UpdateTrigger::Menu, UpdateQuestion::None},
        {false, answer.arg("5.9.2015"), UpdateTrigger::Menu, UpdateQuestion::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EvaluateUpdateAnswer(c.fetched, c.answer, QStringLiteral("5.8.2015"), c.trigger),
                  c.question)
            << c.answer.toStdString() << " " << int(c.trigger) << " " << c.fetched;

    EXPECT_TRUE(AutomaticCheckRuns(true, true));
    EXPECT_FALSE(AutomaticCheckRuns(false, true)); // "Update" false: only the menu command checks
    EXPECT_FALSE(AutomaticCheckRuns(true, false)); // an installed copy never checks by itself
}

// Only a portable copy updates itself; an installed one is the package manager's.
TEST(UpdateCheck, OnlyAPortableCopyOffersTheUpdate) {
    QTemporaryDir root;
    const QDir dir(root.path());
    ASSERT_TRUE(dir.mkpath(QStringLiteral("portable")));
    ASSERT_TRUE(dir.mkpath(QStringLiteral("usr/bin")));
    ASSERT_TRUE(dir.mkpath(QStringLiteral("usr/share/brenvo-tarvelio")));
    ASSERT_TRUE(dir.mkpath(QStringLiteral("opt/bin")));
    QFile::setPermissions(dir.filePath(QStringLiteral("opt/bin")),
                          QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(SelfUpdateOffered(dir.filePath(QStringLiteral("portable"))));
    // Installed beside its share folder: not offered even where the folder may be written.
    EXPECT_FALSE(SelfUpdateOffered(dir.filePath(QStringLiteral("usr/bin"))));
    // A folder the program may not write (root may write anywhere, so it is not asked then).
    if (!QFileInfo(dir.filePath(QStringLiteral("opt/bin"))).isWritable()) {
        EXPECT_FALSE(SelfUpdateOffered(dir.filePath(QStringLiteral("opt/bin"))));
    }
    QFile::setPermissions(dir.filePath(QStringLiteral("opt/bin")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Updating is offered only by a portable copy of a build with the publisher's key.
TEST(UpdateCheck, ABuildWithoutTheKeyOffersNoUpdate) {
    QTemporaryDir root;
    const QDir dir(root.path());
    ASSERT_TRUE(dir.mkpath(QStringLiteral("portable")));
    ASSERT_TRUE(dir.mkpath(QStringLiteral("usr/bin")));
    ASSERT_TRUE(dir.mkpath(QStringLiteral("usr/share/brenvo-tarvelio")));
    const QByteArray key(64, 'a');
    const struct {
        const char* folder;
        QByteArray key;
        bool offered;
        const char* tip;
    } cases[] = {
        {"portable", key, true, ""},
        {"portable", QByteArray(), false,
         "Ta kopia programu została zbudowana bez klucza aktualizacji i nie może się "
         "aktualizować."},
        {"usr/bin", key, false, "Program zainstalowany w systemie aktualizuje menedżer pakietów."},
    };
    for (const auto& c : cases) {
        const UpdateOffer offer = SelfUpdateOffer(dir.filePath(QLatin1String(c.folder)), c.key);
        EXPECT_EQ(offer.offered, c.offered) << c.folder << " " << c.key.size();
        EXPECT_EQ(offer.statusTip, QString::fromUtf8(c.tip)) << c.folder << " " << c.key.size();
    }
    // The test build is configured without a key unless its builder gave one; a test's key
    // replaces the build's and is forgotten again.
    setBuildUpdateKey(key);
    EXPECT_EQ(BuildUpdateKey(), key);
    setBuildUpdateKey(std::nullopt);
    EXPECT_NE(BuildUpdateKey(), key);
}

TEST(UpdateCheck, QuestionsAndTheHandOver) {
    EXPECT_EQ(QString::fromUtf8(UpdateQuestionTitle), QStringLiteral("Aktualizacja programu"));
    EXPECT_EQ(UpdateQuestionText(UpdateQuestion::Newer),
              QStringLiteral("Dostępna jest nowsza wersja programu.\n\r"
                             "Czy chcesz zaktualizować program?"));
    EXPECT_EQ(UpdateQuestionText(UpdateQuestion::Anyway),
              QStringLiteral("Obecnie używasz najnowszej wersji programu.\n\r"
                             "Czy mimo to chcesz zaktualizować program?"));
    EXPECT_TRUE(UpdateQuestionText(UpdateQuestion::None).isEmpty());
    EXPECT_EQ(UpdaterProgram(QStringLiteral("/opt/tarvelio")),
              QStringLiteral("/opt/tarvelio/aktualizacja"));
    EXPECT_EQ(UpdaterArguments(), QStringList{QStringLiteral("questionoff")});
}

// Runs the asynchronous check and waits for its question (nullopt: none came).
std::optional<UpdateQuestion> Check(UpdateTrigger trigger) {
    QObject context;
    std::optional<UpdateQuestion> question;
    const platform::HttpCall call = CheckForUpdate(trigger, QStringLiteral("5.8.2015"), &context,
                                                   [&](UpdateQuestion q) { question = q; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return question.has_value(); }, 10000));
    return question;
}

TEST(UpdateCheck, AgainstTheLocalServer) {
    for (const auto& [version, fromTimer, fromMenu] :
         {std::tuple{"5.9.2015", UpdateQuestion::Newer, UpdateQuestion::Newer},
          {"5.8.2015", UpdateQuestion::None, UpdateQuestion::Anyway},
          {"5.10.2015", UpdateQuestion::Newer, UpdateQuestion::Newer}}) {
        MarketServer server(QStringLiteral("2024-03-15 12:00:00"), 7,
                            {QStringLiteral("--update-version"), QString::fromLatin1(version)});
        ASSERT_TRUE(server.started());
        EnvScope host("TARVELIO_UPDATE_HOST", server.address());
        EnvScope web("TARVELIO_WEB_HOST", server.address());
        EXPECT_EQ(UpdateCheckUrl(),
                  server.address() + QStringLiteral("/update/index.php?program=brenvo-tarvelio"));
        EXPECT_EQ(ChangeHistoryUrl(), server.address() + QStringLiteral("/brenvo-tarvelio-wersje"));
        EXPECT_EQ(Check(UpdateTrigger::Timer), fromTimer) << version;
        EXPECT_EQ(Check(UpdateTrigger::Menu), fromMenu) << version;
    }
    // No server answers: nothing is shown, from the menu either.
    LocalHttp failing([](const QByteArray&) { return LocalHttp::Answer("", 500); });
    EnvScope host("TARVELIO_UPDATE_HOST", failing.address());
    EXPECT_EQ(Check(UpdateTrigger::Menu), UpdateQuestion::None);
    EnvScope nowhere("TARVELIO_UPDATE_HOST", QStringLiteral("http://127.0.0.1:1"));
    EXPECT_EQ(Check(UpdateTrigger::Menu), UpdateQuestion::None);
}
