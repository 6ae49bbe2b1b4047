// Every help topic the program sends has a real page on the server, and the help opens the
// installed copy when the web host is the local server nobody started.
#include "MarketServer.h"
#include "SyncFetch.h"
#include "TestSupport.h"
#include "platform/Hosts.h"
#include "state/Help.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// The topic words the sources pass to the help: every form a window uses to name its topic.
QSet<QString> TopicsInSources() {
    static const QRegularExpression forms[] = {
        QRegularExpression(QStringLiteral(R"re(OpenHelp\(\s*QStringLiteral\("(\w+)"\))re")),
        QRegularExpression(
            QStringLiteral(R"re(help::Address\([^,]+,\s*QStringLiteral\("(\w+)"\))re")),
        QRegularExpression(QStringLiteral(R"(&t=(\w+))")),
        QRegularExpression(
            QStringLiteral(R"re(TDayListForm\(\w+,\s*\w+,\s*\w+,\s*QStringLiteral\("(\w+)"\))re")),
        QRegularExpression(QStringLiteral(R"re("(\w+)",\s*pictures::Tool::)re")),
    };
    QSet<QString> topics;
    QDirIterator files(QStringLiteral(TARVELIO_SOURCE_DIR "/src"), {QStringLiteral("*.cpp")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly) || file.fileName().contains(QLatin1String("/server/")))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (const QRegularExpression& form : forms)
            for (auto match = form.globalMatch(text); match.hasNext();)
                topics.insert(match.next().captured(1));
    }
    return topics;
}

// Text of a page without its markup.
QString PlainText(QString html) {
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    return html.remove(tags).simplified();
}

TEST(HelpTopics, EveryTopicTheProgramSendsHasARealPage) {
    const QSet<QString> sent = TopicsInSources();
    // The main window, the trading dialogs, charts and the day lists at least.
    for (const char* topic : {"SpisTresci", "Kupno", "Sprzedaz", "Portfel", "EdycjaPortfel",
                              "Wykresy", "Archiwum", "NBP"})
        EXPECT_TRUE(sent.contains(QString::fromLatin1(topic))) << topic;

    QSet<QString> all(help::Topics().cbegin(), help::Topics().cend());
    for (const QString& topic : sent)
        EXPECT_TRUE(all.contains(topic)) << "no page for the topic " << topic.toStdString();
    all.unite(sent);

    testing_support::MarketServer server;
    ASSERT_TRUE(server.started());
    static const QRegularExpression links(QStringLiteral(R"re((?:href|src)="([^":#]+)")re"));
    QSet<QString> linked;
    for (const QString& topic : all) {
        const platform::HttpReply reply = testfetch::HttpGet(
            QUrl(server.address() + QStringLiteral("/pomoc.php?v=5.8.2015&t=") + topic), 5000);
        ASSERT_EQ(reply.status, 200) << topic.toStdString();
        EXPECT_TRUE(reply.text.contains(QStringLiteral("<html lang=\"pl\">")))
            << topic.toStdString();
        EXPECT_TRUE(reply.text.contains(QStringLiteral("<h1>"))) << topic.toStdString();
        // Real content: paragraphs of the manual besides the list of topics, not a placeholder.
        const qsizetype start = reply.text.indexOf(QStringLiteral("<main>"));
        const qsizetype end = reply.text.indexOf(QStringLiteral("</main>"));
        ASSERT_TRUE(start >= 0 && end > start) << topic.toStdString();
        EXPECT_GT(PlainText(reply.text.mid(start, end - start)).size(), 500) << topic.toStdString();
        EXPECT_FALSE(reply.text.contains(QStringLiteral("Nie znaleziono tematu")));
        for (auto match = links.globalMatch(reply.text); match.hasNext();)
            linked.insert(match.next().captured(1));
    }
    // Every page and picture a page links to is there too (relative names work both on the
    // server and in the installed folder).
    for (const QString& target : linked) {
        const platform::HttpReply reply =
            testfetch::HttpGet(QUrl(server.address() + QLatin1Char('/') + target), 5000);
        EXPECT_EQ(reply.status, 200) << target.toStdString();
        EXPECT_FALSE(reply.body.isEmpty()) << target.toStdString();
    }
}

// Sets or clears an environment variable for one scope.
class EnvScope {
public:
    EnvScope(const char* name, const QByteArray& value)
        : FName(name), FOld(qgetenv(name)), FHad(qEnvironmentVariableIsSet(name)) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvScope() {
        if (FHad)
            qputenv(FName, FOld);
        else
            qunsetenv(FName);
    }

private:
    const char* FName;
    QByteArray FOld;
    bool FHad;
};

TEST(HelpTopics, OpensTheInstalledPageOnlyForTheUnnamedLocalServer) {
    const QString pages = QStringLiteral(TARVELIO_SOURCE_DIR "/help/pl");
    const EnvScope folder("TARVELIO_HELP_DIR", pages.toUtf8());
    const EnvScope quote("TARVELIO_QUOTE_HOST", QByteArray());
    const EnvScope update("TARVELIO_UPDATE_HOST", QByteArray());
    const EnvScope nbp("TARVELIO_NBP_HOST", QByteArray());
    const QString local = QStringLiteral("http://127.0.0.1:8710");
    const QString web = local + QStringLiteral("/pomoc.php?v=5.8.2015&t=");

    const struct {
        const char* webHostVariable; // null: not set
        QString host;
        QString topic;
        QString expected;
    } cases[] = {
        {nullptr, local, QStringLiteral("Kupno"),
         QUrl::fromLocalFile(pages + QStringLiteral("/Kupno.html")).toString()},
        // A topic without its own page opens the table of contents.
        {nullptr, local, QStringLiteral("Nieznany"),
         QUrl::fromLocalFile(pages + QStringLiteral("/SpisTresci.html")).toString()},
        // Not a plain word: never a file name.
        {nullptr, local, QStringLiteral("../../etc/passwd"),
         web + QStringLiteral("../../etc/passwd")},
        // A server the environment names was started on purpose: its page.
        {"http://127.0.0.1:8710", local, QStringLiteral("Kupno"), web + QStringLiteral("Kupno")},
        // The maker's real host: always the web page.
        {nullptr, QStringLiteral("https://example.org"), QStringLiteral("Kupno"),
         QStringLiteral("https://example.org/pomoc.php?v=5.8.2015&t=Kupno")},
    };
    for (const auto& c : cases) {
        const EnvScope webHost("TARVELIO_WEB_HOST",
                               c.webHostVariable ? QByteArray(c.webHostVariable) : QByteArray());
        EXPECT_EQ(help::Address(c.host, c.topic), c.expected) << c.topic.toStdString();
    }

    // Without installed pages the web page is opened whatever the host.
    const EnvScope none("TARVELIO_HELP_DIR", QByteArray("/nonexistent/pomoc"));
    EXPECT_EQ(help::Address(local, QStringLiteral("Kupno")), web + QStringLiteral("Kupno"));
}

} // namespace
