// A child process for the database's crash and full-disk tests.
//   trade_child loop FOLDER SEED    trades without end (purchases and sales of whole lots) until
//                                   killed
//   trade_child full FOLDER BYTES   one purchase under a file size limit of BYTES; prints what
//                                   it saw: "recorded" or "refused", each message shown, and the
//                                   table sizes and funds held in memory afterwards
//   trade_child swap FOLDER A.bt B.bt     imports the two exchange files in turn without end
//                                         until killed
//   trade_child backup FOLDER             one day after another (from the day after the newest
//                                         copy), writes record and orders files that name the
//                                         day, then copies them as that day's copy, without end
//                                         until killed
//   trade_child import FOLDER BYTES X.bt  one import under a file size limit of BYTES; prints
//                                         each message shown and "imported" or "unchanged"
//   trade_child orders FOLDER PRICE   one check of the orders at a session moment with every
//                                     company at PRICE (grosze); prints "events N"
#include "data/Backups.h"
#include "data/DataBase.h"
#include "data/DataSwap.h"
#include "data/OrderFile.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Ui.h"
#include "trade/Orders.h"
#include "trade/Trading.h"

#include <QCoreApplication>
#include <QDir>
#include <csignal>
#include <cstdio>
#include <random>
#include <sys/resource.h>

namespace {

constexpr double StartCapital = 1000000;

trade::PurchaseOrder purchase(int wallet, int shares, int price) {
    trade::PurchaseOrder order;
    order.wallet = wallet;
    order.company = QStringLiteral("SPÓŁKA");
    order.index = QStringLiteral("WIG");
    order.dateTime = QStringLiteral("2026-12-12 10:00:00");
    order.price = price;
    order.shares = shares;
    order.commission = 3;
    order.amount = price * shares + 3; // whole złote: sums are exact
    return order;
}

int loop(const QString& folder, unsigned seed) {
    TDataBase db(folder);
    if (db.GetWalletCount() == 0 && !db.AddWallet(QStringLiteral("Portfel"), StartCapital))
        return 2;
    std::mt19937 random(seed);
    for (;;) {
        const double funds = db.GetWallet(1).Capital;
        const bool buy = db.GetCount() == 0 || (db.GetCount() < 300 && random() % 2 == 0);
        if (buy) {
            const auto order = purchase(1, int(1 + random() % 50), int(1 + random() % 90));
            if (!trade::RecordPurchase(db, order, funds))
                return 3;
        } else {
            const TRecord lot = db.Get(int(random() % unsigned(db.GetCount())));
            const int price = int(1 + random() % 90);
            trade::SaleOrder order;
            order.lot = lot.ID;
            order.company = lot.Name;
            order.wallet = lot.Wallet;
            order.price = price;
            order.shares = lot.NumberOf;
            order.commission = 3;
            order.payout = price * lot.NumberOf - 3; // what the sale records as well
            if (!trade::RecordSale(db, order).recorded)
                return 4;
        }
    }
}

// Files can grow to at most the given size from now on (a full disk), and every message the
// program would show is printed instead.
bool limitFileSize(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN); // as the program does: the write fails instead
    const rlimit limit{bytes, bytes};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return false;
    platform::setMessageResponder([](const platform::MessageRequest& request) {
        std::printf("message %s\n", request.text.toUtf8().constData());
        return platform::Answer::Ok;
    });
    return true;
}

int full(const QString& folder, rlim_t bytes) {
    TDataBase db(folder);
    if (!limitFileSize(bytes))
        return 2;
    const auto left = trade::RecordPurchase(db, purchase(1, 10, 10), db.GetWallet(1).Capital);
    std::printf("%s\n", left ? "recorded" : "refused");
    std::printf("lots %d transactions %d funds %.2f\n", db.GetCount(), db.GetTransactionCount(),
                db.GetWallet(1).Capital);
    db.Abandon();
    return 0;
}

