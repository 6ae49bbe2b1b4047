#include "MarketServer.h"
#include "SyncFetch.h"
#include "platform/Http.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include <algorithm>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using testing_support::MarketServer;

namespace {

constexpr int MaxHeadLinesForTest = 100; // the server's cap on header lines

const char* const ListPath = "/notowania/notowania.php?version=7&index=13&p=1";

struct RawAnswer {
    int status = 0; // 0: no HTTP answer
    QByteArray head;
    QByteArray body;
};

QByteArray Header(const QByteArray& head, const QByteArray& name) {
    for (const QByteArray& line : head.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.toLower().startsWith(name.toLower() + ":"))
            return trimmed.mid(name.size() + 1).trimmed();
    }
    return {};
}

// Sends bytes as they are and reads one answer (until its length is complete, the server
// closes the connection or the time is up).
RawAnswer Raw(int port, const QByteArray& request, int timeoutMs = 5000) {
    RawAnswer answer;
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    if (!socket.waitForConnected(timeoutMs))
        return answer;
    socket.write(request);
    socket.waitForBytesWritten(timeoutMs);
    QByteArray data;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        if (socket.waitForReadyRead(50))
            data += socket.readAll();
        else if (socket.state() != QAbstractSocket::ConnectedState)
            break;
        const qsizetype split = data.indexOf("\r\n\r\n");
        if (split >= 0 &&
            data.size() - split - 4 >= Header(data.left(split), "Content-Length").toLongLong())
            break;
    }
    data += socket.readAll();
    const qsizetype split = data.indexOf("\r\n\r\n");
    if (!data.startsWith("HTTP/1.") || split < 0)
        return answer;
    answer.head = data.left(split);
    answer.body = data.mid(split + 4);
    answer.status = data.mid(9, 3).toInt();
    return answer;
}

RawAnswer Get(int port, const QByteArray& target) {
    return Raw(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
}

QByteArray Header(const RawAnswer& answer, const QByteArray& name) {
    return Header(answer.head, name);
}

TEST(Server, PrintsItsAddressFirstAndServesQuotesAndPages) {
    MarketServer server;
    ASSERT_TRUE(server.started()) << MarketServer::binaryPath().toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^http://127\\.0\\.0\\.1:\\d+$"))
                    .match(server.address())
                    .hasMatch());
    EXPECT_EQ(qEnvironmentVariable("TARVELIO_QUOTE_HOST"), server.address());

    const RawAnswer list = Get(server.port(), ListPath);
    EXPECT_EQ(list.status, 200);
    EXPECT_EQ(Header(list, "Content-Type"), "text/plain; charset=windows-1250");
    EXPECT_TRUE(list.body.startsWith("11 BIT\n11B\n"));

    const struct {
        const char* target;
        int status;
        QString text; // decoded by the declared character set
    } pages[] = {
        {"/", 200, QStringLiteral("Brenvo Tarvelio")},
        {"/pomoc.php?v=5.8.2015&t=Sprzedaz", 200, QStringLiteral("Sprzedaż akcji")},
        {"/pomoc.php?v=5.8.2015&t=SpisTresci", 200, QStringLiteral("Spis treści")},
        {"/kontakt-5-brenvo-tarvelio-5.8.2015-", 200, QStringLiteral("Zgłoś błąd")},
        {"/kontakt-4-brenvo-tarvelio-5.8.2015-", 200, QStringLiteral("Zasugeruj nową opcję")},
        {"/brenvo-tarvelio-wersje", 200, QStringLiteral("Historia zmian")},
        {"/nie-ma-takiej-strony", 404, QString()},
        {"/notowania/", 404, QString()},
    };
    for (const auto& page : pages) {
        const platform::HttpReply reply =
            testfetch::HttpGet(QUrl(server.address() + QLatin1String(page.target)), 5000);
        EXPECT_EQ(reply.status, page.status) << page.target;
        EXPECT_TRUE(reply.text.contains(page.text)) << page.target;
    }
}

TEST(Server, EndsCleanlyOnSigtermAndSigint) {
    for (const int signal : {SIGTERM, SIGINT}) {
        MarketServer server;
        ASSERT_TRUE(server.started());
        // With a client connected, too.
        QTcpSocket idle;
        idle.connectToHost(QHostAddress::LocalHost, quint16(server.port()));
        ASSERT_TRUE(idle.waitForConnected(2000));
        ::kill(pid_t(server.process().processId()), signal);
        ASSERT_TRUE(server.process().waitForFinished(10000)) << signal;
        EXPECT_EQ(server.process().exitStatus(), QProcess::NormalExit) << signal;
        EXPECT_EQ(server.process().exitCode(), 0) << signal;
    }
}

