/*
 * Tests the import of quote files into the SQLite-backed MarketStore and the HistorySource that
 * serves a stored day through QuoteService. Fixture builds every input inside a QTemporaryDir: the
 * text constants, a zip archive written with libarchive in the bulk download's folder layout, and
 * loose CSV files. Filled runs one StooqImporter over all three inputs, so each test starts from
 * the same stored instruments and bars. Dump renders a whole store as text, which lets a test
 * prove that a repeated or failed import left it unchanged. Replayed wires store, HistorySource
 * and QuoteService together, with a clock the test moves by assigning now.
 */
#include "server/MarketStore.h"
#include "server/Answers.h"
#include "server/HistorySource.h"
#include "server/Service.h"
#include "server/StooqFormat.h"
#include "server/StooqImport.h"

#include "ServiceAnswers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <memory>

using namespace market;

namespace {

// The only day present in every fixture file and the only day with 5-minute bars, so replays and
// Dump's intraday part use it.
const QDate Day(2024, 3, 15);

// Bulk daily files (English bulk header), a 5-minute file with its columns in another order,
// a Polish per-ticker CSV in reverse day order and an English one of an unknown ticker.
const char KghDaily[] = "<TICKER>,<PER>,<DATE>,<TIME>,<OPEN>,<HIGH>,<LOW>,<CLOSE>,<VOL>,<OPENINT>\n"
                        "KGH,D,20240313,000000,118.0,119.5,117.2,119.0,700000,0\n"
                        "KGH,D,20240314,000000,119.1,121.0,118.5,120.2,650000,0\r\n"
                        "KGH,D,20240315,000000,120.5,122.3,119.8,121.9,834512,0\n"
                        "KGH,D,20240318,000000,abc,1,1,1,1,0\n";
// Five bars from 09:05 to 17:00 whose volumes sum to 54000, while KghDaily gives the day 834512.
// The tests expect the bars' sums while the replayed session runs and the daily file's figures
// once it is over.
const char KghFive[] = "<DATE>,<TIME>,<TICKER>,<PER>,<OPEN>,<HIGH>,<LOW>,<CLOSE>,<VOL>,<OPENINT>\n"
                       "20240315,090500,KGH,5,120.5,121.0,120.1,120.8,10000,0\n"
                       "20240315,093000,KGH,5,120.8,121.2,120.6,121.1,8000,0\n"
                       "20240315,120000,KGH,5,121.0,122.3,120.9,122.0,9000,0\n"
                       "20240315,165500,KGH,5,121.5,121.8,119.8,121.6,7000,0\n"
                       "20240315,170000,KGH,5,121.6,121.9,121.5,121.9,20000,0\n";
// This ticker has no 5-minute file, so a replay has to build its session from this daily bar
// alone.
const char PkoDaily[] = "<TICKER>,<PER>,<DATE>,<TIME>,<OPEN>,<HIGH>,<LOW>,<CLOSE>,<VOL>,<OPENINT>\n"
                        "PKO,D,20240314,000000,59.5,60.2,59.0,59.8,1200000,0\n"
                        "PKO,D,20240315,000000,60.0,61.5,59.2,61.0,1500000,0\n";
// Comes from the indices folder of the archive and is the only instrument stored as an index.
const char Wig20Daily[] =
    "<TICKER>,<PER>,<DATE>,<TIME>,<OPEN>,<HIGH>,<LOW>,<CLOSE>,<VOL>,<OPENINT>\n"
    "WIG20,D,20240314,000000,2390.1,2405.55,2380.0,2400.25,25000000,0\n"
    "WIG20,D,20240315,000000,2401.0,2420.0,2395.5,2398.75,27000000,0\n";
// Rows are newest first; the import must still store them by date, as the per-day answer for the
// earlier day shows.
const char PknPolish[] = "Data,Otwarcie,Najwyzszy,Najnizszy,Zamkniecie,Wolumen\n"
                         "2024-03-15,64.1,65.0,63.5,64.8,3000000\n"
                         "2024-03-14,63.0,64.5,62.9,64.0,2500000\n";
// Columns in a shuffled order and a ticker the name table does not know, so it is stored under its
// own upper-case ticker; with a single day it has no earlier close to use as reference.
const char XyzEnglish[] = "Date,Close,Open,Low,High,Volume\n"
                          "2024-03-15,10.5,10.0,9.9,10.6,1234\n";

struct Fixture {
    QTemporaryDir dir;
    // The store file lives in the temporary directory, so every Fixture opens a new, empty store
    // and loses it together with the directory.
    QString store() const { return dir.filePath(QStringLiteral("notowania.sqlite")); }
    QString path(const QString& relative) const { return dir.filePath(relative); }

