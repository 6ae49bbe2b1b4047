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

QString RecordFolderFor(const QString& exeDir) {
    // An installation (<prefix>/bin beside <prefix>/share/brenvo-tarvelio) never keeps user
    // data among the system's programs, even when it may write there (run as root).
    const bool installed = QFileInfo(exeDir + QStringLiteral("/../share/brenvo-tarvelio")).isDir();
    if (!installed && QFileInfo(exeDir).isWritable())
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
