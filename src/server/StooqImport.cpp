/*
 * Imports Stooq data files, folders and ZIP archives into the market store and keeps a running
 * summary of what was read. importPath dispatches on what the path is. Each file of a folder is
 * imported in its own transaction, while all entries of an archive share one transaction.
 * storeText does the row work for both: it finds the header, reads each row, resolves the ticker
 * to a store instrument and writes daily or five-minute bars. A store failure rolls the
 * transaction back and restores the summary taken before it, so the figures count only what was
 * committed.
 */
#include "server/StooqImport.h"

#include "server/StooqFormat.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <archive.h>
#include <archive_entry.h>
#include <memory>

namespace market {
namespace {

// Progress is reported after every this many files of a folder or stored entries of an archive.
constexpr int ProgressEveryFiles = 100;

bool IsTextName(const QString& name) {
    return name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive);
}

// A path inside an archive or a folder: files in sub-folders are taken from share and index
// folders only ("wse stocks", "nc stocks", "wse indices"), not futures, bonds or funds.
bool IsWantedPath(const QString& relative) {
    // A file at the top level is always taken. A file in a sub-folder is taken only when its
    // folder path, lower-cased, contains "stocks" or "indices". Paths use forward slashes, as
    // QDir::relativeFilePath and archive entry names give them.
    if (!IsTextName(relative))
        return false;
    const qsizetype slash = relative.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return true;
    const QString folder = relative.left(slash).toLower();
    return folder.contains(QLatin1String("stocks")) || folder.contains(QLatin1String("indices"));
}

// The ticker a file's name gives: "kgh.txt" -> "kgh", "kgh_d.csv" and "kgh_d (1).csv" -> "kgh",
// "wig_banki_d.csv" -> "wig_banki".
QByteArray TickerOfName(const QString& name) {
    // Strips one interval suffix (_d, _w, _m, _q, _y, _h, or one or two digits) and then a copy
    // number such as " (1)". completeBaseName removes only the last extension, so for "kgh_d
    // (1).csv" the pattern sees "kgh_d (1)".
    static const QRegularExpression suffix(
        QStringLiteral("(_(d|w|m|q|y|h|\\d{1,2}))?( ?\\(\\d+\\))?$"),
        QRegularExpression::CaseInsensitiveOption);
    QString stem = QFileInfo(name).completeBaseName();
    stem.remove(suffix);
    return stem.toLatin1();
}

struct ArchiveDeleter {
    void operator()(archive* a) const { archive_read_free(a); }
};

} // namespace

StooqImporter::StooqImporter(MarketStore& store, Progress progress)
    : FStore(store), FProgress(std::move(progress)) {}

void StooqImporter::reject(const QString& where, const QString& reason) {
    // Only row-level reasons pass through here and stop at MaxReportedReasons. File-level failures
    // append their reason directly.
    if (FSummary.reasons.size() < MaxReportedReasons)
        FSummary.reasons << where + QStringLiteral(": ") + reason;
}

bool StooqImporter::importPath(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir())
        return importFolder(path);
    if (!info.isFile()) {
        ++FSummary.failedFiles;
        FSummary.reasons << path + QStringLiteral(": brak pliku");
        return false;
    }
    if (path.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
        return importArchive(path);
    return importFile(path);
}

bool StooqImporter::importFolder(const QString& path) {
    const QDir root(path);
    QStringList files;
    // Files are gathered first and sorted, so the import order does not depend on the directory
    // listing.
    QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (IsWantedPath(root.relativeFilePath(file)))
            files << file;
    }
    files.sort();
    bool ok = true;
    int done = 0;
    for (const QString& file : files) {
        // importFile runs before &&, so a failing file does not stop the rest. Each file commits
        // or rolls back on its own.
        ok = importFile(file) && ok;
        if (++done % ProgressEveryFiles == 0 && FProgress)
            FProgress(QStringLiteral("%1: %2 z %3 plików, %4 notowań")
                          .arg(QFileInfo(path).fileName())
                          .arg(done)
                          .arg(files.size())
                          .arg(FSummary.dailyBars + FSummary.intradayBars));
    }
    return ok;
}

bool StooqImporter::importFile(const QString& path) {
    QFile file(path);
    // The size is checked before opening. The read below asks for one byte more than the limit, so
    // a file that grew in between is still caught.
    if (file.size() > MaxImportFileBytes) {
        ++FSummary.failedFiles;
        FSummary.reasons << path + QStringLiteral(": plik za duży");
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        ++FSummary.failedFiles;
        FSummary.reasons << path + QStringLiteral(": nie można odczytać pliku");
        return false;
    }
    const QByteArray content = file.read(MaxImportFileBytes + 1);
    if (content.size() > MaxImportFileBytes || file.error() != QFileDevice::NoError) {
        ++FSummary.failedFiles;
        FSummary.reasons << path + QStringLiteral(": nie można odczytać pliku");
        return false;
    }
    return importText(path, content);
}

