/*
 * Tests exporting the three record files into one exchange file and importing such a file back,
 * through TDataSwap and the datafile commands. The exchange file is an 8-byte mark, then three
 * little-endian 32-bit table sizes, then the lots, transactions and portfolios tables one after
 * another. Export asks for a file through the platform dialog, which FileAnswerer answers, and
 * asks before overwriting. Import checks the whole file, asks before replacing the data, replaces
 * the three record files together and makes ProgramState emit reloaded. Damaged, foreign or
 * unreadable files, a No answer and a cancelled dialog must leave every record file as it was,
 * byte for byte.
 */
#include "data/DataSwap.h"
#include "TestSupport.h"
#include "data/Records.h"
#include "platform/Clock.h"
#include "state/DataFile.h"
#include "state/ProgramState.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using testing_support::FileAnswerer;
using testing_support::MessageRecorder;
using testing_support::readFile;
using testing_support::TempFolders;
using testing_support::writeFile;

namespace {

// Listed in the order the tables are packed into the exchange file, so the results of records()
// can be concatenated and compared with it.
const char* const RecordFiles[] = {"inwestycje.dat", "transakcje.dat", "portfele.dat"};
// The only message shown when an import is refused.
const QString OpenError = QStringLiteral("Wystąpił błąd podczas otwierania danych.");

class DataSwapTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setNow(QDateTime(QDate(2015, 6, 1), QTime(12, 34, 56)));
        // Because Load creates a default portfolio, even an empty data set exports one
        // TWallet::Size record.
        state.Load(); // "Mój pierwszy portfel"
    }
    void TearDown() override { platform::setNow(std::nullopt); }

    QString data(const char* name) const {
        return QDir(folders.data()).filePath(QString::fromLatin1(name));
    }
    QString exchange(const char* name) const { return QDir(other.path()).filePath(name); }
    // Two portfolios, two open lots and a sale.
    void fill() {
        TDataBase& db = state.DataBase();
        db.AddWallet("Alfa", 1000);
        db.Buy("KGHM", "Mój pierwszy portfel", "WIG20", "2015-06-01 12:00:00", 90, 10, 902.5, 2.5);
        db.Buy("ORLEN", "Alfa", "WIG20", "2015-06-01 12:01:00", 40, 5, 202.5, 2.5);
        const QString id =
            db.Buy("PKOBP", "Alfa", "WIG20", "2015-06-01 12:02:00", 30, 3, 92.5, 2.5);
        db.Sale(id, 3, 31, 2.5);
    }
    QList<QByteArray> records() const {
        QList<QByteArray> files;
        for (const char* f : RecordFiles)
            files << readFile(data(f));
        return files;
    }
    // The answerer lives across the ExportCommand call, so the save dialog receives path.
    void exportTo(const QString& path) {
        FileAnswerer answer(path);
        datafile::ExportCommand(state);
    }

    TempFolders folders;
    QTemporaryDir other; // where exchange files go
    MessageRecorder messages;
    ProgramState state;
};

