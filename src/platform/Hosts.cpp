/*
 * Builds the base addresses of the outside services from environment variables or built-in
 * defaults, each given a scheme and stripped of trailing slashes. It also tells whether a loopback
 * address is one that no variable names.
 */
#include "platform/Hosts.h"

#include <QHostAddress>
#include <QUrl>

namespace platform {
namespace {
QString host(const char* variable, const char* builtIn) {
    QString value = qEnvironmentVariable(variable);
    if (value.isEmpty())
        value = QString::fromUtf8(builtIn);
    if (!value.contains(QLatin1String("://")))
        value.prepend(QLatin1String("http://"));
    while (value.endsWith(QLatin1Char('/')))
        value.chop(1);
    return value;
}
} // namespace

QString QuoteHost() {
    return host("TARVELIO_QUOTE_HOST", TARVELIO_QUOTE_HOST_DEFAULT);
}
QString WebHost() {
    return host("TARVELIO_WEB_HOST", TARVELIO_WEB_HOST_DEFAULT);
}
QString UpdateHost() {
    return host("TARVELIO_UPDATE_HOST", TARVELIO_UPDATE_HOST_DEFAULT);
}
QString NbpHost() {
    return host("TARVELIO_NBP_HOST", TARVELIO_NBP_HOST_DEFAULT);
}

bool IsUnnamedLocalHost(const QString& address) {
    const QString host = QUrl(address).host();
    const bool loopback = host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
                          QHostAddress(host).isLoopback();
    if (!loopback)
        return false;
    // Each variable is normalised the way host() does it; a loopback address counts as named when
    // both its host and its port (80 when none is given) match one of them.
    for (const char* variable : {"TARVELIO_QUOTE_HOST", "TARVELIO_WEB_HOST", "TARVELIO_UPDATE_HOST",
                                 "TARVELIO_NBP_HOST"}) {
        QString named = qEnvironmentVariable(variable);
        if (named.isEmpty())
            continue;
        if (!named.contains(QLatin1String("://")))
            named.prepend(QLatin1String("http://"));
        const QUrl url(named);
        if (url.host() == host && url.port(80) == QUrl(address).port(80))
            return false;
    }
    return true;
}

} // namespace platform