bool StooqImporter::importText(const QString& name, const QByteArray& content) {
    // The snapshot lets a failed file be undone in the figures as well as in the store.
    const ImportSummary before = FSummary;
    if (!FStore.begin()) {
        ++FSummary.failedFiles;
        FSummary.reasons << name + QStringLiteral(": ") + FStore.lastError();
        return false;
    }
    QString error;
    // storeText returns true for a file skipped for lack of a header, so such a file is committed
    // with nothing written and is not counted as failed.
    if (storeText(name, content)) {
        if (FStore.commit()) // a failed commit has rolled back
            return true;
        error = FStore.lastError();
    } else {
        error = FStore.lastError();
        FStore.rollback();
    }
    FSummary = before; // nothing of the file stays, nor in the figures
    ++FSummary.failedFiles;
    FSummary.reasons << name + QStringLiteral(": nie zapisano: ") + error;
    return false;
}

bool StooqImporter::importArchive(const QString& path) {
    std::unique_ptr<archive, ArchiveDeleter> reader(archive_read_new());
    archive_read_support_format_zip(reader.get());
    const QByteArray fileName = QFile::encodeName(path);
    // One transaction and one snapshot cover the whole archive. A failure in any entry undoes
    // every entry already stored, and the archive counts as a single failed file.
    const ImportSummary before = FSummary;
    // inTransaction tells whether a rollback is still due. It is false before begin has succeeded
    // and for a failed commit.
    const auto fail = [&](const QString& reason, bool inTransaction) {
        if (inTransaction)
            FStore.rollback();
        FSummary = before;
        ++FSummary.failedFiles;
        FSummary.reasons << path + QStringLiteral(": ") + reason;
        return false;
    };
    if (archive_read_open_filename(reader.get(), fileName.constData(), 1 << 16) != ARCHIVE_OK)
        return fail(QStringLiteral("nie można otworzyć archiwum: ") +
                        QString::fromUtf8(archive_error_string(reader.get())),
                    false);
    if (!FStore.begin())
        return fail(FStore.lastError(), false);
    archive_entry* entry = nullptr;
    int entries = 0;
    while (true) {
        const int rc = archive_read_next_header(reader.get(), &entry);
        if (rc == ARCHIVE_EOF)
            break;
        // ARCHIVE_WARN is tolerated and the entry is read. Any other code except ARCHIVE_EOF
        // aborts the archive.
        if (rc != ARCHIVE_OK && rc != ARCHIVE_WARN)
            return fail(QStringLiteral("uszkodzone archiwum: ") +
                            QString::fromUtf8(archive_error_string(reader.get())),
                        true);
        const char* entryPath = archive_entry_pathname(entry);
        const QString name = QString::fromUtf8(entryPath ? entryPath : "");
        // Directories, links and entries outside the wanted folders are skipped without reading
        // their data.
        if (archive_entry_filetype(entry) != AE_IFREG || !IsWantedPath(name)) {
            archive_read_data_skip(reader.get());
            continue;
        }
        // The header size only allows an early failure. The loop below also counts the bytes
        // actually read, since the header size may be unset.
        if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > MaxImportFileBytes)
            return fail(name + QStringLiteral(": plik za duży"), true);
        QByteArray content;
        char block[1 << 16];
        while (true) {
            const la_ssize_t read = archive_read_data(reader.get(), block, sizeof block);
            if (read == 0)
                break;
            if (read < 0)
                return fail(QStringLiteral("uszkodzone archiwum: ") +
                                QString::fromUtf8(archive_error_string(reader.get())),
                            true);
            content.append(block, qsizetype(read));
            if (content.size() > MaxImportFileBytes)
                return fail(name + QStringLiteral(": plik za duży"), true);
        }
        // The entry is named "archive/entry", so storeText sees the folder names inside the
        // archive and takes the ticker from the entry's file name.
        if (!storeText(QStringLiteral("%1/%2").arg(path, name), content))
            return fail(QStringLiteral("nie zapisano: ") + FStore.lastError(), true);
        if (++entries % ProgressEveryFiles == 0 && FProgress)
            FProgress(QStringLiteral("%1: %2 plików, %3 notowań")
                          .arg(QFileInfo(path).fileName())
                          .arg(entries)
                          .arg(FSummary.dailyBars + FSummary.intradayBars));
    }
    if (!FStore.commit())
        return fail(QStringLiteral("nie zapisano: ") + FStore.lastError(), false);
    return true;
}

