#pragma once

#include "updater/Manifest.h"
#include "updater/Switch.h"

#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

// Putting a downloaded update in place all or nothing: the files are downloaded into a staging
// folder inside the program's folder, checked against the signed manifest, made durable and
// only then switched into place through a journal (Switch.h). The replaced files are kept as
// the previous version; a failure during the switch puts every file back.
namespace updater {

// Empty when every file of the manifest can be put in its place in the program's folder: no
// symbolic link and no plain file on the way, the target is not a folder or link, and no name
// lies in the updater's own folders; otherwise the Polish reason.
QString CheckTargets(const QString& programFolder, const Manifest& manifest);

// A fresh staging folder inside the program's folder (same file system, so moves are
// renames); removed with everything in it when the object goes.
class Staging {
public:
    explicit Staging(const QString& programFolder);
    bool isValid() const { return FDir.isValid(); }
    QString path() const { return FDir.path(); }
    // Path of a staged file; creates the folders on its way. Empty when that failed.
    QString prepareFile(const QString& name) const;

private:
    QTemporaryDir FDir;
};

// Empty when each staged file has exactly the manifest's size and SHA-256; else the reason.
QString VerifyStaged(const QString& stagingFolder, const Manifest& manifest);

// Switches the verified staged files into the program's folder (RunSwitch): each replaced
// file goes to a new previous-version folder, which becomes PreviousVersionFolder when every
// move has succeeded. On any failure every move done so far is undone and the reason is
// returned; the folder is as before. A file marked executable, or replacing an executable,
// gets the execute bits. failAtMove (tests only) makes that move (counting from 0) fail.
QString InstallStaged(const QString& programFolder, const QString& stagingFolder,
                      const Manifest& manifest, int failAtMove = -1);

} // namespace updater
