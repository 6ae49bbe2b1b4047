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

    // The program's folder is the current one (the main program starts the updater there);
    // started from elsewhere, the folder of the updater itself.
    QString folder = QDir::currentPath();
    if (!updater::FindProgram(folder))
        folder = QCoreApplication::applicationDirPath();

    updater::TfAktualizacja form(folder, QCoreApplication::arguments().mid(1));
    QObject::connect(
        &form, &updater::TfAktualizacja::ended, &app, [] { QCoreApplication::exit(0); },
        Qt::QueuedConnection);
    form.FormCreate();
    return app.exec();
}
