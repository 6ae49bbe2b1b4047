/*
 * Unit tests for the updater's logic, run in this process rather than as separate programs. They
 * cover the texts it shows (sizes, durations, program codes, URLs, versions, progress), the order
 * of versions and the "update anyway?" question, and the parsing and checking of the file list,
 * file names and signed manifest. They also cover installing: the InstallTest fixture builds a
 * small installed folder, Stage fills a Staging folder with the bytes its manifest describes, and
 * the tests call CheckTargets, VerifyStaged and InstallStaged in that order. Folder states before
 * and after are compared as whole Snapshot maps.
 */
#include "FolderSnapshot.h"
#include "updater/Install.h"
#include "updater/Manifest.h"
#include "updater/Switch.h"
#include "updater/Utils.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <sodium.h>

using namespace updater;

namespace {

// Creates any missing parent folders first, so callers can name nested paths such as
// "nowe/narzedzie" directly.
void Write(const QString& path, const QByteArray& bytes, bool executable = false) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();
    // The execute bit is added to the permissions the new file already has, and only for its
    // owner; the file is closed before this.
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

// Builds a manifest entry whose size and SHA-256 come from the given bytes, so a staged file with
// those bytes verifies. For example, Entry("dane.txt", "krotko\n") has size 7.
ManifestFile Entry(const QString& name, const QByteArray& bytes, bool executable = false) {
    return {name, bytes.size(), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256),
            executable};
}

} // namespace

// Below 1024 bytes the size is shown in bytes, below 1 MiB in whole KB with the fraction dropped
// (1048575 / 1024 = 1023.999 gives 1023KB), and from 1 MiB up in MB with two decimals. For
// example, 52428800 + 52430 bytes is 50.05 MiB, so 50,05MB.
TEST(UpdaterText, FormatsSizesDurationsAndCodes) {
    const struct {
        qint64 bytes;
        QChar separator;
        const char* text;
    } sizes[] = {
        {0, QLatin1Char(','), "0 bajtów"},
        {1023, QLatin1Char(','), "1023 bajtów"},
        {1024, QLatin1Char(','), "1KB"},
        {1048575, QLatin1Char(','), "1023KB"},
        {1048576, QLatin1Char(','), "1,00MB"},
        {1048576, QLatin1Char('.'), "1.00MB"},
        {52428800 + 5 * 10486, QLatin1Char(','), "50,05MB"},
    };
    for (const auto& c : sizes)
        EXPECT_EQ(FormatSize(c.bytes, c.separator), QString::fromUtf8(c.text)) << c.bytes;
    // Without a separator argument, the comma is used.
    EXPECT_EQ(FormatSize(1048576), QStringLiteral("1,00MB")); // the user's (Polish) separator

    // Each shown part ends in a space. Minutes are left out when there are none beside hours (7200
    // gives "2 godzin 0 s "), but seconds are always shown, even 0.
    const struct {
        qint64 seconds;
        const char* text;
    } durations[] = {
        {3725, "1 godzin 2 min 5 s "}, {59, "59 s "}, {0, "0 s "}, {60, "1 min 0 s "},
        {7200, "2 godzin 0 s "},
    };
    for (const auto& c : durations)
        EXPECT_EQ(FormatDuration(c.seconds), QString::fromUtf8(c.text)) << c.seconds;

    // Letters are lowercased and spaces become hyphens.
    EXPECT_EQ(MakeProgramCode(QStringLiteral("Brenvo Tarvelio")),
              QStringLiteral("brenvo-tarvelio"));
    // Polish letters lose their diacritics, Ł included.
    EXPECT_EQ(MakeProgramCode(QStringLiteral("Żółta Łódź Gęśla")),
              QStringLiteral("zolta-lodz-gesla"));
    // Diacritics are dropped and spaces become %20, while '%' and '/' pass through unchanged.
    EXPECT_EQ(EncodeUrl(QStringLiteral("Ąą Ćć Ęę Łł Ńń Óó Śś Źź Żż x%/")),
              QStringLiteral("Aa%20Cc%20Ee%20Ll%20Nn%20Oo%20Ss%20Zz%20Zz%20x%/"));

    // The minor version is the middle number of exactly three dot-separated numbers; any other
    // shape gives 0.
    const struct {
        const char* text;
        int minor;
    } versions[] = {{"5.8.2015", 8}, {"5.9.2015", 9}, {"5.10.2015", 10}, {"5", 0},
                    {"5.8", 0},      {"5..2015", 0},  {"5.x.2015", 0},   {"", 0}};
    for (const auto& c : versions)
        EXPECT_EQ(ParseMinorVersion(QString::fromUtf8(c.text)), c.minor) << c.text;
}

