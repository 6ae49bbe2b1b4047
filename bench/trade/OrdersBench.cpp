// One check of 500 active orders (limit purchases and sales, stop losses, take profits, stop
// limits over 400 companies) against the last prices of the all-companies answer, none of them
// reached: the parse of the answer's pairs and the comparison, as every check during a session
// makes it. Goal: median under 5 ms.
#include "data/DataBase.h"
#include "platform/Ui.h"
#include "trade/Orders.h"
#include "trade/Trading.h"

#include <QLocale>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <optional>

namespace {

constexpr int Listed = 400;
constexpr int Active = 500;
const orders::Rule Rule{0.39, 3};
const QDateTime Placed(QDate(2026, 12, 9), QTime(9, 30));
const QDateTime Checked(QDate(2026, 12, 9), QTime(11, 0));

QString Name(int i) {
    return QStringLiteral("SPOLKA%1").arg(i, 3, 10, QLatin1Char('0'));
}

struct Fixture {
    QTemporaryDir dir;
    std::optional<TDataBase> db;
    QStringList pairs;

    Fixture() {
        db.emplace(dir.path());
        db->AddWallet(QStringLiteral("Portfel"), 1e9);
        // Lots to sell from: one of 100 000 shares for every fifth company.
        TDataBase::Transaction lots(*db);
        for (int i = 0; i < Listed; i += 5) {
            trade::PurchaseOrder p{1,
                                   Name(i),
                                   QStringLiteral("WIG"),
                                   QStringLiteral("2026-12-01 10:00:00"),
                                   50,
                                   100000,
                                   5000003,
                                   3};
            trade::RecordPurchase(*db, p, db->GetWallet(1).Capital);
        }
        lots.Commit();
        TDataBase::Transaction placing(*db);
        for (int k = 0; k < Active; ++k) {
            orders::Request r;
            r.validity = orders::Validity::UntilCancelled;
            r.shares = 10;
            switch (k % 5) {
            case 0: // a purchase below the market
                r.kind = orders::Kind::Limit;
                r.wallet = 1;
                r.company = Name(k % Listed);
                r.limit = 40;
                break;
            case 1: // a stop limit purchase above it
                r.kind = orders::Kind::StopLimit;
                r.wallet = 1;
                r.company = Name(k % Listed);
                r.trigger = 70;
                r.limit = 71;
                break;
            default: { // sales of a lot: limit above, stop loss below, take profit above
                const int lot = (k * 7) % (Listed / 5);
                r.side = orders::Side::Sell;
                r.kind = k % 5 == 2   ? orders::Kind::Limit
                         : k % 5 == 3 ? orders::Kind::StopLoss
                                      : orders::Kind::TakeProfit;
                r.company = db->Get(lot).Name;
                r.lot = db->Get(lot).ID;
                r.limit = 70;
                r.trigger = k % 5 == 3 ? 40 : 70;
            }
            }
            orders::Place(*db, r, Rule, Placed);
        }
        placing.Commit();
        const QLocale locale;
        for (int i = 0; i < Listed; ++i)
            pairs << Name(i) << locale.toString(55 + i % 7 * 0.01, 'f', 2);
        // The first check notes the prices seen; later ones with the same prices change nothing.
        orders::Check(*db, orders::FromPairs(pairs, {}), Rule, Checked);
    }
};

void BM_OrdersCheck(benchmark::State& state) {
    platform::setMessageResponder(
        [](const platform::MessageRequest&) { return platform::Answer::Ok; });
    Fixture f;
    if (orders::All(*f.db).size() != std::size_t(Active)) {
        state.SkipWithError("the orders were not placed");
        return;
    }
    for (auto _ : state) {
        const auto events = orders::Check(*f.db, orders::FromPairs(f.pairs, {}), Rule, Checked);
        benchmark::DoNotOptimize(events);
    }
    platform::setMessageResponder({});
}
BENCHMARK(BM_OrdersCheck)->Unit(benchmark::kMillisecond);

} // namespace