TEST(Server, RefusesBadCommandLines) {
    const QStringList cases[] = {
        {"--port", "abc"},
        {"--port", "70000"},
        {"--port", "-1"},
        {"--seed", "x"},
        {"--clock", "2024-13-01 00:00:00"},
        {"--clock", "jutro"},
        {"--nieznana"},
        {"zbędny"},
        {"--source", "nic"},
        {"--replay", "2024-03-15"},
        {"--source", "history", "--store", "/nie-ma-takiego-folderu/n.sqlite"},
        {"--source", "history", "--store", "@EMPTY@"},
        {"--source", "history", "--store", "@EMPTY@", "--speed", "2"},
        {"--source", "history", "--store", "@EMPTY@", "--replay", "2024-13-01"},
        {"--source", "stooq", "--store", "@EMPTY@", "--stooq-host", "ftp://127.0.0.1"},
        {"--source", "stooq", "--store", "@EMPTY@", "--replay", "2024-03-15"},
    };
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("pusty.sqlite"));
    for (QStringList arguments : cases) {
        arguments.replaceInStrings(QStringLiteral("@EMPTY@"), empty);
        QProcess process;
        process.start(MarketServer::binaryPath(), arguments);
        ASSERT_TRUE(process.waitForFinished(5000)) << arguments.join(' ').toStdString();
        EXPECT_EQ(process.exitCode(), 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
        EXPECT_TRUE(process.readAllStandardError().startsWith("tarvelio-serwer: "));
    }
}

TEST(Server, AnImportThatFailsSaysWhyAndEndsWithOne) {
    QTemporaryDir dir;
    QProcess process;
    process.start(MarketServer::binaryPath(),
                  {QStringLiteral("--store"), dir.filePath(QStringLiteral("n.sqlite")),
                   QStringLiteral("--import"), dir.filePath(QStringLiteral("brak.zip"))});
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 1);
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(errors.contains(QStringLiteral("brak.zip: brak pliku"))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("nieudane: 1"))) << errors.toStdString();
}

TEST(Server, ListensOnTheGivenPortAndReportsABusyOne) {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    {
        MarketServer busy(QStringLiteral("2024-03-15 12:00:00"), 7,
                          {QStringLiteral("--port"), QString::number(port)});
        EXPECT_FALSE(busy.started());
        if (busy.process().state() != QProcess::NotRunning) {
            ASSERT_TRUE(busy.process().waitForFinished(5000));
        }
        EXPECT_EQ(busy.process().exitCode(), 1);
    }
    probe.close();
    // "--port" given twice: the last one counts, as with every option of the parser.
    MarketServer fixed(QStringLiteral("2024-03-15 12:00:00"), 7,
                       {QStringLiteral("--port"), QString::number(port)});
    ASSERT_TRUE(fixed.started());
    EXPECT_EQ(fixed.port(), port);
    EXPECT_EQ(Get(port, ListPath).status, 200);
}