// Parts compare as numbers, not as text: 5.10 is newer than 5.9 and 05.08 equals 5.8. A two-part
// version orders below a full one. Four parts, a negative or signed part, or a seven-digit year
// order below a well-formed version.
TEST(UpdaterText, VersionsCompareWhole) {
    const struct {
        const char* a;
        const char* b;
        int order; // sign of CompareVersions(a, b)
    } cases[] = {
        {"5.8.2015", "5.8.2015", 0},
        {"5.9.2015", "5.8.2015", 1},
        {"5.10.2015", "5.9.2015", 1},
        {"5.8.2014", "5.8.2015", -1},
        {"6.0.2016", "5.8.2015", 1},
        {"4.9.2015", "5.8.2015", -1},
        {"5.8.2016", "5.8.2015", 1},
        {"05.08.2015", "5.8.2015", 0},
        {"5.8", "5.8.2015", -1},
        {"5.8.2015", "x", 1},
        {"", "", 0},
        {"5.8.2015.1", "5.0.0", -1},
        {"5.-1.2015", "5.0.0", -1},
        {"+5.8.2015", "5.0.0", -1},
        {"5.8.1234567", "5.0.0", -1},
    };
    for (const auto& c : cases) {
        const int order = CompareVersions(QString::fromUtf8(c.a), QString::fromUtf8(c.b));
        // Only the sign of the result is checked, so any positive or negative magnitude passes.
        EXPECT_EQ((order > 0) - (order < 0), c.order) << c.a << " " << c.b;
    }
    // The "update anyway?" question follows the same order.
    const QString installed = QStringLiteral("5.8.2015");
    // The server's answer as two lines: the program name, then the version it offers.
    const auto answer = [](const char* version) {
        return QStringList{QStringLiteral("Brenvo Tarvelio"), QString::fromUtf8(version)};
    };
    // A newer version is installed without asking; an older one, by year or by major number, asks
    // first.
    EXPECT_FALSE(ShouldAskAnyway({}, answer("6.0.2016"), installed));
    EXPECT_TRUE(ShouldAskAnyway({}, answer("5.8.2014"), installed));
    EXPECT_TRUE(ShouldAskAnyway({}, answer("4.9.2015"), installed));
}

// The question is asked only when the offered version is not newer, "questionoff" is absent, and
// the answer has both lines.
TEST(UpdaterText, AsksAnywayOnlyWithoutQuestionoffForAVersionNotNewer) {
    const QStringList same{QStringLiteral("Brenvo Tarvelio"), QStringLiteral("5.8.2015")};
    const QStringList newer{QStringLiteral("Brenvo Tarvelio"), QStringLiteral("5.10.2015")};
    const QString installed = QStringLiteral("5.8.2015");
    EXPECT_TRUE(ShouldAskAnyway({}, same, installed));
    EXPECT_FALSE(ShouldAskAnyway({QStringLiteral("questionoff")}, same, installed));
    EXPECT_FALSE(ShouldAskAnyway({}, newer, installed));
    // A one-line answer, with no program name, never leads to the question.
    EXPECT_FALSE(ShouldAskAnyway({}, {QStringLiteral("5.8.2015")}, installed)); // one line
    EXPECT_FALSE(ShouldAskAnyway({}, {}, installed));                           // failed request
}

// The arguments are total bytes, bytes copied, elapsed milliseconds and whether copying has
// finished. With nothing copied yet, both the time and the rate are unknown.
TEST(UpdaterText, ProgressTextsFromTheCounters) {
    EXPECT_EQ(ProgressDisplay(1000, 0, 5000, false).czas, QStringLiteral("(Nieznany)"));
    EXPECT_EQ(ProgressDisplay(1000, 0, 5000, false).transfer, QStringLiteral("(Nieznana)"));
    // 10 s for a quarter of 4 MiB: 30 s remain; 1048576 B / 10000 ms = 105 B/ms -> 105000 B/s.
    const ProgressTexts running = ProgressDisplay(4194304, 1048576, 10000, false);
    EXPECT_EQ(running.czas, QStringLiteral("30 s  (skopiowano: 1,00MB z 4,00MB)"));
    // 105000 B/s / 1024 = 102.5, shown as 102KB.
    EXPECT_EQ(running.transfer, QStringLiteral("102KB/s"));
    // 61500 ms is shown as 1 min 1 s: the half second is dropped.
    const ProgressTexts done = ProgressDisplay(4194304, 4194304, 61500, true);
    EXPECT_EQ(done.czas, QStringLiteral("4,00MB w 1 min 1 s "));
    // 10 bytes in 0 ms gives 9KB/s, as if 1 ms had passed: 10 B/ms is 10000 B/s, and 10000 / 1024
    // = 9.77, truncated to 9.
    EXPECT_EQ(ProgressDisplay(10, 10, 0, true).transfer, QStringLiteral("9KB/s")); // no 0 ms
}

