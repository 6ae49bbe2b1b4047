#pragma once

#include "server/Service.h"

#include <QString>
#include <string>

namespace httplib {
class Server;
}

// The update service of the maker's web site: the newest version, the file list, the signed
// manifest and its signature, and the files themselves, all from one folder; and the page that
// tells a program it is online.
namespace market {

// The manifest and its signature in the update folder; never listed as files of the update.
inline constexpr char ManifestFile[] = "aktualizacja-manifest.txt";
inline constexpr char SignatureFile[] = "aktualizacja-manifest.sig";
inline constexpr char ProgramCode[] = "brenvo-tarvelio";
inline constexpr char ProgramName[] = "Brenvo Tarvelio";

class UpdateService {
public:
    // folder: the update's files (empty: no update); version: the newest version text.
    UpdateService(const QString& folder, const QString& version);

    // "/update/index.php?" with program= (the version answer), protocol= (the file list),
    // manifest= or signature=; 404 for another program, 400 for another query.
    Reply answer(const Params& params) const;
    // "/update/<code>/<name>": one file of the folder; 404 when there is none.
    Reply file(const std::string& code, const std::string& name) const;

    QString version() const { return FVersion; }

private:
    QString FFolder;
    QString FVersion;
};

// The files of an update folder, subfolders included, sorted by name; without the manifest,
// its signature and symbolic links.
QStringList UpdateFiles(const QString& folder);

// Writes the signed manifest of every file of the folder (name, size, SHA-256, execute bit)
// and its signature into the folder. Refuses a folder holding anything an update may not
// carry (user data, dot-files, the updater's folders). Empty on success, else what went wrong.
QString PublishUpdate(const QString& folder, const QString& version,
                      const QByteArray& secretKeyHex);

// The version of the signed manifest in a published update folder; empty, with the reason in
// error, when the folder holds no readable manifest.
QString PublishedVersion(const QString& folder, QString* error);

// "/polaczenie.php": "1".
Reply ConnectivityPage();

// Adds the update service's paths and the connectivity page to the server.
void AddUpdateRoutes(httplib::Server& server, const UpdateService& updates);

} // namespace market
