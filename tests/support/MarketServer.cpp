/*
 * Runs a market server child process for tests and points the program's quote and web host
 * variables at it for the object's lifetime. The constructor finds the binary, starts it on port 0
 * and reads the address it prints on its first output line; only a valid loopback address is kept
 * and written to both variables. If any step fails, the address stays empty, started() is false
 * and the variables are not changed. The destructor stops the process and puts each variable back
 * as it was, unset or with its old value.
 */
#include "MarketServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace testing_support {

QString MarketServer::binaryPath() {
    const QString fromEnvironment = qEnvironmentVariable("TARVELIO_SERVER_BIN");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    QDir folder(QCoreApplication::applicationDirPath());
    // Looks in the test program's folder and up to three folders above it, stopping early at the
    // top of the file system.
    for (int up = 0; up < 4; ++up) {
        const QString candidate = folder.filePath(QStringLiteral("tarvelio-serwer"));
        if (QFileInfo(candidate).isExecutable())
            return candidate;
        if (!folder.cdUp())
            break;
    }
    return {};
}

MarketServer::MarketServer(const QString& clock, quint64 seed, const QStringList& extraArguments)
    : FOldQuoteHost(qgetenv("TARVELIO_QUOTE_HOST")), FOldWebHost(qgetenv("TARVELIO_WEB_HOST")),
      FHadQuoteHost(qEnvironmentVariableIsSet("TARVELIO_QUOTE_HOST")),
      FHadWebHost(qEnvironmentVariableIsSet("TARVELIO_WEB_HOST")) {
    const QString binary = binaryPath();
    if (binary.isEmpty())
        return;
    QStringList arguments{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--seed"),
                          QString::number(seed)};
    if (!clock.isEmpty())
        arguments << QStringLiteral("--clock") << clock;
    arguments << extraArguments;
    FProcess.setProcessChannelMode(QProcess::SeparateChannels);
    FProcess.start(binary, arguments);
    if (!FProcess.waitForStarted(5000))
        return;
    // The first line of the output is the base address.
    QByteArray line;
    // Output may arrive in pieces, so reads accumulate until a newline appears or five seconds
    // pass with nothing new.
    while (!line.contains('\n') && FProcess.waitForReadyRead(5000))
        line += FProcess.readAllStandardOutput();
    const QString address = QString::fromLatin1(line.left(line.indexOf('\n')).trimmed());
    // Anything but a loopback address leaves FAddress empty, so no variable is redirected.
    if (!QUrl(address).isValid() || !address.startsWith(QLatin1String("http://127.0.0.1:")))
        return;
    FAddress = address;
    qputenv("TARVELIO_QUOTE_HOST", FAddress.toLatin1());
    qputenv("TARVELIO_WEB_HOST", FAddress.toLatin1());
}

MarketServer::~MarketServer() {
    if (FProcess.state() != QProcess::NotRunning) {
        FProcess.terminate();
        // A polite stop first; a kill only if the process has not ended within five seconds.
        if (!FProcess.waitForFinished(5000)) {
            FProcess.kill();
            FProcess.waitForFinished(5000);
        }
    }
    if (FHadQuoteHost)
        qputenv("TARVELIO_QUOTE_HOST", FOldQuoteHost);
    else
        qunsetenv("TARVELIO_QUOTE_HOST");
    if (FHadWebHost)
        qputenv("TARVELIO_WEB_HOST", FOldWebHost);
    else
        qunsetenv("TARVELIO_WEB_HOST");
}

// An empty address gives -1, as QUrl reports no port.
int MarketServer::port() const {
    return QUrl(FAddress).port();
}

} // namespace testing_support
