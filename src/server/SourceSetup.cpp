/*
 * Builds the quote source the server runs on from its command-line settings, and runs imports into
 * the market store. MakeSource checks the settings for the chosen source kind, opens the store for
 * the history and Stooq sources and hands it to the source it creates, returning both in a
 * RunningSource with a note for the terminal. Every rejected combination returns null with a
 * Polish reason in *error. RunImport opens a store of its own and feeds each path to a
 * StooqImporter, writing progress and a summary to stderr.
 */
#include "server/SourceSetup.h"

#include "server/HistorySource.h"
#include "server/Market.h"
#include "server/StooqImport.h"
#include "server/StooqSource.h"

#include <QCoreApplication>
#include <QDir>
#include <QUrl>
#include <cstdio>
#include <utility>

namespace market {

QString DefaultStorePath() {
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral("notowania.sqlite"));
}

// Only history and stooq open a store; the simulation leaves store and description empty. The
// source is handed *running->store, and RunningSource declares store before source, so the source
// is destroyed before the store it was given.
std::unique_ptr<RunningSource> MakeSource(const SourceSettings& settings, QString* error) {
    auto running = std::make_unique<RunningSource>();
    const QString kind = settings.source.isEmpty() ? QStringLiteral("simulation") : settings.source;
    if (kind == QLatin1String("simulation")) {
        if (!settings.replay.isEmpty()) {
            *error = QStringLiteral("--replay wymaga --source history");
            return nullptr;
        }
        running->source = std::make_unique<Market>(settings.seed);
        return running;
    }
    if (kind != QLatin1String("history") && kind != QLatin1String("stooq")) {
        *error = QStringLiteral("nieznane źródło notowań: ") + kind +
                 QStringLiteral(" (simulation, history, stooq)");
        return nullptr;
    }
    const QString storePath = settings.store.isEmpty() ? DefaultStorePath() : settings.store;
    QString reason;
    running->store = MarketStore::open(storePath, &reason);
    if (!running->store) {
        *error =
            QStringLiteral("nie można otworzyć magazynu notowań %1: %2").arg(storePath, reason);
        return nullptr;
    }

    if (kind == QLatin1String("stooq")) {
        if (!settings.replay.isEmpty() || !settings.speed.isEmpty()) {
            *error = QStringLiteral("--replay i --speed wymagają --source history");
            return nullptr;
        }
        StooqOptions options;
        if (!settings.stooqHost.isEmpty()) {
            // The host must parse as a URL with a non-empty host and an http or https scheme, so a
            // bare host name without a scheme is refused.
            const QUrl host(settings.stooqHost);
            if (!host.isValid() || host.host().isEmpty() ||
                (host.scheme() != QLatin1String("http") &&
                 host.scheme() != QLatin1String("https"))) {
                *error = QStringLiteral("niepoprawny adres serwera Stooq: ") + settings.stooqHost;
                return nullptr;
            }
            options.host = settings.stooqHost;
        }
        options.key = settings.stooqKey;
        options.log = [](const QString& line) {
            std::fprintf(stderr, "tarvelio-serwer: %s\n", qPrintable(line));
        };
        running->source = std::make_unique<StooqSource>(*running->store, std::move(options));
        running->description = settings.stooqKey.isEmpty()
                                   ? QStringLiteral("Stooq (opóźnione), bez klucza")
                                   : QStringLiteral("Stooq (opóźnione)");
        return running;
    }

    std::optional<Replay> replay;
    if (!settings.replay.isEmpty()) {
        Replay r;
        r.day = QDate::fromString(settings.replay, QStringLiteral("yyyy-MM-dd"));
        if (!r.day.isValid()) {
            *error = QStringLiteral("niepoprawny dzień (wymagana postać yyyy-MM-dd): ") +
                     settings.replay;
            return nullptr;
        }
        if (!settings.speed.isEmpty()) {
            bool ok = false;
            r.speed = settings.speed.toDouble(&ok);
            // !(speed > 0) also refuses NaN, which fails every comparison. The accepted range is 0
            // < speed <= 10000, and an empty --speed leaves the speed Replay starts with.
            if (!ok || !(r.speed > 0) || r.speed > 10000) {
                *error = QStringLiteral("niepoprawne tempo odtwarzania (0 < N <= 10000): ") +
                         settings.speed;
                return nullptr;
            }
        }
        // --clock sets the moment of the day the replay starts from; it runs on real time.
        if (settings.clock.isValid())
            r.startSecond = settings.clock.time().msecsSinceStartOfDay() / 1000;
        // With --clock at 10:30:00, startSecond is 37800 and the replay counts forward from that
        // second, measured from this real start-up time.
        r.origin = QDateTime::currentDateTime();
        replay = r;
    } else if (!settings.speed.isEmpty()) {
        *error = QStringLiteral("--speed wymaga --replay");
        return nullptr;
    }
    auto history = HistorySource::create(*running->store, replay, &reason);
    if (!history) {
        *error = reason;
        return nullptr;
    }
    running->description =
        QStringLiteral("historia, sesja z dnia %1%2")
            .arg(history->sessionDay().toString(QStringLiteral("dd.MM.yyyy")),
                 replay ? QStringLiteral(" (odtwarzana)") : QStringLiteral(" (zamknięta)"));
    running->source = std::move(history);
    return running;
}

int RunImport(const QString& storePath, const QStringList& paths) {
    QString reason;
    const auto store = MarketStore::open(storePath, &reason);
    if (!store) {
        std::fprintf(stderr, "tarvelio-serwer: nie można otworzyć magazynu notowań %s: %s\n",
                     qPrintable(storePath), qPrintable(reason));
        return 2;
    }
    bool progressShown = false; // a progress line waits for its line break
    // Each progress line starts with a carriage return so the next one overwrites it, and the
    // trailing blanks cover what is left of a longer earlier line.
    StooqImporter importer(*store, [&progressShown](const QString& line) {
        std::fprintf(stderr, "\r%s   ", qPrintable(line));
        std::fflush(stderr);
        progressShown = true;
    });
    bool ok = true;
    for (const QString& path : paths) {
        std::fprintf(stderr, "Import: %s\n", qPrintable(path));
        // The import is evaluated before &&, so every path is tried even after a failure, while ok
        // stays false once any path has failed.
        ok = importer.importPath(path) && ok;
        // std::exchange clears the flag and reports whether a progress line is still open, so that
        // line is ended before the next "Import:" line or the summary.
        if (std::exchange(progressShown, false))
            std::fprintf(stderr, "\n");
    }
    std::fprintf(stderr, "%s\n", qPrintable(importer.summaryText()));
    return ok ? 0 : 1;
}

} // namespace market
