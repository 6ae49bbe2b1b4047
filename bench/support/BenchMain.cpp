#include <QApplication>
#include <QLocale>
#include <benchmark/benchmark.h>

// Every benchmark program runs with a QApplication on the offscreen platform and the Polish
// number format, as the program does for a Polish user.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
