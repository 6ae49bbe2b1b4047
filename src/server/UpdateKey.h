#pragma once

#include <QByteArray>
#include <QString>

// The publisher's update key file: the Ed25519 secret key (hex, one line) that signs published
// updates. It is generated on the publisher's machine and never part of the repository; builds
// carry only its public half (CMake TARVELIO_UPDATE_PUBLIC_KEY).
namespace market {

struct UpdateKeyResult {
    QByteArray publicKeyHex; // empty on failure
    QString error;           // why not, in Polish
};

// Writes a new key pair's secret key into path: mode 0600 from the start, written whole and
// durably under a temporary name, then linked to path, so that an existing file is never
// replaced (a lost secret key would end every update). Returns the public key.
UpdateKeyResult GenerateUpdateKey(const QString& path);

// Reads a secret key file: a regular file no one else may read (as ssh asks of its keys),
// holding one whole, consistent secret key.
UpdateKeyResult ReadUpdateKey(const QString& path, QByteArray* secretKeyHex);

} // namespace market