TEST_F(DataSwapTest, ExportWritesTheHeaderAndTheThreeFilesAndImportBringsThemBackByteForByte) {
    fill();
    const QList<QByteArray> saved = records();
    // 2 × 216, 4 × 216 and 2 × 272 bytes, that is 432, 864 and 544.
    ASSERT_EQ(saved[0].size(), 2 * TRecord::Size);
    ASSERT_EQ(saved[1].size(), 4 * TRecord::Size);
    ASSERT_EQ(saved[2].size(), 2 * TWallet::Size);

    FileAnswerer answer(exchange("kopia.bt"));
    datafile::ExportCommand(state);
    ASSERT_EQ(answer.requests.size(), 1u);
    const platform::FileRequest& request = answer.requests[0];
    EXPECT_TRUE(request.save);
    EXPECT_EQ(request.title, "Brenvo Tarvelio");
    EXPECT_EQ(request.defaultSuffix, "bt");
    EXPECT_EQ(request.filters,
              (QStringList{"Plik portfeli Brenvo Tarvelio (*.bt)", "Wszystkie pliki (*.*)"}));
    EXPECT_EQ(messages.texts(), QStringList{"Dane zostały pomyślnie zapisane."});

    const QByteArray file = readFile(exchange("kopia.bt"));
    // The mark is four characters, each followed by a zero byte. The sizes at 8, 12 and 16 are
    // byte counts, not record counts, and the tables start at offset 20.
    EXPECT_EQ(file.left(8), QByteArray("K\0R\0B\0T\0", 8));
    EXPECT_EQ(qFromLittleEndian<qint32>(file.constData() + 8), saved[0].size());
    EXPECT_EQ(qFromLittleEndian<qint32>(file.constData() + 12), saved[1].size());
    EXPECT_EQ(qFromLittleEndian<qint32>(file.constData() + 16), saved[2].size());
    EXPECT_EQ(file.mid(20), saved[0] + saved[1] + saved[2]);

    // Things change after the export; the import brings back the saved state.
    state.DataBase().AddWallet("Beta", 5);
    state.DataBase().DeleteBuy(state.DataBase().Get(0).ID);
    state.Settings.Tax = 0.39; // changed in this session: survives the reload
    QSignalSpy reloaded(&state, &ProgramState::reloaded);
    messages.clear();
    datafile::ImportCommand(state);
    // Exactly two messages appear: the confirmation question, whose default is No, then the
    // success notice. The data coming back shows the question let the import go on.
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[0].icon, platform::Icon::Question);
    EXPECT_EQ(messages.shown()[0].defaultButton, platform::Answer::No);
    EXPECT_EQ(messages.shown()[1].text, "Dane zostały pomyślnie wczytane.");
    EXPECT_EQ(records(), saved);
    EXPECT_EQ(reloaded.count(), 1);
    EXPECT_EQ(state.DataBase().GetWalletCount(), 2);
    EXPECT_EQ(state.DataBase().GetCount(), 2);
    EXPECT_EQ(state.DataBase().GetTransactionCount(), 4);
    // Settings are not in the exchange file, so the tax rate set during this session is kept.
    EXPECT_DOUBLE_EQ(state.Tax(), 0.39);
    // The database that was replaced did not write its content over the imported files.
    state.Shutdown();
    EXPECT_EQ(records(), saved);
}

TEST_F(DataSwapTest, NoLotsAndNoTransactionsGiveZeroSizes) {
    exportTo(exchange("pusty.bt"));
    const QByteArray file = readFile(exchange("pusty.bt"));
    // Only the default portfolio exists before fill(), so the file is the 20-byte header plus one
    // portfolio record.
    ASSERT_EQ(file.size(), 20 + TWallet::Size);
    EXPECT_EQ(qFromLittleEndian<qint32>(file.constData() + 8), 0);
    EXPECT_EQ(qFromLittleEndian<qint32>(file.constData() + 12), 0);
    EXPECT_EQ(qFromLittleEndian<qint32>(file.constData() + 16), TWallet::Size);
    EXPECT_EQ(file.mid(20), readFile(data("portfele.dat")));

    fill();
    // Zero table sizes are valid: Read reports Ok with both tables empty.
    const TDataSwap::Unpacked read = TDataSwap(exchange("pusty.bt")).Read();
    ASSERT_EQ(read.check, TDataSwap::Check::Ok);
    EXPECT_TRUE(read.content.lots.isEmpty());
    EXPECT_TRUE(read.content.transactions.isEmpty());
    FileAnswerer answer(exchange("pusty.bt"));
    // The filled data is replaced by empty lots and transactions and the single default portfolio.
    datafile::ImportCommand(state);
    EXPECT_EQ(state.DataBase().GetCount(), 0);
    EXPECT_EQ(state.DataBase().GetTransactionCount(), 0);
    EXPECT_EQ(state.DataBase().GetWalletCount(), 1);
}

