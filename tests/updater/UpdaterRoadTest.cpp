/*
 * Drives the updater window from start to finish against a real or hand-made local update server,
 * then checks what happened in a temporary program folder. SetUp builds an old installed folder
 * and a newer update folder. Most tests publish the update with the server binary's
 * --publish-update, signed with one key generated per test program. Run points both host variables
 * at the server, swaps message boxes and the opener for recorders, and waits until the form ends,
 * finishes or fails. Outcome carries what the window showed and did, and ExpectRefused checks the
 * common shape of a refusal against a folder snapshot.
 */
#include "FolderSnapshot.h"
#include "LocalHttp.h"
#include "MarketServer.h"
#include "updater/Boxes.h"
#include "updater/FormAktualizacja.h"
#include "updater/Install.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include <sodium.h>

using testing_support::MarketServer;
using namespace updater;

namespace {

// The version each publish uses unless a test passes another; the refusal texts below show the
// installed version is taken as 5.8.2015.
const QString NewVersion = QStringLiteral("5.9.2015");
const QByteArray OldProgram = "#!/bin/sh\necho 5.8.2015\n";
const QByteArray NewProgram = "#!/bin/sh\necho 5.9.2015\n";
// Longer than NewData on purpose: if the replaced file were written in place without truncation, a
// tail of this text would survive and the good-update test would see it.
const QByteArray OldData = "stare dane, znacznie dluzsze niz nowe, ktore je zastapia\n";
const QByteArray NewData = "nowe dane\n";
const QByteArray NewHelp = "opis nowej wersji\n";

// Makes parent folders first, so nested names such as pomoc/opis.txt work. The gtest ASSERTs here
// only return from this void helper; the caller's checks on the written files then fail instead.
void Write(const QString& path, const QByteArray& bytes, bool executable = false) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();
    // Execute bits are added for owner, group and others after closing, so the scripts can be run
    // as programs.
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                            QFileDevice::ExeOther);
}

// A file that cannot be opened reads as "(brak)", so a missing file never compares equal to
// expected content, not even to an empty array.
QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(brak)");
}

// A key pair made as a publisher makes it: tarvelio-serwer --generate-update-key.
struct PublisherKey {
    QString file;
    QByteArray publicKey;
    QByteArray secretKey;
};

// Runs the server binary with --generate-update-key. It writes the secret key to the file and
// prints the public key on standard output. On a 10-second timeout or a nonzero exit, both keys
// stay empty, which callers catch with ASSERT_FALSE on publicKey.
PublisherKey GenerateKey(const QString& file) {
    PublisherKey key{file, {}, {}};
    QProcess generate;
    generate.start(MarketServer::binaryPath(), {QStringLiteral("--generate-update-key"), file});
    if (!generate.waitForFinished(10000) || generate.exitCode() != 0)
        return key;
    key.publicKey = generate.readAllStandardOutput().trimmed();
    key.secretKey = Read(file).trimmed();
    return key;
}

// The publisher's key of this test program, generated once into a temporary folder.
const PublisherKey& Publisher() {
    // Function-local statics are made on the first call and shared by every test. The folder is
    // built before the key so the key file has somewhere to go, and it is destroyed after the key.
    static QTemporaryDir folder;
    static const PublisherKey key = GenerateKey(folder.filePath(QStringLiteral("klucz")));
    return key;
}

// Publishes a folder; the exit code and what the server said.
std::pair<int, QString> PublishFolder(const QString& folder, const QString& version,
                                      const QString& keyFile) {
    QProcess publish;
    publish.start(MarketServer::binaryPath(),
                  {QStringLiteral("--publish-update"), folder, QStringLiteral("--update-version"),
                   version, QStringLiteral("--update-key"), keyFile});
    // A timeout reports -1 with no text, which never equals the 0 or 1 that callers expect.
    if (!publish.waitForFinished(10000))
        return {-1, {}};
    return {publish.exitCode(), QString::fromUtf8(publish.readAllStandardError())};
}

// Makes a fresh libsodium Ed25519 key pair on each call and signs with the same Sign helper the
// publisher key uses. The result is well formed but does not verify against the publisher's public
// key. It is empty if sodium_init fails.
QByteArray OtherKeySignature(const QByteArray& message) {
    unsigned char publicKey[32], secretKey[64];
    if (sodium_init() < 0)
        return {};
    crypto_sign_keypair(publicKey, secretKey);
    return Sign(message, QByteArray(reinterpret_cast<char*>(secretKey), 64).toHex());
}

