// Rebuilding the company list from the held all-companies answer with 500 lots in one
// portfolio, the list filled on the offscreen platform. Goal: median under 16 ms (one frame).
#include "app/FormMain.h"
#include "data/DataBase.h"
#include "feed/Feed.h"
#include "platform/Ui.h"
#include "ui/TableView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int Companies = 450;
constexpr int Lots = 500;

QString companyName(int i) {
    return QStringLiteral("SPOLKA%1").arg(i, 3, 10, QLatin1Char('0'));
}

// An all-companies answer as the server writes it.
QString allCompanies() {
    QStringList lines;
    for (int i = 0; i < Companies; ++i) {
        const QString price = QString::number(10 + (i * 37) % 500 / 10.0, 'f', 2);
        lines << companyName(i) << QStringLiteral("S%1").arg(i) << "16:59:58"
              << "-" << price << price << price << price << price << QString::number((i % 7) - 3)
              << "150"
              << "25000"
              << "255000.00";
        for (int k = 13; k < 21; ++k)
            lines << QString();
    }
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// One portfolio holding 500 lots of the first 250 companies, written as record files.
void writeRecords(const QString& folder) {
    QByteArray lots;
    for (int i = 0; i < Lots; ++i) {
        TRecord lot;
        lot.ID = QStringLiteral("20150601120000%1").arg(i % 100, 2, 10, QLatin1Char('0'));
        lot.Name = companyName(i % 250);
        lot.Wallet = QStringLiteral("Portfel");
        lot.Index = QStringLiteral("WIG");
        lot.DateTime = QStringLiteral("2015-06-01 12:00:00");
        lot.Price = 12.5;
        lot.NumberOf = 100 + i;
        lot.Investment = lot.Price * lot.NumberOf + 5;
        RawRecord raw{};
        records::encode(raw, lot);
        lots.append(raw.data(), raw.size());
    }
    TWallet wallet;
    wallet.Name = QStringLiteral("Portfel");
    wallet.Start = wallet.Capital = 100000;
    RawWallet rawWallet{};
    records::encode(rawWallet, wallet);
    for (const auto& [name, bytes] :
         {std::pair{TDataBase::LotsFile, lots},
          std::pair{TDataBase::WalletsFile, QByteArray(rawWallet.data(), rawWallet.size())}}) {
        QFile file(QDir(folder).filePath(QString::fromLatin1(name)));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
}

void Rebuild(benchmark::State& state, int view) {
    QTemporaryDir profile, data;
    qputenv("TARVELIO_PROFILE_DIR", profile.path().toUtf8());
    qputenv("TARVELIO_DATA_DIR", data.path().toUtf8());
    qputenv("TARVELIO_QUOTE_HOST", "http://127.0.0.1:1"); // the start-up refresh fails at once
    platform::setMessageResponder(
        [](const platform::MessageRequest&) { return platform::Answer::Ok; });
    writeRecords(data.path());
    ProgramState programState;
    TFormMain form(programState);
    form.FormCreate(false);
    while (form.Blokada) // the start-up refresh fails at once
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    form.Index = view;
    form.Data = feed::Normalise(allCompanies(), programState.Separator);
    form.GetData(-1);
    if (form.ListView->rowCount() < Lots)
        state.SkipWithError("the lots are not listed");
    for (auto _ : state)
        form.GetData(-1);
    state.counters["rows"] = form.ListView->rowCount();
    programState.Net = false;
    platform::setMessageResponder({});
}

// "Moje inwestycje": the list is made anew on every rebuild.
void BM_RebuildMyInvestments(benchmark::State& state) {
    Rebuild(state, 14);
}
// A company view showing every company: the rows are overwritten in place.
void BM_RebuildCompanyView(benchmark::State& state) {
    Rebuild(state, 4);
}

BENCHMARK(BM_RebuildMyInvestments)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();
BENCHMARK(BM_RebuildCompanyView)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

} // namespace
