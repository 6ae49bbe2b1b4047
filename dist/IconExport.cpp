// Draws the program's icon from its SVG into PNG files of the hicolor theme's sizes:
// icon-export <svg> <output folder> <size>...  writes <folder>/<size>x<size>/brenvo-tarvelio.png.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv) {
    // With fewer than three arguments after the program name, the program prints the usage text
    // and exits with code 2.
    if (argc < 4) {
        std::fprintf(stderr, "użycie: icon-export plik.svg folder rozmiar...\n");
        return 2;
    }
    // Setting the offscreen platform before QGuiApplication is created lets the tool run without a
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    if (!svg.isValid()) {
        std::fprintf(stderr, "icon-export: nie można odczytać %s\n", argv[1]);
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        const int size = QByteArray(argv[i]).toInt();
        // A size outside 8..1024, including text that toInt reads as 0, ends the run with code 2.
        // Icons already written stay where they are.
        if (size < 8 || size > 1024)
            return 2;
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // The transparent fill gives the icon a clear background, and svg.render scales the whole
        // drawing to the image.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter);
        painter.end();
        // For example, size 48 writes to <folder>/48x48.
        const QString folder = QString::fromLocal8Bit(argv[2]) + QStringLiteral("/%1x%1").arg(size);
        if (!QDir().mkpath(folder) ||
            !image.save(folder + QStringLiteral("/brenvo-tarvelio.png"))) {
            std::fprintf(stderr, "icon-export: nie można zapisać ikony %d\n", size);
            return 1;
        }
    }
    return 0;
}