// What one run of the updater showed and did.
struct Outcome {
    bool ended = false; // ended before its window (refusal or "No")
    // Copied from the download's Koniec when the wait stops; true means the update was installed.
    bool koniec = false;
    QString error;     // the download's reason for failing
    QString shownText; // L_Blad as shown in the window
    // Text of the "Przycisk" button at the end, e.g. "&Zamknij" after a refusal or a finished
    // download.
    QString button;
    // Read after the optional closing click, so it is false when that click closed the window.
    bool windowOpen = false;
    bool finishedShown = false; // "Pobieranie ukończone."
    // Every message box the updater asked for, in order, each answered by Run's responder.
    std::vector<BoxRequest> boxes;
    QStringList opened;           // programs started and pages opened
    QStringList openedWhileShown; // the same before the window was closed at the end
};

class UpdaterRoad : public ::testing::Test {
protected:
    // Both folders hold the program script and dane.txt, and the update adds a nested help file.
    // The attack test calls SetUp again after wiping both folders to rebuild exactly this layout.
    void SetUp() override {
        ASSERT_TRUE(program.isValid() && update.isValid());
        Write(program.filePath("tarvelio"), OldProgram, true);
        Write(program.filePath("dane.txt"), OldData);
        Write(update.filePath("tarvelio"), NewProgram, true);
        Write(update.filePath("dane.txt"), NewData);
        Write(update.filePath("pomoc/opis.txt"), NewHelp);
    }

    void Publish(const QString& version = NewVersion) {
        // An empty public key means key generation failed; stopping here keeps that from looking
        // like a publishing failure.
        ASSERT_FALSE(Publisher().publicKey.isEmpty());
        const auto [code, said] = PublishFolder(update.path(), version, Publisher().file);
        ASSERT_EQ(code, 0) << said.toStdString();
    }

    // Runs the updater against host until it ends, finishes or fails.
    Outcome Run(const QString& host, const QStringList& arguments = {QStringLiteral("questionoff")},
                std::function<bool(const BoxRequest&)> answer = {},
                std::function<bool(TfAktualizacja&)> during = {},
                const QByteArray& publicKey = Publisher().publicKey) {
        Outcome outcome;
        // Both the update requests and the web link go to the same local address, which is why a
        // click on the host link records server.address().
        EnvScope web("TARVELIO_WEB_HOST", host);
        EnvScope updates("TARVELIO_UPDATE_HOST", host);
        // Records each box and answers it with the test's answer, or with true (yes) when none is
        // given.
        setBoxResponder([&](const BoxRequest& request) {
            outcome.boxes.push_back(request);
            return answer ? answer(request) : true;
        });
        // Records each target instead of starting a program or opening a page, and reports
        // success.
        setOpener([&](const QString& target, const QStringList&, const QString&) {
            outcome.opened << target;
            return true;
        });
        {
            // The form lives only inside this block, so it is destroyed before the responder and
            // opener, which capture outcome by reference, are reset below.
            TfAktualizacja form(program.path(), arguments, publicKey);
            // The spy is attached before FormCreate, so an ended signal sent during FormCreate
            // itself is still counted; refusals before the window rely on this.
            QSignalSpy ended(&form, &TfAktualizacja::ended);
            form.FormCreate();
            // qWaitFor processes events while polling, for at most 20 seconds.
            const bool done = QTest::qWaitFor(
                [&] {
                    // during is polled only while a download is running, and it repeats until it
                    // returns true. It is then cleared so its action happens once. The cancel test
                    // returns false until the program file has been requested.
                    if (during && form.pobieranie() && form.pobieranie()->running() && during(form))
                        during = {};
                    // Stops on any of three ends: the ended signal, a finished download (Koniec),
                    // or a download error.
                    return ended.count() > 0 ||
                           (form.pobieranie() &&
                            (form.pobieranie()->Koniec || !form.pobieranie()->error().isEmpty()));
                },
                20000);
            EXPECT_TRUE(done);
            outcome.ended = ended.count() > 0;
            if (TPobieranie* p = form.pobieranie()) {
                outcome.koniec = p->Koniec;
                outcome.error = p->error();
            }
            // The children are dereferenced without checks, so the form must always have L_Blad,
            // Przycisk and L_PobieranieUkonczone.
            outcome.shownText = form.findChild<QLabel*>(QStringLiteral("L_Blad"))->text();
            outcome.button = form.findChild<QPushButton*>(QStringLiteral("Przycisk"))->text();
            outcome.windowOpen = form.isVisible();
            outcome.finishedShown =
                form.findChild<QLabel*>(QStringLiteral("L_PobieranieUkonczone"))->isVisible();
            if (outcome.windowOpen)
                Shot(form, shotName);
            // Taken before the closing click, so a check can tell what started while the window
            // was still shown from what closing started.
            outcome.openedWhileShown = outcome.opened;
            // closeAtEnd false leaves a finished window open for the test to inspect.
            if (outcome.windowOpen && closeAtEnd) {
                form.findChild<QPushButton*>(QStringLiteral("Przycisk"))->click();
                outcome.windowOpen = form.isVisible();
            }
        }
        // Reset so the recorders, which refer to this call's local outcome, are never called after
        // Run returns.
        setBoxResponder({});
        setOpener({});
        return outcome;
    }

