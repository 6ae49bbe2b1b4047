#include "data/DataSwap.h"

#include "data/DataBase.h"
#include "data/OrderFile.h"
#include "data/Records.h"
#include "platform/Files.h"
#include "platform/Folders.h"

#include <QDir>
#include <QtEndian>
#include <array>
#include <cmath>
#include <optional>

namespace {

constexpr qint64 MaxLotsBytes = qint64(TDataBase::MaxLots) * TRecord::Size;
constexpr qint64 MaxTransactionsBytes = qint64(TDataBase::MaxTransactions) * TRecord::Size;
constexpr qint64 MaxWalletsBytes = qint64(TDataBase::MaxWallets) * TWallet::Size;
constexpr char OrdersSection[4] = {'Z', 'L', 'E', 'C'};
constexpr qint64 OrdersSectionHeader = 8;
constexpr qint64 MaxFileBytes = TDataSwap::HeaderSize + MaxLotsBytes + MaxTransactionsBytes +
                                MaxWalletsBytes + OrdersSectionHeader + orderfile::MaxFileSize;

bool wholeTable(qint64 bytes, int recordSize, qint64 maxBytes) {
    return bytes >= 0 && bytes % recordSize == 0 && bytes <= maxBytes;
}

QString folderOrDefault(const QString& folder) {
    return folder.isEmpty() ? platform::ProgramDir() : folder;
}

QString recordPath(const QString& folder, const char* file) {
    return QDir(folderOrDefault(folder)).filePath(QString::fromLatin1(file));
}

// Reads a whole regular file of at most maxBytes; nothing when it is missing, unreadable, larger
// or not a regular file (a FIFO or a device is not even opened: it could block or never end).
std::optional<QByteArray> readBounded(const QString& path, qint64 maxBytes) {
    platform::ReadResult read = platform::ReadRegularFile(path, maxBytes);
    if (read.status != platform::ReadStatus::Ok)
        return std::nullopt;
    return std::move(read.bytes);
}

constexpr int RecordAmounts[] = {records::Price, records::Investment, records::Tax};
constexpr int WalletAmounts[] = {records::WalletStart, records::WalletCapital};

// Every amount of every record is a number: NaN or an infinity is no amount any program wrote.
template <size_t N>
bool finiteAmounts(const QByteArray& table, int recordSize, const int (&offsets)[N]) {
    for (qsizetype at = 0; at + recordSize <= table.size(); at += recordSize)
        for (const int offset : offsets)
            if (!std::isfinite(records::readDouble(table.constData() + at, offset)))
                return false;
    return true;
}

} // namespace

const QByteArray TDataSwap::Magic = QByteArrayLiteral("K\0R\0B\0T\0");

TDataSwap::TDataSwap(QString AFileName) : FFileName(std::move(AFileName)) {}

bool TDataSwap::Plausible(const Content& content) {
    return wholeTable(content.lots.size(), TRecord::Size, MaxLotsBytes) &&
           wholeTable(content.transactions.size(), TRecord::Size, MaxTransactionsBytes) &&
           wholeTable(content.wallets.size(), TWallet::Size, MaxWalletsBytes) &&
           finiteAmounts(content.lots, TRecord::Size, RecordAmounts) &&
           finiteAmounts(content.transactions, TRecord::Size, RecordAmounts) &&
           finiteAmounts(content.wallets, TWallet::Size, WalletAmounts) &&
           orderfile::WellFormed(content.orders);
}

QByteArray TDataSwap::Pack(const Content& content) {
    QByteArray file = Magic;
    for (const QByteArray* part : {&content.lots, &content.transactions, &content.wallets}) {
        char size[4];
        qToLittleEndian<qint32>(qint32(part->size()), size);
        file.append(size, 4);
    }
    file += content.lots;
    file += content.transactions;
    file += content.wallets;
    if (!content.orders.isEmpty()) {
        char size[4];
        qToLittleEndian<qint32>(qint32(content.orders.size()), size);
        file.append(OrdersSection, 4).append(size, 4) += content.orders;
    }
    return file;
}