// The listening socket: no second socket may share the port (SO_REUSEPORT), and a restart binds
// the same port at once although the last answer's connection is still in TIME_WAIT.
TEST(Server, OwnsItsPortAloneAndRebindsItAtOnce) {
    int port = 0;
    {
        MarketServer first;
        ASSERT_TRUE(first.started());
        port = first.port();
        // The server closes after this answer, so the closed connection waits on its side.
        EXPECT_EQ(Raw(port, QByteArray("GET ") + ListPath +
                                " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
                      .status,
                  200);
        const int other = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(other, 0);
        const int yes = 1;
        ::setsockopt(other, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes);
        ::setsockopt(other, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_NE(::bind(other, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(other);
    }
    MarketServer again(QStringLiteral("2024-03-15 12:00:00"), 7,
                       {QStringLiteral("--port"), QString::number(port)});
    ASSERT_TRUE(again.started());
    EXPECT_EQ(Get(port, ListPath).status, 200);
}

TEST(Server, GarbageLeavesItAnswering) {
    MarketServer server;
    ASSERT_TRUE(server.started());
    const int port = server.port();
    const QByteArray reference = Get(port, ListPath).body;
    ASSERT_FALSE(reference.isEmpty());

    QByteArray junk(4096, '\0');
    for (char& c : junk)
        c = char(QRandomGenerator::global()->bounded(256));
    const QByteArray garbage[] = {
        "GARBAGE\r\n\r\n",
        junk,
        "GET /" + QByteArray(20000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n",
        "GET /notowania/notowania.php?name=%ff%fe%00&p=1 HTTP/1.1\r\nHost: x\r\n"
        "Connection: close\r\n\r\n",
        "GET /notowania/notowania.php?%zz=%%&date=%&version HTTP/1.1\r\nHost: x\r\n"
        "Connection: close\r\n\r\n",
        "GET /notowania/notowania.php?version=7&index=13 HTTP/1.1\r\nHost: x\r\n" +
            QByteArray("X-Long: ") + QByteArray(100000, 'x') + "\r\n\r\n",
        "POST /notowania/notowania.php HTTP/1.1\r\nHost: x\r\nContent-Length: 100000000\r\n"
        "Connection: close\r\n\r\n" +
            QByteArray(1000, 'y'),
    };
    for (const QByteArray& bytes : garbage) {
        const RawAnswer answer = Raw(port, bytes, 4000);
        // Refused, or (a name that is not one) answered with nothing.
        EXPECT_TRUE(answer.status >= 400 || (answer.status == 200 && answer.body.isEmpty()))
            << bytes.left(60).toStdString();
    }
    // A request cut short by a client that goes away.
    EXPECT_EQ(Raw(port, "GET /notowania/notowania.php?version=7&ind", 200).status, 0);

    // Idle connections that never send a request do not keep others waiting.
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int k = 0; k < 8; ++k) {
        idle.push_back(std::make_unique<QTcpSocket>());
        idle.back()->connectToHost(QHostAddress::LocalHost, quint16(port));
        ASSERT_TRUE(idle.back()->waitForConnected(2000));
    }
    const platform::HttpReply reply =
        testfetch::HttpGet(QUrl(server.address() + QLatin1String(ListPath)), 2000);
    EXPECT_TRUE(reply.ok) << reply.error.toStdString();
    EXPECT_EQ(reply.body, reference);
    EXPECT_EQ(server.process().state(), QProcess::Running);
}

// A loopback TCP connection driven byte by byte, without an event loop.
struct RawSocket {
    int fd = -1;
    explicit RawSocket(int port) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ~RawSocket() {
        if (fd >= 0)
            ::close(fd);
    }
    bool send(const QByteArray& bytes) const {
        return ::send(fd, bytes.constData(), std::size_t(bytes.size()), MSG_NOSIGNAL) ==
               bytes.size();
    }
    // One whole answer (head and the body its length announces), waiting up to 2 s for it.
    QByteArray answer() const {
        QByteArray got;
        char chunk[4096];
        const auto whole = [&] {
            const qsizetype split = got.indexOf("\r\n\r\n");
            return split >= 0 &&
                   got.size() - split - 4 >= Header(got.left(split), "Content-Length").toLongLong();
        };
        for (int k = 0; k < 100 && !whole(); ++k) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0)
                break;
            got.append(chunk, n);
        }
        return got;
    }
    // Whatever the server sent, once it has closed the connection ("" while it is open).
    QByteArray closedWith() const {
        QByteArray got;
        char chunk[4096];
        for (;;) {
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n > 0)
                got.append(chunk, n);
            else
                return n == 0 ? got + "<closed>" : QByteArray();
        }
    }
};

// Clients that hold connections: `count` idle ones and `count` that have sent part of a request
// head (the test adds to it a byte at a time).
struct SlowClients {
    std::vector<std::unique_ptr<RawSocket>> idle, dripping;
    bool ok = true; // every one connected and began its head
    SlowClients(int port, int count) {
        for (int k = 0; k < count && ok; ++k) {
            idle.push_back(std::make_unique<RawSocket>(port));
            dripping.push_back(std::make_unique<RawSocket>(port));
            ok = idle.back()->fd >= 0 && dripping.back()->send("GET / HTTP/1.1\r\nX-Slow: ");
        }
    }
};

long ResidentKilobytes(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// 200 idle or slow clients, dripping their request heads, leave a normal request answered at
// once; each slow head is cut at its deadline, and endless or numerous headers are refused
// without the memory growing.
TEST(Server, SlowClientsDoNotKeepOthersWaiting) {
    MarketServer server;
    ASSERT_TRUE(server.started());
    const int port = server.port();
    SlowClients slow(port, 100);
    ASSERT_TRUE(slow.ok);
    auto& dripping = slow.dripping;
    const QUrl list(server.address() + QLatin1String(ListPath));
    QElapsedTimer clock;
    clock.start();
    for (int round = 0; clock.elapsed() < 7000; ++round) {
        for (const auto& socket : dripping)
            socket->send("a");
        if (round % 10 == 0) {
            QElapsedTimer one;
            one.start();
            const platform::HttpReply reply = testfetch::HttpGet(list, 5000);
            EXPECT_TRUE(reply.ok) << reply.error.toStdString();
            EXPECT_LT(one.elapsed(), 1000) << "at " << clock.elapsed() << " ms";
        }
        QThread::msleep(100);
    }
    // Past the deadline of a request head: the slow ones are told and closed.
    for (const auto& socket : dripping)
        EXPECT_TRUE(socket->closedWith().startsWith("HTTP/1.1 408")) << socket->closedWith().data();

    const long before = ResidentKilobytes(server.process().processId());
    const QByteArray line = "X-Header: " + QByteArray(90, 'h') + "\r\n";
    const QByteArray heads[] = {
        "GET / HTTP/1.1\r\n" + line.repeated(MaxHeadLinesForTest + 1) + "\r\n",
        "GET / HTTP/1.1\r\nX-Long: " + QByteArray(64 * 1024, 'x'),
    };
    for (const QByteArray& head : heads) {
        RawSocket endless(port);
        endless.send(head);
        // Sent on and on: the server refuses it and stops reading.
        for (int k = 0; k < 200 && endless.send(line.repeated(100)); ++k)
            ;
        QByteArray answer;
        for (int k = 0; k < 50 && answer.isEmpty(); ++k, QThread::msleep(20))
            answer = endless.closedWith();
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 431")) << answer.left(40).data();
    }
    const long after = ResidentKilobytes(server.process().processId());
    EXPECT_LT(after - before, 20 * 1024) << before << " kB, then " << after << " kB";
    EXPECT_EQ(Get(port, ListPath).status, 200);
}

// A thousand connections, half idle and half dripping a request head a byte at a time, hold no
// worker: normal requests, fresh or on a kept-alive connection, are answered meanwhile (the
// bench of the server shows the time of one; here it only has to be far below the 5 s a request
// once waited). Bounded: 1000 connections for at most 3 s of requests.
TEST(Server, AThousandSlowClientsLeaveNormalRequestsAnswered) {
    // Room for the test's own thousand sockets.
    rlimit files{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
    if (files.rlim_cur < 1500 && files.rlim_max >= 1500) {
        files.rlim_cur = std::min<rlim_t>(files.rlim_max, 4096);
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    MarketServer server;
    ASSERT_TRUE(server.started());
    const int port = server.port();
    SlowClients slow(port, 500);
    ASSERT_TRUE(slow.ok);
    // One client that keeps its connection: its requests go back to waiting between answers.
    RawSocket kept(port);
    const QByteArray keptRequest =
        "GET /notowania/notowania.php?version=8&index=-1&p=1 HTTP/1.1\r\n"
        "Host: 127.0.0.1\r\n\r\n";
    const QUrl list(server.address() + QLatin1String(ListPath));
    QElapsedTimer clock;
    clock.start();
    int answered = 0;
    for (int round = 0; round < 30 && clock.elapsed() < 3000; ++round) {
        for (const auto& socket : slow.dripping)
            socket->send("a");
        QElapsedTimer one;
        one.start();
        const platform::HttpReply reply = testfetch::HttpGet(list, 5000);
        EXPECT_TRUE(reply.ok) << reply.error.toStdString();
        EXPECT_LT(one.elapsed(), 1000) << "at " << clock.elapsed() << " ms";
        ASSERT_TRUE(kept.send(keptRequest));
        const QByteArray got = kept.answer();
        EXPECT_TRUE(got.startsWith("HTTP/1.1 200")) << got.left(40).data();
        answered += reply.ok && got.startsWith("HTTP/1.1 200") ? 1 : 0;
        QThread::msleep(100);
    }
    EXPECT_GE(answered, 5);
    // The idle and dripping connections are still waiting, none refused yet.
    EXPECT_TRUE(slow.idle.front()->closedWith().isEmpty());
    EXPECT_TRUE(slow.dripping.back()->closedWith().isEmpty());
    EXPECT_EQ(server.process().state(), QProcess::Running);
}

} // namespace
