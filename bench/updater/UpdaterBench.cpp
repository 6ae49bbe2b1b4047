// Putting a downloaded 50 MB update in place: the check of every staged file against the signed
// manifest (size and SHA-256) and the moves into the program's folder with the previous
// version kept. Goal: under 0.5 s beyond the download itself.
#include "updater/Install.h"
#include "updater/Manifest.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace updater;

namespace {

void Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// 50 MB in 20 files: a 30 MB program, a 10 MB library and 18 smaller data files.
std::vector<std::pair<QString, QByteArray>> UpdateFiles() {
    std::vector<std::pair<QString, QByteArray>> files;
    auto random = [](qsizetype size) {
        QByteArray bytes(size, Qt::Uninitialized);
        QRandomGenerator generator(size);
        generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
        return bytes;
    };
    files.push_back({QStringLiteral("tarvelio"), random(30 << 20)});
    files.push_back({QStringLiteral("lib/libdodatki.so"), random(10 << 20)});
    for (int i = 0; i < 18; ++i)
        files.push_back({QStringLiteral("dane/plik%1.dat").arg(i), random((10 << 20) / 18)});
    return files;
}

void BM_VerifyAndInstall50MB(benchmark::State& state) {
    const auto files = UpdateFiles();
    Manifest manifest{QStringLiteral("brenvo-tarvelio"), QStringLiteral("5.9.2015"), {}};
    qint64 total = 0;
    for (const auto& [name, bytes] : files) {
        manifest.files.push_back({name, bytes.size(),
                                  QCryptographicHash::hash(bytes, QCryptographicHash::Sha256),
                                  name == QLatin1String("tarvelio")});
        total += bytes.size();
    }
    QTemporaryDir program;
    for (const auto& [name, bytes] : files)
        Write(program.filePath(name), bytes.left(1000)); // the installed version
    for (auto _ : state) {
        state.PauseTiming();
        auto staging = std::make_unique<Staging>(program.path());
        for (const auto& [name, bytes] : files)
            Write(staging->prepareFile(name), bytes); // as the download leaves them
        state.ResumeTiming();
        QString error = VerifyStaged(staging->path(), manifest);
        if (error.isEmpty())
            error = InstallStaged(program.path(), staging->path(), manifest);
        if (!error.isEmpty())
            state.SkipWithError(qPrintable(error));
        state.PauseTiming();
        staging.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * total);
}
BENCHMARK(BM_VerifyAndInstall50MB)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