bool StooqImporter::storeText(const QString& name, const QByteArray& content) {
    ++FSummary.files;
    const QString lowerName = name.toLower();
    // Folder words anywhere in the name decide whether unknown tickers are indexes and whether
    // companies are NewConnect. For an archive entry, the archive's own path is part of the name
    // as well.
    const bool inIndexFolder = lowerName.contains(QLatin1String("indices"));
    const bool newConnect = lowerName.contains(QLatin1String("nc stocks")) ||
                            lowerName.contains(QLatin1String("newconnect"));
    const QByteArray nameTicker = TickerOfName(name);

    std::optional<StooqColumns> columns;
    QByteArray lastTicker;
    qint64 lastId = 0;
    // Lines are split on '\n' and trimmed, which also drops the '\r' of Windows line ends.
    // lineNumber counts empty lines too, so reasons point at the file's real line.
    qsizetype at = 0;
    int lineNumber = 0;
    while (at < content.size()) {
        qsizetype end = content.indexOf('\n', at);
        if (end < 0)
            end = content.size();
        const QByteArrayView line = QByteArrayView(content).sliced(at, end - at).trimmed();
        at = end + 1;
        ++lineNumber;
        if (line.isEmpty())
            continue;
        const QString where = QStringLiteral("%1:%2").arg(name).arg(lineNumber);
        // The first non-empty line must be the header. If it is not, the whole file is skipped
        // with one rejected row, and true is returned so the import does not fail.
        if (!columns) {
            columns = ReadStooqHeader(line);
            if (!columns) {
                reject(where, QStringLiteral("brak nagłówka notowań, plik pominięty"));
                ++FSummary.rejectedRows;
                return true;
            }
            continue;
        }
        StooqRow row;
        if (const QString reason = ReadStooqRow(*columns, line, &row); !reason.isEmpty()) {
            reject(where, reason);
            ++FSummary.rejectedRows;
            continue;
        }
        if (row.noData)
            continue;
        if (row.period == StooqPeriod::Other) {
            ++FSummary.skippedRows;
            continue;
        }
        // Files without a ticker column, such as the per-ticker history CSV, take the ticker from
        // their file name.
        const QByteArray ticker = row.ticker.isEmpty() ? nameTicker.toUpper() : row.ticker;
        if (ticker.isEmpty()) {
            reject(where, QStringLiteral("zły symbol"));
            ++FSummary.rejectedRows;
            continue;
        }
        // Consecutive rows of one ticker reuse the cached id, so the identity lookup runs once per
        // run of rows. An id of 0 is treated as a store failure and ends the file, which the
        // caller rolls back.
        if (ticker != lastTicker) {
            const TickerIdentity identity = IdentifyTicker(ticker, inIndexFolder, newConnect);
            lastId = FStore.instrumentId(identity.ticker, identity.name, identity.isIndex,
                                         identity.members);
            if (lastId == 0)
                return false;
            lastTicker = ticker;
            FSummary.tickers.insert(identity.ticker);
        }
        if (row.period == StooqPeriod::Daily) {
            if (!FStore.putDaily(lastId,
                                 Bar{row.day, row.open, row.low, row.high, row.close, row.volume}))
                return false;
            ++FSummary.dailyBars;
        } else {
            // Five-minute rows need a time; a file without a time column has -1 here, so each such
            // row is rejected.
            if (row.time < 0) {
                reject(where, QStringLiteral("brak godziny"));
                ++FSummary.rejectedRows;
                continue;
            }
            if (!FStore.putIntraday(
                    lastId, row.day,
                    IntradayBar{row.time, row.open, row.low, row.high, row.close, row.volume}))
                return false;
            ++FSummary.intradayBars;
        }
    }
    return true;
}

QString StooqImporter::summaryText() const {
    // The first part covers this importer's committed work and the second covers the whole store
    // as it now stands. Each recorded reason follows on its own indented line.
    const StoreCounts counts = FStore.counts();
    QString text =
        QStringLiteral("Zaimportowano pliki: %1 (nieudane: %2), instrumenty: %3, notowania "
                       "dzienne: %4, śródsesyjne: %5, pominięte: %6, odrzucone wiersze: %7.\n"
                       "Magazyn: instrumenty %8, notowania dzienne %9, śródsesyjne %10, "
                       "dni sesji %11.")
            .arg(FSummary.files)
            .arg(FSummary.failedFiles)
            .arg(FSummary.tickers.size())
            .arg(FSummary.dailyBars)
            .arg(FSummary.intradayBars)
            .arg(FSummary.skippedRows)
            .arg(FSummary.rejectedRows)
            .arg(counts.instruments)
            .arg(counts.dailyBars)
            .arg(counts.intradayBars)
            .arg(counts.days);
    for (const QString& reason : FSummary.reasons)
        text += QStringLiteral("\n  ") + reason;
    return text;
}

} // namespace market