int swap(const QString& folder, const QString& first, const QString& second) {
    const TDataSwap::Unpacked files[] = {TDataSwap(first).Read(), TDataSwap(second).Read()};
    for (const TDataSwap::Unpacked& file : files)
        if (file.check != TDataSwap::Check::Ok)
            return 2;
    for (unsigned turn = 0;; ++turn)
        if (TDataSwap::Replace(files[turn % 2].content, folder) != TDataSwap::Written::Ok)
            return 3;
}

int import(const QString& folder, rlim_t bytes, const QString& exchange) {
    const TDataSwap::Unpacked file = TDataSwap(exchange).Read();
    if (file.check != TDataSwap::Check::Ok || !limitFileSize(bytes))
        return 2;
    const bool imported = TDataSwap::Replace(file.content, folder) == TDataSwap::Written::Ok;
    std::printf("%s\n", imported ? "imported" : "unchanged");
    return 0;
}

// An orders file as the program writes it, with one order whose company names the day.
QByteArray ordersNaming(const QByteArray& stamp) {
    orderfile::TOrder order;
    order.number = 1;
    order.shares = 1;
    order.limit = 100;
    order.reserved = 400;
    order.walletNumber = 1;
    order.company = QString::fromLatin1(stamp);
    order.wallet = QStringLiteral("Portfel");
    return orderfile::Encode({order});
}

int backup(const QString& folder) {
    const std::vector<backups::Copy> copies = backups::List(folder);
    QDate day = copies.empty() ? QDate(2026, 1, 1) : copies.front().date.addDays(1);
    for (;; day = day.addDays(1)) {
        platform::setNow(QDateTime(day, QTime(9, 0)));
        const QByteArray stamp = day.toString(QStringLiteral("yyyyMMdd")).toLatin1();
        // Whole records holding the day in their first text field; the transactions are many,
        // so that a kill often lands while they are copied.
        const auto table = [&](int recordSize, int records) {
            QByteArray record(recordSize, '\0');
            record.replace(0, 9, char(8) + stamp);
            return record.repeated(records);
        };
        const std::pair<QString, QByteArray> files[] = {
            {QString::fromLatin1(TDataBase::LotsFile), table(TRecord::Size, 1 + day.day() % 7)},
            {QString::fromLatin1(TDataBase::TransactionsFile), table(TRecord::Size, 3000)},
            {QString::fromLatin1(TDataBase::WalletsFile), table(TWallet::Size, 2)},
            {QString::fromLatin1(backups::OrdersFile), ordersNaming(stamp)}};
        for (const auto& [name, bytes] : files)
            if (!platform::WriteFileAtomically(QDir(folder).filePath(name), bytes))
                return 2;
        if (!backups::Make(folder, backups::When::BeforeReplace, day).ok)
            return 3;
    }
}

int checkOrders(const QString& folder, long long price) {
    platform::setNow(QDateTime(QDate(2026, 12, 9), QTime(11, 0)));
    TDataBase db(folder);
    orders::Observations seen;
    for (const char* company : {"KGHM", "ORLEN"})
        seen.insert(QString::fromLatin1(company), {commission::FromGrosze(price), 0, 0});
    const auto events = orders::Check(db, seen, {0.39, 3}, platform::Now());
    std::printf("events %d\n", int(events.size()));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 1;
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    if (mode == QLatin1String("backup"))
        return backup(folder);
    if (argc < 4)
        return 1;
    if (mode == QLatin1String("loop"))
        return loop(folder, unsigned(std::strtoul(argv[3], nullptr, 10)));
    if (mode == QLatin1String("full"))
        return full(folder, rlim_t(std::strtoull(argv[3], nullptr, 10)));
    if (mode == QLatin1String("swap") && argc == 5)
        return swap(folder, QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    if (mode == QLatin1String("import") && argc == 5)
        return import(folder, rlim_t(std::strtoull(argv[3], nullptr, 10)),
                      QString::fromLocal8Bit(argv[4]));
    if (mode == QLatin1String("orders"))
        return checkOrders(folder, std::strtoll(argv[3], nullptr, 10));
    return 1;
}
