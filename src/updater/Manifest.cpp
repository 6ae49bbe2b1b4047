/*
 * Parses and checks what the server sends, and signs or verifies the manifest with libsodium's
 * Ed25519. ParseFileList and ParseManifest check only shape and size caps. CheckUpdate ties them
 * together in a fixed order: signature over the raw manifest bytes, parsing, program code, every
 * name through CheckFileName, then the list matched against the manifest pair by pair.
 * WriteManifest emits the text ParseManifest reads back. The key helpers wipe their stack copies
 * of secret keys before returning.
 */
#include "updater/Manifest.h"

#include "updater/Switch.h"
#include "updater/Utils.h"

#include <QSet>
#include <QStringDecoder>
#include <sodium.h>

namespace updater {
namespace {

// The exact first line of a manifest; ParseManifest compares the whole line, so any other version
// number is refused.
constexpr char Header[] = "tarvelio-manifest 1";
// Cap on a whole name in characters, checked before any other name rule; each part separately has
// a 255-character cap.
constexpr int MaxNameLength = 1024;

template <typename T> Checked<T> Refuse(const QString& error) {
    Checked<T> result;
    result.error = error;
    return result;
}

QString BadManifest() {
    return QStringLiteral("Opis aktualizacji jest niepoprawny.");
}

// A non-negative decimal count of plain digits only (no sign, no spaces).
std::optional<qint64> ParseCount(QStringView text) {
    // At most twelve digits keeps a value below 10^12, far under the qint64 limit, so the loop
    // cannot overflow, and MaxFiles such values still sum without overflow. Example: "307" gives
    // 3, then 30, then 307.
    if (text.isEmpty() || text.size() > 12)
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

// Needs exactly size*2 hex digits for size bytes; a length mismatch is refused before libsodium is
// called, and written must equal size, so a partly decoded key or hash never counts. A 32-byte
// hash needs 64 digits.
bool FromHex(const QByteArray& hex, unsigned char* out, size_t size) {
    size_t written = 0;
    if (size_t(hex.size()) != size * 2)
        return false;
    return sodium_hex2bin(out, size, hex.constData(), size_t(hex.size()), nullptr, &written,
                          nullptr) == 0 &&
           written == size;
}

} // namespace

// Every refusal quotes at most the first 80 characters of the name.
QString CheckFileName(const QString& name) {
    const QString refused = QStringLiteral("Niedozwolona nazwa pliku w aktualizacji: \"%1\".");
    if (name.isEmpty() || name.size() > MaxNameLength)
        return refused.arg(name.left(80));
    // Refuses absolute paths, backslashes and drive-letter forms such as "C:x", so a name can only
    // be read as relative with '/' between its parts.
    if (name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        (name.size() >= 2 && name.at(1) == QLatin1Char(':')))
        return refused.arg(name.left(80));
    for (const QChar c : name) {
        // The refused character is shown as '?' in the quoted name, so the message itself carries
        // no control or invisible character.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Format ||
            c.isSurrogate() || c.category() == QChar::Other_NotAssigned)
            return refused.arg(QString(name.left(80)).replace(c, QLatin1Char('?')));
    }
    // Splitting on '/' turns a leading, trailing or doubled slash into an empty part, which the
    // loop refuses.
    const QStringList parts = name.split(QLatin1Char('/'));
    for (const QString& part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..") ||
            part.size() > 255)
            return refused.arg(name.left(80));
        // Dot-files and dot-folders: the updater's work folders, journal and lock, the main
        // program's lock, and whatever else a user keeps hidden.
        if (part.startsWith(QLatin1Char('.')))
            return refused.arg(name.left(80));
    }
    // Only the first part is compared, so a folder of that name deeper in the tree stays allowed.
    if (parts.first() == QLatin1String(PreviousVersionFolder))
        return refused.arg(name.left(80));
    if (IsUserData(parts.last()))
        return QStringLiteral("Plik \"%1\" należy do danych użytkownika i nie może być częścią "
                              "aktualizacji.")
            .arg(name.left(80));
    return {};
}

