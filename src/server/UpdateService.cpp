/*
 * Serves and publishes a program update kept in one folder. PublishUpdate hashes each file that
 * UpdateFiles lists into a manifest, signs it, and writes the manifest and signature back into the
 * folder; PublishedVersion reads the version from that manifest. UpdateService answers
 * query-string requests for the version, the file list, the manifest or the signature, and serves
 * single files while keeping their paths inside the folder. AddUpdateRoutes binds these, the
 * connectivity page and the versions page to an httplib server, and every reply goes out through
 * Send.
 */
#include "server/UpdateService.h"

#include "server/WebPages.h"
#include "updater/Manifest.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <httplib.h>

namespace market {
namespace {

// Content type of every reply built here except a served file, which switches to
// application/octet-stream.
constexpr char Utf8Text[] = "text/plain; charset=utf-8";
// 2^31 bytes (2 GiB) is the largest file served. ReadAll returns empty above it, and file() then
// answers 500 because the body size no longer matches.
constexpr qint64 MaxServedFile = qint64(1) << 31;

// Empty body with plain UTF-8 text type. It is used directly for error statuses and as the base of
// Text and file().
Reply Status(int status) {
    Reply reply;
    reply.status = status;
    reply.contentType = Utf8Text;
    return reply;
}

Reply Text(const QByteArray& body) {
    Reply reply = Status(200);
    reply.body = body;
    return reply;
}

// Reports presence separately, so a key given with an empty value ("?program=") counts as found.
// An absent key gives an empty string.
QString Value(const Params& params, const char* key, bool* found) {
    const auto at = params.find(key);
    *found = at != params.end();
    return *found ? QString::fromStdString(at->second) : QString();
}

// Returns empty both when the file cannot be opened and when it is larger than limit. A caller
// cannot tell these apart from an empty file unless it compares sizes, as file() does.
QByteArray ReadAll(const QString& path, qint64 limit) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > limit)
        return {};
    return file.readAll();
}

// Every reply, errors included, carries no-store, so a client cache does not keep an old version
// answer or manifest.
void Send(const Reply& reply, httplib::Response& response) {
    response.status = reply.status;
    response.set_header("Cache-Control", "no-store");
    response.set_content(reply.body.constData(), std::size_t(reply.body.size()),
                         reply.contentType.toStdString());
}

} // namespace

QStringList UpdateFiles(const QString& folder) {
    QStringList names;
    if (folder.isEmpty())
        return names;
    // An absolute root makes relativeFilePath give names such as "bin/x" however the folder was
    // passed in.
    const QDir root(QFileInfo(folder).absoluteFilePath());
    // Hidden files are listed too, so dot-files reach PublishUpdate's name check. Symbolic links
    // are skipped.
    QDirIterator it(root.path(), QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = root.relativeFilePath(it.next());
        // Only the top-level manifest and signature are left out. A file of the same name in a
        // subfolder has a path with a slash and stays listed.
        if (name == QLatin1String(ManifestFile) || name == QLatin1String(SignatureFile))
            continue;
        names << name;
    }
    // Sorting fixes the order, so the manifest and the protocol list come out the same whatever
    // order the directory returns.
    names.sort();
    return names;
}

QString PublishUpdate(const QString& folder, const QString& version,
                      const QByteArray& secretKeyHex) {
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("brak folderu ") + folder;
    updater::Manifest manifest;
    manifest.program = QString::fromLatin1(ProgramCode);
    manifest.version = version;
    const QDir root(QFileInfo(folder).absoluteFilePath());
    // The first refused name stops publishing before anything is written, and the folder is left
    // as it was.
    for (const QString& name : UpdateFiles(folder)) {
        const QString refused = updater::CheckFileName(name);
        if (!refused.isEmpty())
            return refused;
        QFile file(root.filePath(name));
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // addData reads the whole file through the device. An open failure and a read failure give
        // the same message.
        if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
            return QStringLiteral("nie można odczytać pliku ") + name;
        // Each entry holds the relative name, the byte size, the raw SHA-256 digest and whether
        // the owner execute bit is set.
        manifest.files.push_back(
            {name, file.size(), hash.result(), bool(file.permissions() & QFileDevice::ExeOwner)});
    }
    // A folder holding nothing, or only the manifest and signature, is refused.
    if (manifest.files.empty())
        return QStringLiteral("folder aktualizacji jest pusty");
    const QByteArray text = updater::WriteManifest(manifest);
    // Sign returns empty for an unusable key. That is checked before writing, so any earlier
    // manifest stays in place.
    const QByteArray signature = updater::Sign(text, secretKeyHex);
    if (signature.isEmpty())
        return QStringLiteral("niepoprawny klucz podpisu");
    // The manifest is written first, then the signature with a trailing newline. Each goes through
    // QSaveFile, which only replaces the target on commit.
    for (const auto& [name, bytes] :
         {std::pair{ManifestFile, text}, std::pair{SignatureFile, signature + '\n'}}) {
        QSaveFile out(root.filePath(QLatin1String(name)));
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
            return QStringLiteral("nie można zapisać pliku ") + QLatin1String(name);
    }
    return {};
}

