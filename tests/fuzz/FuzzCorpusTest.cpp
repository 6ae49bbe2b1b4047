// Replays the kept fuzzing corpus (and every crash the fuzzers found) through the same entries.
#include "FuzzEntries.h"
#include "MarketEntries.h"
#include "UpdateEntries.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Each name is a subfolder of FUZZ_CORPUS, paired with the entry that checks every file in it.
TEST(FuzzCorpus, EveryKeptInputKeepsItsProperties) {
    const std::pair<const char*, bool (*)(QByteArrayView)> targets[] = {
        {"feed", fuzz::QuoteAnswer},        {"records", fuzz::RecordFiles},
        {"inifile", fuzz::SettingsFile},    {"chart", fuzz::ChartAnswer},
        {"archive", fuzz::ArchiveAnswer},   {"nbp", fuzz::NbpTable},
        {"bt", fuzz::ExchangeFile},         {"update", fuzz::UpdateList},
        {"ledger", fuzz::LedgerOperations}, {"stooq", fuzz::StooqFile},
    };
    for (const auto& [name, entry] : targets) {
        const QDir folder(QStringLiteral(FUZZ_CORPUS) + QLatin1Char('/') + QLatin1String(name));
        const QStringList files = folder.entryList(QDir::Files);
        // An empty or missing folder fails here, so a corpus that vanished is not counted as
        // passing.
        EXPECT_FALSE(files.isEmpty()) << name;
        for (const QString& file : files) {
            QFile input(folder.filePath(file));
            ASSERT_TRUE(input.open(QIODevice::ReadOnly)) << file.toStdString();
            // An entry returns false when its input breaks a property, and the failure names the
            // folder and file.
            EXPECT_TRUE(entry(input.readAll())) << name << "/" << file.toStdString();
        }
    }
}

} // namespace
