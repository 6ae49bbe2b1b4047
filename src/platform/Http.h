#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class QNetworkReply;
class QObject;

namespace platform {

struct HttpReply {
    bool ok = false; // a 2xx answer arrived in time and within the size limit
    int status = 0;  // HTTP status, 0 when none arrived
    QByteArray body; // raw answer bytes
    QString text;    // body decoded by its declared character set (UTF-8 when none)
    QString error;   // what went wrong, for the caller's own message
};

struct HttpOptions {
    int timeoutMs = -1;                // whole request; <= 0: defaultHttpTimeout()
    qint64 maxBytes = 8 * 1024 * 1024; // a longer answer fails (and stops downloading)
    QByteArray accept;                 // Accept header, when not empty
};

// A running request. cancel() aborts it and its continuation never runs; a default-constructed
// or finished call is not running. Copies refer to the same request.
class HttpCall {
public:
    HttpCall() = default;
    void cancel();
    bool running() const;

private:
    friend HttpCall HttpGetAsync(const QUrl&, QObject*, std::function<void(const HttpReply&)>,
                                 const HttpOptions&);
    QPointer<QNetworkReply> FReply;
    std::shared_ptr<bool> FCancelled;
};

// Starts a GET on the calling thread's own network client (one per thread), following
// redirects. `done` runs later on the same thread with the reply, unless `context` is destroyed
// first or the call is cancelled: then the request is aborted and nothing runs. `context` must
// live in the calling thread, and that thread must run an event loop. Never blocks.
HttpCall HttpGetAsync(const QUrl& url, QObject* context, std::function<void(const HttpReply&)> done,
                      const HttpOptions& options = {});

// Time-out used when a request is given none (milliseconds; default 20000).
void setDefaultHttpTimeout(int timeoutMs);
int defaultHttpTimeout();

// Decodes an answer by the character set named in its Content-Type header
// (windows-1250, iso-8859-2, utf-8, ...); unknown or missing names decode as UTF-8.
QString decodeByCharset(const QByteArray& body, const QByteArray& contentType);

} // namespace platform