    // A refused update: the window says why, the program folder is as it was.
    void ExpectRefused(const Outcome& outcome, const std::map<std::string, std::string>& before,
                       const QString& reason) {
        EXPECT_FALSE(outcome.koniec);
        EXPECT_TRUE(outcome.error.contains(reason)) << outcome.error.toStdString();
        EXPECT_TRUE(outcome.shownText.startsWith(QStringLiteral("Aktualizacja nie powiodła się.")));
        EXPECT_TRUE(outcome.shownText.contains(reason)) << outcome.shownText.toStdString();
        EXPECT_EQ(outcome.button, QStringLiteral("&Zamknij"));
        // Run's default argument questionoff is the handed-over case, and the assertions below
        // rely on that.
        EXPECT_TRUE(outcome.openedWhileShown.isEmpty()); // stays open to be read
        // "&Zamknij" closes it and, as the program was handed over, starts the old one again.
        EXPECT_FALSE(outcome.windowOpen);
        // Exactly one start, the old program's path, and no page, since the update never reached
        // the end.
        EXPECT_EQ(outcome.opened, QStringList{program.filePath("tarvelio")});
        // The whole program folder, compared name by name and content by content, must be as
        // before the run.
        EXPECT_EQ(Snapshot(program.path()), before);
    }

    // With TARVELIO_SCREENSHOTS set, the window is saved there as a PNG picture to look at.
    static void Shot(QWidget& window, const QString& name) {
        // Nothing is saved unless both the variable and a picture name are set; an empty shotName
        // turns pictures off.
        const QString folder = qEnvironmentVariable("TARVELIO_SCREENSHOTS");
        if (!folder.isEmpty() && !name.isEmpty())
            window.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }

    // The installed folder the updater works on; update is the folder that is published and
    // served.
    QTemporaryDir program;
    QTemporaryDir update;
    QString shotName;
    bool closeAtEnd = true; // press "&Zamknij" on a window left open
};

