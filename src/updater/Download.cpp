/*
 * Fetches text and update files over HTTP with Qt networking. Collect gathers a reply's body up to
 * a size cap and reports once, when the reply finishes. GetText wraps Collect for one-off text
 * requests. TPobieranie chains its steps: list, manifest, signature, target check, each file into
 * staging, then verify and install. Each step starts from the previous step's callback. FRunning
 * gates every callback, so after a failure or cancel any late answer is ignored. FReply holds the
 * reply in flight so it can be aborted. The byte counters written here are read by the window's
 * timer.
 */
#include "updater/Download.h"

#include "updater/Utils.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace updater {
namespace {

constexpr int TransferTimeoutMs = 30000; // no byte for this long ends a request

QNetworkRequest Request(const QString& address) {
    QNetworkRequest request(QUrl(WithScheme(address)));
    // Redirects are followed except ones that drop from HTTPS to HTTP.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(TransferTimeoutMs);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("aktualizacja/5.8"));
    return request;
}

bool Succeeded(QNetworkReply* reply) {
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A network error and a non-2xx status both count as failure; a missing status reads as 0 and
    // fails too.
    return reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
}

QString NetworkError(QNetworkReply* reply) {
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A finished request without a Qt error can still land here, e.g. a 304 answer gives "HTTP
    // 304".
    if (reply->error() == QNetworkReply::NoError || status >= 400)
        return QStringLiteral("Serwer aktualizacji odpowiedział błędem (HTTP %1).").arg(status);
    // Aborted and timed-out requests both read as a server that does not answer.
    if (reply->error() == QNetworkReply::OperationCanceledError ||
        reply->error() == QNetworkReply::TimeoutError)
        return QStringLiteral("Serwer aktualizacji nie odpowiada.");
    return QStringLiteral("Nie można połączyć się z serwerem aktualizacji.");
}

// Reads a bounded answer; aborts when it grows beyond maxBytes.
void Collect(QNetworkReply* reply, qint64 maxBytes,
             std::function<void(bool ok, const QByteArray& body)> done) {
    // The body and the flag are shared because both handlers use them after Collect has returned.
    auto body = std::make_shared<QByteArray>();
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, body, tooLarge, maxBytes] {
        *body += reply->readAll();
        // The check comes after appending. With maxBytes 16, chunks of 10 and 10 make 20 bytes, so
        // the reply is aborted, and finished then reports failure with the partial body.
        if (body->size() > maxBytes) {
            *tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, body, tooLarge, done] {
        // The reply is deleted later, so it stays valid while this handler reads its status.
        reply->deleteLater();
        if (!*tooLarge)
            *body += reply->readAll();
        // done runs once, from finished, which also follows an abort. An oversized body is always
        // reported as not ok.
        done(!*tooLarge && Succeeded(reply), *body);
    });
}

} // namespace

void GetText(QNetworkAccessManager& manager, const QString& address, QObject* context,
             std::function<void(const QString&)> done, qint64 maxBytes) {
    QNetworkReply* reply = manager.get(Request(address));
    // If context is destroyed before the answer comes, done is skipped.
    QPointer<QObject> guard(context);
    Collect(reply, maxBytes, [guard, done](bool ok, const QByteArray& body) {
        if (guard)
            done(ok ? QString::fromUtf8(body) : QString());
    });
}

TPobieranie::TPobieranie(const QString& programFolder, const QString& kodAplikacji,
                         const QString& zrodlo, const QByteArray& publicKeyHex, QObject* parent)
    : QObject(parent), KodAplikacji(kodAplikacji), Zrodlo(zrodlo), FProgramFolder(programFolder),
      FPublicKey(publicKeyHex) {}

TPobieranie::~TPobieranie() {
    FRunning = false; // an answer that arrives while going is dropped
    if (FReply)
        FReply->abort(); // its handlers are bound to the reply, which goes with the manager
}

QString TPobieranie::newVersion() const {
    // Empty until the signature step has accepted a manifest.
    return FManifest ? FManifest->version : QString();
}