// The list alternates a size line and a name line, with CRLF or LF line ends.
TEST(UpdaterManifest, FileListPairsAndNames) {
    const auto good = ParseFileList(QStringLiteral("1048576\r\ntarvelio\r\n12\npomoc/opis.txt\n"));
    ASSERT_TRUE(good) << good.error.toStdString();
    ASSERT_EQ(good.value->size(), 2u);
    EXPECT_EQ(good.value->at(0).size, 1048576);
    EXPECT_EQ(good.value->at(1).name, QStringLiteral("pomoc/opis.txt"));
    // Refused lists: empty; a size with no name; a non-numeric, negative or spaced size; the
    // largest int size followed by another file; and a trailing size with no name after it.
    for (const char* bad : {"", "12\r\n", "x\r\nplik\r\n", "-1\r\nplik\r\n", "1 2\r\nplik\r\n",
                            "2147483647\r\na\r\n1\r\nb\r\n", "12\r\na\r\n13\r\n"})
        EXPECT_FALSE(ParseFileList(QString::fromUtf8(bad))) << bad;

    // Allowed names: dots inside names, non-ASCII letters, subfolders, and names that only begin
    // like user data, such as portfele.dat.txt.bak.
    for (const char* name : {"tarvelio", "pomoc/opis.txt", "Żółw ąę.txt", "a..b", "a.b.c",
                             "pomoc/inwestycje.html", "portfele.dat.txt.bak/x", "blokada.lck"})
        EXPECT_TRUE(CheckFileName(QString::fromUtf8(name)).isEmpty()) << name;
    // Refused names: empty; absolute, drive or backslash paths; "." or ".." segments; empty
    // segments; a trailing slash; and control characters.
    for (const char* name :
         {"", "/etc/passwd", "../tarvelio", "a/../../b", "a/./b", "a//b", "a/", "a\\b", "C:x",
          "a\tb", "..", ".",
          // dot-files and the updater's own folders and files
          ".ukryty", "pomoc/.htaccess", ".config/x", ".tarvelio.lock", ".aktualizacja-abc/tarvelio",
          ".aktualizacja.dziennik", "poprzednia-wersja/tarvelio", "poprzednia-wersja"})
        EXPECT_TRUE(CheckFileName(QString::fromUtf8(name)).startsWith("Niedozwolona nazwa"))
            << name;
    // The user's data, wherever in the folder, whatever the case, and on the way of its writes.
    for (const char* name :
         {"inwestycje.dat", "transakcje.dat", "portfele.dat", "tarvset.ini", "tarvelio.commit",
          "tarvelio.commit.tmp", "Portfele.DAT", "dane/portfele.dat", "inwestycje.dat.new",
          "tarvset.ini.Xa1b2c", "blokada.lock", "x/y.LOCK"})
        EXPECT_EQ(CheckFileName(QString::fromUtf8(name)),
                  QStringLiteral("Plik \"%1\" należy do danych użytkownika i nie może być "
                                 "częścią aktualizacji.")
                      .arg(QString::fromUtf8(name)))
            << name;
}

