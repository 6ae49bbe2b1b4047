// The archive day of every listed company from the moment its answer arrives until the window
// shows it sorted: normalisation, rows, sort and the list. Goal: median under 30 ms.
#include "archive/FormArchive.h"
#include "platform/IniFile.h"
#include "server/Answers.h"
#include "server/Market.h"
#include "state/ProgramState.h"
#include "ui/ListView.h"

#include <QStringDecoder>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void BM_ShowArchiveDayOfAllShares(benchmark::State& state) {
    QTemporaryDir profile;
    qputenv("TARVELIO_PROFILE_DIR", profile.path().toLocal8Bit());
    qputenv("TARVELIO_DATA_DIR", profile.path().toLocal8Bit());
    ProgramState program;
    program.Load();
    // Sort 0: by name; 4: by the last price, numbers converted for every row.
    program.Configuration().WriteInteger(QStringLiteral("Archive"), QStringLiteral("Sort"),
                                         int(state.range(0)));
    const market::Market market(2015);
    const QDate day(2024, 3, 14);
    const market::Moment moment = market::MomentAt(QDateTime(QDate(2024, 3, 15), QTime(12, 0)));
    QStringDecoder decoder("windows-1250");
    const QString answer = decoder.decode(market::ArchiveSharesAnswer(market, day, moment));
    int rows = 0;
    {
        TFormArchive form(program);
        for (auto _ : state) {
            form.Answer(day, 1, true, answer);
            rows = form.ListView->topLevelItemCount();
        }
    }
    state.SetLabel(QStringLiteral("%1 companies; goal: median < 30 ms").arg(rows).toStdString());
    program.Shutdown();
}
BENCHMARK(BM_ShowArchiveDayOfAllShares)
    ->Arg(0)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