bool IsUserData(const QString& fileName) {
    // The record files, their commit and the settings file, with the names their atomic
    // writes use on the way; and lock files of any kind.
    static const QStringList names{QStringLiteral("inwestycje.dat"),
                                   QStringLiteral("transakcje.dat"), QStringLiteral("portfele.dat"),
                                   QStringLiteral("tarvelio.commit"),
                                   QStringLiteral("tarvset.ini")};
    // Case folding makes "TARVSET.INI" count as the settings file; a known name followed by a dot
    // and any suffix, such as ".tmp", counts as well.
    const QString folded = fileName.toCaseFolded();
    if (folded.endsWith(QLatin1String(".lock")))
        return true;
    for (const QString& known : names)
        if (folded == known || folded.startsWith(known + QLatin1Char('.')))
            return true;
    return false;
}

Checked<std::vector<ListedFile>> ParseFileList(const QString& text) {
    const QString bad = QStringLiteral("Lista plików aktualizacji jest niepoprawna.");
    // The cap applies to the decoded text before splitting, which keeps the work bounded.
    if (text.size() > MaxListBytes)
        return Refuse<std::vector<ListedFile>>(bad);
    const QStringList lines = SplitLines(text);
    // Lines come in count-then-name pairs: at least one pair, no odd line left over, and at most
    // MaxFiles pairs.
    if (lines.size() < 2 || lines.size() % 2 != 0 || lines.size() / 2 > MaxFiles)
        return Refuse<std::vector<ListedFile>>(bad);
    std::vector<ListedFile> files;
    files.reserve(size_t(lines.size() / 2));
    qint64 total = 0;
    for (qsizetype i = 0; i < lines.size(); i += 2) {
        const std::optional<qint64> size = ParseCount(lines.at(i));
        if (!size)
            return Refuse<std::vector<ListedFile>>(bad);
        // The total is checked after each file, so the list is refused at the first file crossing
        // the limit: 2000000000 then 200000000 reaches 2200000000, above 2147483647, on the second
        // pair.
        total += *size;
        if (total > MaxUpdateBytes)
            return Refuse<std::vector<ListedFile>>(QStringLiteral("Aktualizacja jest zbyt duża."));
        files.push_back({*size, lines.at(i + 1)});
    }
    Checked<std::vector<ListedFile>> result;
    result.value = std::move(files);
    return result;
}

QByteArray WriteManifest(const Manifest& manifest) {
    // Writes exactly the line layout ParseManifest expects; the hash goes out as hex and the flag
    // as 'x' or '-'.
    QByteArray text = QByteArray(Header) + '\n';
    text += "program " + manifest.program.toUtf8() + '\n';
    text += "version " + manifest.version.toUtf8() + '\n';
    for (const ManifestFile& file : manifest.files) {
        text += "file " + QByteArray::number(file.size) + ' ' + file.sha256.toHex() + ' ' +
                (file.executable ? 'x' : '-') + ' ' + file.name.toUtf8() + '\n';
    }
    return text;
}

