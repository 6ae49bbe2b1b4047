#include "FuzzEntries.h"

#include "data/DataBase.h"
#include "feed/Feed.h"
#include "feed/Quotes.h"
#include "platform/Cp1250.h"
#include "platform/IniFile.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"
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
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        dir.remove(name);
}

void Write(const QString& name, const QByteArray& bytes) {
    QFile file(QDir(Folder()).filePath(name));
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

QByteArray Read(const QString& name) {
    QFile file(QDir(Folder()).filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

bool QuoteAnswer(QByteArrayView data) {
    if (data.isEmpty())
        return true;
    const char mode = data[0];
    data = data.sliced(1);
    QLocale::setDefault(QLocale(mode & 2 ? QLocale::Polish : QLocale::English));
    const QChar separator = mode & 1 ? QLatin1Char('.') : QLatin1Char(',');
    const QString answer =
        mode & 4 ? platform::fromCp1250(data) : QString::fromUtf8(data.data(), data.size());
    const QStringList lines = feed::Normalise(answer, separator);
    const QChar other = separator == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
    qsizetype breaks = 0;
    for (QChar c : answer)
        breaks += c == QLatin1Char('\n') || c == QLatin1Char('\r');
    if (lines.size() > breaks + 1)
        return false;
    for (const QString& line : lines) {
        for (QChar c : {QChar(u'\r'), QChar(u'\n'), QChar(u' '), other})
            if (line.contains(c))
                return false;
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
    if (records < 0 || qint64(records) * feed::CompanyLines >= lines.size() + feed::CompanyLines)
        return false;
    // The typed rows keep only what a real market can send.
    const auto saneName = [](const QString& name) {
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
    if (companies.size() > std::size_t(feed::MaxQuoteRecords) ||
        companies.size() > std::size_t(records))
        return false;
    for (const feed::CompanyQuote& quote : companies) {
        if (!saneName(quote.name()) || !saneCells(quote.cells) || !finite(quote.numbers))
            return false;
        if (const auto price = quote.tradePrice(); price && !feed::IsTradablePrice(*price))
            return false;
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
    Clear();
    // The three contents, "|TRV|" between them.
    QList<QByteArray> parts;
    for (qsizetype from = 0;;) {
        const qsizetype at = data.indexOf(QByteArrayView("|TRV|"), from);
        parts.append(data.sliced(from, (at < 0 ? data.size() : at) - from).toByteArray());
        if (at < 0)
            break;
        from = at + 5;
    }
    const char* files[] = {TDataBase::LotsFile, TDataBase::TransactionsFile,
                           TDataBase::WalletsFile};
    const int sizes[] = {TRecord::Size, TRecord::Size, TWallet::Size};
    QByteArray kept[3];
    for (int i = 0; i < 3 && i < parts.size(); ++i) {
        Write(QString::fromLatin1(files[i]), parts[i]);
        kept[i] = parts[i].left(parts[i].size() / sizes[i] * sizes[i]);
    }
    {
        TDataBase db(Folder());
        if (db.GetCount() * TRecord::Size != kept[0].size() ||
            db.GetTransactionCount() * TRecord::Size != kept[1].size() ||
            db.GetWalletCount() * TWallet::Size != kept[2].size())
            return false;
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
        const auto left = trade::RecordPurchase(db, order, db.GetWallet(1).Capital);
        if (db.GetCount() != lots + (left ? 1 : 0) ||
            db.GetTransactionCount() != transactions + (left ? 1 : 0))
            return false;
        if (left && db.GetWallet(1).Capital != *left)
            return false;
    }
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
            line.remove(QChar(u'\0'));
            line = line.trimmed();
            if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
                const QString section = line.mid(1, line.size() - 2).trimmed();
                for (const QString& key : ini.ReadSection(section))
                    keys.push_back({section, key, ini.ReadString(section, key, {})});
            }
        }
        ini.WriteString(QStringLiteral("Fuzz"), QStringLiteral("Key"), QStringLiteral("ŻÓŁW"));
        ini.ReadInteger(QStringLiteral("Parametrs"), QStringLiteral("Frequency"), 1);
        ini.ReadFloat(QStringLiteral("Parametrs"), QStringLiteral("Tax"), 1);
        if (ini.readOnly() != (data.size() > platform::IniFile::MaxFileSize))
            return false;
    }
    // Saved as UTF-8 and read again: every key reads as it did.
    const platform::IniFile again(path);
    for (const Key& k : keys)
        if (k.section.compare(QStringLiteral("Fuzz"), Qt::CaseInsensitive) != 0 &&
            again.ReadString(k.section, k.key, QStringLiteral("\x01missing")) != k.value)
            return false;
    return again.ReadString(QStringLiteral("Fuzz"), QStringLiteral("Key"), {}) ==
           QStringLiteral("ŻÓŁW");
}

} // namespace fuzz
