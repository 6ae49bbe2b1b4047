// tarvelio-serwer: the local market server that the program, its tests and demos run against.
#include "server/HttpServer.h"
#include "server/Market.h"
#include "server/Service.h"
#include "server/UpdateKey.h"
#include "server/UpdateService.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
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
    const QCommandLineOption updateDirOption(
        QStringLiteral("update-dir"),
        QStringLiteral("Folder z plikami aktualizacji programu (podawany taki, jaki jest)."),
        QStringLiteral("folder"));
    const QCommandLineOption updateVersionOption(
        QStringLiteral("update-version"),
        QStringLiteral("Najnowsza wersja programu podawana przez serwer aktualizacji "
                       "(domyślnie 5.8.2015)."),
        QStringLiteral("wersja"), QStringLiteral("5.8.2015"));
    const QCommandLineOption publishOption(
        QStringLiteral("publish-update"),
        QStringLiteral("Zapisuje w folderze podpisany opis aktualizacji (testowym kluczem) "
                       "i kończy pracę."),
        QStringLiteral("folder"));
    parser.addOptions(
        {portOption, seedOption, clockOption, updateDirOption, updateVersionOption, publishOption});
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

    const QString updateVersion = parser.value(updateVersionOption);
    if (!QRegularExpression(QStringLiteral("^\\d{1,6}\\.\\d{1,6}\\.\\d{1,6}$"))
             .match(updateVersion)
             .hasMatch()) {
        Fail(QStringLiteral("niepoprawna wersja (wymagana postać 5.9.2015): ") + updateVersion);
        return 2;
    }
    if (parser.isSet(publishOption)) {
        const QString error = market::PublishUpdate(parser.value(publishOption), updateVersion,
                                                    market::TestUpdateSecretKey);
        if (!error.isEmpty()) {
            Fail(QStringLiteral("nie opublikowano aktualizacji: ") + error);
            return 1;
        }
        return 0;
    }
    const QString updateDir = parser.value(updateDirOption);
    if (parser.isSet(updateDirOption) && !QFileInfo(updateDir).isDir()) {
        Fail(QStringLiteral("brak folderu aktualizacji: ") + updateDir);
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
    const market::UpdateService updates(updateDir, updateVersion);
    server.serveUpdates(updates);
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
