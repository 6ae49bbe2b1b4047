// tarvelio-serwer: the local market server that the program, its tests and demos run against.
#include "server/HttpServer.h"
#include "server/Market.h"
#include "server/Service.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <thread>

namespace {

void Fail(const QString& text) {
    std::fprintf(stderr, "tarvelio-serwer: %s\n", qPrintable(text));
}

} // namespace

int main(int argc, char** argv) {
    // SIGINT and SIGTERM are taken by one waiting thread; every other thread (the HTTP
    // workers inherit this mask) leaves them alone.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvelio-serwer"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Lokalny serwer notowań programu Brenvo Tarvelio: symulowany rynek GPW."));
    parser.addHelpOption();
    const QCommandLineOption portOption(
        QStringLiteral("port"),
        QStringLiteral("Port na adresie 127.0.0.1 (domyślnie 8710, 0 = dowolny wolny port)."),
        QStringLiteral("N"), QStringLiteral("8710"));
    const QCommandLineOption seedOption(
        QStringLiteral("seed"), QStringLiteral("Ziarno symulacji notowań (domyślnie 2015)."),
        QStringLiteral("S"), QStringLiteral("2015"));
    const QCommandLineOption clockOption(
        QStringLiteral("clock"),
        QStringLiteral("Stała chwila rynku \"yyyy-MM-dd hh:mm:ss\" (domyślnie bieżący czas)."),
        QStringLiteral("czas"));
    parser.addOptions({portOption, seedOption, clockOption});
    if (!parser.parse(QCoreApplication::arguments())) {
        Fail(parser.errorText());
        return 2;
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (!parser.positionalArguments().isEmpty()) {
        Fail(QStringLiteral("nieznany argument: ") + parser.positionalArguments().first());
        return 2;
    }

    bool ok = false;
    const int port = parser.value(portOption).toInt(&ok);
    if (!ok || port < 0 || port > 65535) {
        Fail(QStringLiteral("niepoprawny numer portu: ") + parser.value(portOption));
        return 2;
    }
    const quint64 seed = parser.value(seedOption).toULongLong(&ok);
    if (!ok) {
        Fail(QStringLiteral("niepoprawne ziarno: ") + parser.value(seedOption));
        return 2;
    }
    QDateTime fixedNow;
    if (parser.isSet(clockOption)) {
        fixedNow =
            QDateTime::fromString(parser.value(clockOption), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        if (!fixedNow.isValid()) {
            Fail(QStringLiteral("niepoprawna chwila (wymagana postać \"yyyy-MM-dd hh:mm:ss\"): ") +
                 parser.value(clockOption));
            return 2;
        }
    }

    const market::Market market(seed);
    const market::QuoteService quotes(market, [fixedNow] {
        return fixedNow.isValid() ? fixedNow : QDateTime::currentDateTime();
    });
    market::HttpServer server(quotes);
    const int bound = server.bind(port);
    if (bound < 0) {
        Fail(QStringLiteral("nie można nasłuchiwać na 127.0.0.1:%1").arg(port));
        return 1;
    }
    std::printf("http://127.0.0.1:%d\n", bound);
    std::fflush(stdout);

    std::atomic<bool> signalled{false};
    std::thread watcher([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        signalled = true;
        server.stop();
    });
    const bool served = server.run();
    if (!signalled)
        pthread_kill(watcher.native_handle(), SIGTERM); // wake the watcher
    watcher.join();
    if (!served) {
        Fail(QStringLiteral("serwer przerwał pracę"));
        return 1;
    }
    return 0;
}
