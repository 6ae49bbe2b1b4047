#include "platform/Hosts.h"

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

} // namespace platform
