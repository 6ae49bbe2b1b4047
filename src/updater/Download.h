#pragma once

#include "updater/Install.h"
#include "updater/Manifest.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QNetworkReply;

namespace updater {

// An HTTP GET of the address (the scheme added when missing) whose body, at most maxBytes,
// goes to done; an empty text on any failure. The answer is dropped when context is gone.
void GetText(QNetworkAccessManager& manager, const QString& address, QObject* context,
             std::function<void(const QString&)> done, qint64 maxBytes = 1 << 20);

// The download of an update, asynchronous on the caller's thread: the file list, the signed
// manifest and its signature, then every file into a staging folder, then the check of every
// file and the move into place. The window reads the counters on its timer.
class TPobieranie : public QObject {
    Q_OBJECT
public:
    TPobieranie(const QString& programFolder, const QString& kodAplikacji, const QString& zrodlo,
                const QByteArray& publicKeyHex = BuildPublicKey(), QObject* parent = nullptr);
    ~TPobieranie() override;

    // The installed program's version: a signed update older than it is refused, so that an
    // old update served again cannot bring back an old program. Empty: not known.
    void setInstalledVersion(const QString& version) { FInstalledVersion = version; }

    void start();  // once
    void cancel(); // stops a running download; nothing is replaced

    const QString KodAplikacji; // program code, e.g. "brenvo-tarvelio"
    const QString Zrodlo;       // host + "/update/" with the scheme

    qint64 IloscDanych = 0;        // bytes expected: the list's text plus every file
    qint64 IloscPobrana = 0;       // bytes received so far
    qint64 FWszystko = 0;          // bytes of the completed file downloads
    QElapsedTimer CzasRozpoczecia; // started when the file downloads start
    bool Koniec = false;           // every file downloaded, checked and in place

    bool running() const { return FRunning; }
    QString error() const { return FError; } // why the update failed; empty otherwise
    QString newVersion() const;              // the signed version of the update

signals:
    void finished(); // Koniec set, or error() says why not

private:
    void requestList();
    void requestManifest();
    void requestSignature();
    void checkAndStage();
    void nextFile();
    void install();
    void fail(const QString& error);
    QNetworkReply* get(const QString& address);

    const QString FProgramFolder;
    const QByteArray FPublicKey;
    QString FInstalledVersion;
    QNetworkAccessManager FManager;
    QPointer<QNetworkReply> FReply;
    bool FStarted = false;
    bool FRunning = false;
    QString FError;
    QString FListText;
    QByteArray FManifestBytes;
    std::optional<Manifest> FManifest;
    std::unique_ptr<Staging> FStaging;
    size_t FFileIndex = 0;
    QFile FFile;
    qint64 FFileReceived = 0;
    qint64 FListBytes = 0;
};

} // namespace updater