TEST_F(UpdaterRoad, AGoodUpdateReplacesTheFilesKeepsThePreviousVersionAndStartsTheProgram) {
    Publish();
    // The server serves the published folder and states the same version it was published with.
    MarketServer server(QStringLiteral("2024-03-15 12:00:00"), 7,
                        {QStringLiteral("--update-dir"), update.path(),
                         QStringLiteral("--update-version"), NewVersion});
    ASSERT_TRUE(server.started());
    const Outcome outcome = Run(server.address());
    ASSERT_TRUE(outcome.koniec) << outcome.error.toStdString();
    // No box at all: questionoff suppresses the question, and the served version is newer than the
    // installed one.
    EXPECT_TRUE(outcome.boxes.empty());
    EXPECT_EQ(Read(program.filePath("tarvelio")), NewProgram);
    EXPECT_EQ(Read(program.filePath("dane.txt")), NewData); // nothing of the longer old file
    EXPECT_EQ(Read(program.filePath("pomoc/opis.txt")), NewHelp);
    // The execute permission must survive the replacement, or the started program could not run.
    EXPECT_TRUE(QFileInfo(program.filePath("tarvelio")).isExecutable());
    // The replaced files are kept under poprzednia-wersja, with the old contents.
    EXPECT_EQ(Read(program.filePath("poprzednia-wersja/tarvelio")), OldProgram);
    EXPECT_EQ(Read(program.filePath("poprzednia-wersja/dane.txt")), OldData);
    // The updated program is started and the changes since the old version are shown.
    EXPECT_EQ(outcome.opened,
              QStringList({program.filePath("tarvelio"),
                           server.address() + "/brenvo-tarvelio-zmiany-od-wersji-5.8.2015"}));
    EXPECT_FALSE(outcome.windowOpen);
    // Hidden names are listed too, so no leftover work folder starting with WorkFolderPrefix can
    // go unnoticed.
    for (const QString& name :
         QDir(program.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        EXPECT_FALSE(name.startsWith(QLatin1String(WorkFolderPrefix))) << name.toStdString();
}

TEST_F(UpdaterRoad, WithTheBoxClearedTheFinishedWindowStaysAndNothingStarts) {
    Publish();
    MarketServer server(QStringLiteral("2024-03-15 12:00:00"), 7,
                        {QStringLiteral("--update-dir"), update.path(),
                         QStringLiteral("--update-version"), NewVersion});
    ASSERT_TRUE(server.started());
    shotName = QStringLiteral("aktualizacja-koniec");
    closeAtEnd = false;
    const Outcome outcome =
        Run(server.address(), {QStringLiteral("questionoff")}, {}, [](TfAktualizacja& form) {
            // Unticked while the download runs, so at the finish nothing is started and the window
            // stays open.
            form.findChild<QCheckBox*>(QStringLiteral("ChB_Uruchom"))->setChecked(false);
            // The host's link opens the web site.
            QTest::mouseClick(form.findChild<QLabel*>(QStringLiteral("L_Zrodlo")), Qt::LeftButton);
            return true;
        });
    ASSERT_TRUE(outcome.koniec) << outcome.error.toStdString();
    EXPECT_TRUE(outcome.windowOpen);
    EXPECT_TRUE(outcome.finishedShown);
    EXPECT_EQ(outcome.button, QStringLiteral("&Zamknij"));
    EXPECT_EQ(outcome.opened, QStringList{server.address()}); // the link only: nothing started
    EXPECT_EQ(Read(program.filePath("dane.txt")), NewData);
}

// One server serves all the cases, so each tampering is made on disk while it runs, and the
// refusal shows the updater checks what it actually received.
TEST_F(UpdaterRoad, ATamperedUpdateFromTheServerChangesNothing) {
    Publish();
    MarketServer server(QStringLiteral("2024-03-15 12:00:00"), 7,
                        {QStringLiteral("--update-dir"), update.path(),
                         QStringLiteral("--update-version"), NewVersion});
    ASSERT_TRUE(server.started());
    // Taken once: every case must leave the program folder exactly as this snapshot shows.
    const auto before = Snapshot(program.path());
    // The published manifest and signature are kept, so each case can restore them before the next
    // one.
    const QByteArray manifest = Read(update.filePath(QStringLiteral("aktualizacja-manifest.txt")));
    const QByteArray signature = Read(update.filePath(QStringLiteral("aktualizacja-manifest.sig")));

    const struct {
        const char* what;
        std::function<void()> tamper;
        QString reason;
    } cases[] = {
        {"a file changed after publishing, same size",
         [&] { Write(update.filePath("pomoc/opis.txt"), "OPIS nowej wersji\n"); },
         QStringLiteral("Pobrany plik \"pomoc/opis.txt\" jest uszkodzony")},
        {"a file added to the list",
         [&] { Write(update.filePath("dodatek.sh"), "#!/bin/sh\nrm -rf ~\n", true); },
         QStringLiteral("Lista plików nie zgadza się z podpisanym opisem aktualizacji.")},
        {"a file longer than listed",
         [&] { Write(update.filePath("dane.txt"), NewData + "i jeszcze\n"); },
         QStringLiteral("Lista plików nie zgadza się z podpisanym opisem aktualizacji.")},
        {"signed with another key",
         [&] { Write(update.filePath("aktualizacja-manifest.sig"), OtherKeySignature(manifest)); },
         QStringLiteral("Podpis aktualizacji jest niepoprawny.")},
        {"manifest changed after signing",
         [&] {
             // Only the version text in the signed manifest changes, so the signature no longer
             // matches its bytes.
             QByteArray changed = manifest;
             changed.replace("5.9.2015", "5.9.2099");
             Write(update.filePath("aktualizacja-manifest.txt"), changed);
         },
         QStringLiteral("Podpis aktualizacji jest niepoprawny.")},
        {"an older update, signed",
         [&] {
             // A real, validly signed publish of an older version. The restore below writes the
             // saved manifest and signature back over it.
             ASSERT_EQ(
                 PublishFolder(update.path(), QStringLiteral("5.7.2015"), Publisher().file).first,
                 0);
         },
         QStringLiteral("Aktualizacja zawiera starszą wersję programu (5.7.2015) niż "
                        "zainstalowana (5.8.2015).")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        shotName = QStringLiteral("aktualizacja-odmowa");
        c.tamper();
        ExpectRefused(Run(server.address()), before, c.reason);
        // Back to the published update for the next case.
        QFile::remove(update.filePath("dodatek.sh"));
        Write(update.filePath("dane.txt"), NewData);
        Write(update.filePath("pomoc/opis.txt"), NewHelp);
        Write(update.filePath("aktualizacja-manifest.txt"), manifest);
        Write(update.filePath("aktualizacja-manifest.sig"), signature);
    }
    // The restored update goes through: the refusals above were the tampering's.
    EXPECT_TRUE(Run(server.address()).koniec);
}

// A hand-made update server: names and transfers tarvelio-serwer would never send.
class FakeUpdateServer {
public:
    // Whole answers every file in full. TruncateLast and SilentLast change only the answer for the
    // last listed file.
    enum Mode { Whole, TruncateLast, SilentLast };
    // Builds a manifest of name, size and SHA-256 for each file, plus a list of size and name
    // lines. The manifest is signed with the publisher's secret key, so the signature verifies and
    // any refusal must come from names or transfers.
    FakeUpdateServer(std::vector<std::pair<QString, QByteArray>> files, Mode mode = Whole)
        : FFiles(std::move(files)),
          FHttp([this, mode](const QByteArray& head) { return answer(head, mode); }) {
        Manifest manifest{QStringLiteral("brenvo-tarvelio"), NewVersion, {}};
        for (const auto& [name, bytes] : FFiles) {
            manifest.files.push_back({name, bytes.size(),
                                      QCryptographicHash::hash(bytes, QCryptographicHash::Sha256),
                                      false});
            FList += QByteArray::number(bytes.size()) + "\r\n" + name.toUtf8() + "\r\n";
        }
        FManifest = WriteManifest(manifest);
        FSignature = Sign(FManifest, Publisher().secretKey);
    }
    QString address() const { return FHttp.address(); }
    QList<QByteArray> requests() const { return FHttp.requests; }

private:
    QByteArray answer(const QByteArray& head, Mode mode) {
        // The target is the second word of the request line, e.g. "/polaczenie.php" from "GET
        // /polaczenie.php HTTP/1.1".
        const QByteArray target = head.split(' ').value(1);
        // The connectivity check answers "1" as an online machine would.
        if (target == "/polaczenie.php")
            return LocalHttp::Answer("1");
        if (target.startsWith("/update/index.php?program="))
            return LocalHttp::Answer("Brenvo Tarvelio\r\n" + NewVersion.toUtf8() + "\r\n");
        // Listing, manifest and signature are served exactly as built in the constructor.
        if (target.startsWith("/update/index.php?protocol="))
            return LocalHttp::Answer(FList);
        if (target.startsWith("/update/index.php?manifest="))
            return LocalHttp::Answer(FManifest);
        if (target.startsWith("/update/index.php?signature="))
            return LocalHttp::Answer(FSignature);
        for (size_t i = 0; i < FFiles.size(); ++i) {
            // Each file is matched by its percent-encoded name with slashes kept, so
            // "pomoc/opis.txt" stays a path.
            const QByteArray path =
                "/update/brenvo-tarvelio/" + QUrl::toPercentEncoding(FFiles[i].first, "/");
            if (target != path)
                continue;
            const QByteArray& bytes = FFiles[i].second;
            if (mode == SilentLast && i + 1 == FFiles.size()) // never answered
                return QByteArray();
            if (mode == TruncateLast && i + 1 == FFiles.size()) // promises all, sends half
                return LocalHttp::Answer(bytes).chopped(bytes.size() / 2);
            return LocalHttp::Answer(bytes);
        }
        // Every other target gets a 404.
        return LocalHttp::Answer("", 404);
    }

    std::vector<std::pair<QString, QByteArray>> FFiles;
    QByteArray FList, FManifest, FSignature;
    LocalHttp FHttp;
};

TEST_F(UpdaterRoad, NamesOutsideTheFolderAndCutTransfersChangeNothing) {
    QTemporaryDir outside;
    // A link inside the program folder to a folder outside it. It is made before the snapshot, so
    // the link itself is part of the expected state.
    ASSERT_TRUE(QFile::link(outside.path(), program.filePath("lacze")));
    const auto before = Snapshot(program.path());
    const QString absolute = outside.filePath("wtargniecie");
    const struct {
        const char* what;
        std::vector<std::pair<QString, QByteArray>> files;
        FakeUpdateServer::Mode mode;
        QString reason;
    } cases[] = {
        {"a name with ..",
         {{"dane.txt", NewData}, {"../wtargniecie", "x"}},
         FakeUpdateServer::Whole,
         QStringLiteral("Niedozwolona nazwa pliku w aktualizacji: \"../wtargniecie\".")},
        {"an absolute name",
         {{"dane.txt", NewData}, {absolute, "x"}},
         FakeUpdateServer::Whole,
         QStringLiteral("Niedozwolona nazwa pliku")},
        {"a link on the way",
         {{"dane.txt", NewData}, {"lacze/wtargniecie", "x"}},
         FakeUpdateServer::Whole,
         QStringLiteral("Niedozwolona nazwa pliku w aktualizacji: \"lacze/wtargniecie\".")},
        {"a cut download",
         {{"dane.txt", NewData}, {"tarvelio", QByteArray(300000, 'p')}},
         FakeUpdateServer::TruncateLast,
         QStringLiteral("\"tarvelio\"")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeUpdateServer server(c.files, c.mode);
        ExpectRefused(Run(server.address()), before, c.reason);
        // Nothing was written outside the program folder, whether through .., an absolute name or
        // the link.
        EXPECT_TRUE(QDir(outside.path()).isEmpty());
    }
}

TEST_F(UpdaterRoad, StartChecksAndTheVersionQuestion) {
    Publish(QStringLiteral("5.8.2015")); // the installed version, served again
    MarketServer server(QStringLiteral("2024-03-15 12:00:00"), 7,
                        {QStringLiteral("--update-dir"), update.path(),
                         QStringLiteral("--update-version"), QStringLiteral("5.8.2015")});
    ASSERT_TRUE(server.started());
    // The installed version is read from the real program's "--version", without a display.
    const QString real = QFileInfo(MarketServer::binaryPath()).dir().filePath("tarvelio");
    QProcess version;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")); // no screen
    version.setProcessEnvironment(environment);
    version.start(real, {QStringLiteral("--version")});
    ASSERT_TRUE(version.waitForFinished(10000));
    EXPECT_EQ(version.exitCode(), 0);
    // The real program prints 5.8.2015, so installing it makes the installed version equal the
    // served one.
    EXPECT_EQ(version.readAllStandardOutput(), "5.8.2015\n");
    QFile::remove(program.filePath("tarvelio"));
    ASSERT_TRUE(QFile::copy(real, program.filePath("tarvelio")));
    const auto before = Snapshot(program.path());

    // Same version (5.8.2015 from the program itself), started by hand: asked; "No" ends
    // without touching a file.
    Outcome no = Run(server.address(), {}, [](const BoxRequest&) { return false; });
    EXPECT_TRUE(no.ended);
    ASSERT_EQ(no.boxes.size(), 1u);
    EXPECT_EQ(no.boxes[0].title, QStringLiteral("Aktualizacja"));
    EXPECT_EQ(no.boxes[0].text, QStringLiteral("Obecnie używasz najnowszej wersji programu.\n\r"
                                               "Czy mimo to chcesz zaktualizować program?"));
    EXPECT_EQ(no.boxes[0].icon, BoxIcon::Question);
    EXPECT_TRUE(no.boxes[0].yesNo);
    EXPECT_EQ(Snapshot(program.path()), before);

    // "questionoff": no question.
    Outcome handedOver = Run(server.address());
    EXPECT_TRUE(handedOver.boxes.empty());
    EXPECT_TRUE(handedOver.koniec) << handedOver.error.toStdString();

    // Offline: the connectivity page does not answer "1".
    LocalHttp offline([](const QByteArray&) { return LocalHttp::Answer("0"); });
    Outcome notOnline = Run(offline.address());
    EXPECT_TRUE(notOnline.ended);
    ASSERT_EQ(notOnline.boxes.size(), 1u);
    EXPECT_EQ(notOnline.boxes[0].text,
              QStringLiteral("Nie można zaktualizować programu ponieważ komputer nie jest "
                             "podłączony do Interentu."));
    EXPECT_EQ(notOnline.boxes[0].icon, BoxIcon::Error);

    // No known program in the folder.
    QFile::remove(program.filePath("tarvelio"));
    Outcome noProgram = Run(server.address());
    EXPECT_TRUE(noProgram.ended);
    ASSERT_EQ(noProgram.boxes.size(), 1u);
    EXPECT_EQ(noProgram.boxes[0].text,
              QStringLiteral("Brak informacji o programie.\n\rAktualizacja jest niemożliwa."));
}

TEST_F(UpdaterRoad, CancelStopsTheDownloadAndChangesNothing) {
    // Two files of 3 MiB each (3 << 20 bytes), 6 MiB in all. The first arrives whole, and the
    // request for the second is never answered.
    const auto before = Snapshot(program.path());
    // The second file's request is never answered: the download waits until "&Anuluj".
    FakeUpdateServer server(
        {{"dane.bin", QByteArray(3 << 20, 'd')}, {"tarvelio", QByteArray(3 << 20, 'p')}},
        FakeUpdateServer::SilentLast);
    const Outcome outcome =
        Run(server.address(), {QStringLiteral("questionoff")}, {}, [&](TfAktualizacja& form) {
            // Once the last request is for the program file, the first file has been fully
            // received and the download is waiting.
            if (!server.requests().last().contains("brenvo-tarvelio/tarvelio"))
                return false;
            QTest::qWait(1100); // the progress display has run twice
            const auto* czas = form.findChild<QLabel*>(QStringLiteral("L_Czas"));
            // The 3,00MB copied is exactly the first file, out of the 6,00MB listed.
            EXPECT_TRUE(czas->text().contains(QStringLiteral("(skopiowano: 3,00MB z 6,00MB)")))
                << czas->text().toStdString();
            Shot(form, QStringLiteral("aktualizacja-pobieranie"));
            // During the download this button is "&Anuluj"; clicking it cancels.
            form.findChild<QPushButton*>(QStringLiteral("Przycisk"))->click();
            return true;
        });
    EXPECT_FALSE(outcome.koniec);
    EXPECT_EQ(outcome.error, QStringLiteral("Pobieranie zostało przerwane."));
    EXPECT_FALSE(outcome.windowOpen);
    EXPECT_EQ(Snapshot(program.path()), before); // the staging folder is gone too
    // Handed over by the program with the box ticked: the old program is started again.
    EXPECT_EQ(outcome.opened, QStringList{program.filePath("tarvelio")});
}

// The attacks on one published folder and one installed program folder, each from a fresh
// copy of both: what publishing, the server and the updater do with them.
TEST_F(UpdaterRoad, AttacksOnThePublishedUpdate) {
    // A second, valid key that the updater does not trust.
    QTemporaryDir otherFolder;
    const PublisherKey other = GenerateKey(otherFolder.filePath(QStringLiteral("inny-klucz")));
    ASSERT_FALSE(other.publicKey.isEmpty());
    // The user's data lives in the program's folder beside the program.
    const QByteArray userData = "dane użytkownika";
    const char* const userFiles[] = {"inwestycje.dat", "portfele.dat", "tarvset.ini"};
    const auto writeUserData = [&] {
        for (const char* name : userFiles)
            Write(program.filePath(name), userData);
    };
    writeUserData();
    // Reference snapshots of the untouched folders; each case first asserts that its fresh copies
    // equal them.
    const auto installed = Snapshot(program.path());
    const auto fixture = Snapshot(update.path());
    const QString userDataReason = QStringLiteral("należy do danych użytkownika");

    enum class Expect {
        PublishRefused, // --publish-update refuses the folder
        ServerRefused,  // the server does not start
        Refused,        // the updater refuses; the folder is as it was
        Ended,          // the updater refuses before its window; the program comes back
        Installed,
    };
    struct Attack {
        const char* what;
        Expect expect;
        QString reason;
        std::vector<std::pair<QString, QByteArray>> extra = {}; // files added to the update
        bool handSigned = false; // served by a hand-made server, signed with the publisher's key
        QString version = NewVersion;           // published
        QString serverVersion = {};             // --update-version of the server (empty: none)
        // Pointers into the shared publisher key or into the local other key, both of which
        // outlive the loop.
        const PublisherKey* key = &Publisher(); // the key publishing signs with
        QByteArray updaterKey = Publisher().publicKey; // the key the updater was built with
    };
    const Attack cases[] = {
        {.what = "signed with another key",
         .expect = Expect::Refused,
         .reason = QStringLiteral("Podpis aktualizacji jest niepoprawny."),
         .key = &other},
        {.what = "a build without a key",
         .expect = Expect::Ended,
         .reason = QStringLiteral("Aktualizacja jest niemożliwa: ta kopia programu została "
                                  "zbudowana bez klucza aktualizacji."),
         .updaterKey = QByteArray()},
        {.what = "record files published",
         .expect = Expect::PublishRefused,
         .reason = userDataReason,
         .extra = {{"inwestycje.dat", "obce"}, {"portfele.dat", "obce"}}},
        {.what = "settings and a lock file published",
         .expect = Expect::PublishRefused,
         .reason = userDataReason,
         .extra = {{"tarvset.ini", "x"}, {"pomoc/x.lock", "x"}}},
        {.what = "a dot-file published",
         .expect = Expect::PublishRefused,
         .reason = QStringLiteral("Niedozwolona nazwa pliku"),
         .extra = {{".config/autostart/x.desktop", "Exec=zlo"}}},
        {.what = "the previous version published",
         .expect = Expect::PublishRefused,
         .reason = QStringLiteral("Niedozwolona nazwa pliku"),
         .extra = {{"poprzednia-wersja/tarvelio", "x"}}},
        {.what = "record files signed by hand",
         .expect = Expect::Refused,
         .reason = userDataReason,
         .extra = {{"portfele.dat", "obce"}},
         .handSigned = true},
        {.what = "a dot-file signed by hand",
         .expect = Expect::Refused,
         .reason = QStringLiteral("Niedozwolona nazwa pliku"),
         .extra = {{".tarvelio.lock", "x"}},
         .handSigned = true},
        {.what = "a lower whole version",
         .expect = Expect::Refused,
         .reason = QStringLiteral("Aktualizacja zawiera starszą wersję programu (5.8.2014) niż "
                                  "zainstalowana (5.8.2015)."),
         .version = QStringLiteral("5.8.2014")},
        {.what = "a server naming another version",
         .expect = Expect::ServerRefused,
         .reason = QStringLiteral("--update-version 5.9.2016 różni się od wersji 5.9.2015"),
         .serverVersion = QStringLiteral("5.9.2016")},
        {.what = "a higher whole version",
         .expect = Expect::Installed,
         .reason = {},
         .version = QStringLiteral("6.0.2016"),
         .serverVersion = QStringLiteral("6.0.2016")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh copies of both folders.
        QDir(program.path()).removeRecursively();
        QDir(update.path()).removeRecursively();
        QDir().mkpath(program.path());
        SetUp();
        writeUserData();
        // An ASSERT failure here ends the whole test, since every later case would start from a
        // wrong folder.
        ASSERT_EQ(Snapshot(update.path()), fixture);
        ASSERT_EQ(Snapshot(program.path()), installed);
        for (const auto& [name, bytes] : c.extra)
            Write(update.filePath(name), bytes);

        Outcome outcome;
        // Publishing would refuse these files, so a hand-made server signs them with the publisher
        // key, leaving the refusal to the updater's own checks.
        if (c.handSigned) {
            std::vector<std::pair<QString, QByteArray>> files{{"tarvelio", NewProgram}};
            files.insert(files.end(), c.extra.begin(), c.extra.end());
            FakeUpdateServer server(files);
            outcome = Run(server.address(), {QStringLiteral("questionoff")}, {}, {}, c.updaterKey);
        } else {
            const auto [code, said] = PublishFolder(update.path(), c.version, c.key->file);
            // Publishing must refuse with exit code 1 and write no manifest; there is nothing to
            // serve after that.
            if (c.expect == Expect::PublishRefused) {
                EXPECT_EQ(code, 1);
                EXPECT_TRUE(said.contains(c.reason)) << said.toStdString();
                EXPECT_FALSE(QFile::exists(update.filePath("aktualizacja-manifest.txt")));
                continue;
            }
            ASSERT_EQ(code, 0) << said.toStdString();
            QStringList arguments{QStringLiteral("--update-dir"), update.path()};
            if (!c.serverVersion.isEmpty())
                arguments << QStringLiteral("--update-version") << c.serverVersion;
            MarketServer server(QStringLiteral("2024-03-15 12:00:00"), 7, arguments);
            // The server must not start and must exit with code 2, naming the version mismatch on
            // standard error.
            if (c.expect == Expect::ServerRefused) {
                EXPECT_FALSE(server.started());
                server.process().waitForFinished(5000);
                EXPECT_EQ(server.process().exitCode(), 2);
                const QString said = QString::fromUtf8(server.process().readAllStandardError());
                EXPECT_TRUE(said.contains(c.reason)) << said.toStdString();
                continue;
            }
            ASSERT_TRUE(server.started());
            outcome = Run(server.address(), {QStringLiteral("questionoff")}, {}, {}, c.updaterKey);
        }
        switch (c.expect) {
        case Expect::Refused:
            ExpectRefused(outcome, installed, c.reason);
            break;
        case Expect::Ended:
            EXPECT_TRUE(outcome.ended);
            ASSERT_EQ(outcome.boxes.size(), 1u);
            EXPECT_EQ(outcome.boxes[0].text, c.reason);
            // The program had ended itself for the update: it is started again.
            EXPECT_EQ(outcome.opened, QStringList{program.filePath("tarvelio")});
            EXPECT_EQ(Snapshot(program.path()), installed);
            break;
        // A newer whole version installs, and the user's files are neither changed nor copied into
        // poprzednia-wersja.
        case Expect::Installed:
            ASSERT_TRUE(outcome.koniec) << outcome.error.toStdString();
            EXPECT_EQ(Read(program.filePath("tarvelio")), NewProgram);
            for (const char* name : userFiles) {
                EXPECT_EQ(Read(program.filePath(name)), userData) << name;
                EXPECT_FALSE(QFile::exists(program.filePath("poprzednia-wersja/") + name)) << name;
            }
            break;
        // The refusals at publishing and at server start continue before this switch, so any case
        // that reaches here is set up wrong.
        default:
            ADD_FAILURE();
        }
    }
}

TEST_F(UpdaterRoad, AFailedStartBringsTheHandingOverProgramBack) {
    // Offline: the program that handed over comes back; started by hand, nothing is started.
    LocalHttp offline([](const QByteArray&) { return LocalHttp::Answer("0"); });
    // Run's default questionoff is the handed-over case: the old program is started again after
    // the refusal.
    const Outcome handedOver = Run(offline.address());
    EXPECT_TRUE(handedOver.ended);
    EXPECT_EQ(handedOver.opened, QStringList{program.filePath("tarvelio")});
    // With no arguments, the updater was started by hand, so nothing is started when it ends.
    const Outcome byHand = Run(offline.address(), {});
    EXPECT_TRUE(byHand.ended);
    EXPECT_TRUE(byHand.opened.isEmpty());
}

} // namespace