TEST(UpdaterManifest, SignedManifestMustMatchListKeyAndProgram) {
    Manifest manifest{QStringLiteral("brenvo-tarvelio"),
                      QStringLiteral("5.9.2015"),
                      {Entry(QStringLiteral("tarvelio"), "program", true),
                       Entry(QStringLiteral("pomoc/opis.txt"), "opis")}};
    // The public key derived from the secret key must equal the one generated with it.
    const KeyPair pair = GenerateKeyPair();
    ASSERT_EQ(PublicKeyOf(pair.secretKeyHex), pair.publicKeyHex);
    const QByteArray text = WriteManifest(manifest);
    const QByteArray signature = Sign(text, pair.secretKeyHex);
    const QByteArray key = pair.publicKeyHex;
    // The sizes 7 and 4 are the lengths of "program" and "opis", matching the manifest entries.
    const QString list = QStringLiteral("7\r\ntarvelio\r\n4\r\npomoc/opis.txt\r\n");
    const QString code = QStringLiteral("brenvo-tarvelio");

    // CheckUpdate needs four things to hold together: the list matches the manifest, the signature
    // verifies with the key, and the manifest names the expected program.
    const auto good = CheckUpdate(list, text, signature, key, code);
    ASSERT_TRUE(good) << good.error.toStdString();
    EXPECT_EQ(good.value->version, QStringLiteral("5.9.2015"));
    EXPECT_TRUE(good.value->files[0].executable);
    EXPECT_FALSE(good.value->files[1].executable);
    EXPECT_EQ(good.value->files[1].sha256, Entry({}, "opis").sha256);

    // An independent libsodium key pair. Its 64-byte secret key is hex-encoded so Sign receives it
    // in the same form as pair.secretKeyHex.
    unsigned char otherPublic[32], otherSecret[64];
    // libsodium must be initialised before crypto_sign_keypair is used.
    ASSERT_EQ(sodium_init() < 0, false);
    crypto_sign_keypair(otherPublic, otherSecret);
    const QByteArray otherSignature =
        Sign(text, QByteArray(reinterpret_cast<char*>(otherSecret), 64).toHex());
    QByteArray tamperedText = text;
    tamperedText.replace("5.9.2015", "5.9.2016");
    QByteArray flipped = signature;
    // Changing the first hex digit keeps the signature valid hex but makes it a different
    // signature.
    flipped[0] = flipped[0] == '0' ? '1' : '0';

    const struct {
        const char* what;
        QString list;
        QByteArray manifest, signature;
        QString code;
    } refused[] = {
        {"other key", list, text, otherSignature, code},
        {"changed manifest", list, tamperedText, signature, code},
        {"changed signature", list, text, flipped, code},
        {"no signature", list, text, QByteArray(), code},
        {"other program", list, text, signature, QStringLiteral("inny-program")},
        {"list with a changed size", QStringLiteral("8\r\ntarvelio\r\n4\r\npomoc/opis.txt\r\n"),
         text, signature, code},
        {"list with a file more", list + QStringLiteral("3\r\nzly\r\n"), text, signature, code},
        {"list with a file less", QStringLiteral("7\r\ntarvelio\r\n"), text, signature, code},
    };
    // Every refusal must also carry a message, not just a false result.
    for (const auto& c : refused) {
        const auto result = CheckUpdate(c.list, c.manifest, c.signature, key, c.code);
        EXPECT_FALSE(result) << c.what;
        EXPECT_FALSE(result.error.isEmpty()) << c.what;
    }

    // A signed manifest naming a file outside the folder is refused all the same.
    for (const char* name : {"../poza", "/tmp/poza"}) {
        // The manifest is signed with the right key, so only the name check can refuse it.
        Manifest evil = manifest;
        evil.files[1].name = QString::fromUtf8(name);
        const QByteArray evilText = WriteManifest(evil);
        const auto result =
            CheckUpdate(QStringLiteral("7\r\ntarvelio\r\n4\r\n") + QString::fromUtf8(name),
                        evilText, Sign(evilText, pair.secretKeyHex), key, code);
        EXPECT_FALSE(result) << name;
        EXPECT_TRUE(result.error.contains(QStringLiteral("Niedozwolona nazwa"))) << name;
    }
}

class InstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(program.isValid());
        // The old program is executable. Its manifest entry below is not marked executable, so a
        // later check shows the bit is carried over from the replaced file.
        Write(folder() + "/tarvelio", "stary program\n", true);
        // The old content is longer than the new "krotko\n", so leftover trailing bytes would
        // show.
        Write(folder() + "/dane.txt", "bardzo dluga stara zawartosc pliku danych\n");
        Write(folder() + "/pomoc/stare.txt", "zostaje\n");
        manifest = {QStringLiteral("brenvo-tarvelio"),
                    QStringLiteral("5.9.2015"),
                    {Entry(QStringLiteral("tarvelio"), "nowy\n"),
                     Entry(QStringLiteral("dane.txt"), "krotko\n"),
                     Entry(QStringLiteral("nowe/narzedzie"), "#!/bin/sh\n", true)}};
    }
    QString folder() const { return program.path(); }
    // Writes exactly the bytes the fixture's manifest entries were built from, so VerifyStaged
    // accepts the staging.
    void Stage(const Staging& staging) {
        for (const auto& [name, bytes] : {std::pair{"tarvelio", "nowy\n"},
                                          {"dane.txt", "krotko\n"},
                                          {"nowe/narzedzie", "#!/bin/sh\n"}})
            Write(staging.prepareFile(QString::fromUtf8(name)), bytes);
    }

    QTemporaryDir program;
    Manifest manifest;
};

