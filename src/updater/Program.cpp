#include "updater/Program.h"

#include "updater/Boxes.h"
#include "updater/FormAktualizacja.h"
#include "updater/Switch.h"
#include "updater/Utils.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>

namespace updater {

int RunUpdater(int argc, char** argv, const QByteArray& publicKeyHex) {
    // The program's folder: the updater's own, as it is installed beside the program (so a
    // stray current folder never decides what is updated); else the current one.
    QString folder = ExecutableFolder();
    if (folder.isEmpty() ||
        (!FindProgram(folder) && !QFileInfo::exists(QDir(folder).filePath(JournalFile))))
        folder = QDir::currentPath();
    // Held for the whole run: one updater at a time, and no start of the main program tidies
    // this run's work folders. A switch a killed run left is finished before anything else.
    // A folder where the lock cannot even be created cannot be updated: the download says so.
    FolderLock lock(folder);
    const bool busy = lock.opened() && !lock.acquire(3000);
    const QString recovery = lock.held() ? RecoverFolder(folder) : QString();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Aktualizacja programu"));

    // Qt's own buttons (Tak/Nie) in Polish.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Polish), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    if (busy) {
        ShowBox({QStringLiteral("Aktualizacja"),
                 QStringLiteral("Aktualizacja programu jest już w toku."), BoxIcon::Error, false});
        return 1;
    }
    // A folder the recovery could not make whole is not updated further.
    if (!recovery.isEmpty()) {
        std::fprintf(stderr, "aktualizacja: %s\n", qPrintable(recovery));
        ShowBox({QStringLiteral("Aktualizacja"),
                 recovery + QStringLiteral("\n\rAktualizacja jest niemożliwa."), BoxIcon::Error,
                 false});
        return 1;
    }

    TfAktualizacja form(folder, QCoreApplication::arguments().mid(1), publicKeyHex);
    QObject::connect(
        &form, &TfAktualizacja::ended, &app, [] { QCoreApplication::exit(0); },
        Qt::QueuedConnection);
    form.FormCreate();
    return app.exec();
}

} // namespace updater
