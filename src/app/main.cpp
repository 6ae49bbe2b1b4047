#include "app/FormMain.h"
#include "app/UiPlatform.h"
#include "history/Pit38.h"
#include "platform/Folders.h"
#include "state/ProgramState.h"
#include "state/Version.h"
#include "ui/Pictures.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>
#include <QTranslator>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}
} // namespace

int main(int argc, char** argv) {
    std::signal(SIGXFSZ, SIG_IGN); // a file size limit fails the write instead of killing us
    // "--version" prints the version and ends before any window (the updater reads it so).
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s\n", qPrintable(GetVersion()));
        return 0;
    }

    // "--pit38 [ROK]" prints the yearly tax summary of the record files and ends; nothing is
    // written and no window opens.
    if (argc >= 2 && std::strcmp(argv[1], "--pit38") == 0) {
        QCoreApplication app(argc, argv);
        QTextStream out(stdout);
        QTextStream err(stderr);
        return pit38::PrintSummary(platform::ProgramDir(), QCoreApplication::arguments().mid(2),
                                   out, err);
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brenvo Tarvelio"));
    QApplication::setApplicationDisplayName(QStringLiteral("Brenvo Tarvelio"));
    QApplication::setOrganizationName(QStringLiteral("Brenvo"));
    QApplication::setWindowIcon(QIcon(pictures::ProgramPicture(64)));

    // Qt's own dialogs (Tak/Nie, file and print dialogs) in Polish.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Polish), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    InstallUiPlatform();

    ProgramState state;
    TFormMain form(state);

    // SIGTERM and SIGINT end the program as a normal close, also during a modal dialog and
    // during the start-up (whose first refresh may show a message).
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) == 0) {
        std::signal(SIGTERM, onSignal);
        std::signal(SIGINT, onSignal);
    }
    bool terminated = false;
    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&] {
        char byte = 0;
        [[maybe_unused]] const auto got = ::read(signalPipe[0], &byte, 1);
        terminated = true;
        form.FormDestroy();
        QCoreApplication::exit(0);
    });

    form.FormCreate(true);
    if (terminated)
        return 0; // ended before the main loop started
    form.show();
    // For the start-up benchmark: the moment the main view with its quotes is first painted.
    const QString probe = qEnvironmentVariable("TARVELIO_STARTUP_PROBE");
    if (!probe.isEmpty()) {
        auto written = std::make_shared<bool>(false);
        QObject::connect(&form, &TFormMain::refreshed, &form, [&form, probe, written] {
            if (*written)
                return;
            *written = true;
            form.repaint();
            QFile file(probe);
            if (file.open(QIODevice::WriteOnly))
                file.write(QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + '\n');
        });
    }
    return app.exec();
}
