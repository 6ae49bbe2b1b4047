// The portfolio structure's hot paths. Goals: opening the structure of 500 lots in 300
// companies, the quote answer excluded, in both groupings under 20 ms; drawing the chart at
// 1920 x 1080 under 16 ms (one frame).
#include "feed/Feed.h"
#include "history/Struct.h"
#include "history/StructChart.h"
#include "history/StructData.h"
#include "state/ProgramState.h"

#include <QImage>
#include <QPainter>
#include <QTabBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int Companies = 300;
constexpr int Lots = 500;
const char* const Indices[] = {"WIG20", "mWIG40", "sWIG80", "WIG", "NewConnect", "WIG-BANKI"};

QString CompanyName(int c) {
    return QStringLiteral("SPOLKA%1").arg(c, 3, 10, QLatin1Char('0'));
}

// The all-companies answer of 300 companies, as the server sends it.
QString Answer() {
    QString text;
    for (int c = 0; c < Companies; ++c) {
        text += CompanyName(c) + QStringLiteral("\nSHR\n12:00\n-\n10.00\n10.00\n9.00\n13.00\n") +
                QString::number(5 + c % 50) + QStringLiteral(".25\n1.5\n100\n1000\n10000\n");
        for (int k = 13; k < feed::CompanyLines; ++k)
            text += QStringLiteral("0\n");
    }
    return text;
}

std::vector<TRecord> MakeLots() {
    std::vector<TRecord> lots;
    for (int k = 0; k < Lots; ++k) {
        TRecord lot;
        lot.Name = CompanyName(k * 7 % Companies);
        lot.Index = QString::fromLatin1(Indices[k % 6]);
        lot.Wallet = k % 3 ? QStringLiteral("Mój pierwszy portfel") : QStringLiteral("Drugi");
        lot.NumberOf = 10 + k % 90;
        lot.Price = 8 + k % 40;
        lot.Investment = lot.NumberOf * lot.Price * 1.0025;
        lots.push_back(lot);
    }
    return lots;
}

const std::vector<feed::CompanyQuote>& Quotes() {
    static const auto quotes = feed::ParseCompanies(feed::Normalise(Answer(), QLatin1Char(',')));
    return quotes;
}

// The groups and rows of both groupings from the parsed quotes.
void BM_StructBothGroupings(benchmark::State& state) {
    const std::vector<TRecord> lots = MakeLots();
    for (auto _ : state) {
        const structure::PriceTable prices = structure::LastPrices(Quotes());
        for (structure::Grouping g : {structure::ByIndex, structure::ByCompany}) {
            const structure::TStructure s = structure::Build(lots, {true, {}}, g, prices);
            benchmark::DoNotOptimize(structure::Rows(s));
        }
    }
}
BENCHMARK(BM_StructBothGroupings)->Unit(benchmark::kMillisecond);

// The window as the user opens it: created, the answer handed over, the table filled by
// company, then regrouped by index (the closing left out).
void BM_StructWindowOpening(benchmark::State& state) {
    QTemporaryDir profile, data;
    qputenv("TARVELIO_PROFILE_DIR", profile.path().toUtf8());
    qputenv("TARVELIO_DATA_DIR", data.path().toUtf8());
    qputenv("TARVELIO_QUOTE_HOST", "http://127.0.0.1:1"); // the window's own request goes nowhere
    ProgramState programState;
    programState.Load();
    programState.DataBase().AddWallet(QStringLiteral("Drugi"), 10000);
    for (const TRecord& lot : MakeLots())
        programState.DataBase().Buy(lot.Name, lot.Wallet, lot.Index,
                                    QStringLiteral("2024-03-15 12:00:00"), lot.Price, lot.NumberOf,
                                    lot.Investment, 2.5);
    programState.ChooseWallet(0);
    feed::FetchResult answer;
    answer.ok = true;
    answer.text = Answer();
    for (auto _ : state) {
        auto form = std::make_unique<TFormStruct>(programState);
        form->Answer(answer);
        form->TabSet->setCurrentIndex(form->TabSet->currentIndex() == 0 ? 1 : 0);
        benchmark::DoNotOptimize(form->Rows().size());
        // Closing writes the layout to tarvset.ini: not part of the opening.
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
    programState.Net = false;
    programState.Shutdown();
}
BENCHMARK(BM_StructWindowOpening)->Unit(benchmark::kMillisecond);

// The chart at 1920 x 1080: 300 companies (the bars scroll) and 6 indices (spread).
void BM_StructChartFullHd(benchmark::State& state) {
    const structure::Grouping grouping =
        state.range(0) == 0 ? structure::ByCompany : structure::ByIndex;
    const structure::TStructure s =
        structure::Build(MakeLots(), {true, {}}, grouping, structure::LastPrices(Quotes()));
    const QSize size(1920, 1080);
    QImage image(size, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        structure::DrawChart(painter, s, structure::LayoutChart(s, 1920, 1080, 4000), size);
    }
    state.SetLabel(std::to_string(s.IloscPoz()) + " groups");
}
BENCHMARK(BM_StructChartFullHd)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
