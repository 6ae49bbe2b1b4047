// The market store as tarvelio-serwer uses it: the import of ten years of daily bars of 400
// instruments (about 1 million rows; goal: under 30 s and 200 MB), a period-chart answer of
// 4096 sessions from the store (goal: under 5 ms) and the all-companies answer of a replayed
// session with 5-minute bars (goal: under 2 ms).
#include "server/Answers.h"
#include "server/Calendar.h"
#include "server/HistorySource.h"
#include "server/Instruments.h"
#include "server/MarketStore.h"
#include "server/StooqImport.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <sys/resource.h>

using namespace market;

namespace {

// Both result checks scale with this count: the import expects Instruments × 2520 daily rows, and
// the replay answer expects Instruments × 21 lines.
constexpr int Instruments = 400;
const QDate LastDay(2024, 3, 15);

// Session days (weekdays) ending at LastDay.
std::vector<QDate> SessionDays(int count) {
    // Walks back one day at a time from LastDay and keeps only weekdays (dayOfWeek 1 to 5), then
    // reverses the list so it runs oldest first. Holidays are not skipped. For example, a count of
    // 2 ending on a Monday gives the previous Friday and that Monday.
    std::vector<QDate> days;
    for (QDate day = LastDay; int(days.size()) < count; day = day.addDays(-1))
        if (day.dayOfWeek() <= 5)
            days.push_back(day);
    std::reverse(days.begin(), days.end());
    return days;
}

// One instrument's bulk daily file: a walk from 100 zł.
QByteArray DailyFile(int instrument, const std::vector<QDate>& days) {
    QByteArray text = "<TICKER>,<PER>,<DATE>,<TIME>,<OPEN>,<HIGH>,<LOW>,<CLOSE>,<VOL>,<OPENINT>\n";
    const QByteArray ticker = "T" + QByteArray::number(instrument);
    double price = 100;
    for (std::size_t k = 0; k < days.size(); ++k) {
        const double open = price;
        // Each step multiplies the price by 1 + 0.02·sin(7k + instrument), so a day moves at most
        // 2% and every run produces the same walk. For k = 0 and instrument 0 the sine is 0, so
        // the first close equals the open of 100.
        price *= 1 + 0.02 * std::sin(double(k * 7 + std::size_t(instrument)));
        // The 0.5 floor keeps prices positive. Taking the high as max(open, close)·1.01 and the
        // low as min(open, close)·0.99 keeps low ≤ open, close ≤ high.
        const double close = std::max(0.5, price);
        text += ticker + ",D," + days[k].toString(QStringLiteral("yyyyMMdd")).toLatin1() +
                ",000000," + QByteArray::number(open, 'f', 2) + ',' +
                QByteArray::number(std::max(open, close) * 1.01, 'f', 2) + ',' +
                QByteArray::number(std::min(open, close) * 0.99, 'f', 2) + ',' +
                QByteArray::number(close, 'f', 2) + ",12345,0\n";
        // The next day opens at this day's floored close.
        price = close;
    }
    return text;
}

long PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is divided by 1024, which gives megabytes where it counts kilobytes, as on Linux.
    // It is the whole process's peak, so it includes the generated files held in memory.
    return usage.ru_maxrss / 1024;
}

void BM_Import1MDailyRows(benchmark::State& state) {
    // The 400 files of 2520 rows (about 1 008 000 rows) are built before the timed loop, so only
    // the import is measured.
    const std::vector<QDate> days = SessionDays(2520); // ten years
    std::vector<QByteArray> files;
    for (int i = 0; i < Instruments; ++i)
        files.push_back(DailyFile(i, days));
    qint64 rows = 0;
    for (auto _ : state) {
        // A new temporary folder on each iteration makes every import start from an empty store.
        // The folder is removed when the iteration ends.
        QTemporaryDir dir;
        QString error;
        auto store = MarketStore::open(dir.filePath(QStringLiteral("s.sqlite")), &error);
        StooqImporter importer(*store);
        for (int i = 0; i < Instruments; ++i)
            importer.importText(QStringLiteral("data/daily/pl/wse stocks/t%1.txt").arg(i),
                                files[std::size_t(i)]);
        rows = importer.summary().dailyBars;
        if (rows != qint64(Instruments) * 2520)
            state.SkipWithError("rows missing");
    }
    // The counters report the row count of the last iteration.
    state.counters["rows"] = double(rows);
    state.counters["peak MB"] = double(PeakMegabytes());
    state.SetLabel("goal: < 30 s, < 200 MB");
}
// A single iteration is enough because one import takes seconds.
BENCHMARK(BM_Import1MDailyRows)->Iterations(1)->Unit(benchmark::kSecond);