// Only checks that the manifest exists and parses. The signature file is not read here.
QString PublishedVersion(const QString& folder, QString* error) {
    const QString path = QDir(folder).filePath(QLatin1String(ManifestFile));
    if (!QFileInfo(path).isFile()) {
        *error = QStringLiteral("folder aktualizacji %1 nie jest opublikowany (brak %2; "
                                "tarvelio-serwer --publish-update)")
                     .arg(folder, QLatin1String(ManifestFile));
        return {};
    }
    const updater::Checked<updater::Manifest> manifest =
        updater::ParseManifest(ReadAll(path, updater::MaxManifestBytes));
    if (!manifest) {
        *error = QStringLiteral("niepoprawny opis aktualizacji: ") + path;
        return {};
    }
    return manifest.value->version;
}

// The folder is made absolute once. Empty stays empty, which answer() and file() treat as "no
// update" and answer 404.
UpdateService::UpdateService(const QString& folder, const QString& version)
    : FFolder(folder.isEmpty() ? QString() : QFileInfo(folder).absoluteFilePath()),
      FVersion(version) {}

// program= takes precedence over every other key. "?program=brenvo-tarvelio" gives "Brenvo
// Tarvelio\r\n<version>\r\n"; another code gives 404.
Reply UpdateService::answer(const Params& params) const {
    bool found = false;
    if (const QString code = Value(params, "program", &found); found)
        return code == QLatin1String(ProgramCode)
                   ? Text(QByteArray(ProgramName) + "\r\n" + FVersion.toUtf8() + "\r\n")
                   : Status(404);
    // The first present key in the order protocol, manifest, signature supplies the code.
    // "?manifest=&protocol=brenvo-tarvelio" yields the empty manifest value and so 400.
    const QString code = [&] {
        for (const char* key : {"protocol", "manifest", "signature"}) {
            bool present = false;
            const QString value = Value(params, key, &present);
            if (present)
                return value;
        }
        return QString();
    }();
    if (code.isEmpty())
        return Status(400);
    if (code != QLatin1String(ProgramCode) || FFolder.isEmpty())
        return Status(404);
    const QDir root(FFolder);
    // The same priority picks the answer: protocol before manifest before signature.
    if (params.count("protocol")) {
        QByteArray list;
        // Each file is two CRLF-terminated lines, size then name, e.g. "1024\r\nbin/tarvelio\r\n".
        for (const QString& name : UpdateFiles(FFolder))
            list += QByteArray::number(QFileInfo(root.filePath(name)).size()) + "\r\n" +
                    name.toUtf8() + "\r\n";
        // A folder with no listable files answers 404 rather than an empty list.
        return list.isEmpty() ? Status(404) : Text(list);
    }
    const char* name = params.count("manifest") ? ManifestFile : SignatureFile;
    const QString path = root.filePath(QLatin1String(name));
    if (!QFileInfo(path).isFile())
        return Status(404);
    // The signature is read under the manifest's size limit too. A file over it is answered 200
    // with an empty body.
    return Text(ReadAll(path, updater::MaxManifestBytes));
}

// The name passes CheckFileName before any path is built from it.
Reply UpdateService::file(const std::string& code, const std::string& name) const {
    const QString relative = QString::fromStdString(name);
    if (FFolder.isEmpty() || code != ProgramCode || !updater::CheckFileName(relative).isEmpty())
        return Status(404);
    // Served as the folder holds it, but never from outside it.
    const QString root = QFileInfo(FFolder).canonicalFilePath();
    const QFileInfo info(QDir(FFolder).filePath(relative));
    // A missing file, a symbolic link, or a path whose real location leaves the root (for example
    // through a linked subfolder) gives 404. The appended '/' keeps a sibling such as /srv/upd2
    // from matching root /srv/upd.
    if (!info.isFile() || info.isSymLink() ||
        !info.canonicalFilePath().startsWith(root + QLatin1Char('/')))
        return Status(404);
    Reply reply = Status(200);
    reply.contentType = "application/octet-stream";
    reply.body = ReadAll(info.filePath(), MaxServedFile);
    // A size mismatch covers files over MaxServedFile, unreadable files and files changed between
    // stat and read, all answered 500.
    if (reply.body.size() != info.size())
        return Status(500);
    return reply;
}

Reply ConnectivityPage() {
    return Text("1");
}

// The handlers keep a reference to updates, so it must outlive the server's request handling.
void AddUpdateRoutes(httplib::Server& server, const UpdateService& updates) {
    server.Get("/polaczenie.php", [](const httplib::Request&, httplib::Response& response) {
        Send(ConnectivityPage(), response);
    });
    // The page of changes since a version, opened by the updater after an update.
    server.Get(R"(/brenvo-tarvelio-zmiany-od-wersji-[0-9.]+)",
               [](const httplib::Request&, httplib::Response& response) {
                   Send(VersionsPage(), response);
               });
    server.Get("/update/index.php",
               [&updates](const httplib::Request& request, httplib::Response& response) {
                   Send(updates.answer(request.params), response);
               });
    // The first capture is the program code and the second is the rest, slashes included:
    // "/update/brenvo-tarvelio/bin/x" gives code "brenvo-tarvelio" and name "bin/x".
    server.Get(R"(/update/([^/]+)/(.+))",
               [&updates](const httplib::Request& request, httplib::Response& response) {
                   Send(updates.file(request.matches[1].str(), request.matches[2].str()), response);
               });
}

} // namespace market
