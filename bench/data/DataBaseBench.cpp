// Buy into nearly full tables (500 lots, 10000 transactions), including the commit of the
// three record files (written beside the old ones, made durable, marked, moved into place); and
// a whole trade (the purchase with the portfolio's lower funds) as one such commit.
// Goal: median under 20 ms.
#include "data/DataBase.h"
#include "trade/Trading.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

// Runs one operation per round on a database of 500 lots and 10000 transactions.
template <typename Operation> void IntoFullTables(benchmark::State& state, Operation operation) {
    QTemporaryDir dir;
    {
        // One lot and its purchase, copied into full files.
        TDataBase db(dir.path());
        db.AddWallet(QStringLiteral("Portfel"), 1e9);
        db.Buy(QStringLiteral("SPÓŁKA"), QStringLiteral("Portfel"), QStringLiteral("WIG"),
               QStringLiteral("2026-12-12 10:00:00"), 10, 100, 1002.5, 2.5);
    }
    const auto fill = [&](const char* name, int count) {
        QFile file(QDir(dir.path()).filePath(QString::fromLatin1(name)));
        file.open(QIODevice::ReadOnly);
        const QByteArray record = file.readAll();
        file.close();
        file.open(QIODevice::WriteOnly);
        file.write(record.repeated(count));
    };
    fill(TDataBase::LotsFile, 500);
    fill(TDataBase::TransactionsFile, 10000);
    const QString lots = QDir(dir.path()).filePath(QString::fromLatin1(TDataBase::LotsFile));
    const QString transactions =
        QDir(dir.path()).filePath(QString::fromLatin1(TDataBase::TransactionsFile));
    const QByteArray lotBytes = readAll(lots);
    const QByteArray transactionBytes = readAll(transactions);
    for (auto _ : state) {
        state.PauseTiming();
        writeAll(lots, lotBytes); // every round starts from 500 lots and 10000 transactions
        writeAll(transactions, transactionBytes);
        auto db = std::make_unique<TDataBase>(dir.path());
        db->Abandon();
        state.ResumeTiming();
        if (!operation(*db))
            state.SkipWithError("the purchase was refused");
    }
}

void BM_BuyIntoFullTables(benchmark::State& state) {
    IntoFullTables(state, [](TDataBase& db) {
        return !db.Buy(QStringLiteral("KGHM"), QStringLiteral("Portfel"), QStringLiteral("WIG20"),
                       QStringLiteral("2026-12-12 10:00:00"), 150, 10, 1502.5, 3.75)
                    .isEmpty();
    });
}
BENCHMARK(BM_BuyIntoFullTables)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

void BM_TradeIntoFullTables(benchmark::State& state) {
    IntoFullTables(state, [](TDataBase& db) {
        trade::PurchaseOrder order;
        order.wallet = 1;
        order.company = QStringLiteral("KGHM");
        order.index = QStringLiteral("WIG20");
        order.dateTime = QStringLiteral("2026-12-12 10:00:00");
        order.price = 150;
        order.shares = 10;
        order.amount = 1502.5;
        order.commission = 3.75;
        return trade::RecordPurchase(db, order, db.GetWallet(1).Capital).has_value();
    });
}
BENCHMARK(BM_TradeIntoFullTables)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

} // namespace
