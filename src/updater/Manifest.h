#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

// The update's description: the plain file list the server answers (pairs of a byte count and a
// file name) and the signed manifest that holds each file's name, size and SHA-256. The updater
// trusts only what the manifest's Ed25519 signature covers.
namespace updater {

inline constexpr qint64 MaxListBytes = 1 << 20;
inline constexpr qint64 MaxManifestBytes = 1 << 20;
inline constexpr qint64 MaxSignatureBytes = 1024;
inline constexpr int MaxFiles = 10000;
inline constexpr qint64 MaxUpdateBytes = 0x7fffffff; // counts are 32-bit in the list format

// One file of the list: its byte count and name relative to the program's folder.
struct ListedFile {
    qint64 size = 0;
    QString name;
};

// One file of the manifest.
struct ManifestFile {
    QString name;
    qint64 size = 0;
    QByteArray sha256; // 32 bytes
    bool executable = false;
};

struct Manifest {
    QString program; // program code, e.g. "brenvo-tarvelio"
    QString version; // version text of the update, e.g. "5.9.2015"
    std::vector<ManifestFile> files;
};

// A result or the Polish text of why there is none.
template <typename T> struct Checked {
    std::optional<T> value;
    QString error;
    explicit operator bool() const { return value.has_value(); }
};

// The list answer: pairs of lines, a decimal byte count then a file name. Refuses an empty list,
// an odd line count, a count that is not a number, too many files or too many bytes.
Checked<std::vector<ListedFile>> ParseFileList(const QString& text);

// Empty when the name may be a file of an update: a plain relative path ("a.txt",
// "dir/b.txt") that is no user data; otherwise why not: absolute, "..", ".", empty parts,
// backslashes, control characters, over-long names, any part starting with "." (dot-files,
// the updater's work folders, lock files), the previous-version folder, or user data.
QString CheckFileName(const QString& name);
// Whether a file name (without folder) is the user's data, never part of an update: the
// record files and their commit, tarvset.ini (each also with a suffix of its atomic writes)
// and lock files.
bool IsUserData(const QString& fileName);

// The manifest text (UTF-8):
//   tarvelio-manifest 1
//   program <code>
//   version <version text>
//   file <size> <sha256 hex> <x|-> <name>      (one line per file; x = executable)
QByteArray WriteManifest(const Manifest& manifest);
Checked<Manifest> ParseManifest(const QByteArray& bytes);

// Ed25519 (libsodium): the detached signature as 128 hex digits, keys as hex.
bool VerifySignature(const QByteArray& message, const QByteArray& signatureHex,
                     const QByteArray& publicKeyHex);
QByteArray Sign(const QByteArray& message, const QByteArray& secretKeyHex); // hex; empty on error

// A new Ed25519 key pair (hex): the publisher keeps the secret key, builds carry the public key.
struct KeyPair {
    QByteArray publicKeyHex;
    QByteArray secretKeyHex;
};
KeyPair GenerateKeyPair();
// The public half of a secret key (hex); empty when it is no whole, consistent secret key.
QByteArray PublicKeyOf(const QByteArray& secretKeyHex);

// The build's public key (hex; CMake TARVELIO_UPDATE_PUBLIC_KEY). Empty: the build has none,
// and updating is disabled.
QByteArray BuildPublicKey();

// Everything the server sent, checked together: the signature over the manifest, the program
// code, every name, and the list agreeing with the manifest file for file (same names, same
// sizes, same order). Returns the manifest to install or why the update is refused.
Checked<Manifest> CheckUpdate(const QString& listText, const QByteArray& manifestBytes,
                              const QByteArray& signatureHex, const QByteArray& publicKeyHex,
                              const QString& programCode);

} // namespace updater
