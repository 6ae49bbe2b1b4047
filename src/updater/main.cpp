// aktualizacja: downloads the newest version of the program into its folder and starts it.
#include "updater/FormAktualizacja.h"
#include "updater/Utils.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Aktualizacja programu"));
    QApplication::setApplicationDisplayName(QStringLiteral("Aktualizacja programu"));

    // Qt's own buttons (Tak/Nie) in Polish.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Polish), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    // The program's folder: the updater's own, as it is installed beside the program (so a
    // stray current folder never decides what is updated); else the current one.
    QString folder = QCoreApplication::applicationDirPath();
    if (!updater::FindProgram(folder))
        folder = QDir::currentPath();

    updater::TfAktualizacja form(folder, QCoreApplication::arguments().mid(1));
    QObject::connect(
        &form, &updater::TfAktualizacja::ended, &app, [] { QCoreApplication::exit(0); },
        Qt::QueuedConnection);
    form.FormCreate();
    return app.exec();
}
