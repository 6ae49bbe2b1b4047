#include "UpdateEntries.h"

#include "updater/Manifest.h"

#include <QDir>
#include <QSet>

namespace fuzz {
namespace {

// A key pair of this run: the manifest is signed with it so the fuzzer reaches past the
// signature to the checks of the names and sizes.
const updater::KeyPair& TestKeys() {
    static const updater::KeyPair keys = updater::GenerateKeyPair();
    return keys;
}

bool SameManifest(const updater::Manifest& a, const updater::Manifest& b) {
    if (a.program != b.program || a.version != b.version || a.files.size() != b.files.size())
        return false;
    for (std::size_t i = 0; i < a.files.size(); ++i)
        if (a.files[i].name != b.files[i].name || a.files[i].size != b.files[i].size ||
            a.files[i].sha256 != b.files[i].sha256 ||
            a.files[i].executable != b.files[i].executable)
            return false;
    return true;
}

// A name the updater may write: relative, inside the program's folder, already clean.
bool InsideFolder(const QString& name) {
    const QString clean = QDir::cleanPath(name);
    return clean == name && !QDir::isAbsolutePath(name) && !name.startsWith(QLatin1String("..")) &&
           !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char(':'));
}

} // namespace

bool UpdateList(QByteArrayView data) {
    if (data.isEmpty())
        return true;
    const bool sign = data[0] & 1;
    const qsizetype at = data.indexOf(QByteArrayView("|UPD|"), 1);
    const QByteArray list = (at < 0 ? data.sliced(1) : data.sliced(1, at - 1)).toByteArray();
    const QByteArray manifestBytes = at < 0 ? QByteArray() : data.sliced(at + 5).toByteArray();
    const QString listText = QString::fromUtf8(list);

    const auto files = updater::ParseFileList(listText);
    if (files) {
        qint64 total = 0;
        for (const updater::ListedFile& file : *files.value) {
            if (file.size < 0)
                return false;
            total += file.size;
        }
        if (files.value->empty() || files.value->size() > std::size_t(updater::MaxFiles) ||
            total > updater::MaxUpdateBytes)
            return false;
    } else if (files.error.isEmpty()) {
        return false;
    }

    const auto manifest = updater::ParseManifest(manifestBytes);
    if (manifest) {
        // Written out and read again it is the same manifest.
        const auto again = updater::ParseManifest(updater::WriteManifest(*manifest.value));
        if (!again || !SameManifest(*again.value, *manifest.value))
            return false;
        qint64 total = 0;
        for (const updater::ManifestFile& file : manifest.value->files) {
            if (file.size < 0 || file.sha256.size() != 32)
                return false;
            total += file.size;
        }
        if (manifest.value->files.size() > std::size_t(updater::MaxFiles) ||
            total > updater::MaxUpdateBytes)
            return false;
    } else if (manifest.error.isEmpty()) {
        return false;
    }

    const updater::KeyPair& keys = TestKeys();
    const QByteArray signature =
        sign ? updater::Sign(manifestBytes, keys.secretKeyHex) : QByteArray(128, '0');
    const QString program = QStringLiteral("brenvo-tarvelio");
    const auto update =
        updater::CheckUpdate(listText, manifestBytes, signature, keys.publicKeyHex, program);
    if (!update)
        return !update.error.isEmpty();
    // Accepted: signed, for this program, every name inside the folder and once only, and the
    // list the same files in the same order.
    if (!sign || !manifest || !files || update.value->program != program ||
        !SameManifest(*update.value, *manifest.value) ||
        update.value->files.size() != files.value->size())
        return false;
    QSet<QString> seen;
    for (std::size_t i = 0; i < update.value->files.size(); ++i) {
        const updater::ManifestFile& file = update.value->files[i];
        if (!InsideFolder(file.name) || !updater::CheckFileName(file.name).isEmpty() ||
            file.name != files.value->at(i).name || file.size != files.value->at(i).size)
            return false;
        const QString folded = file.name.toCaseFolded();
        if (seen.contains(folded))
            return false;
        seen.insert(folded);
    }
    // The same text with one byte changed is no longer what was signed.
    if (!manifestBytes.isEmpty()) {
        QByteArray changed = manifestBytes;
        changed[changed.size() / 2] = char(changed[changed.size() / 2] ^ 1);
        if (updater::CheckUpdate(listText, changed, signature, keys.publicKeyHex, program))
            return false;
    }
    return true;
}

} // namespace fuzz
