// "Wyniki portfela" for 50 holdings over 5 years with the period answers already kept: the book
// from the records, the closes handed over, the session walk with every figure. Goal (median):
// under 50 ms.
#include "history/Performance.h"
#include "platform/TradingCalendar.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace {

// Results are computed from First to Last, but the sessions start at FetchStart(First), so the
// kept series may begin before First.
const QDate First(2020, 1, 2), Last(2024, 12, 30);

// The records, open lot IDs, wallet, kept closes per company and index series are all built once
// in the constructor, outside the timed loop.
struct FiveYears {
    std::vector<TRecord> records;
    QSet<QString> open;
    std::vector<TWallet> wallets;
    QHash<QString, performance::Series> kept;
    performance::Series index;

    FiveYears() {
        TWallet w;
        w.Name = QStringLiteral("Portfel");
        w.Start = 5000000;
        w.Capital = 5000000; // set again later: a deposit with the start
        wallets.push_back(w);
        std::vector<QDate> sessions = performance::Sessions(performance::FetchStart(First), Last);
        int id = 0;
        for (int c = 0; c < 50; ++c) {
            const QString name = QStringLiteral("SPÓŁKA %1").arg(c);
            performance::Series s;
            // Each company's closes follow a sine around 20 + c with amplitude 5, so every price
            // stays at least 15 + c and above zero.
            for (std::size_t i = 0; i < sessions.size(); ++i)
                s.push_back(
                    {sessions[i].toJulianDay(), 20 + c + 5 * std::sin(double(i) / (7 + c))});
            kept.insert(name, std::move(s));
            // Four purchases a company over the years, the first three sold whole later.
            for (int k = 0; k < 4; ++k) {
                // Purchase k of company c is dated First plus 3c + 400k days; for c = 2, k = 1
                // that is 406 days, and its sale follows 200 days later.
                TRecord p;
                p.ID = QString::number(++id);
                p.Name = name;
                p.Index = QStringLiteral("WIG20");
                p.Wallet = w.Name;
                p.DateTime = First.addDays(c * 3 + k * 400).toString(Qt::ISODate) +
                             QStringLiteral(" 10:00:00");
                p.Price = 20 + c;
                p.NumberOf = 100;
                p.Tax = 19;
                p.Investment = p.Price * 100 + 19;
                records.push_back(p);
                if (k < 3) {
                    // The sale copies the purchase, points CONSTRAINT at its ID and carries
                    // negative NumberOf and Investment; for c = 0 that gives -100 shares and
                    // -2050.
                    TRecord s = p;
                    s.ID = QString::number(++id);
                    s.CONSTRAINT = p.ID;
                    s.DateTime = First.addDays(c * 3 + k * 400 + 200).toString(Qt::ISODate) +
                                 QStringLiteral(" 11:00:00");
                    s.NumberOf = -100;
                    s.Investment = -(p.Price * 100 + 50);
                    records.push_back(s);
                } else {
                    // Only the fourth purchase stays unsold, so 50 lots are open and 150 are
                    // completed.
                    open.insert(p.ID);
                }
            }
        }
        for (std::size_t i = 0; i < sessions.size(); ++i)
            index.push_back({sessions[i].toJulianDay(), 2000 + 100 * std::cos(double(i) / 50)});
    }
};

// Each round runs the whole chain: the book from the records, prices only for the companies
// CompaniesHeld returns, Compute, then Figures.
void Results(benchmark::State& bench) {
    const FiveYears data;
    for (auto _ : bench) {
        const performance::Book book =
            performance::MakeBook(data.records, data.open, data.wallets, QString());
        performance::Prices prices;
        for (const QString& name : performance::CompaniesHeld(book, First, Last))
            prices.companies.insert(name, data.kept.value(name));
        prices.index = data.index;
        const performance::Result r = performance::Compute(book, First, Last, prices);
        benchmark::DoNotOptimize(performance::Figures(r, QStringLiteral("WIG20")));
        // The run is marked as an error when there are fewer than 1200 points or any company lacks
        // prices.
        if (r.points.size() < 1200 || !r.withoutPrices.isEmpty())
            bench.SkipWithError("not five years of sessions with prices");
    }
}
BENCHMARK(Results)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