    // mkpath creates the parent folders, so relative names such as "pobrane/pkn_d.csv" work; the
    // full path is returned for importPath.
    QString write(const QString& relative, const QByteArray& content) const {
        const QString file = path(relative);
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        // EXPECT rather than ASSERT because GoogleTest's ASSERT macros cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
        return file;
    }

    // A zip archive of the bulk files, as the exchange data's archive lays them out.
    QString zip(const QString& name,
                const std::vector<std::pair<QByteArray, QByteArray>>& entries) const {
        const QString file = path(name);
        // Each pair becomes one regular-file entry with mode 0644; the entry's size is set from
        // the content before its header is written, and the entry is freed once its data is out.
        archive* a = archive_write_new();
        archive_write_set_format_zip(a);
        EXPECT_EQ(archive_write_open_filename(a, QFile::encodeName(file).constData()), ARCHIVE_OK);
        for (const auto& [entryName, content] : entries) {
            archive_entry* e = archive_entry_new();
            archive_entry_set_pathname(e, entryName.constData());
            archive_entry_set_size(e, content.size());
            archive_entry_set_filetype(e, AE_IFREG);
            archive_entry_set_perm(e, 0644);
            archive_write_header(a, e);
            archive_write_data(a, content.constData(), size_t(content.size()));
            archive_entry_free(e);
        }
        // archive_write_close completes the archive before archive_write_free releases the handle.
        archive_write_close(a);
        archive_write_free(a);
        return file;
    }

