#include "app/FormMain.h"
#include "app/UiPlatform.h"
#include "chart/ChartCommand.h"
#include "history/Performance.h"
#include "history/Pit38.h"
#include "platform/Folders.h"
#include "platform/SingleInstance.h"
#include "platform/Ui.h"
#include "state/ProgramState.h"
#include "state/Version.h"
#include "ui/Pictures.h"
#include "updater/Switch.h"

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

QString CommandLineHelp() {
    return QStringLiteral(
        "Użycie: tarvelio [opcja]\n"
        "Brenvo Tarvelio – nauka inwestowania na Giełdzie Papierów Wartościowych w Warszawie\n"
        "za wirtualne pieniądze.\n\n"
        "Opcje:\n"
        "  -h, --help     wyświetla tę pomoc i kończy pracę\n"
        "  --version      wyświetla wersję programu i kończy pracę\n"
        "  --pit38 [ROK]  wypisuje roczne rozliczenie PIT-38 (symulacja)\n"
        "  --wyniki [OD [DO]]\n"
        "                 wypisuje wyniki portfeli na tle WIG20 (daty RRRR-MM-DD)\n"
        "  --eksport-wykresu NAZWA OD DO [WSKAZNIKI]\n"
        "                 wypisuje sesje spółki lub indeksu ze wskaźnikami\n"
        "                 (np. sma15,ema45,bb20,rsi14,macd,stoch)\n\n"
        "Zmienne środowiskowe:\n"
        "  TARVELIO_QUOTE_HOST   adres serwera notowań (np. http://127.0.0.1:8710)\n"
        "  TARVELIO_WEB_HOST     adres strony programu i stron pomocy\n"
        "  TARVELIO_UPDATE_HOST  adres serwera aktualizacji\n"
        "  TARVELIO_NBP_HOST     adres serwera kursów walut NBP\n"
        "  TARVELIO_DATA_DIR     folder plików z portfelami i transakcjami\n"
        "  TARVELIO_PROFILE_DIR  folder pliku ustawień tarvset.ini\n\n"
        "Lokalny serwer notowań uruchamia polecenie tarvelio-serwer.\n");
}

// The message for the first argument the program does not take; empty when all are known.
QString UnknownArgument(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i)
        return QStringLiteral("tarvelio: nieznana opcja „%1”. Pomoc: tarvelio --help")
            .arg(arguments.at(i));
    return {};
}

void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}
} // namespace

int main(int argc, char** argv) {
    std::signal(SIGXFSZ, SIG_IGN); // a file size limit fails the write instead of killing us
    // Before anything else: an update killed in the middle of its switch is finished, so that
    // this run and the next are one whole version.
    if (const QString error = updater::RecoverAtStart(updater::ExecutableFolder());
        !error.isEmpty())
        std::fprintf(stderr, "tarvelio: %s\n", qPrintable(error));
    // "--version" and "--help" answer before any window, also without a display (the updater
    // reads the version so).
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s\n", qPrintable(GetVersion()));
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(qPrintable(CommandLineHelp()), stdout);
            return 0;
        }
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

    // "--wyniki [OD [DO]]" prints how every portfolio did against WIG20, asking the quote server
    // for the closes it needs; the record files are only read.
    if (argc >= 2 && std::strcmp(argv[1], "--wyniki") == 0) {
        QCoreApplication app(argc, argv);
        QTextStream out(stdout);
        QTextStream err(stderr);
        performance::CommandLineReport report(platform::ProgramDir(),
                                              QCoreApplication::arguments().mid(2), out, err);
        QObject::connect(&report, &performance::CommandLineReport::done, &app,
                         [](int code) { QCoreApplication::exit(code); });
        if (const std::optional<int> code = report.start())
            return *code;
        return app.exec();
    }

    // "--eksport-wykresu NAZWA OD DO [WSKAZNIKI]" prints a period's sessions with indicators
    // from the quote server and ends; nothing is written and no window opens.
    if (argc >= 2 && std::strcmp(argv[1], "--eksport-wykresu") == 0) {
        QCoreApplication app(argc, argv);
        QTextStream out(stdout);
        QTextStream err(stderr);
        if (const std::optional<int> code =
                chart::StartExportChart(QCoreApplication::arguments().mid(2), out, err, &app,
                                        [](int exitCode) { QCoreApplication::exit(exitCode); }))
            return *code;
        return app.exec();
    }

    QApplication app(argc, argv);
    // Qt has taken its own options (-platform, -style, ...); whatever is left is not ours.
    if (const QString unknown = UnknownArgument(QCoreApplication::arguments());
        !unknown.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(unknown));
        return 2;
    }
    // No application display name: Qt would append it to every window title, and the titles
    // are the windows' own captions.
    QApplication::setApplicationName(QStringLiteral("Brenvo Tarvelio"));
    // The desktop entry the windows belong to (taskbar icon and grouping).
    QGuiApplication::setDesktopFileName(QStringLiteral("brenvo-tarvelio"));
    QApplication::setOrganizationName(QStringLiteral("Brenvo"));
    QApplication::setWindowIcon(QIcon(pictures::ProgramPicture(64)));

    // Qt's own dialogs (Tak/Nie, file and print dialogs) in Polish.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Polish), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    InstallUiPlatform();

    // One running copy per data folder: two copies would each write their own tables over the
    // other's. A second start brings the running window to the front instead.
    platform::SingleInstance instance(platform::ProgramDir());
    if (!instance.acquire()) {
        instance.wakeOther();
        platform::MessageBox(QStringLiteral("Program Brenvo Tarvelio jest już uruchomiony."));
        return 0;
    }

    ProgramState state;
    TFormMain form(state);
    QObject::connect(&instance, &platform::SingleInstance::woken, &form, [&form] {
        form.showNormal();
        form.raise();
        form.activateWindow();
    });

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
        // No one is there to answer a box now: what the end has to tell (a settings file that
        // could not be saved) goes to standard error, and the program ends at once.
        platform::setMessageResponder(platform::MessageToStandardError);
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