Checked<Manifest> ParseManifest(const QByteArray& bytes) {
    // The final line break is required so that splitting leaves an empty last part, removed below.
    if (bytes.size() > MaxManifestBytes || !bytes.endsWith('\n'))
        return Refuse<Manifest>(BadManifest());
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    // Invalid UTF-8 is refused instead of being accepted with replacement characters.
    if (utf8.hasError())
        return Refuse<Manifest>(BadManifest());
    QStringList lines = text.split(QLatin1Char('\n'));
    lines.removeLast(); // after the final line break
    // At least four lines: header, program, version and one file line; lines.size() - 3 is the
    // file count.
    if (lines.size() < 4 || lines.at(0) != QLatin1String(Header) ||
        !lines.at(1).startsWith(QLatin1String("program ")) ||
        !lines.at(2).startsWith(QLatin1String("version ")) || lines.size() - 3 > MaxFiles)
        return Refuse<Manifest>(BadManifest());
    Manifest manifest;
    manifest.program = lines.at(1).mid(8);
    manifest.version = lines.at(2).mid(8);
    // The version text must also be accepted by ParseVersion, not merely present.
    if (!ParseVersion(manifest.version))
        return Refuse<Manifest>(BadManifest());
    qint64 total = 0;
    for (qsizetype i = 3; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        // "file " size ' ' 64 hex ' ' flag ' ' name
        if (!line.startsWith(QLatin1String("file ")))
            return Refuse<Manifest>(BadManifest());
        // Trace for "file 10 <64 hex> x a.txt": sizeEnd is 7, hashAt 8, the hash fills 8..71,
        // spaces sit at 72 and 74, the flag at 73 and the name starts at 75.
        const qsizetype sizeEnd = line.indexOf(QLatin1Char(' '), 5);
        if (sizeEnd < 0)
            return Refuse<Manifest>(BadManifest());
        const std::optional<qint64> size = ParseCount(QStringView(line).mid(5, sizeEnd - 5));
        const qsizetype hashAt = sizeEnd + 1;
        // Requiring hashAt + 68 characters keeps both space checks and the flag read in range and
        // leaves at least one character of name.
        if (!size || line.size() < hashAt + 64 + 4 || line.at(hashAt + 64) != QLatin1Char(' ') ||
            line.at(hashAt + 66) != QLatin1Char(' '))
            return Refuse<Manifest>(BadManifest());
        ManifestFile file;
        file.size = *size;
        unsigned char hash[32];
        if (!FromHex(line.mid(hashAt, 64).toLatin1(), hash, sizeof hash))
            return Refuse<Manifest>(BadManifest());
        file.sha256 = QByteArray(reinterpret_cast<const char*>(hash), sizeof hash);
        const QChar flag = line.at(hashAt + 65);
        if (flag != QLatin1Char('x') && flag != QLatin1Char('-'))
            return Refuse<Manifest>(BadManifest());
        file.executable = flag == QLatin1Char('x');
        // The name is the rest of the line, spaces included; only CheckUpdate checks it with
        // CheckFileName.
        file.name = line.mid(hashAt + 67);
        total += file.size;
        if (total > MaxUpdateBytes)
            return Refuse<Manifest>(QStringLiteral("Aktualizacja jest zbyt duża."));
        manifest.files.push_back(std::move(file));
    }
    Checked<Manifest> result;
    result.value = std::move(manifest);
    return result;
}

bool VerifySignature(const QByteArray& message, const QByteArray& signatureHex,
                     const QByteArray& publicKeyHex) {
    if (sodium_init() < 0)
        return false;
    unsigned char signature[crypto_sign_BYTES];
    unsigned char key[crypto_sign_PUBLICKEYBYTES];
    // Trimming accepts keys and signatures read from files with surrounding whitespace or a final
    // line break.
    if (!FromHex(signatureHex.trimmed(), signature, sizeof signature) ||
        !FromHex(publicKeyHex.trimmed(), key, sizeof key))
        return false;
    return crypto_sign_verify_detached(signature,
                                       reinterpret_cast<const unsigned char*>(message.constData()),
                                       size_t(message.size()), key) == 0;
}

QByteArray Sign(const QByteArray& message, const QByteArray& secretKeyHex) {
    if (sodium_init() < 0)
        return {};
    unsigned char key[crypto_sign_SECRETKEYBYTES];
    if (!FromHex(secretKeyHex.trimmed(), key, sizeof key))
        return {};
    unsigned char signature[crypto_sign_BYTES];
    // Writes the detached signature that VerifySignature checks; the decoded key is wiped right
    // after.
    crypto_sign_detached(signature, nullptr,
                         reinterpret_cast<const unsigned char*>(message.constData()),
                         size_t(message.size()), key);
    sodium_memzero(key, sizeof key);
    return QByteArray(reinterpret_cast<const char*>(signature), sizeof signature).toHex();
}

