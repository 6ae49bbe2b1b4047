#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStandardPaths>
#include <gtest/gtest.h>

// Every test program runs with a QApplication on the offscreen platform and a Polish locale
// unless a test sets another. The offscreen screen is a common 1920 x 1080 desktop (Qt's own
// default is 800 x 800, smaller than the main window's default size); offscreen windows get
// a thin frame, as under a window manager. TARVELIO_TEST_QPA names another platform (xcb, to
// run a test under a real window manager).
int main(int argc, char** argv) {
    const QString config = QDir::temp().filePath(
        QStringLiteral("tarvelio-offscreen-%1.json").arg(QCoreApplication::applicationPid()));
    const QByteArray platform = qgetenv("TARVELIO_TEST_QPA");
    if (platform.isEmpty()) {
        QFile file(config);
        if (file.open(QIODevice::WriteOnly))
            file.write(R"({"screens": [{"name": "Ekran", "x": 0, "y": 0, "width": 1920,
                "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        file.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    } else {
        qputenv("QT_QPA_PLATFORM", platform);
    }
    QStandardPaths::setTestModeEnabled(true);
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    QApplication app(argc, argv);
    QFile::remove(config);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
