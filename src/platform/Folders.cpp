#include "platform/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {
namespace {
QString ensured(const QString& path) {
    QDir().mkpath(path);
    return QDir(path).absolutePath();
}
} // namespace

QString ProfileDir() {
    const QString overridden = qEnvironmentVariable("TARVELIO_PROFILE_DIR");
    if (!overridden.isEmpty())
        return ensured(overridden);
    return QDir::homePath();
}

QString ExecutableDir() {
    const QString dir = QCoreApplication::applicationDirPath();
    return dir.isEmpty() ? QDir::currentPath() : dir;
}

bool IsInstalledCopy(const QString& exeDir) {
    // An installation (<prefix>/bin beside <prefix>/share/brenvo-tarvelio) counts as one even
    // where it may write (run as root).
    return QFileInfo(exeDir + QStringLiteral("/../share/brenvo-tarvelio")).isDir() ||
           !QFileInfo(exeDir).isWritable();
}

QString RecordFolderFor(const QString& exeDir) {
    // An installed copy never keeps user data among the system's programs.
    if (!IsInstalledCopy(exeDir))
        return exeDir;
    return ensured(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString ProgramDir() {
    const QString overridden = qEnvironmentVariable("TARVELIO_DATA_DIR");
    if (!overridden.isEmpty())
        return ensured(overridden);
    return RecordFolderFor(ExecutableDir());
}

} // namespace platform
