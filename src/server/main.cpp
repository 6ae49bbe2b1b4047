// tarvelio-serwer: the local market server that the program, its tests and demos run against.
#include "server/HttpServer.h"
#include "server/Market.h"
#include "server/Service.h"
#include "server/SourceSetup.h"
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

// Every error line goes to stderr with the program name in front.
void Fail(const QString& text) {
    std::fprintf(stderr, "tarvelio-serwer: %s\n", qPrintable(text));
}

} // namespace

// Exit codes: 0 after help or a clean run; 2 for bad arguments, settings, update folder or source;
// 1 when key generation, publishing, binding or serving fails. Import returns RunImport's own
// code.
int main(int argc, char** argv) {
    // SIGINT and SIGTERM are taken by one waiting thread; every other thread (the HTTP
    // workers inherit this mask) leaves them alone.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Blocked before any thread exists, because new threads inherit the caller's mask.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a closed client connection then returns an error instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvelio-serwer"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Lokalny serwer notowań programu Brenvo Tarvelio: symulowany rynek GPW."));
    // The help in Polish: our own option in place of Qt's English one.
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Wyświetla tę pomoc i kończy pracę."));
    // A plain option, so parser.isSet(helpOption) below prints the Polish help; Qt's built-in help
    // option is not added.
    parser.addOption(helpOption);
    // The default value means value() always yields a port; it is validated only after the
    // early-exit modes.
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
        QStringLiteral("Najnowsza wersja programu podawana przez serwer aktualizacji; z "
                       "--update-dir równa wersji opublikowanej aktualizacji (domyślnie ona, bez "
                       "--update-dir 5.8.2015)."),
        QStringLiteral("wersja"));
    const QCommandLineOption publishOption(
        QStringLiteral("publish-update"),
        QStringLiteral("Zapisuje w folderze opis aktualizacji w wersji --update-version "
                       "podpisany kluczem z --update-key i kończy pracę."),
        QStringLiteral("folder"));
    const QCommandLineOption updateKeyOption(
        QStringLiteral("update-key"),
        QStringLiteral("Plik klucza prywatnego, którym --publish-update podpisuje aktualizację."),
        QStringLiteral("plik"));
    const QCommandLineOption generateKeyOption(
        QStringLiteral("generate-update-key"),
        QStringLiteral("Tworzy nową parę kluczy aktualizacji: klucz prywatny zapisuje w nowym "
                       "pliku (uprawnienia 600), wypisuje klucz publiczny (wartość ustawienia "
                       "CMake TARVELIO_UPDATE_PUBLIC_KEY) i kończy pracę."),
        QStringLiteral("plik"));
    parser.addOptions({portOption, seedOption, clockOption, updateDirOption, updateVersionOption,
                       publishOption, updateKeyOption, generateKeyOption});
    // The sources of the answers: the simulation, the history store or live delayed quotes.
    const QCommandLineOption sourceOption(
        QStringLiteral("source"),
        QStringLiteral("Źródło notowań: simulation (domyślnie), history (magazyn notowań) "
                       "albo stooq (bieżące, opóźnione)."),
        QStringLiteral("źródło"));
    const QCommandLineOption storeOption(
        QStringLiteral("store"),
        QStringLiteral("Plik magazynu notowań (domyślnie notowania.sqlite obok serwera)."),
        QStringLiteral("plik"));
    const QCommandLineOption importOption(
        QStringLiteral("import"),
        QStringLiteral("Importuje do magazynu archiwum .zip, folder lub pliki .txt/.csv "
                       "(kolejne ścieżki po niej) i kończy pracę."),
        QStringLiteral("ścieżka"));
    const QCommandLineOption replayOption(
        QStringLiteral("replay"),
        QStringLiteral("Odtwarza sesję z danego dnia yyyy-MM-dd (z --source history)."),
        QStringLiteral("dzień"));
    const QCommandLineOption speedOption(QStringLiteral("speed"),
                                         QStringLiteral("Tempo odtwarzania sesji (domyślnie 1)."),
                                         QStringLiteral("N"));
    const QCommandLineOption stooqKeyOption(
        QStringLiteral("stooq-key"),
        QStringLiteral("Klucz dostępu do Stooq (także zmienna TARVELIO_STOOQ_KEY)."),
        QStringLiteral("klucz"));
    const QCommandLineOption stooqHostOption(
        QStringLiteral("stooq-host"),
        QStringLiteral("Adres serwera Stooq (domyślnie https://stooq.pl)."), QStringLiteral("URL"));
    parser.addOptions({sourceOption, storeOption, importOption, replayOption, speedOption,
                       stooqKeyOption, stooqHostOption});
    // parse rather than process, so errors are reported in Polish with exit code 2.
    if (!parser.parse(QCoreApplication::arguments())) {
        const QStringList unknown = parser.unknownOptionNames();
        // An unknown option is named; other parse errors, such as a missing value, use Qt's own
        // text.
        Fail((unknown.isEmpty() ? parser.errorText()
                                : QStringLiteral("nieznana opcja „%1”.").arg(unknown.first())) +
             QStringLiteral(" Pomoc: tarvelio-serwer --help"));
        return 2;
    }
    // Help is checked first, so --help together with any other option only prints help.
    if (parser.isSet(helpOption)) {
        QString help = parser.helpText();
        // Qt's English headings in the generated help are replaced by Polish ones.
        help.replace(QStringLiteral("Usage:"), QStringLiteral("Użycie:"))
            .replace(QStringLiteral("[options]"), QStringLiteral("[opcje]"))
            .replace(QStringLiteral("Options:"), QStringLiteral("Opcje:"));
        std::fputs(qPrintable(help), stdout);
        return 0;
    }
    // Resolved before import, which writes into this store.
    const QString storePath =
        parser.isSet(storeOption) ? parser.value(storeOption) : market::DefaultStorePath();
    // Takes every --import value plus the positional arguments: "--import a.zip b.csv" imports
    // both. Import is the only mode that accepts positional arguments.
    if (parser.isSet(importOption))
        return market::RunImport(storePath,
                                 parser.values(importOption) + parser.positionalArguments());
    if (!parser.positionalArguments().isEmpty()) {
        Fail(QStringLiteral("nieznany argument: ") + parser.positionalArguments().first());
        return 2;
    }

    // Key generation comes before the version check, so other options are ignored in this mode.
    if (parser.isSet(generateKeyOption)) {
        const market::UpdateKeyResult key =
            market::GenerateUpdateKey(parser.value(generateKeyOption));
        if (!key.error.isEmpty()) {
            Fail(QStringLiteral("nie utworzono klucza: ") + key.error);
            return 1;
        }
        // Only the public key goes to stdout, so it can be captured on its own; the advice goes to
        // stderr.
        std::printf("%s\n", key.publicKeyHex.constData());
        std::fprintf(stderr,
                     "tarvelio-serwer: klucz prywatny zapisano w %s; trzymaj go poza "
                     "repozytorium. Program buduj z -DTARVELIO_UPDATE_PUBLIC_KEY=%s\n",
                     qPrintable(parser.value(generateKeyOption)), key.publicKeyHex.constData());
        return 0;
    }
    QString updateVersion = parser.value(updateVersionOption);
    // Three dot-separated groups of 1 to 6 digits, e.g. "5.9.2015". This is checked before both
    // publishing and serving.
    if (parser.isSet(updateVersionOption) &&
        !QRegularExpression(QStringLiteral("^\\d{1,6}\\.\\d{1,6}\\.\\d{1,6}$"))
             .match(updateVersion)
             .hasMatch()) {
        Fail(QStringLiteral("niepoprawna wersja (wymagana postać 5.9.2015): ") + updateVersion);
        return 2;
    }
    if (parser.isSet(publishOption)) {
        // Publishing needs both values given explicitly; neither has a default here.
        if (!parser.isSet(updateKeyOption) || !parser.isSet(updateVersionOption)) {
            Fail(QStringLiteral("--publish-update wymaga --update-version WERSJA i --update-key "
                                "PLIK (klucz z --generate-update-key)"));
            return 2;
        }
        QByteArray secretKey;
        const market::UpdateKeyResult key =
            market::ReadUpdateKey(parser.value(updateKeyOption), &secretKey);
        if (!key.error.isEmpty()) {
            Fail(QStringLiteral("nie opublikowano aktualizacji: ") + key.error);
            return 1;
        }
        const QString error =
            market::PublishUpdate(parser.value(publishOption), updateVersion, secretKey);
        // The secret key buffer is overwritten with '0' characters whatever PublishUpdate
        // returned.
        secretKey.fill('0');
        if (!error.isEmpty()) {
            Fail(QStringLiteral("nie opublikowano aktualizacji: ") + error);
            return 1;
        }
        return 0;
    }
    const QString updateDir = parser.value(updateDirOption);
    // Serving an update needs an existing folder with a parseable manifest, and the version answer
    // is taken from that manifest.
    if (parser.isSet(updateDirOption)) {
        if (!QFileInfo(updateDir).isDir()) {
            Fail(QStringLiteral("brak folderu aktualizacji: ") + updateDir);
            return 2;
        }
        // The version answer must name the version the signed manifest installs.
        QString error;
        const QString published = market::PublishedVersion(updateDir, &error);
        if (published.isEmpty()) {
            Fail(error);
            return 2;
        }
        // An explicit version must equal the published one: --update-version 5.9.2015 with a
        // manifest of 5.8.2015 exits with 2.
        if (parser.isSet(updateVersionOption) && updateVersion != published) {
            Fail(QStringLiteral("--update-version %1 różni się od wersji %2 w podpisanym opisie "
                                "aktualizacji")
                     .arg(updateVersion, published));
            return 2;
        }
        updateVersion = published;
    }
    // Used only when neither --update-dir nor --update-version gives a version.
    if (updateVersion.isEmpty())
        updateVersion = QStringLiteral("5.8.2015");

    bool ok = false;
    // Non-numbers fail toInt. 0 is accepted, and the port actually bound is printed further down.
    const int port = parser.value(portOption).toInt(&ok);
    if (!ok || port < 0 || port > 65535) {
        Fail(QStringLiteral("niepoprawny numer portu: ") + parser.value(portOption));
        return 2;
    }
    // The seed must parse as an unsigned 64-bit number.
    const quint64 seed = parser.value(seedOption).toULongLong(&ok);
    if (!ok) {
        Fail(QStringLiteral("niepoprawne ziarno: ") + parser.value(seedOption));
        return 2;
    }
    QDateTime fixedNow;
    if (parser.isSet(clockOption)) {
        // The exact format is required; anything else gives an invalid QDateTime and exit code 2.
        fixedNow =
            QDateTime::fromString(parser.value(clockOption), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        if (!fixedNow.isValid()) {
            Fail(QStringLiteral("niepoprawna chwila (wymagana postać \"yyyy-MM-dd hh:mm:ss\"): ") +
                 parser.value(clockOption));
            return 2;
        }
    }

    market::SourceSettings sources;
    sources.source = parser.value(sourceOption);
    sources.store = storePath;
    sources.replay = parser.value(replayOption);
    sources.speed = parser.value(speedOption);
    sources.clock = fixedNow;
    sources.seed = seed;
    // A key on the command line wins over the environment variable.
    sources.stooqKey = parser.isSet(stooqKeyOption) ? parser.value(stooqKeyOption)
                                                    : qEnvironmentVariable("TARVELIO_STOOQ_KEY");
    sources.stooqHost = parser.value(stooqHostOption);
    QString sourceError;
    // MakeSource checks the source settings; its error text is printed as is, with exit code 2.
    const auto running = market::MakeSource(sources, &sourceError);
    if (!running) {
        Fail(sourceError);
        return 2;
    }
    // A replayed session runs on the real clock from the moment --clock names.
    const bool realClock = running->source->kind() != market::SourceKind::Simulation;
    // The lambda captures by value. Only the simulation sees the fixed moment on every request;
    // every other source kind gets the current time even when --clock is set.
    const market::QuoteService quotes(*running->source, [fixedNow, realClock] {
        return fixedNow.isValid() && !realClock ? fixedNow : QDateTime::currentDateTime();
    });
    market::HttpServer server(quotes);
    const market::UpdateService updates(updateDir, updateVersion);
    server.serveUpdates(updates);
    // Returns the port actually bound, which is the chosen free port when 0 was asked; negative
    // means failure.
    const int bound = server.bind(port);
    if (bound < 0) {
        Fail(QStringLiteral("nie można nasłuchiwać na 127.0.0.1:%1").arg(port));
        return 1;
    }
    // The URL line is flushed at once, so a process reading stdout learns the port before requests
    // are served.
    std::printf("http://127.0.0.1:%d\n", bound);
    std::fflush(stdout);
    if (!running->description.isEmpty())
        std::fprintf(stderr, "tarvelio-serwer: notowania: %s\n", qPrintable(running->description));

    std::atomic<bool> signalled{false};
    // The only thread that takes SIGINT or SIGTERM. It records that a signal arrived and stops the
    // server, which makes run() return.
    std::thread watcher([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        signalled = true;
        server.stop();
    });
    const bool served = server.run();
    // When run() ended without a signal, the watcher still sits in sigwait. SIGTERM is in its
    // waited set and wakes it, so join does not hang.
    if (!signalled)
        pthread_kill(watcher.native_handle(), SIGTERM); // wake the watcher
    watcher.join();
    if (!served) {
        Fail(QStringLiteral("serwer przerwał pracę"));
        return 1;
    }
    return 0;
}
