// The print preview of the biggest list the program shows (all companies of the exchange,
// about 800 rows of 21 columns) and its export. Goals: building the document on the preview
// image under 150 ms, drawing one page under 30 ms, the HTML export under 40 ms.
#include "print/ListExport.h"
#include "print/PrintSurfaces.h"
#include "print/PrinterObjectsEx.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace {

// The first column is 160 wide, the others 70. The first two columns are left-aligned and the rest
// right-aligned. Each row holds a name and 20 cells of the form "n,dd"; for r = 3, c = 5 the cell
// is "26,05". ImageIndex cycles through 0 to 17.
TListDescription AllCompanies(int rows) {
    TListDescription list;
    for (int c = 0; c < 21; ++c)
        list.Columns.push_back({QStringLiteral("Kolumna %1").arg(c), c == 0 ? 160 : 70,
                                c < 2 ? Qt::AlignLeft : Qt::AlignRight});
    for (int r = 0; r < rows; ++r) {
        TListRow row;
        row.Cells << QStringLiteral("SPÓŁKA AKCYJNA NUMER %1").arg(r);
        for (int c = 1; c < 21; ++c)
            row.Cells << QStringLiteral("%1,%2").arg(r * 7 + c).arg(c % 100, 2, 10, QChar('0'));
        row.ImageIndex = r % 18;
        list.Rows.push_back(row);
    }
    return list;
}

void BM_BuildPreviewDocument(benchmark::State& state) {
    const TListDescription list = AllCompanies(int(state.range(0)));
    QImage image(800, 1200, QImage::Format_RGB32);
    TPrintImage surface(image);
    // The scope lives for the whole function, so the image surface stays in place for every
    // document built below.
    const TCurrentPrintScope scope(surface);
    for (auto _ : state) {
        // Each round builds a fresh document. Passing PageCount to DoNotOptimize keeps the result
        // in use.
        auto manager = BuildDocument([&](TPrinterManager& m) {
            PrepareListViewPrint(list, QStringLiteral("Brenvo Tarvelio - WIG"), m);
        });
        benchmark::DoNotOptimize(manager->PageCount());
    }
}
BENCHMARK(BM_BuildPreviewDocument)->Arg(800)->Unit(benchmark::kMillisecond);

void BM_DrawPreviewPage(benchmark::State& state) {
    const TListDescription list = AllCompanies(800);
    QImage image(800, 1200, QImage::Format_RGB32);
    TPrintImage surface(image);
    const TCurrentPrintScope scope(surface);
    // The document is built once before timing, so only Prepare for a single page is measured.
    const auto manager = BuildDocument([&](TPrinterManager& m) {
        PrepareListViewPrint(list, QStringLiteral("Brenvo Tarvelio - WIG"), m);
    });
    int page = 1;
    for (auto _ : state) {
        manager->Prepare(page, true);
        // Pages cycle from 1 to PageCount: with 40 pages, page 40 gives 40 % 40 + 1 = 1.
        page = page % manager->PageCount() + 1;
    }
}
BENCHMARK(BM_DrawPreviewPage)->Unit(benchmark::kMillisecond);

void BM_ExportHtml(benchmark::State& state) {
    const TListDescription list = AllCompanies(int(state.range(0)));
    // No print surface is set up here, so only the HTML export of the list is timed.
    for (auto _ : state)
        benchmark::DoNotOptimize(ExportList(list, QStringLiteral("WIG"), TExportFormat::Html));
}
BENCHMARK(BM_ExportHtml)->Arg(800)->Unit(benchmark::kMillisecond);

} // namespace
