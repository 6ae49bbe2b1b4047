// Reading one NBP table A file (35 currencies, ISO-8859-2) with the XML reader. Goal: median
// under 1 ms.
#include "rates/NBP.h"
#include "server/NbpService.h"

#include <benchmark/benchmark.h>

namespace {

void BM_ReadNbpTable(benchmark::State& state) {
    const QByteArray xml = market::NbpTable(QDate(2024, 3, 15));
    TNBP nbp;
    for (auto _ : state) {
        const bool ok = nbp.ReadTable(xml);
        benchmark::DoNotOptimize(ok);
    }
    state.SetLabel(
        QStringLiteral("%1 currencies; goal: median < 1 ms").arg(nbp.Ilosc()).toStdString());
}
BENCHMARK(BM_ReadNbpTable)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

// The directory lookup of a day's table file in the directory of every table since 2002.
void BM_FindTableInDirectory(benchmark::State& state) {
    const QString directory =
        QString::fromLatin1(market::NbpDirectory(QDateTime(QDate(2024, 3, 15), QTime(12, 0))));
    for (auto _ : state) {
        const auto name = TNBP::TableName(directory, QDate(2024, 3, 15));
        benchmark::DoNotOptimize(name);
    }
    state.SetLabel("goal: median < 1 ms");
}
BENCHMARK(BM_FindTableInDirectory)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
