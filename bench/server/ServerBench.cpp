// tarvelio-serwer as the program meets it: 1000 requests of the all-companies list from one
// client on loopback (goal: more than 2000 answers a second), and the start-up until the
// address is printed (goal: under 200 ms), and one request while 200 or 1000 other clients hold
// connections open, idle or dripping their request heads a byte at a time (goal: under 100 ms).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <memory>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

QString ServerBinary() {
    const QString fromEnvironment = qEnvironmentVariable("TARVELIO_SERVER_BIN");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    QDir folder(QCoreApplication::applicationDirPath());
    for (int up = 0; up < 4; ++up) {
        if (QFileInfo(folder.filePath(QStringLiteral("tarvelio-serwer"))).isExecutable())
            return folder.filePath(QStringLiteral("tarvelio-serwer"));
        if (!folder.cdUp())
            break;
    }
    return QStringLiteral("tarvelio-serwer");
}

// A running server; its port, or 0 when it did not start.
struct Server {
    QProcess process;
    int port = 0;

    explicit Server(const QStringList& extra) {
        process.start(ServerBinary(),
                      QStringList{QStringLiteral("--port"), QStringLiteral("0")} + extra);
        QByteArray line;
        while (!line.contains('\n') && process.waitForReadyRead(5000))
            line += process.readAllStandardOutput();
        port = QUrl(QString::fromLatin1(line.trimmed())).port(0);
    }
    ~Server() {
        process.terminate();
        process.waitForFinished(5000);
    }
};

// Argument 0: a fixed market moment; 1: the real clock (answers change every second).
void BM_AllCompanies1000(benchmark::State& state) {
    QStringList extra;
    if (state.range(0) == 0)
        extra << QStringLiteral("--clock") << QStringLiteral("2024-03-15 12:00:00");
    Server server(extra);
    if (server.port == 0) {
        state.SkipWithError("tarvelio-serwer did not start");
        return;
    }
    httplib::Client client("127.0.0.1", server.port);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    int request = 0;
    for (auto _ : state) {
        for (int k = 0; k < 1000; ++k) {
            const std::string path = "/notowania/notowania.php?version=7&index=13&p=" +
                                     std::to_string(++request % 1000000);
            const auto reply = client.Get(path.c_str());
            if (!reply || reply->status != 200 || reply->body.empty()) {
                state.SkipWithError("request failed");
                return;
            }
        }
    }
    state.counters["answers/s"] =
        benchmark::Counter(1000, benchmark::Counter::kIsIterationInvariantRate);
    state.SetLabel("goal: > 2000 answers/s");
}
BENCHMARK(BM_AllCompanies1000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StartUp(benchmark::State& state) {
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto server = std::make_unique<Server>(QStringList());
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        if (server->port == 0) {
            state.SkipWithError("tarvelio-serwer did not start");
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.SetLabel("goal: < 200 ms until the address is printed");
}
BENCHMARK(BM_StartUp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// One request of the all-companies list while the argument's number of clients hold
// connections: half sit idle, half have sent part of a request head and add a byte before each
// request.
void BM_AnswerUnderSlowClients(benchmark::State& state) {
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = std::min<rlim_t>(files.rlim_max, 4096);
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    Server server({QStringLiteral("--clock"), QStringLiteral("2024-03-15 12:00:00")});
    if (server.port == 0) {
        state.SkipWithError("tarvelio-serwer did not start");
        return;
    }
    std::vector<int> idle, dripping;
    for (int k = 0; k < state.range(0); ++k) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(server.port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool connected =
            ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (connected && k % 2 == 1) {
            ::send(fd, "GET / HTTP/1.1\r\nX-Slow: ", 24, MSG_NOSIGNAL);
            dripping.push_back(fd);
        } else {
            idle.push_back(fd);
        }
    }
    for (auto _ : state) {
        state.PauseTiming();
        for (const int fd : dripping)
            ::send(fd, "a", 1, MSG_NOSIGNAL);
        state.ResumeTiming();
        httplib::Client client("127.0.0.1", server.port);
        const auto reply = client.Get("/notowania/notowania.php?version=7&index=13&p=1");
        if (!reply || reply->status != 200) {
            state.SkipWithError("request failed");
            break;
        }
    }
    for (const int fd : idle)
        ::close(fd);
    for (const int fd : dripping)
        ::close(fd);
    state.SetLabel("goal: < 100 ms");
}
BENCHMARK(BM_AnswerUnderSlowClients)
    ->Arg(200)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(40);

} // namespace