TEST_F(DataSwapTest, DamagedOrForeignFilesChangeNothing) {
    fill();
    exportTo(exchange("dobry.bt"));
    const QByteArray good = readFile(exchange("dobry.bt"));
    const QList<QByteArray> before = records();
    // The size for table 0, 1 or 2 sits at 8 + 4 × field.
    auto withSize = [&](int field, qint32 size) {
        QByteArray bytes = good;
        qToLittleEndian<qint32>(size, bytes.data() + 8 + 4 * field);
        return bytes;
    };
    // Writes a double at an absolute offset. The header takes 20 bytes, then 216 per lot (2 here),
    // 216 per transaction (4), then 272 per portfolio.
    auto withAmount = [&](int at, double value) {
        QByteArray bytes = good;
        records::writeDouble(bytes.data(), at, value);
        return bytes;
    };
    // Each case changes one thing in the good export. For example, the sale's amount is at 20 +
    // 432 + 648 + records::Investment, in the fourth transaction, and portfolios start at 20 +
    // 1296 = 1316. Sizes that are negative, not whole records, larger than the data present or
    // followed by extra bytes are refused, as are non-finite amounts in any table.
    const struct {
        const char* what;
        QByteArray bytes;
        TDataSwap::Check check;
    } cases[] = {
        {"another kind of file", QByteArray("PK\3\4") + good.mid(4),
         TDataSwap::Check::NotExchangeFile},
        {"the magic in one-byte characters", "KRBT" + good.mid(4),
         TDataSwap::Check::NotExchangeFile},
        {"empty", QByteArray(), TDataSwap::Check::NotExchangeFile},
        {"the magic alone", good.left(8), TDataSwap::Check::Damaged},
        {"truncated in the transactions", good.left(20 + 216 * 3 + 100), TDataSwap::Check::Damaged},
        {"the last byte missing", good.chopped(1), TDataSwap::Check::Damaged},
        {"announcing more lots than it holds", withSize(0, 216 * 3), TDataSwap::Check::Damaged},
        {"announcing a huge table", withSize(1, 0x7fffffff), TDataSwap::Check::Damaged},
        {"a negative size", withSize(2, -272), TDataSwap::Check::Damaged},
        {"lots not whole records", withSize(0, 216 * 2 - 1) + "x", TDataSwap::Check::Damaged},
        {"portfolios not whole records", withSize(2, 272 * 2 + 1) + "y", TDataSwap::Check::Damaged},
        {"more lots than the table holds",
         [] {
             // The sizes and lengths agree, but 502 lots are more than the lots table accepts.
             TDataSwap::Content c;
             c.lots = QByteArray(216 * 502, '\0');
             return TDataSwap::Pack(c);
         }(),
         TDataSwap::Check::Damaged},
        {"bytes after the last table", good + "zz", TDataSwap::Check::Damaged},
        {"a lot's price NaN", withAmount(20 + records::Price, qQNaN()), TDataSwap::Check::Damaged},
        {"a sale's amount -inf", withAmount(20 + 216 * 2 + 216 * 3 + records::Investment, -qInf()),
         TDataSwap::Check::Damaged},
        {"a lot's commission +inf", withAmount(20 + 216 + records::Tax, qInf()),
         TDataSwap::Check::Damaged},
        {"a portfolio's funds NaN",
         withAmount(20 + 216 * 6 + 272 + records::WalletCapital, qQNaN()),
         TDataSwap::Check::Damaged},
        {"a portfolio's start -inf", withAmount(20 + 216 * 6 + records::WalletStart, -qInf()),
         TDataSwap::Check::Damaged},
    };
    QSignalSpy reloaded(&state, &ProgramState::reloaded);
    // Read must classify each bad file, and ImportCommand must show only the open error, ask no
    // question and touch no record file.
    for (const auto& c : cases) {
        writeFile(exchange("zly.bt"), c.bytes);
        EXPECT_EQ(TDataSwap(exchange("zly.bt")).Read().check, c.check) << c.what;
        messages.clear();
        FileAnswerer answer(exchange("zly.bt"));
        datafile::ImportCommand(state);
        EXPECT_EQ(messages.texts(), QStringList{OpenError}) << c.what; // and no question
        EXPECT_EQ(messages.shown().back().icon, platform::Icon::Error) << c.what;
        EXPECT_EQ(records(), before) << c.what;
    }
    // No case reloaded the state, and memory still holds the two portfolios from fill().
    EXPECT_EQ(reloaded.count(), 0);
    EXPECT_EQ(state.DataBase().GetWalletCount(), 2);
    // The import in one step refuses the same file, and takes the good one.
    EXPECT_FALSE(TDataSwap(exchange("zly.bt")).ImportData(folders.data()));
    EXPECT_EQ(records(), before);
    // The extra portfolio changes the files, so getting back to before shows ImportData wrote the
    // good export.
    state.DataBase().AddWallet("Beta", 5);
    EXPECT_TRUE(TDataSwap(exchange("dobry.bt")).ImportData(folders.data()));
    EXPECT_EQ(records(), before);
    // A missing file is no exchange file either, nor a FIFO or a folder (not opened: opening a
    // FIFO would wait for a writer).
    EXPECT_EQ(TDataSwap(exchange("brak.bt")).Read().check, TDataSwap::Check::NotExchangeFile);
    ASSERT_EQ(::mkfifo(QFile::encodeName(exchange("fifo.bt")).constData(), 0600), 0);
    EXPECT_EQ(TDataSwap(exchange("fifo.bt")).Read().check, TDataSwap::Check::NotExchangeFile);
    // The exchange folder itself is given as the path.
    EXPECT_EQ(TDataSwap(other.path()).Read().check, TDataSwap::Check::NotExchangeFile);
}

