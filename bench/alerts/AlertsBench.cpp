// One alert check over 300 companies with an alert, the fetch excluded: the comparison of the
// last prices of 400 listed companies with the "Alerts" section. Goal: median under 5 ms.
#include "alerts/AlertRules.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int Listed = 400;
constexpr int Alerted = 300;

QString Name(int i) {
    return QStringLiteral("SPOLKA%1").arg(i, 3, 10, QLatin1Char('0'));
}

// Settings with 300 alerts (lower 50, upper 60, a note) and a few other sections.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<platform::IniFile> ini;
    Fixture() {
        ini = std::make_unique<platform::IniFile>(
            QDir(dir.path()).filePath(QStringLiteral("tarvset.ini")));
        platform::IniFile::Batch batch(*ini);
        for (int c = 0; c < 21; ++c)
            ini->WriteInteger(QStringLiteral("Interface"), QStringLiteral("Column%1").arg(c), 80);
        for (int i = 0; i < Alerted; ++i)
            alerts::Define(*ini, Name(i * Listed / Alerted), QStringLiteral("50"),
                           QStringLiteral("60"), 55, QStringLiteral("notatka\ndruga linia"));
    }
};

QStringList Prices(double price) {
    QStringList pairs;
    for (int i = 0; i < Listed; ++i)
        pairs << Name(i) << QLocale().toString(price + i % 7 * 0.01, 'f', 2);
    return pairs;
}

// The usual check: prices inside the thresholds, nothing to report or write.
void BM_CheckWithoutNotices(benchmark::State& state) {
    Fixture fixture;
    const QStringList pairs = Prices(55.5);
    std::size_t notices = 0;
    for (auto _ : state)
        notices += alerts::CheckAlerts(*fixture.ini, pairs).notices.size();
    state.SetLabel(QStringLiteral("%1 alerts, %2 companies, %3 notices; goal: median < 5 ms")
                       .arg(Alerted)
                       .arg(Listed)
                       .arg(notices)
                       .toStdString());
}
BENCHMARK(BM_CheckWithoutNotices)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

// Every alerted company beyond its upper level at a new price: 300 notices and their reported
// prices written in one atomic save of the settings file.
void BM_CheckWithEveryAlertReporting(benchmark::State& state) {
    Fixture fixture;
    const QStringList high[] = {Prices(70), Prices(71)};
    std::size_t round = 0, notices = 0;
    for (auto _ : state)
        notices = alerts::CheckAlerts(*fixture.ini, high[round++ % 2]).notices.size();
    state.SetLabel(QStringLiteral("%1 notices a check, one save; goal: median < 5 ms")
                       .arg(notices)
                       .toStdString());
}
BENCHMARK(BM_CheckWithEveryAlertReporting)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

} // namespace