QNetworkReply* TPobieranie::get(const QString& address) {
    QNetworkReply* reply = FManager.get(Request(address));
    FReply = reply;
    return reply;
}

void TPobieranie::start() {
    // A second call does nothing, even after a failure.
    if (FStarted)
        return;
    FStarted = true;
    FRunning = true;
    Koniec = false;
    IloscDanych = 0;
    requestList();
}

void TPobieranie::cancel() {
    if (!FRunning)
        return;
    fail(QStringLiteral("Pobieranie zostało przerwane."));
}

void TPobieranie::fail(const QString& error) {
    // Only the first failure records its text and emits finished; later calls return at once.
    if (!FRunning)
        return;
    FRunning = false;
    FError = error;
    if (FReply) {
        QNetworkReply* reply = FReply;
        FReply = nullptr;
        // FReply is cleared first, so a finished handler sees a different reply and returns.
        // Disconnecting from this drops nextFile's handlers. Collect's handlers are bound to the
        // reply and still run, but their callbacks stop at the FRunning check.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    // The file is closed before the staging folder is removed with it.
    FFile.close();
    FStaging.reset(); // removes what was downloaded
    emit finished();
}

void TPobieranie::requestList() {
    Collect(get(Zrodlo + QStringLiteral("index.php?protocol=") + KodAplikacji), MaxListBytes,
            [this](bool ok, const QByteArray& body) {
                if (!FRunning)
                    return;
                if (!ok)
                    return fail(QStringLiteral("Nie można pobrać listy plików aktualizacji."));
                FListText = QString::fromUtf8(body);
                // When the list does not parse, its own error text becomes the failure.
                const Checked<std::vector<ListedFile>> list = ParseFileList(FListText);
                if (!list)
                    return fail(list.error);
                // The list's own characters count as received, as its lines with CR LF.
                IloscDanych = 0;
                // Each line counts two more characters for its line break; lines of 10 and 20
                // characters give 12 + 22 = 34 bytes.
                for (const QString& line : SplitLines(FListText))
                    IloscDanych += line.size() + 2;
                // FListBytes is the base that file progress is added to.
                FListBytes = IloscDanych;
                // The list counts as already received, so the bar starts above zero.
                IloscPobrana = IloscDanych;
                for (const ListedFile& file : *list.value)
                    IloscDanych += file.size;
                requestManifest();
            });
}

void TPobieranie::requestManifest() {
    Collect(get(Zrodlo + QStringLiteral("index.php?manifest=") + KodAplikacji), MaxManifestBytes,
            [this](bool ok, const QByteArray& body) {
                if (!FRunning)
                    return;
                if (!ok)
                    return fail(QStringLiteral("Nie można pobrać podpisanego opisu aktualizacji."));
                // The raw bytes are kept unchanged, to be checked against the signature in the
                // next step.
                FManifestBytes = body;
                requestSignature();
            });
}

void TPobieranie::requestSignature() {
    Collect(get(Zrodlo + QStringLiteral("index.php?signature=") + KodAplikacji), MaxSignatureBytes,
            [this](bool ok, const QByteArray& body) {
                if (!FRunning)
                    return;
                if (!ok)
                    return fail(QStringLiteral("Nie można pobrać podpisu aktualizacji."));
                // A manifest is kept only if CheckUpdate accepts it; otherwise its error text
                // becomes the failure.
                Checked<Manifest> manifest =
                    CheckUpdate(FListText, FManifestBytes, body, FPublicKey, KodAplikacji);
                if (!manifest)
                    return fail(manifest.error);
                // Only a strictly older version is refused: an equal one passes, and an unknown
                // installed version skips the check.
                if (!FInstalledVersion.isEmpty() &&
                    CompareVersions(manifest.value->version, FInstalledVersion) < 0)
                    return fail(QStringLiteral("Aktualizacja zawiera starszą wersję programu (%1) "
                                               "niż zainstalowana (%2).")
                                    .arg(manifest.value->version, FInstalledVersion));
                FManifest = std::move(manifest.value);
                checkAndStage();
            });
}

void TPobieranie::checkAndStage() {
    // Targets are checked before anything is written.
    const QString refused = CheckTargets(FProgramFolder, *FManifest);
    if (!refused.isEmpty())
        return fail(refused);
    FStaging = std::make_unique<Staging>(FProgramFolder);
    if (!FStaging->isValid())
        return fail(QStringLiteral("Nie można utworzyć folderu tymczasowego w folderze programu."));
    // The timer starts only here, so the speed shown leaves out the list and manifest requests.
    CzasRozpoczecia.start();
    FWszystko = 0;
    FFileIndex = 0;
    nextFile();
}

void TPobieranie::nextFile() {
    // When the index reaches the file count the chain ends, so an empty file list goes straight to
    // install.
    if (FFileIndex == FManifest->files.size())
        return install();
    const ManifestFile& file = FManifest->files[FFileIndex];
    // prepareFile gives an empty name when it cannot make the folders; the next line turns that
    // into a failure.
    FFile.setFileName(FStaging->prepareFile(file.name));
    if (FFile.fileName().isEmpty() || !FFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(QStringLiteral("Nie można zapisać pobranego pliku \"%1\".").arg(file.name));
    FFileReceived = 0;
    // Each part of the name is percent-encoded; the folders stay separated by "/".
    QStringList parts = file.name.split(QLatin1Char('/'));
    for (QString& part : parts)
        part = QString::fromLatin1(QUrl::toPercentEncoding(part));
    QNetworkReply* reply =
        get(Zrodlo + KodAplikacji + QLatin1Char('/') + parts.join(QLatin1Char('/')));
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        // The file is looked up by FFileIndex, which only moves on in the finished handler.
        const ManifestFile& current = FManifest->files[FFileIndex];
        const QByteArray chunk = reply->readAll();
        FFileReceived += chunk.size();
        // A file that grows past its signed size fails at once, e.g. 1200 bytes received for 1000
        // expected.
        if (FFileReceived > current.size)
            return fail(QStringLiteral("Pobrany plik \"%1\" jest uszkodzony lub niekompletny.")
                            .arg(current.name));
        if (FFile.write(chunk) != chunk.size())
            return fail(
                QStringLiteral("Nie można zapisać pobranego pliku \"%1\".").arg(current.name));
        // Progress is the list bytes, plus finished files, plus this file so far.
        IloscPobrana = FListBytes + FWszystko + FFileReceived;
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        // After fail has cleared FReply, a finished signal from an earlier reply is ignored here.
        if (!FRunning || reply != FReply)
            return;
        FReply = nullptr;
        const ManifestFile& current = FManifest->files[FFileIndex];
        if (!Succeeded(reply))
            return fail(NetworkError(reply) + QLatin1Char(' ') +
                        QStringLiteral("Nie pobrano pliku \"%1\".").arg(current.name));
        // These are the bytes that no readyRead delivered.
        const QByteArray rest = reply->readAll();
        FFileReceived += rest.size();
        // The size must match exactly, so a short file is caught here as well as a long one.
        if (FFileReceived != current.size || FFile.write(rest) != rest.size() || !FFile.flush())
            return fail(QStringLiteral("Pobrany plik \"%1\" jest uszkodzony lub niekompletny.")
                            .arg(current.name));
        FFile.close();
        FWszystko += FFileReceived;
        ++FFileIndex;
        nextFile();
    });
}

void TPobieranie::install() {
    // Hashes are checked before anything is moved, and installing runs only when every file
    // matches.
    QString error = VerifyStaged(FStaging->path(), *FManifest);
    if (error.isEmpty())
        error = InstallStaged(FProgramFolder, FStaging->path(), *FManifest);
    if (!error.isEmpty())
        return fail(error);
    FStaging.reset();
    // Progress is set to full, even if counts drifted from the expected total.
    IloscPobrana = IloscDanych;
    FRunning = false;
    Koniec = true;
    emit finished();
}

} // namespace updater
