#pragma once

#include <QString>

namespace platform {

// Base addresses ("http://host:port", no trailing slash) of the outside services. Each is a
// build setting that an environment variable of the same name overrides at run time.
QString QuoteHost();  // TARVELIO_QUOTE_HOST
QString WebHost();    // TARVELIO_WEB_HOST
QString UpdateHost(); // TARVELIO_UPDATE_HOST
QString NbpHost();    // TARVELIO_NBP_HOST

// Whether a base address is a loopback server that no TARVELIO_*_HOST variable names: the
// built-in default, which answers only when the user started tarvelio-serwer by hand.
bool IsUnnamedLocalHost(const QString& address);

} // namespace platform
