#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace platform {

struct HttpReply {
    bool ok = false; // a 2xx answer arrived in time
    int status = 0;  // HTTP status, 0 when none arrived
    QByteArray body; // raw answer bytes
    QString text;    // body decoded by its declared character set (UTF-8 when none)
    QString error;   // what went wrong, for the caller's own message
};

// One GET with a fresh client, following redirects. The caller's thread keeps processing its
// events while waiting (windows keep painting); a server that does not answer within the
// time-out ends in a failed reply. Callable from any thread that may run an event loop.
HttpReply HttpGet(const QUrl& url, int timeoutMs = -1);

// Time-out used when HttpGet is given none (milliseconds; default 20000).
void setDefaultHttpTimeout(int timeoutMs);
int defaultHttpTimeout();

// Decodes an answer by the character set named in its Content-Type header
// (windows-1250, iso-8859-2, utf-8, ...); unknown or missing names decode as UTF-8.
QString decodeByCharset(const QByteArray& body, const QByteArray& contentType);

} // namespace platform