    // Two daily stock files, a daily index file, the 5-minute file under "5 min" and a futures
    // file whose content is no quote file; the import test expects the futures folder to be
    // skipped, giving five tickers together with the two CSV files.
    QString fullZip() const {
        return zip(QStringLiteral("d_pl_txt.zip"),
                   {{"data/daily/pl/wse stocks/kgh.txt", KghDaily},
                    {"data/daily/pl/wse stocks/pko.txt", PkoDaily},
                    {"data/daily/pl/wse indices/wig20.txt", Wig20Daily},
                    {"data/5 min/pl/wse stocks/kgh.txt", KghFive},
                    {"data/daily/pl/wse futures/fw20.txt", "not a stock"}});
    }
};

// Everything a store holds, as text: instruments, every daily bar, the day's intraday bars.
QString Dump(const MarketStore& store) {
    // One line per instrument with ticker, name, index flag and members, then an indented line per
    // daily bar in open, low, high, close, volume order, then Day's intraday bars as time, close
    // and volume.
    QString text;
    for (const StoredInstrument& i : store.instruments()) {
        text += QStringLiteral("%1 %2 %3 %4\n").arg(i.ticker, i.name).arg(i.isIndex).arg(i.members);
        // A range far wider than any fixture row, so every stored daily bar is listed.
        for (const Bar& b : store.daily(i.id, QDate(1990, 1, 1), QDate(2100, 1, 1)))
            text += QStringLiteral(" %1 %2 %3 %4 %5 %6\n")
                        .arg(b.day.toString(Qt::ISODate))
                        .arg(b.open)
                        .arg(b.low)
                        .arg(b.high)
                        .arg(b.close)
                        .arg(b.volume);
        for (const IntradayBar& b : store.intraday(i.id, Day))
            text += QStringLiteral(" @%1 %2 %3\n").arg(b.time).arg(b.close).arg(b.volume);
    }
    return text;
}

QList<QByteArray> Lines(const QByteArray& answer) {
    // Splitting "a\nb\n" gives three pieces, the last one empty; dropping it makes the count equal
    // records times fields, which the 21- and 11-line checks need.
    QList<QByteArray> lines = answer.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A store filled from the fixture: the archive and the two per-ticker CSV files.
std::unique_ptr<MarketStore> Filled(const Fixture& f, ImportSummary* summary = nullptr) {
    QString error;
    auto store = MarketStore::open(f.store(), &error);
    EXPECT_TRUE(store) << error.toStdString();
    // One importer serves all three calls, so its summary adds up the archive and both CSV files;
    // ImportsBothFormatsOnceAndReportsDamagedRows checks those totals.
    StooqImporter importer(*store);
    EXPECT_TRUE(importer.importPath(f.fullZip()));
    // Both CSV files go into the "pobrane" folder, which the re-import check later passes as a
    // whole directory.
    EXPECT_TRUE(importer.importPath(f.write(QStringLiteral("pobrane/pkn_d.csv"), PknPolish)));
    EXPECT_TRUE(importer.importPath(f.write(QStringLiteral("pobrane/xyz_d.csv"), XyzEnglish)));
    if (summary)
        *summary = importer.summary();
    return store;
}

// Seconds after midnight, the unit of Moment cutoffs and row times: Seconds(17, 5, 12) is 61200 +
// 300 + 12 = 61512.
int Seconds(int h, int m, int s = 0) {
    return h * 3600 + m * 60 + s;
}

TEST(StooqFormat, ReadsHeadersByNameInEitherLanguageAndRejectsHostileRows) {
    // Columns are found by header name: the bulk header puts the ticker at 0 and the close at 7.
    const auto bulk =
        ReadStooqHeader("<TICKER>,<PER>,<DATE>,<TIME>,<OPEN>,<HIGH>,<LOW>,<CLOSE>,<VOL>,<OPENINT>");
    ASSERT_TRUE(bulk);
    EXPECT_EQ(bulk->ticker, 0);
    EXPECT_EQ(bulk->close, 7);
    // With a leading byte order mark and Polish names carrying diacritics, the fields still map to
    // high 4, low 5, close 6 and volume 7.
    const auto polish = ReadStooqHeader(
        "\xEF\xBB\xBFSymbol,Data,Czas,Otwarcie,Najwyższy,Najniższy,Zamknięcie,Wolumen");
    ASSERT_TRUE(polish);
    EXPECT_EQ(polish->high, 4);
    EXPECT_EQ(polish->low, 5);
    EXPECT_EQ(polish->close, 6);
    EXPECT_EQ(polish->volume, 7);
    // A text that is no header at all and a header lacking close and volume both yield no columns.
    EXPECT_FALSE(ReadStooqHeader("Exceeded the daily hits limit"));
    EXPECT_FALSE(ReadStooqHeader("Date,Open,High,Low"));

    const StooqColumns c = *ReadStooqHeader("Date,Open,High,Low,Close,Volume");
    // Prices become hundredths rounded to the nearest one: 1.0149 gives 101 and 1.004 gives 100,
    // while a positive price that would round to 0, such as 0.002, becomes 1; a compact date
    // without dashes is accepted too.
    const struct {
        const char* row;
        const char* reason; // empty: accepted
        // Expected close in hundredths, checked only for accepted rows.
        qint64 close;
    } cases[] = {
        {"2024-03-15,1.005,1.02,0.99,1.0149,100", "", 101},
        {"20240315,1,1,1,1.004,0", "", 100},
        {"2024-03-15,0.001,0.004,0.001,0.002,5", "", 1}, // below half a grosz: one grosz
        {"2024-02-30,1,1,1,1,1", "zła data", 0},
        {"2024-03-15,1,1,1", "za mało pól", 0},
        {"2024-03-15,-1,1,1,1,1", "zła cena", 0},
        {"2024-03-15,0,1,1,1,1", "zła cena", 0},
        {"2024-03-15,nan,1,1,1,1", "zła cena", 0},
        {"2024-03-15,inf,1,1,1,1", "zła cena", 0},
        {"2024-03-15,1e30,1e30,1e30,1e30,1", "zła cena", 0},
        {"2024-03-15,1,2,1.5,1.8,1", "niezgodne ceny", 0}, // open below the low
        {"2024-03-15,1,1,1,1,-5", "zły wolumen", 0},
        {"2024-03-15,1,1,1,1,1e40", "zły wolumen", 0},
    };
    // ReadStooqRow returns the reason text, empty when the row is accepted, so one EXPECT_EQ
    // covers acceptance and each kind of rejection.
    for (const auto& k : cases) {
        StooqRow row;
        EXPECT_EQ(ReadStooqRow(c, k.row, &row), QString::fromUtf8(k.reason)) << k.row;
        // An empty reason string starts with its terminating zero.
        if (*k.reason == 0) {
            EXPECT_EQ(row.close, k.close) << k.row;
        }
    }
    StooqRow row;
    // Length is checked before any field is read: MaxStooqLine + 1 digits are rejected for length
    // alone.
    EXPECT_EQ(ReadStooqRow(c, QByteArray(MaxStooqLine + 1, '1'), &row),
              QStringLiteral("za długi wiersz"));
    // 100 commas make 101 empty fields, rejected for their count rather than for bad values.
    EXPECT_EQ(ReadStooqRow(c, QByteArray(100, ','), &row), QStringLiteral("za dużo pól"));

    const StooqColumns quote = *ReadStooqHeader("Symbol,Date,Time,Open,High,Low,Close,Volume");
    // In a quote-style file "N/D" in every field is accepted as a row marked noData instead of
    // being rejected.
    EXPECT_TRUE(ReadStooqRow(quote, "KGH.PL,N/D,N/D,N/D,N/D,N/D,N/D,N/D", &row).isEmpty());
    EXPECT_TRUE(row.noData);
    // An hh:mm:ss time becomes seconds after midnight, and the ticker is kept as written.
    EXPECT_TRUE(ReadStooqRow(quote, "KGH,2024-03-15,17:05:12,1,2,1,1.5,10", &row).isEmpty());
    EXPECT_EQ(row.time, Seconds(17, 5, 12));
    EXPECT_EQ(row.ticker, "KGH");
}

TEST(StooqFormat, NamesTickersFromTheServersTable) {
    const struct {
        const char* ticker;
        bool indexFolder;
        const char* name;
        bool isIndex;
    } cases[] = {
        {"kgh", false, "KGHM", false},      {"PKN", false, "ORLEN", false},
        {"pko", false, "PKOBP", false},     {"wig20", true, "WIG20", true},
        {"wig20", false, "WIG20", true},    {"wig_banki", true, "WIG-BANKI", true},
        {"mwig40", false, "mWIG40", true},  {"abc", false, "ABC", false},
        {"wig20tr", true, "WIG20TR", true},
    };
    for (const auto& k : cases) {
        // The lookup ignores case and turns an underscore into a hyphen; the index flag follows
        // the name even for a file outside the indices folder, and an unknown ticker comes back
        // upper-cased as a company. The third argument is false in every case.
        const TickerIdentity id = IdentifyTicker(k.ticker, k.indexFolder, false);
        EXPECT_EQ(id.name, QString::fromUtf8(k.name)) << k.ticker;
        EXPECT_EQ(id.isIndex, k.isIndex) << k.ticker;
    }
}

TEST(MarketStore, ImportsBothFormatsOnceAndReportsDamagedRows) {
    Fixture f;
    ImportSummary summary;
    const auto store = Filled(f, &summary);
    // Ten good daily rows: 3 of KghDaily's 4 (the last has "abc" as its open), 2 each from
    // PkoDaily, Wig20Daily and PknPolish, 1 from XyzEnglish; the row ending in CRLF counts as
    // good.
    EXPECT_EQ(summary.dailyBars, 3 + 2 + 2 + 2 + 1);
    EXPECT_EQ(summary.intradayBars, 5);
    EXPECT_EQ(summary.rejectedRows, 1);
    ASSERT_FALSE(summary.reasons.isEmpty());
    EXPECT_TRUE(summary.reasons.first().endsWith(QStringLiteral("kgh.txt:5: zła cena")))
        << summary.reasons.first().toStdString();
    EXPECT_EQ(summary.tickers.size(), 5); // the futures folder is not read

    const StoreCounts counts = store->counts();
    // The first three figures repeat the instrument, daily and intraday totals above.
    EXPECT_EQ(counts, (StoreCounts{5, 10, 5, 3}));
    const QString before = Dump(*store);
    {
        // A second importer over the same archive and the whole CSV folder must add and change
        // nothing; Dump compares every stored value, while counts compares only the totals.
        StooqImporter again(*store);
        EXPECT_TRUE(again.importPath(f.fullZip()));
        EXPECT_TRUE(again.importPath(f.path(QStringLiteral("pobrane"))));
    }
    EXPECT_EQ(Dump(*store), before);
    EXPECT_EQ(store->counts(), counts);

    // Instruments: the server's names and memberships, the unknown ticker as itself.
    const auto instruments = store->instruments();
    QStringList names;
    for (const auto& i : instruments)
        names << i.name + (i.isIndex ? QStringLiteral("*") : QString());
    names.sort();
    EXPECT_EQ(names.join(','), QStringLiteral("KGHM,ORLEN,PKOBP,WIG20*,XYZ"));
}

TEST(MarketStore, ADamagedArchiveOrFileChangesNothing) {
    Fixture f;
    const auto store = Filled(f);
    const QString before = Dump(*store);

    QFile zip(f.fullZip());
    ASSERT_TRUE(zip.open(QIODevice::ReadOnly));
    const QByteArray whole = zip.readAll();
    zip.close();
    // Another day's data would land if the archive were read at all.
    const QString later = f.zip(QStringLiteral("later.zip"),
                                {{"data/daily/pl/wse stocks/kgh.txt",
                                  QByteArray(KghDaily) + "KGH,D,20240319,000000,1,1,1,1,1,0\n"},
                                 {"data/daily/pl/wse stocks/pko.txt", PkoDaily}});
    // later.zip carries an extra row for a day after the others, so any partly read copy of it
    // would change Dump.
    QFile laterFile(later);
    ASSERT_TRUE(laterFile.open(QIODevice::ReadOnly));
    const QByteArray laterBytes = laterFile.readAll();
    laterFile.close();
    // The later archive cut to two thirds, a zip entry signature followed by filler bytes, and an
    // empty file.
    const QByteArray damaged[] = {
        laterBytes.left(laterBytes.size() * 2 / 3), // cut off
        QByteArray("PK\x03\x04") + QByteArray(200, '\x7f'),
        QByteArray(),
    };
    for (const QByteArray& bytes : damaged) {
        const QString file = f.write(QStringLiteral("zepsute.zip"), bytes);
        // A new importer per case, so failedFiles counts only this one file and must be 1.
        StooqImporter importer(*store);
        EXPECT_FALSE(importer.importPath(file));
        EXPECT_EQ(importer.summary().failedFiles, 1);
        // The store must be exactly as before: a damaged archive stores none of its rows, not even
        // those before the damage.
        EXPECT_EQ(Dump(*store), before);
    }
    EXPECT_FALSE(whole.isEmpty());

    StooqImporter importer(*store);
    // A path that does not exist also makes importPath return false.
    EXPECT_FALSE(importer.importPath(f.path(QStringLiteral("nie-ma.zip"))));
    // A text that is no quote file at all: nothing is stored, the reason is given.
    EXPECT_TRUE(importer.importPath(f.write(QStringLiteral("opis.txt"), "Hello\nworld\n")));
    EXPECT_EQ(Dump(*store), before);
    EXPECT_EQ(importer.summary().rejectedRows, 1);
}

// A service over a replay of the fixture's day with a clock the test moves.
struct Replayed {
    // Members initialize in declaration order: store needs f, now copies origin, and the
    // constructor body uses them. Destruction runs in reverse, so the service goes before the
    // source it reads and the source before the store.
    Fixture f;
    std::unique_ptr<MarketStore> store = Filled(f);
    QDateTime origin{Day, QTime(8, 0)}; // the session clock shows the wall clock's time
    QDateTime now = origin;
    std::unique_ptr<HistorySource> source;
    std::unique_ptr<QuoteService> service;

    explicit Replayed(std::optional<QDate> replayDay = Day) {
        QString error;
        std::optional<Replay> replay;
        // Passing std::nullopt builds a source without replay.
        if (replayDay)
            replay = Replay{*replayDay, Seconds(8, 0), 1, origin};
        source = HistorySource::create(*store, replay, &error);
        EXPECT_TRUE(source) << error.toStdString();
        // The lambda captures this, so every answer reads the current value of now; both live in
        // this object, which outlives the service.
        service = std::make_unique<QuoteService>(*source, [this] { return now; });
    }

    QByteArray get(service_answers::Query query) const {
        return service_answers::Answer(*service, query);
    }
    QList<QByteArray> record(const char* name) const {
        return service_answers::CompanyRecord(*service, name);
    }
};

TEST(HistorySource, AnswersEqualTheImportedValues) {
    Replayed r;
    // 18:00 is after the close, so every answer covers the whole replayed day.
    r.now = QDateTime(Day, QTime(18, 0));
    // Period rows are date, open, low, high, close and volume with comma decimals; the rejected
    // "abc" row never appears.
    EXPECT_EQ(r.get({{"name", "KGHM"}, {"date1", "2024-03-01"}, {"date2", "2024-03-31"}}),
              "2024-03-13\n118,00\n117,20\n119,50\n119,00\n700000\n"
              "2024-03-14\n119,10\n118,50\n121,00\n120,20\n650000\n"
              "2024-03-15\n120,50\n119,80\n122,30\n121,90\n834512\n");
    // The per-day answer lists companies by name, leaving out the index and XYZ, which has no row
    // for that day.
    EXPECT_EQ(r.get({{"date", "2024-03-14"}}), "KGHM\n119,10\n118,50\n121,00\n120,20\n650000\n"
                                               "ORLEN\n63,00\n62,90\n64,50\n64,00\n2500000\n"
                                               "PKOBP\n59,50\n59,00\n60,20\n59,80\n1200000\n");
    EXPECT_EQ(r.get({{"indeksy", "1"}, {"date", "2024-03-15"}}),
              "WIG20\n2401,00\n2395,50\n2420,00\n2398,75\n27000000\n");
    EXPECT_EQ(r.get({{"date", "2024-03-18"}}), ""); // after the replayed day

    // After the name, the record holds ticker, last trade time, theoretical price, reference
    // (previous close 120,20), open, low, high, last, change, last volume and volume. The change
    // is 121,90 / 120,20 - 1 = 1.414 %, shown as 1,41; element 12 is taken from the answer itself.
    const QList<QByteArray> kghm = r.record("KGHM");
    ASSERT_EQ(kghm.size(), 13);
    EXPECT_EQ(kghm.mid(1),
              (QList<QByteArray>{"KGH", "17:00:00", "0,00", "120,20", "120,50", "119,80", "122,30",
                                 "121,90", "1,41", "20000", "834512", kghm[12]}));
    EXPECT_EQ(r.record("XYZ").value(4), "10,00"); // no earlier session: the open is the reference
    EXPECT_EQ(Lines(r.get({{"version", "7"}, {"index", "3"}})).size(), 4 * 21); // XYZ in WIG
    // List 0 holds only the three stock companies.
    EXPECT_EQ(Lines(r.get({{"version", "7"}, {"index", "0"}})).size(), 3 * 21);
    // Eleven lines for the one stored index.
    const QList<QByteArray> indices = Lines(r.get({{"version", "8"}, {"index", "-1"}}));
    ASSERT_EQ(indices.size(), 11);
    // Its turnover and share opened from its companies in the replay (KGHM, ORLEN, PKOBP).
    EXPECT_EQ(indices.mid(0, 7), (QList<QByteArray>{"WIG20", "17:00:00", "0,00", "2398,75", "-0,06",
                                                    "100,00", indices.value(6)}));
    // Index turnover must equal the sum of its three companies' turnover at cutoff 86400, the end
    // of the day.
    EXPECT_EQ(
        indices.value(6),
        Decimal(r.source->companyQuote(r.source->find(u"KGHM")->number, {Day, 86400}).turnover +
                r.source->companyQuote(r.source->find(u"ORLEN")->number, {Day, 86400}).turnover +
                r.source->companyQuote(r.source->find(u"PKOBP")->number, {Day, 86400}).turnover));
    // Last-price answer: name and last price pairs for the companies, without the index.
    EXPECT_EQ(r.get({{"version", "7"}, {"index", "-2"}}),
              "KGHM\n121,90\nORLEN\n64,80\nPKOBP\n61,00\nXYZ\n10,50\n");
    // The source kind followed by the day it serves.
    EXPECT_EQ(r.get({{"zrodlo", "1"}}), "historia\n2024-03-15\n");

    // Intraday: the 5-minute bars, newest first, and the close.
    EXPECT_EQ(r.get({{"name", "KGHM"}}), "17:00:00 121,90 \n16:55:00 121,60 \n12:00:00 122,00 \n"
                                         "09:30:00 121,10 \n09:05:00 120,80 \n");
}

TEST(HistorySource, ReplayFollowsTheFiveMinuteBarsAndEndsAtTheClose) {
    Replayed r;
    // The 5-minute company shows "-" until its first bar at 09:05, then the close of the newest
    // bar stamped at or before now. The other company has only a daily bar; its price travels from
    // open to low to high to close and reaches 61,00 at 17:00.
    const struct {
        QTime at;
        const char* kghm;  // last price, "-" before the first bar
        const char* pkobp; // a day without bars: open -> low -> high -> close
    } cases[] = {
        {QTime(8, 45), "-", "-"},           {QTime(9, 4, 59), "-", "60,00"},
        {QTime(9, 30), "121,10", "59,84"},  {QTime(12, 0), "122,00", "59,58"},
        {QTime(16, 59), "121,60", "61,02"}, {QTime(17, 0), "121,90", "61,00"},
        {QTime(23, 0), "121,90", "61,00"},
    };
    for (const auto& k : cases) {
        r.now = QDateTime(Day, k.at);
        const auto at = k.at.toString().toStdString();
        EXPECT_EQ(r.record("KGHM").value(8), k.kghm) << at;
        EXPECT_EQ(r.record("PKOBP").value(8), k.pkobp) << at;
    }
    // Two of WIG20's three companies have traded by 09:04:59.
    r.now = QDateTime(Day, QTime(9, 4, 59));
    // Field 5 is the share of members that have traded: two of three is 66.67 % when rounded, but
    // the answer shows 66,66, so the value is cut off, not rounded.
    EXPECT_EQ(Lines(r.get({{"version", "8"}, {"index", "-1"}})).value(5), "66,66");
    // Pre-opening: the opening price as the theoretical one.
    r.now = QDateTime(Day, QTime(8, 45));
    // Before 09:00 the theoretical price field carries the day's open, 120,50.
    EXPECT_EQ(r.record("KGHM").value(3), "120,50");
    // At noon the day's bar is the session so far.
    r.now = QDateTime(Day, QTime(12, 0));
    // At noon the day's row is built from the bars up to 12:00: open 120,50 from 09:05, low
    // 120,10, high 122,30 from the 12:00 bar, and volume 10000 + 8000 + 9000 = 27000, not the
    // daily file's figures.
    EXPECT_EQ(r.get({{"name", "KGHM"}, {"date1", "2024-03-15"}, {"date2", "2024-03-15"}}),
              "2024-03-15\n120,50\n120,10\n122,30\n122,00\n27000\n");
    EXPECT_EQ(r.get({{"name", "WIG20"}}).count('\n'), 37); // 09:00 .. 12:00 every 5 minutes
}

TEST(HistorySource, ReplayRunsAtItsSpeedAndWithoutReplayServesTheLastDayClosed) {
    Fixture f;
    const auto store = Filled(f);
    QString error;
    const QDateTime origin(QDate(2026, 1, 5), QTime(20, 0));
    // A factor of 60: 150 wall-clock seconds advance 9000 session seconds, so 09:30 becomes 12:00.
    // Earlier wall-clock times stay at the start, and three days later the cutoff is 24 * 3600.
    const auto fast =
        HistorySource::create(*store, Replay{Day, Seconds(9, 30), 60, origin}, &error);
    ASSERT_TRUE(fast);
    EXPECT_EQ(fast->momentAt(origin), (Moment{Day, Seconds(9, 30)}));
    EXPECT_EQ(fast->momentAt(origin.addSecs(150)), (Moment{Day, Seconds(12, 0)}));
    EXPECT_EQ(fast->momentAt(origin.addSecs(-10)), (Moment{Day, Seconds(9, 30)}));
    EXPECT_EQ(fast->momentAt(origin.addDays(3)).cutoff, 24 * 3600);

    // Without a replay the source serves the last stored day as closed, whatever the wall clock
    // says.
    const auto closed = HistorySource::create(*store, std::nullopt, &error);
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->sessionDay(), Day);
    const Moment end = closed->momentAt(origin);
    // find ignores case here too.
    const auto kghm = closed->find(u"kghm");
    ASSERT_TRUE(kghm);
    // The last price in hundredths: 12190 is 121,90.
    EXPECT_EQ(closed->companyQuote(kghm->number, end).last, 12190);

    // A replay day with no stored quotes fails, and the error text names that day.
    EXPECT_FALSE(HistorySource::create(*store, Replay{QDate(2024, 3, 16), 0, 1, origin}, &error));
    EXPECT_EQ(error, QStringLiteral("brak notowań z dnia 16.03.2024 w magazynie"));
}

} // namespace
