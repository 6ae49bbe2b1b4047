#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace testing_support {

// Starts tarvelio-serwer on a free loopback port with a fixed market moment and seed, points
// TARVELIO_QUOTE_HOST and TARVELIO_WEB_HOST at it, and stops it on destruction (restoring the
// variables). The binary comes from TARVELIO_SERVER_BIN, else from the build folder above the
// test program.
class MarketServer {
public:
    explicit MarketServer(const QString& clock = QStringLiteral("2024-03-15 12:00:00"),
                          quint64 seed = 7, const QStringList& extraArguments = {});
    ~MarketServer();
    MarketServer(const MarketServer&) = delete;
    MarketServer& operator=(const MarketServer&) = delete;

    bool started() const { return !FAddress.isEmpty(); }
    QString address() const { return FAddress; } // "http://127.0.0.1:PORT"
    int port() const;
    QProcess& process() { return FProcess; }

    static QString binaryPath();

private:
    QProcess FProcess;
    QString FAddress;
    QByteArray FOldQuoteHost;
    QByteArray FOldWebHost;
    bool FHadQuoteHost = false;
    bool FHadWebHost = false;
};

} // namespace testing_support
