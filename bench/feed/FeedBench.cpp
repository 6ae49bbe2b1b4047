// Normalisation and reading of the all-companies answer (191 companies), as every refresh of
// the main window does it. Goal: median under 1 ms.
#include "feed/Feed.h"
#include "platform/Numbers.h"
#include "server/Answers.h"
#include "server/Market.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringDecoder>
#include <benchmark/benchmark.h>

namespace {

// The answer is built and decoded once before the loop, so each round times only normalisation,
// the record count and the conversion of numbers. The loop condition reads record r only while its
// field 12 is a valid index, so a trailing partial record is skipped instead of read out of range.
// DoNotOptimize on the sum and the count stops the compiler from dropping work whose results are
// otherwise unused.
void BM_NormaliseAndReadAllCompanies(benchmark::State& state) {
    const market::Market market(2015);
    const market::Moment moment = market::MomentAt(QDateTime(QDate(2024, 3, 15), QTime(12, 0)));
    QStringDecoder decoder("windows-1250");
    const QString answer = decoder.decode(market::CompanyListAnswer(market, 13, moment));
    const QChar separator = platform::DetectSeparator();
    for (auto _ : state) {
        const QStringList lines = feed::Normalise(answer, separator);
        const int records = feed::RecordCount(int(lines.size()), feed::CompanyLines);
        double sum = 0;
        for (int r = 0; r * feed::CompanyLines + 12 < lines.size(); ++r)
            for (int k = 3; k <= 12; ++k)
                sum += feed::ToFloat(lines[r * feed::CompanyLines + k]);
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(records);
    }
    state.SetLabel("goal: median < 1 ms");
}
BENCHMARK(BM_NormaliseAndReadAllCompanies)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

} // namespace