KeyPair GenerateKeyPair() {
    if (sodium_init() < 0)
        return {};
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(publicKey, secretKey);
    KeyPair pair{QByteArray(reinterpret_cast<const char*>(publicKey), sizeof publicKey).toHex(),
                 QByteArray(reinterpret_cast<const char*>(secretKey), sizeof secretKey).toHex()};
    sodium_memzero(secretKey, sizeof secretKey);
    return pair;
}

QByteArray PublicKeyOf(const QByteArray& secretKeyHex) {
    if (sodium_init() < 0)
        return {};
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    if (!FromHex(secretKeyHex.trimmed(), secretKey, sizeof secretKey))
        return {};
    // The secret key is the seed followed by its public key: both halves must agree.
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char again[crypto_sign_SECRETKEYBYTES];
    // sk_to_pk copies the stored public half; seed_keypair rebuilds the whole secret key from the
    // seed half and overwrites publicKey with the derived key, so the comparison fails when the
    // stored half disagrees, and the key returned is the derived one.
    crypto_sign_ed25519_sk_to_pk(publicKey, secretKey);
    const bool consistent = crypto_sign_seed_keypair(publicKey, again, secretKey) == 0 &&
                            sodium_memcmp(again, secretKey, sizeof secretKey) == 0;
    sodium_memzero(secretKey, sizeof secretKey);
    sodium_memzero(again, sizeof again);
    if (!consistent)
        return {};
    return QByteArray(reinterpret_cast<const char*>(publicKey), sizeof publicKey).toHex();
}

QByteArray BuildPublicKey() {
    return QByteArrayLiteral(TARVELIO_UPDATE_PUBLIC_KEY);
}

Checked<Manifest> CheckUpdate(const QString& listText, const QByteArray& manifestBytes,
                              const QByteArray& signatureHex, const QByteArray& publicKeyHex,
                              const QString& programCode) {
    // The signature is checked over the raw bytes before any parsing, so nothing unsigned is
    // interpreted.
    if (!VerifySignature(manifestBytes, signatureHex, publicKeyHex))
        return Refuse<Manifest>(QStringLiteral("Podpis aktualizacji jest niepoprawny."));
    Checked<Manifest> manifest = ParseManifest(manifestBytes);
    if (!manifest)
        return manifest;
    if (manifest.value->program != programCode)
        return Refuse<Manifest>(
            QStringLiteral("Aktualizacja jest przeznaczona dla innego programu."));
    const Checked<std::vector<ListedFile>> list = ParseFileList(listText);
    if (!list)
        return Refuse<Manifest>(list.error);
    // Manifest names must be unique under case folding; plain comparison would let "A.txt" and
    // "a.txt" both through.
    QSet<QString> seen;
    for (const ManifestFile& file : manifest.value->files) {
        const QString refused = CheckFileName(file.name);
        if (!refused.isEmpty())
            return Refuse<Manifest>(refused);
        // Names differing only in case would be one file on some systems: refuse them too.
        if (seen.contains(file.name.toCaseFolded()))
            return Refuse<Manifest>(BadManifest());
        seen.insert(file.name.toCaseFolded());
    }
    // List names are checked on their own too, before the pairwise match.
    for (const ListedFile& file : *list.value) {
        const QString refused = CheckFileName(file.name);
        if (!refused.isEmpty())
            return Refuse<Manifest>(refused);
    }
    const auto& signedFiles = manifest.value->files;
    // Same count, then at each index the same name and size, so a reordered list is refused even
    // when it holds the same files.
    bool same = signedFiles.size() == list.value->size();
    for (size_t i = 0; same && i < signedFiles.size(); ++i)
        same = signedFiles[i].name == list.value->at(i).name &&
               signedFiles[i].size == list.value->at(i).size;
    if (!same)
        return Refuse<Manifest>(
            QStringLiteral("Lista plików nie zgadza się z podpisanym opisem aktualizacji."));
    return manifest;
}

} // namespace updater
