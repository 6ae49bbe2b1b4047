/*
 * Claims a data folder for one process with a lock file in it, paired with a local server whose
 * name is derived from the folder path. acquire() must succeed before the server exists. A second
 * process that fails to acquire calls wakeOther(), and its connection makes the first process emit
 * woken().
 */
#include "platform/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>

namespace platform {
namespace {
QString ServerNameFor(const QString& folder) {
    // canonicalFilePath is empty for a folder that does not exist, so the cleaned path is used
    // instead. Hashing gives a short name without path characters, the same for spellings that
    // resolve to one folder.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    const QByteArray key = (canonical.isEmpty() ? QDir::cleanPath(folder) : canonical).toUtf8();
    return QStringLiteral("tarvelio-") +
           QString::fromLatin1(
               QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24));
}
} // namespace

SingleInstance::SingleInstance(const QString& dataFolder, QObject* parent)
    : QObject(parent), FServerName(ServerNameFor(dataFolder)),
      FLock(QDir(dataFolder).filePath(QStringLiteral(".tarvelio.lock"))) {
    // Only a lock whose process is gone counts as stale, however old it is.
    FLock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire() {
    if (!FLock.tryLock(0))
        return false;
    FServer = std::make_unique<QLocalServer>();
    QLocalServer::removeServer(FServerName); // left behind by a copy that crashed
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(FServer.get(), &QLocalServer::newConnection, this, [this] {
        // The connection itself is the wake request: no data is read, the socket is deleted once
        // it disconnects, and woken() fires once per connection.
        while (QLocalSocket* socket = FServer->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            socket->disconnectFromServer();
            emit woken();
        }
    });
    FServer->listen(FServerName);
    return true;
}

bool SingleInstance::wakeOther() {
    QLocalSocket socket;
    socket.connectToServer(FServerName);
    // No data is sent; a copy that does not accept within two seconds counts as not answering.
    return socket.waitForConnected(2000);
}

} // namespace platform
