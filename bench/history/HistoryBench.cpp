// The transaction history on a full table of 10001 transactions. Goals (median): opening on
// the purchases and sales with the sort under 100 ms; opening on 5000 completed investments
// under 100 ms; a column click re-sorting 10001 rows under 100 ms. The annual PIT-38 summary of
// 10001 transactions over 20 years: under 20 ms.
#include "data/DataBase.h"
#include "history/Pit38.h"
#include "history/Transactions.h"
#include "platform/Clock.h"
#include "state/ProgramState.h"
#include "trade/Ledger.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A program state over 10001 transactions, all within the default date range: 5000 purchases
// each sold whole (5000 completed investments) and one open lot.
struct FullHistory {
    QTemporaryDir data, profile;
    std::unique_ptr<ProgramState> state;

    // The trades are spread over spanDays days ending in 2026.
    explicit FullHistory(int tab, int spanDays = 700) {
        qputenv("TARVELIO_DATA_DIR", data.path().toUtf8());
        qputenv("TARVELIO_PROFILE_DIR", profile.path().toUtf8());
        platform::setNow(QDateTime(QDate(2026, 12, 12), QTime(12, 0, 0)));
        state = std::make_unique<ProgramState>();
        state->Load();
        state->Net = false;
        state->Configuration().WriteInteger(QStringLiteral("Transactions"), QStringLiteral("Type"),
                                            tab);
        TDataBase& db = state->DataBase();
        TDataBase::Batch batch(db);
        const QString wallet = db.GetWallet(1).Name;
        for (int i = 0; i < 5001; ++i) {
            // Identifiers are made of the time: one second per trade keeps them unique, and a
            // sale is stamped with the time it is made.
            const QDate day = QDate(2026, 12, 1).addDays(-spanDays + i * spanDays / 5001);
            platform::setNow(QDateTime(day, QTime(9, 0)).addSecs(i % 3600));
            const QString when = day.toString(Qt::ISODate) + QStringLiteral(" 09:00:00");
            const QString id =
                db.Buy(QStringLiteral("SPÓŁKA %1").arg(i % 300), wallet, QStringLiteral("WIG20"),
                       when, 10 + i % 97, 100, (10 + i % 97) * 100 + 2.5, 2.5);
            if (i < 5000)
                db.Sale(id, 100, 11 + i % 89, 2.75);
        }
        platform::setNow(QDateTime(QDate(2026, 12, 12), QTime(12, 0, 0)));
    }
    ~FullHistory() { platform::setNow(std::nullopt); }
};

void Open(benchmark::State& bench, int tab) {
    FullHistory history(tab);
    for (auto _ : bench) {
        auto form = std::make_unique<TFormTransactions>(*history.state);
        form->FormShow();
        benchmark::DoNotOptimize(form->ShownList());
        bench.PauseTiming(); // closing writes the layout: not part of the opening
        form.reset();
        bench.ResumeTiming();
    }
}

void BM_OpenTransactions(benchmark::State& bench) {
    Open(bench, 0);
}

void BM_OpenCompletedInvestments(benchmark::State& bench) {
    Open(bench, 3);
}

void BM_ResortTransactions(benchmark::State& bench) {
    FullHistory history(0);
    TFormTransactions form(*history.state);
    form.FormShow();
    int column = 0;
    for (auto _ : bench) {
        form.ListViewColumnClick(column);
        column = (column + 4) % 11;
    }
}

void BM_Pit38Summary(benchmark::State& bench) {
    FullHistory history(0, 7300);
    const TDataBase& db = history.state->DataBase();
    for (auto _ : bench) {
        const auto rows = pit38::Summarise(ledger::AllTransactions(db), ledger::OpenLotIds(db));
        benchmark::DoNotOptimize(rows.data());
    }
}

BENCHMARK(BM_Pit38Summary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenTransactions)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OpenCompletedInvestments)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ResortTransactions)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