// A store with one instrument of 5000 sessions and 400 companies traded on LastDay with their
// 5-minute bars.
struct Filled {
    QTemporaryDir dir;
    std::unique_ptr<MarketStore> store;
    std::unique_ptr<HistorySource> source;

    Filled() {
        QString error;
        store = MarketStore::open(dir.filePath(QStringLiteral("s.sqlite")), &error);
        StooqImporter importer(*store);
        // T0 gets 5000 sessions so that the 4096-session period answer finds every day it asks
        // for.
        importer.importText(QStringLiteral("t0.txt"), DailyFile(0, SessionDays(5000)));
        // The other instruments get daily bars for only the last two sessions, which is enough for
        // them to be listed on LastDay.
        const std::vector<QDate> twoDays = SessionDays(2);
        QByteArray five = "<TICKER>,<PER>,<DATE>,<TIME>,<OPEN>,<HIGH>,<LOW>,<CLOSE>,<VOL>\n";
        for (int i = 1; i < Instruments; ++i) {
            importer.importText(QStringLiteral("t%1.txt").arg(i), DailyFile(i, twoDays));
            // From 9:05 to 17:00 in 5-minute steps: (1020 − 545) / 5 + 1 = 96 bars per company.
            // The date written in each row must match LastDay.
            for (int minute = 9 * 60 + 5; minute <= 17 * 60; minute += 5)
                five +=
                    "T" + QByteArray::number(i) + ",5,20240315," +
                    QTime(minute / 60, minute % 60).toString(QStringLiteral("hhmmss")).toLatin1() +
                    ",100,101,99,100.5,1000\n";
        }
        // All 399 companies' five-minute rows go in as one text and one import.
        importer.importText(QStringLiteral("5min.txt"), five);
        source = HistorySource::create(*store, Replay{LastDay, Opening, 1, QDateTime()}, &error);
    }
};

void BM_Period4096FromStore(benchmark::State& state) {
    Filled f;
    const auto instrument = f.source->find(u"T0");
    const std::vector<QDate> days = SessionDays(4096);
    // Asking at EndOfDay lets the whole of LastDay count in the answer.
    const Moment moment{LastDay, EndOfDay};
    qsizetype lines = 0;
    for (auto _ : state) {
        const QByteArray answer =
            PeriodAnswer(*f.source, *instrument, days.front(), days.back(), moment);
        lines = answer.count('\n');
        benchmark::DoNotOptimize(answer.data());
    }
    // Only the last answer is checked. It expects 6 lines for each of the 4096 sessions, 24 576
    // lines in all.
    if (lines != 4096 * 6)
        state.SkipWithError("wrong answer");
    state.SetLabel("goal: < 5 ms");
}
BENCHMARK(BM_Period4096FromStore)->Unit(benchmark::kMillisecond);

void BM_AllCompaniesInReplay(benchmark::State& state) {
    Filled f;
    // 12 · 3600 seconds is noon, so the answer comes from the replayed session halfway through,
    // with 5-minute bars up to then.
    const Moment moment{LastDay, 12 * 3600};
    qsizetype lines = 0;
    for (auto _ : state) {
        const QByteArray answer = CompanyListAnswer(*f.source, AllCompaniesList, moment);
        lines = answer.count('\n');
        benchmark::DoNotOptimize(answer.data());
    }
    // The expected size is 21 lines per company: 400 × 21 = 8400.
    if (lines != qsizetype(Instruments) * 21)
        state.SkipWithError("wrong answer");
    state.SetLabel("goal: < 2 ms");
}
BENCHMARK(BM_AllCompaniesInReplay)->Unit(benchmark::kMillisecond);

} // namespace
