#pragma once

#include "server/MarketStore.h"
#include "server/Source.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

// The server's command line for its sources: which source answers (simulation, history,
// stooq), the market store, imports into it and the replay of a session.
namespace market {

struct SourceSettings {
    QString source;   // "simulation" (default), "history", "stooq"
    QString store;    // the store file; empty: notowania.sqlite beside the server
    QString replay;   // "yyyy-MM-dd", or empty
    QString speed;    // replay speed, or empty (1)
    QDateTime clock;  // the fixed clock of --clock, or invalid
    quint64 seed = 0; // of the simulation
    QString stooqKey;
    QString stooqHost;
};

struct RunningSource {
    std::unique_ptr<MarketStore> store;
    std::unique_ptr<QuoteSource> source;
    // A note for the terminal (what is served), or empty.
    QString description;
};

// The default store file: notowania.sqlite in the server's folder.
QString DefaultStorePath();

// Opens what the settings ask for; nothing and the reason (Polish) when it cannot.
std::unique_ptr<RunningSource> MakeSource(const SourceSettings& settings, QString* error);

// Imports each path into the store, with progress lines and a summary on stderr. The exit
// code: 0 when every path was read, 1 when one failed, 2 when the store could not be opened.
int RunImport(const QString& storePath, const QStringList& paths);

} // namespace market
