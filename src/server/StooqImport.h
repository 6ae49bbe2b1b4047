#pragma once

#include "server/MarketStore.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

// Import of the public GPW data files into the market store: bulk zip archives (read as a
// stream), folders of bulk text files and single .txt/.csv files of either format. Each file
// lands in one transaction (an archive as a whole), so a damaged one changes nothing; importing
// the same file again changes nothing either.
namespace market {

inline constexpr qint64 MaxImportFileBytes = 256LL * 1024 * 1024; // one text file or entry
inline constexpr int MaxReportedReasons = 5;

struct ImportSummary {
    int files = 0;        // text files read (entries of an archive count one by one)
    int failedFiles = 0;  // files or archives that changed nothing
    qint64 dailyBars = 0; // rows stored
    qint64 intradayBars = 0;
    qint64 skippedRows = 0;  // rows of periods that are not kept (hourly, weekly)
    qint64 rejectedRows = 0; // damaged rows, skipped
    QStringList reasons;     // the first few: "file:line: reason", and every failed file
    QSet<QString> tickers;   // instruments seen
};

class StooqImporter {
public:
    using Progress = std::function<void(const QString&)>;

    explicit StooqImporter(MarketStore& store, Progress progress = {});

    // A zip archive, a folder or one text file; false when it (or a file in the folder) changed
    // nothing because it could not be read or written.
    bool importPath(const QString& path);
    // One text file's bytes, as named (the name gives the ticker of a per-ticker CSV and, in a
    // bulk archive, whether the instruments are indices).
    bool importText(const QString& name, const QByteArray& content);

    const ImportSummary& summary() const { return FSummary; }
    // "Instrumenty: ..., notowania dzienne: ..., ..." and the first reasons, one per line.
    QString summaryText() const;

private:
    bool importArchive(const QString& path);
    bool importFolder(const QString& path);
    bool importFile(const QString& path);
    // Stores the rows of one text inside the open transaction; false on a store failure.
    bool storeText(const QString& name, const QByteArray& content);
    void reject(const QString& where, const QString& reason);

    MarketStore& FStore;
    Progress FProgress;
    ImportSummary FSummary;
};

} // namespace market