TEST_F(InstallTest, ReplacesEveryFileKeepsThePreviousVersionAndExecuteBits) {
    {
        // The braces end the Staging object before the folder is inspected.
        Staging staging(folder());
        ASSERT_TRUE(staging.isValid());
        Stage(staging);
        ASSERT_TRUE(CheckTargets(folder(), manifest).isEmpty());
        ASSERT_TRUE(VerifyStaged(staging.path(), manifest).isEmpty());
        ASSERT_TRUE(InstallStaged(folder(), staging.path(), manifest).isEmpty());
    }

    auto read = [&](const char* name) {
        QFile file(folder() + '/' + QLatin1String(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(brak)");
    };
    EXPECT_EQ(read("tarvelio"), "nowy\n");
    EXPECT_EQ(read("dane.txt"), "krotko\n"); // the longer old content is gone
    EXPECT_EQ(read("nowe/narzedzie"), "#!/bin/sh\n");
    EXPECT_EQ(read("pomoc/stare.txt"), "zostaje\n");
    // Replaced files are kept in poprzednia-wersja. Files new in this update have no old copy
    // there.
    EXPECT_EQ(read("poprzednia-wersja/tarvelio"), "stary program\n");
    EXPECT_EQ(read("poprzednia-wersja/dane.txt"), "bardzo dluga stara zawartosc pliku danych\n");
    EXPECT_FALSE(QFile::exists(folder() + "/poprzednia-wersja/nowe/narzedzie"));
    EXPECT_TRUE(QFileInfo(folder() + "/tarvelio").isExecutable());       // replaced an executable
    EXPECT_TRUE(QFileInfo(folder() + "/nowe/narzedzie").isExecutable()); // marked in the manifest
    EXPECT_FALSE(QFileInfo(folder() + "/dane.txt").isExecutable());
    // Nothing of the updater's work folders nor its journal is left but the previous version.
    for (const QString& name :
         QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        EXPECT_FALSE(name.startsWith(QLatin1String(".aktualizacja"))) << name.toStdString();
}

TEST_F(InstallTest, TheJournalDescribesTheWholePlan) {
    // The fields are the staging folder, the backup folder, the folders to create, and each file
    // with whether an old copy existed.
    SwitchPlan plan{
        ".aktualizacja-abc",
        ".aktualizacja-poprzednia-def",
        {QStringLiteral("nowe"), QStringLiteral("nowe/pod")},
        {{QStringLiteral("tarvelio"), true}, {QStringLiteral("nowe/pod/plik x"), false}}};
    const std::optional<SwitchPlan> read = ParseJournal(WriteJournal(plan));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->staging, plan.staging);
    EXPECT_EQ(read->backup, plan.backup);
    EXPECT_EQ(read->folders, plan.folders);
    ASSERT_EQ(read->files.size(), 2u);
    EXPECT_EQ(read->files[1].name, QStringLiteral("nowe/pod/plik x"));
    EXPECT_TRUE(read->files[0].hadOld);
    EXPECT_FALSE(read->files[1].hadOld);
    const QByteArray good = WriteJournal(plan);
    // Refused journals: one cut short by a byte, an empty one, an absolute staging path, a backup
    // path leaving the folder, a file line naming a path outside it, an unknown line kind, and
    // another format number in the header.
    for (const QByteArray& bad :
         {good.chopped(1), QByteArray(),
          QByteArray(good).replace("staging .aktualizacja-abc", "staging /tmp"),
          WriteJournal(plan).replace("backup .aktualizacja-", "backup ../"),
          WriteJournal(plan) + "file o ../poza\n", WriteJournal(plan) + "plik - x\n",
          WriteJournal(plan).replace("tarvelio-przelaczenie 1", "tarvelio-przelaczenie 2")})
        EXPECT_FALSE(ParseJournal(bad)) << bad.toStdString();
}

TEST_F(InstallTest, AStartRemovesTheWorkFoldersOfKilledRunsButNotOfARunningUpdater) {
    // Leftovers of killed runs: a staging folder, another work folder, and a half-written
    // temporary journal.
    Write(folder() + "/.aktualizacja-X1Y2Z3/tarvelio", QByteArray(1000, 'p'));
    Write(folder() + "/.aktualizacja-stara-abc/x/pomoc/opis.txt", "stary opis\n");
    Write(folder() + "/.aktualizacja.dziennik.tmp", "tarvelio-przel");
    const auto kept = Snapshot(folder());
    {
        // A running updater holds the lock: its staging folder is its own.
        FolderLock running(folder());
        ASSERT_TRUE(running.acquire(0));
        EXPECT_TRUE(RecoverAtStart(folder()).isEmpty());
        auto during = Snapshot(folder());
        // The lock file is dropped from each snapshot, because whether it exists depends on the
        // locking and not on recovery.
        during.erase(LockFile);
        EXPECT_EQ(during, kept);
    }
    // Once the lock is free, recovery removes every leftover and keeps only the installed files.
    EXPECT_TRUE(RecoverAtStart(folder()).isEmpty());
    auto after = Snapshot(folder());
    after.erase(LockFile);
    EXPECT_EQ(after,
              (std::map<std::string, std::string>{{"dane.txt", kept.at("dane.txt")},
                                                  {"pomoc", "folder"},
                                                  {"pomoc/stare.txt", kept.at("pomoc/stare.txt")},
                                                  {"tarvelio", kept.at("tarvelio")}}));

    // A journal that cannot be read touches nothing: the work folders may hold the only copy.
    Write(folder() + "/.aktualizacja-poprzednia-abc/tarvelio", "stary program\n");
    // The header line is valid but the next line is not, so the journal cannot be parsed. Recovery
    // reports an error and leaves the folder unchanged, backup copy included.
    Write(folder() + "/" + JournalFile, "tarvelio-przelaczenie 1\nzepsuty\n");
    const auto damaged = Snapshot(folder());
    EXPECT_FALSE(RecoverAtStart(folder()).isEmpty());
    EXPECT_EQ(Snapshot(folder()), damaged);
}

TEST_F(InstallTest, AFailedMoveRestoresTheFolderByteForByte) {
    const auto before = Snapshot(folder());
    // Moves: 0 old tarvelio out, 1 new in, 2 old dane.txt out, 3 new in, 4 new tool in.
    for (int failAt = 0; failAt < 5; ++failAt) {
        Staging staging(folder());
        Stage(staging);
        const QString error = InstallStaged(folder(), staging.path(), manifest, failAt);
        EXPECT_FALSE(error.isEmpty()) << failAt;
        auto after = Snapshot(folder());
        // Work folders that remain after a failed install are left out of the comparison; only the
        // installed files and the previous-version folder must match.
        std::erase_if(after,
                      [](const auto& entry) { return entry.first.starts_with(WorkFolderPrefix); });
        EXPECT_EQ(after, before) << failAt;
    }
}

TEST_F(InstallTest, RefusesDamagedFilesLinksAndReservedNames) {
    Staging staging(folder());
    Stage(staging);
    Manifest wrongHash = manifest;
    // Only the case of one letter differs, so the file's size matches but its hash does not.
    wrongHash.files[1].sha256 = Entry({}, "krotkO\n").sha256;
    EXPECT_FALSE(VerifyStaged(staging.path(), wrongHash).isEmpty());
    Manifest wrongSize = manifest;
    wrongSize.files[1].size += 1;
    EXPECT_FALSE(VerifyStaged(staging.path(), wrongSize).isEmpty());

    QTemporaryDir outside;
    // Two links leading outside the folder: one to a folder, and one to a path that does not
    // exist.
    ASSERT_TRUE(QFile::link(outside.path(), folder() + "/lacze"));
    ASSERT_TRUE(QFile::link(outside.path() + "/x", folder() + "/plik-lacze"));
    // Refused targets: a path through a linked folder, a link itself, an existing folder, a path
    // under a regular file, the previous-version folder, and a work folder.
    for (const char* name : {"lacze/plik", "plik-lacze", "pomoc", "dane.txt/x",
                             "poprzednia-wersja/tarvelio", ".aktualizacja-abc/x"}) {
        Manifest target = manifest;
        target.files.push_back(Entry(QString::fromUtf8(name), "x"));
        EXPECT_FALSE(CheckTargets(folder(), target).isEmpty()) << name;
    }
    // Links present in the folder do not stop an update whose targets avoid them.
    EXPECT_TRUE(CheckTargets(folder(), manifest).isEmpty());
}