TDataSwap::Unpacked TDataSwap::Unpack(const QByteArray& file) {
    Unpacked result;
    if (!file.startsWith(Magic))
        return result;
    result.check = Check::Damaged;
    if (file.size() < HeaderSize)
        return result;
    std::array<qint64, 3> sizes{};
    for (int k = 0; k < 3; ++k)
        sizes[k] = qFromLittleEndian<qint32>(file.constData() + 8 + 4 * k);
    if (!wholeTable(sizes[0], TRecord::Size, MaxLotsBytes) ||
        !wholeTable(sizes[1], TRecord::Size, MaxTransactionsBytes) ||
        !wholeTable(sizes[2], TWallet::Size, MaxWalletsBytes))
        return result;
    // The file holds exactly what its header announces, and after it at most the orders section
    // holding exactly what it announces.
    const qint64 tables = HeaderSize + sizes[0] + sizes[1] + sizes[2];
    if (file.size() < tables)
        return result;
    if (file.size() > tables) {
        const char* section = file.constData() + tables;
        if (file.size() < tables + OrdersSectionHeader ||
            QByteArrayView(section, 4) != QByteArrayView(OrdersSection, 4))
            return result;
        const qint64 size = qFromLittleEndian<qint32>(section + 4);
        if (size <= 0 || size > orderfile::MaxFileSize ||
            file.size() != tables + OrdersSectionHeader + size)
            return result;
        result.content.orders = file.mid(tables + OrdersSectionHeader, size);
    }
    qsizetype at = HeaderSize;
    result.content.lots = file.mid(at, sizes[0]);
    at += sizes[0];
    result.content.transactions = file.mid(at, sizes[1]);
    at += sizes[1];
    result.content.wallets = file.mid(at, sizes[2]);
    if (!Plausible(result.content)) {
        result.content = {};
        return result;
    }
    result.check = Check::Ok;
    return result;
}

bool TDataSwap::ExportData(const QString& folder) const {
    Content content;
    const std::pair<const char*, QByteArray*> parts[] = {
        {TDataBase::LotsFile, &content.lots},
        {TDataBase::TransactionsFile, &content.transactions},
        {TDataBase::WalletsFile, &content.wallets}};
    for (const auto& [file, bytes] : parts) {
        std::optional<QByteArray> read = readBounded(recordPath(folder, file), MaxFileBytes);
        if (!read)
            return false;
        *bytes = std::move(*read);
    }
    // The orders file is there only when there are orders.
    const platform::ReadResult orders = platform::ReadRegularFile(
        recordPath(folder, TDataBase::OrdersFile), orderfile::MaxFileSize);
    if (orders.status != platform::ReadStatus::Ok && orders.status != platform::ReadStatus::Missing)
        return false;
    content.orders = orders.bytes;
    // What is written here must load back: the same checks as the import.
    if (!Plausible(content))
        return false;
    return platform::WriteFileAtomically(FFileName, Pack(content));
}

TDataSwap::Unpacked TDataSwap::Read() const {
    const platform::ReadResult read = platform::ReadRegularFile(FFileName, MaxFileBytes);
    // Larger than the fullest tables make it: not read into memory at all.
    if (read.status == platform::ReadStatus::TooLarge)
        return {Check::Damaged, {}};
    if (read.status != platform::ReadStatus::Ok)
        return {Check::NotExchangeFile, {}};
    return Unpack(read.bytes);
}

bool TDataSwap::ImportData(const QString& folder) const {
    const Unpacked file = Read();
    return file.check == Check::Ok && Replace(file.content, folder) == Written::Ok;
}

TDataSwap::Written TDataSwap::Replace(const Content& content, const QString& folder) {
    if (!Plausible(content))
        return Written::Unchanged;
    // The database of the folder finishes a commit a killed program left, then writes the new
    // tables as one commit of its own; what it held in memory is never written back.
    TDataBase db(folderOrDefault(folder));
    db.Abandon();
    if (db.readOnly())
        return Written::Unchanged;
    return db.ReplaceTables(content.lots, content.transactions, content.wallets, content.orders)
               ? Written::Ok
               : Written::Unchanged;
}