TEST_F(DataSwapTest, NoToTheQuestionOrACancelledDialogChangesNothing) {
    exportTo(exchange("kopia.bt"));
    fill();
    const QList<QByteArray> before = records();
    QSignalSpy reloaded(&state, &ProgramState::reloaded);
    messages.clear();
    // The next question is answered No, so the import stops after asking.
    messages.answerNext(platform::Answer::No);
    {
        FileAnswerer answer(exchange("kopia.bt"));
        datafile::ImportCommand(state);
    }
    EXPECT_EQ(messages.shown().size(), 1u); // the question only
    {
        FileAnswerer cancelled; // no file name: the dialog was cancelled
        datafile::ImportCommand(state);
        datafile::ExportCommand(state);
        // Both commands asked for a file, got none and stopped without showing a message.
        EXPECT_EQ(cancelled.requests.size(), 2u);
    }
    EXPECT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(records(), before);
    EXPECT_EQ(reloaded.count(), 0);
}

TEST_F(DataSwapTest, ExportOntoAnExistingFileAsksFirstWithNoAsTheDefault) {
    fill();
    writeFile(exchange("kopia.bt"), "poprzedni plik");
    messages.answerNext(platform::Answer::No);
    exportTo(exchange("kopia.bt"));
    ASSERT_EQ(messages.shown().size(), 1u); // the question only: nothing written, nothing said
    const platform::MessageRequest& question = messages.shown()[0];
    EXPECT_EQ(question.text, "Plik o podanej nazwie już istnieje. Czy zastąpić go?");
    EXPECT_EQ(question.buttons, platform::Buttons::YesNo);
    EXPECT_EQ(question.defaultButton, platform::Answer::No);
    EXPECT_EQ(readFile(exchange("kopia.bt")), QByteArray("poprzedni plik"));

    messages.clear();
    // Yes overwrites the unrelated text with a valid exchange file.
    messages.answerNext(platform::Answer::Yes);
    exportTo(exchange("kopia.bt"));
    EXPECT_EQ(messages.texts(), QStringList({"Plik o podanej nazwie już istnieje. Czy zastąpić go?",
                                             "Dane zostały pomyślnie zapisane."}));
    EXPECT_EQ(TDataSwap(exchange("kopia.bt")).Read().check, TDataSwap::Check::Ok);
}

