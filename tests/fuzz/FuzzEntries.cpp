/*
 * Holds the fuzzing entries: each one takes raw bytes, passes them to one parser, store or file
 * format of the program, and returns false when the output breaks a property the code is meant to
 * keep, such as line bounds, finite numbers, byte-exact round trips or all-or-nothing writes.
 * Several entries read the first byte as flag bits that pick the separator, locale, encoding or
 * kind. The entries that use files share one temporary folder, emptied by Clear() at the start of
 * a run. Folder() also installs a message responder that answers Ok, so no message waits for a
 * window.
 */
#include "FuzzEntries.h"
#include "LedgerModel.h"

#include "archive/Archive.h"
#include "chart/ChartData.h"
#include "data/DataBase.h"
#include "data/DataSwap.h"
#include "feed/Feed.h"
#include "feed/Quotes.h"
#include "platform/Cp1250.h"
#include "platform/IniFile.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"
#include "rates/NBP.h"
#include "trade/Trading.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <memory>

namespace fuzz {
namespace {

// One folder for every run, in memory where possible: the database makes each commit durable.
const QString& Folder() {
    // Built once, on the first call. It uses /dev/shm when that exists and otherwise the default
    // temporary location, and it lives until the program exits.
    static const std::unique_ptr<QTemporaryDir> dir = [] {
        const QString shm = QStringLiteral("/dev/shm");
        auto made = std::make_unique<QTemporaryDir>(
            QDir(shm).exists() ? shm + QStringLiteral("/tarvelio-fuzz-XXXXXX") : QString());
        // Messages (a full table, a refused file) are answered without a window.
        platform::setMessageResponder(
            [](const platform::MessageRequest&) { return platform::Answer::Ok; });
        return made;
    }();
    static const QString path = dir->path();
    return path;
}

void Clear() {
    QDir dir(Folder());
    // Hidden and system entries are removed too, so nothing left by one run is seen by the next.
    // Subfolders stay.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        dir.remove(name);
}

void Write(const QString& name, const QByteArray& bytes) {
    QFile file(QDir(Folder()).filePath(name));
    // If the file cannot be opened, nothing is written and no error is reported.
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

QByteArray Read(const QString& name) {
    QFile file(QDir(Folder()).filePath(name));
    // A missing file reads as an empty array, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The parts of an input with `separator` between them.
QList<QByteArray> Split(QByteArrayView data, QByteArrayView separator) {
    QList<QByteArray> parts;
    // With separator "|TRV|", "a|TRV||TRV|b" gives "a", "" and "b". Input with no separator gives
    // one part, and empty input gives one empty part, so parts[0] always exists.
    for (qsizetype from = 0;;) {
        const qsizetype at = data.indexOf(separator, from);
        parts.append(data.sliced(from, (at < 0 ? data.size() : at) - from).toByteArray());
        if (at < 0)
            return parts;
        from = at + separator.size();
    }
}

// An answer as the program decodes it: UTF-8, or Windows-1250 when the mode says so.
QString Decoded(QByteArrayView data, bool cp1250) {
    return cp1250 ? platform::fromCp1250(data) : QString::fromUtf8(data.data(), data.size());
}

qsizetype LineBreaks(const QString& text) {
    qsizetype breaks = 0;
    for (QChar c : text)
        breaks += c == QLatin1Char('\n') || c == QLatin1Char('\r');
    return breaks;
}

} // namespace

bool QuoteAnswer(QByteArrayView data) {
    if (data.isEmpty())
        return true;
    // Bit 1 picks '.' as the separator, bit 2 the Polish locale and bit 4 Windows-1250 decoding;
    // the rest of the input is the answer.
    const char mode = data[0];
    data = data.sliced(1);
    // The default locale is process-wide and stays set after this run, so every run sets it again.
    QLocale::setDefault(QLocale(mode & 2 ? QLocale::Polish : QLocale::English));
    const QChar separator = mode & 1 ? QLatin1Char('.') : QLatin1Char(',');
    const QString answer =
        mode & 4 ? platform::fromCp1250(data) : QString::fromUtf8(data.data(), data.size());
    const QStringList lines = feed::Normalise(answer, separator);
    const QChar other = separator == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
    qsizetype breaks = 0;
    for (QChar c : answer)
        breaks += c == QLatin1Char('\n') || c == QLatin1Char('\r');
    // Normalising may merge or drop lines but must never create more lines than the breaks allow.
    if (lines.size() > breaks + 1)
        return false;
    for (const QString& line : lines) {
        for (QChar c : {QChar(u'\r'), QChar(u'\n'), QChar(u' '), other})
            if (line.contains(c))
                return false;
        // A cell that ToFloat rejects with NumberError is accepted. Only numbers it does parse
        // must be finite and equal the number format's result.
        try {
            const double value = feed::ToFloat(line);
            if (!std::isfinite(value))
                return false;
            // The quick path for plain cells gives what the number format gives.
            if (!line.isEmpty() && line != QLatin1String("-")) {
                bool ok = false;
                const double expected = platform::ParseNumber(line, &ok);
                if (!ok || expected != value)
                    return false;
            }
        } catch (const feed::NumberError&) {
        }
    }
    const int records = feed::RecordCount(int(lines.size()), feed::CompanyLines);
    // The record count must fit the lines. Example: with 10 lines and 4 lines per record, 3
    // records pass (12 < 14) and 4 fail. The qint64 keeps the product from overflowing.
    if (records < 0 || qint64(records) * feed::CompanyLines >= lines.size() + feed::CompanyLines)
        return false;
    // The typed rows keep only what a real market can send.
    const auto saneName = [](const QString& name) {
        // A name must be non-empty and hold no control characters.
        return !name.isEmpty() && std::none_of(name.begin(), name.end(), [](QChar c) {
            return c.category() == QChar::Other_Control;
        });
    };
    const auto saneCells = [](const auto& cells) {
        return std::all_of(cells.begin(), cells.end(),
                           [](const QString& cell) { return cell.size() <= feed::MaxCellLength; });
    };
    const auto finite = [](const auto& numbers) {
        return std::all_of(numbers.begin(), numbers.end(),
                           [](double n) { return std::isfinite(n); });
    };
    const std::vector<feed::CompanyQuote> companies = feed::ParseCompanies(lines);
    // The parsed companies may exceed neither the global cap nor the record count derived from the
    // lines.
    if (companies.size() > std::size_t(feed::MaxQuoteRecords) ||
        companies.size() > std::size_t(records))
        return false;
    for (const feed::CompanyQuote& quote : companies) {
        if (!saneName(quote.name()) || !saneCells(quote.cells) || !finite(quote.numbers))
            return false;
        if (const auto price = quote.tradePrice(); price && !feed::IsTradablePrice(*price))
            return false;
        // Every parsed company must be found again by its own name.
        if (feed::FindCompany(companies, quote.name()) == nullptr)
            return false;
    }
    const std::vector<feed::IndexQuote> indices = feed::ParseIndices(lines);
    if (indices.size() > std::size_t(feed::MaxQuoteRecords))
        return false;
    for (const feed::IndexQuote& quote : indices)
        if (!saneName(quote.name()) || !saneCells(quote.cells) || !finite(quote.numbers))
            return false;
    return true;
}

bool RecordFiles(QByteArrayView data) {
    // Up to three parts become the lots, transactions and wallets files. Missing parts leave their
    // file absent, since Clear() ran first.
    Clear();
    // The three contents, "|TRV|" between them.
    const QList<QByteArray> parts = Split(data, "|TRV|");
    const char* files[] = {TDataBase::LotsFile, TDataBase::TransactionsFile,
                           TDataBase::WalletsFile};
    const int sizes[] = {TRecord::Size, TRecord::Size, TWallet::Size};
    QByteArray kept[3];
    for (int i = 0; i < 3 && i < parts.size(); ++i) {
        Write(QString::fromLatin1(files[i]), parts[i]);
        // Only whole records are expected back. A part holding two and a half records keeps the
        // bytes of its first two.
        kept[i] = parts[i].left(parts[i].size() / sizes[i] * sizes[i]);
    }
    {
        // The database lives only in this block and is closed before the files are read back
        // below.
        TDataBase db(Folder());
        if (db.GetCount() * TRecord::Size != kept[0].size() ||
            db.GetTransactionCount() * TRecord::Size != kept[1].size() ||
            db.GetWalletCount() * TWallet::Size != kept[2].size())
            return false;
        // Each stored record is read once, so a malformed one is exercised before the file
        // comparison.
        for (int i = 0; i < db.GetCount(); ++i)
            db.Get(i);
        for (int i = 0; i < db.GetTransactionCount(); ++i)
            db.GetTransaction(i);
    }
    // Saved back byte for byte, whole records only.
    for (int i = 0; i < 3; ++i)
        if (Read(QString::fromLatin1(files[i])) != kept[i])
            return false;

    // A trade on whatever was loaded: all of it recorded or none.
    TDataBase db(Folder());
    const int lots = db.GetCount();
    const int transactions = db.GetTransactionCount();
    // A purchase is tried only when a wallet exists, and it is always placed in wallet 1.
    if (db.GetWalletCount() > 0) {
        trade::PurchaseOrder order;
        order.wallet = 1;
        order.company = QStringLiteral("SPÓŁKA");
        order.index = QStringLiteral("WIG");
        order.dateTime = QStringLiteral("2026-12-12 10:00:00");
        order.price = 10;
        order.shares = 10;
        order.amount = 102.5;
        order.commission = 2.5;
        // The returned optional holds the capital left on success. Lot and transaction counts must
        // grow by one each only then, and wallet 1 must hold exactly that capital.
        const auto left = trade::RecordPurchase(db, order, db.GetWallet(1).Capital);
        if (db.GetCount() != lots + (left ? 1 : 0) ||
            db.GetTransactionCount() != transactions + (left ? 1 : 0))
            return false;
        if (left && db.GetWallet(1).Capital != *left)
            return false;
    }
    // The sale is tried on the first loaded lot. A refused sale must add no transaction.
    if (lots > 0) {
        const TRecord lot = db.Get(0);
        trade::SaleOrder sale;
        sale.lot = lot.ID;
        sale.company = lot.Name;
        sale.wallet = lot.Wallet;
        sale.price = 1;
        sale.shares = 1;
        sale.payout = 1;
        const int before = db.GetTransactionCount();
        const trade::SaleResult result = trade::RecordSale(db, sale);
        if (db.GetTransactionCount() != before + (result.recorded ? 1 : 0))
            return false;
    }
    return true;
}

bool SettingsFile(QByteArrayView data) {
    Clear();
    Write(QStringLiteral("tarvset.ini"), QByteArray(data.data(), data.size()));
    const QString path = QDir(Folder()).filePath(QStringLiteral("tarvset.ini"));
    struct Key {
        QString section, key, value;
    };
    std::vector<Key> keys;
    {
        platform::IniFile ini(path);
        // Every section and key the file holds, as read.
        const QString text = [&] {
            QStringDecoder utf8(QStringDecoder::Utf8);
            QString decoded = utf8(data);
            return utf8.hasError() ? platform::fromCp1250(data) : decoded;
        }();
        for (QString line : text.split(QLatin1Char('\n'))) {
            // NUL characters are removed before trimming, so a header padded with them is still
            // found.
            line.remove(QChar(u'\0'));
            line = line.trimmed();
            if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
                const QString section = line.mid(1, line.size() - 2).trimmed();
                // Each key's value is recorded as the first IniFile reads it, for the comparison
                // after saving.
                for (const QString& key : ini.ReadSection(section))
                    keys.push_back({section, key, ini.ReadString(section, key, {})});
            }
        }
        // One write and two reads with defaults exercise the update path before the file is saved.
        ini.WriteString(QStringLiteral("Fuzz"), QStringLiteral("Key"), QStringLiteral("ŻÓŁW"));
        ini.ReadInteger(QStringLiteral("Parametrs"), QStringLiteral("Frequency"), 1);
        ini.ReadFloat(QStringLiteral("Parametrs"), QStringLiteral("Tax"), 1);
        // The file must be read-only exactly when the input exceeds MaxFileSize.
        if (ini.readOnly() != (data.size() > platform::IniFile::MaxFileSize))
            return false;
    }
    // Saved as UTF-8 and read again: every key reads as it did.
    const platform::IniFile again(path);
    // Keys in the "Fuzz" section, in any case, are skipped here because the write above changed
    // that section.
    for (const Key& k : keys)
        if (k.section.compare(QStringLiteral("Fuzz"), Qt::CaseInsensitive) != 0 &&
            again.ReadString(k.section, k.key, QStringLiteral("\x01missing")) != k.value)
            return false;
    // The written value must survive saving and reopening.
    return again.ReadString(QStringLiteral("Fuzz"), QStringLiteral("Key"), {}) ==
           QStringLiteral("ŻÓŁW");
}

bool ChartAnswer(QByteArrayView data) {
    if (data.isEmpty())
        return true;
    // Bit 1 picks '.', bit 2 Windows-1250, bit 4 the intraday path and bit 8 a break-even line at
    // 12.5.
    const char mode = data[0];
    const QChar separator = mode & 1 ? QLatin1Char('.') : QLatin1Char(',');
    const QString answer = Decoded(data.sliced(1), mode & 2);
    const bool intraday = mode & 4;
    const std::optional<double> breakEven =
        mode & 8 ? std::optional<double>(12.5) : std::optional<double>();
    // The static store is reused by every run.
    static chart::TChartStore store; // large: kept between runs, as the window keeps its own
    const auto isPrice = [](double v) { return std::isfinite(v) && v > 0 && v <= feed::MaxPrice; };
    if (intraday) {
        const std::vector<chart::MinuteValue> minutes = chart::ReduceIntraday(answer, separator);
        // At most 480 minutes. Their n values must rise strictly within 1 to 480, and each value
        // must be a price.
        if (minutes.size() > 480)
            return false;
        for (std::size_t i = 0; i < minutes.size(); ++i)
            if (minutes[i].n < 1 || minutes[i].n > 480 ||
                (i > 0 && minutes[i].n <= minutes[i - 1].n) || !isPrice(minutes[i].value))
                return false;
        // The reference as a quote row would give it: the answer's first two words.
        const QStringList words = answer.left(200).split(QLatin1Char(' '));
        const std::optional<double> reference =
            chart::CompanyReference(words.value(0), words.size() > 1 ? words.value(1) : QString());
        if (reference && !isPrice(*reference))
            return false;
        const chart::LoadResult result =
            chart::LoadIntraday(store, minutes, reference ? reference : 100.0, breakEven);
        if (result == chart::LoadResult::Ok && store.DataCount != int(minutes.size()))
            return false;
    } else {
        const chart::PeriodLoad load = chart::LoadPeriod(store, answer, separator, breakEven);
        const qsizetype lines = LineBreaks(answer) + 1;
        // Each day needs at least six lines. Example: 13 lines allow at most 2 days. The store
        // keeps at most MaxPoints of them.
        if (load.validDays < 0 || load.validDays > lines / 6 ||
            store.DataCount != std::min(load.validDays, chart::MaxPoints))
            return false;
        // The load reports Ok exactly when at least two points were stored.
        if ((load.result == chart::LoadResult::Ok) != (store.DataCount >= 2))
            return false;
        for (int i = 0; i < store.DataCount; ++i) {
            const chart::TChartPoint& p = store.Data[std::size_t(i)];
            // Each point's day number must convert to a valid date and back to the same number.
            if (!chart::DateOfDay(p.Date).isValid() ||
                chart::DayNumber(chart::DateOfDay(p.Date)) != p.Date)
                return false;
            if (!std::isfinite(p.Extra))
                return false;
        }
    }
    if (store.DataCount < 0 || store.DataCount > chart::MaxPoints || store.Intraday != intraday)
        return false;
    // A failed or single-point chart has no scale, so the checks below apply only to drawn charts.
    if (store.Error || store.DataCount < 2)
        return true;
    // A loaded chart: every value inside the scale (a flat one when all are equal), on the
    // drawing area's rows.
    if (!std::isfinite(store.Min) || !std::isfinite(store.Max) || !(store.Delta > 0) ||
        !std::isfinite(store.Delta) || !(store.Min <= store.Max))
        return false;
    // Every value must map to a row from 0 to Height on a drawing area of this height.
    constexpr int Height = 1000;
    for (int i = 0; i < store.DataCount; ++i) {
        const chart::TChartPoint& p = store.Data[std::size_t(i)];
        for (double v : {p.Low, p.High, p.Open, p.Close}) {
            if (!isPrice(v) || v < store.Min || v > store.Max)
                return false;
            const int y = chart::YOf(store, v, Height);
            if (y < 0 || y > Height)
                return false;
        }
        if (chart::DateReadout(store, i).isEmpty() || chart::GridLabel(store, i).isEmpty())
            return false;
    }
    // The export: one line of five tab-ended fields per point.
    const QByteArray text = chart::ExportText(store);
    // The export has one CRLF and five tabs per point, and at most 128 bytes per point.
    return text.count("\r\n") == store.DataCount && text.count('\t') == 5 * store.DataCount &&
           text.size() <= qsizetype(store.DataCount) * 128;
}

bool ArchiveAnswer(QByteArrayView data) {
    if (data.isEmpty())
        return true;
    // Bit 1 picks '.', bit 2 the Polish locale, bit 4 Windows-1250 and bit 8 shares instead of
    // indices.
    const char mode = data[0];
    QLocale::setDefault(QLocale(mode & 2 ? QLocale::Polish : QLocale::English));
    const QChar separator = mode & 1 ? QLatin1Char('.') : QLatin1Char(',');
    const QString answer = Decoded(data.sliced(1), mode & 4);
    const int kind = mode & 8 ? archive::Shares : archive::Indices;
    const QStringList lines = archive::Normalise(answer, separator);
    if (lines.size() > LineBreaks(answer) + 1)
        return false;
    const QChar other = separator == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
    for (const QString& line : lines)
        if (line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')) ||
            line.contains(other))
            return false;
    const archive::Rows rows = archive::MakeRows(lines, kind);
    // Each row consumes a group of lines, so there can be no more rows than complete groups, and
    // never more than MaxQuoteRecords.
    if (rows.rows.size() > lines.size() / archive::GroupLines ||
        rows.rows.size() > feed::MaxQuoteRecords)
        return false;
    for (const TListRow& row : rows.rows) {
        // The name cell must be one of the normalised lines and a clean name, and a row must have
        // exactly ColumnCount cells.
        if (row.Cells.size() != archive::ColumnCount || !lines.contains(row.Cells[0]) ||
            !feed::IsCleanName(row.Cells[0]))
            return false;
        for (const QString& cell : row.Cells)
            if (cell.size() > feed::MaxCellLength)
                return false;
        if (kind == archive::Indices && !archive::IsListedIndex(row.Cells[0]))
            return false;
        // The change as shown, and its picture agreeing with its sign.
        const QString change = row.Cells[5];
        // Cells[5] starts with '-' exactly when the row shows the down picture.
        if (change.startsWith(QLatin1Char('-')) != (row.ImageIndex == archive::ImageDown))
            return false;
        // Recomputing the change from Cells[1] and Cells[4] must format to the cell shown.
        const double value = archive::Change(row.Cells[1], row.Cells[4]);
        if (!std::isfinite(value) || archive::FormatChange(value) != change)
            return false;
        if (row.ImageIndex != archive::ImageDown && row.ImageIndex != archive::ImageSame &&
            row.ImageIndex != archive::ImageUp)
            return false;
    }
    return true;
}

bool NbpTable(QByteArrayView data) {
    if (data.isEmpty())
        return true;
    // The first byte sets a day from 0 to 31 days after 1 December 2026. For example, byte 40
    // gives 40 % 32 = 8, so 9 December. The rest is a directory listing, then an optional table
    // after "|NBP|".
    const QDate day = QDate(2026, 12, 1).addDays(quint8(data[0]) % 32);
    const QList<QByteArray> parts = Split(data.sliced(1), "|NBP|");
    const QString directory = QString::fromLatin1(parts[0]);
    if (const auto name = TNBP::TableName(directory, day)) {
        // A table name found for the day must be 10 characters, end in the day's key and appear in
        // the listing.
        if (name->size() != 10 || !name->endsWith(TNBP::DateKey(day)) || !directory.contains(*name))
            return false;
    }
    QDate found;
    if (const auto name = TNBP::TableBefore(directory, day, &found)) {
        // The earlier table must fall on a weekday within the previous 31 days. Looking up that
        // date directly must give the same name.
        if (!found.isValid() || found >= day || found < day.addDays(-31) || found.dayOfWeek() > 5 ||
            !name->endsWith(TNBP::DateKey(found)) || TNBP::TableName(directory, found) != name)
            return false;
    }
    if (parts.size() < 2)
        return true;
    TNBP table;
    const bool read = table.ReadTable(parts[1]);
    // A failed read must leave no currencies and no table number, but a non-empty error.
    if (!read)
        return table.Ilosc() == 0 && table.NumerTabeli().isEmpty() && !table.Error().isEmpty();
    if (table.Ilosc() < 1 || table.Ilosc() > TNBP::MaxCurrencies || table.NumerTabeli().isEmpty() ||
        table.NumerTabeli().size() > 200 || !table.Error().isEmpty())
        return false;
    for (int i = 0; i < table.Ilosc(); ++i) {
        const TWaluta w = table.Waluta(i);
        if (!std::isfinite(w.Kurs) || !(w.Kurs > 0) || w.Identyfikator.isEmpty() ||
            w.Identyfikator.size() > 200 || w.Nazwa.size() > 200)
            return false;
        // Each currency must be found again by its identifier with a positive rate.
        if (!(table.Kurs(w.Identyfikator) > 0))
            return false;
    }
    // The rows against itself: one per currency, each with a change or "-".
    const QList<TListRow> rows = rates::MakeRows(table, table);
    if (rows.size() != table.Ilosc())
        return false;
    for (const TListRow& row : rows)
        if (row.Cells.size() != 4 || row.Cells[3].isEmpty())
            return false;
    return true;
}

bool ExchangeFile(QByteArrayView data) {
    if (data.isEmpty())
        return true;
    // Bit 1 takes the rest as a raw exchange file. Otherwise up to four parts are packed, missing
    // ones as empty arrays, and Unpack must succeed exactly when Plausible holds.
    const bool raw = data[0] & 1;
    QByteArray file;
    if (raw) {
        file = data.sliced(1).toByteArray();
    } else {
        const QList<QByteArray> parts = Split(data.sliced(1), "|TRV|");
        TDataSwap::Content content{parts.value(0), parts.value(1), parts.value(2), parts.value(3)};
        file = TDataSwap::Pack(content);
        const bool plausible = TDataSwap::Plausible(content);
        if ((TDataSwap::Unpack(file).check == TDataSwap::Check::Ok) != plausible)
            return false;
    }
    const TDataSwap::Unpacked unpacked = TDataSwap::Unpack(file);
    // Bytes without the Magic prefix may only be reported as not being an exchange file.
    if (!file.startsWith(TDataSwap::Magic))
        return unpacked.check == TDataSwap::Check::NotExchangeFile;
    // With the prefix, the only other failure allowed is Damaged, and it must return no tables.
    if (unpacked.check != TDataSwap::Check::Ok)
        return unpacked.check == TDataSwap::Check::Damaged && unpacked.content.lots.isEmpty() &&
               unpacked.content.transactions.isEmpty() && unpacked.content.wallets.isEmpty();
    // A file that checks holds exactly its three tables, which could come from the database.
    if (!TDataSwap::Plausible(unpacked.content) || TDataSwap::Pack(unpacked.content) != file)
        return false;
    // Imported over other records: the files are the file's tables, and they load whole.
    Clear();
    // Lots and wallets are filled with other records first, so the import must replace them rather
    // than add to them.
    Write(QString::fromLatin1(TDataBase::LotsFile), QByteArray(TRecord::Size, 'L'));
    Write(QString::fromLatin1(TDataBase::WalletsFile), QByteArray(TWallet::Size * 2, 'W'));
    const QString exchange = QDir(Folder()).filePath(QStringLiteral("dane.bt"));
    Write(QStringLiteral("dane.bt"), file);
    if (!TDataSwap(exchange).ImportData(Folder()))
        return false;
    // After the import, each table file must equal the unpacked content byte for byte.
    if (Read(QString::fromLatin1(TDataBase::LotsFile)) != unpacked.content.lots ||
        Read(QString::fromLatin1(TDataBase::TransactionsFile)) != unpacked.content.transactions ||
        Read(QString::fromLatin1(TDataBase::WalletsFile)) != unpacked.content.wallets)
        return false;
    TDataBase db(Folder());
    db.Abandon();
    // The imported files must open writable, and each count times its record size must equal the
    // imported bytes.
    return !db.readOnly() && db.GetCount() * TRecord::Size == unpacked.content.lots.size() &&
           db.GetTransactionCount() * TRecord::Size == unpacked.content.transactions.size() &&
           db.GetWalletCount() * TWallet::Size == unpacked.content.wallets.size();
}

bool LedgerOperations(QByteArrayView data) {
    Clear();
    ledgermodel::Driver driver(Folder());
    // The entry passes only when Run returns an empty value for this input and 400.
    return driver.Run(data, 400).isEmpty();
}

} // namespace fuzz