TEST_F(DataSwapTest, AFileThatCannotBeWrittenLeavesEveryFileAsItWas) {
    fill();
    exportTo(exchange("kopia.bt"));
    const TDataSwap::Unpacked read = TDataSwap(exchange("kopia.bt")).Read();
    ASSERT_EQ(read.check, TDataSwap::Check::Ok);
    // Other data on disk, and the portfolios file now a link into a folder that is not there.
    TDataSwap::Content other;
    // Lots and transactions get different content, so any overwrite by Replace would be visible.
    other.lots = QByteArray(216, 'L');
    other.transactions = QByteArray(216 * 2, 'T');
    writeFile(data("inwestycje.dat"), other.lots);
    writeFile(data("transakcje.dat"), other.transactions);
    QFile::remove(data("portfele.dat"));
    // A link whose target folder is missing: QFile::exists follows it and reports false, and
    // writing through it fails.
    ASSERT_TRUE(
        QFile::link(QDir(folders.data()).filePath("brak/portfele.dat"), data("portfele.dat")));
    ASSERT_FALSE(QFile::exists(data("portfele.dat"))); // nothing to read: writing it fails
    messages.clear();
    // Replace treats the three files as one step. The portfolio file cannot be written, so it
    // reports Unchanged and the other two keep their other content.
    EXPECT_EQ(TDataSwap::Replace(read.content, folders.data()), TDataSwap::Written::Unchanged);
    EXPECT_EQ(readFile(data("inwestycje.dat")), other.lots);
    EXPECT_EQ(readFile(data("transakcje.dat")), other.transactions);
    // The listing must be exactly the three names, so a temporary file left over from the failed
    // replace would break the check.
    EXPECT_EQ(
        QDir(folders.data()).entryList(QDir::Files | QDir::System | QDir::Hidden),
        QStringList({"inwestycje.dat", "portfele.dat", "transakcje.dat"})); // nothing new beside
    // The failure is reported with the same text as a failed database save.
    EXPECT_EQ(messages.texts(), QStringList{TDataBase::SaveFailedText()});
}

TEST_F(DataSwapTest, ExportFailuresAreReported) {
    const QString error = QStringLiteral("Wystąpił błąd podczas zapisu danych.");
    // A folder that does not exist.
    exportTo(QDir(other.path()).filePath("brak/kopia.bt"));
    EXPECT_EQ(messages.texts(), QStringList{error});
    // A missing record file.
    messages.clear();
    // Export reads every record file; when one is missing it reports the error and creates no
    // exchange file.
    QFile::remove(data("transakcje.dat"));
    exportTo(exchange("kopia.bt"));
    EXPECT_EQ(messages.texts(), QStringList{error});
    EXPECT_FALSE(QFile::exists(exchange("kopia.bt")));
    // Record files an import would refuse are not exported either.
    messages.clear();
    // 100 bytes are not a whole 216-byte transaction, so export checks the tables the way import
    // would and refuses.
    writeFile(data("transakcje.dat"), QByteArray(100, 'x'));
    exportTo(exchange("kopia.bt"));
    EXPECT_EQ(messages.texts(), QStringList{error});
    EXPECT_FALSE(QFile::exists(exchange("kopia.bt")));
    // Nor a FIFO in a record file's place: refused, not waited on.
    messages.clear();
    QFile::remove(data("transakcje.dat"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(data("transakcje.dat")).constData(), 0600), 0);
    exportTo(exchange("kopia.bt"));
    EXPECT_EQ(messages.texts(), QStringList{error});
    EXPECT_FALSE(QFile::exists(exchange("kopia.bt")));
}

} // namespace
