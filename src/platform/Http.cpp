/*
 * Runs asynchronous GET requests on a per-thread QNetworkAccessManager and hands each outcome to a
 * callback as an HttpReply. HttpGetAsync ties every reply to a whole-request timer, a size limit,
 * an abort when the context is destroyed, and a finished handler that classifies the result.
 * HttpCall shares a cancellation flag with that handler, so cancel() both aborts the transfer and
 * stops the callback.
 */
#include "platform/Http.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>
#include <atomic>

namespace platform {
namespace {
// Atomic because any thread may read it while starting a request as another thread sets it.
std::atomic<int> httpTimeout{20000};

// The calling thread's network client. The main thread's lives as long as the application;
// a worker thread's is deleted when that thread finishes.
QNetworkAccessManager* ThreadManager() {
    // thread_local gives each thread its own manager, because a QNetworkAccessManager must be used
    // from the thread it lives in.
    thread_local QNetworkAccessManager* manager = nullptr;
    if (manager)
        return manager;
    manager = new QNetworkAccessManager(); // NOLINT: owned below
    QThread* thread = QThread::currentThread();
    // Clears the cached pointer when the manager dies, so a later call on this thread creates a
    // new one instead of using a dangling pointer.
    QObject::connect(manager, &QObject::destroyed, [] { manager = nullptr; });
    if (auto* app = QCoreApplication::instance(); app && app->thread() == thread) {
        manager->setParent(app);
    } else {
        // A worker's manager has no parent and is deleted directly when the thread finishes, since
        // deleteLater would need that thread's event loop.
        QNetworkAccessManager* owned = manager;
        QObject::connect(
            thread, &QThread::finished, owned, [owned] { delete owned; }, Qt::DirectConnection);
    }
    return manager;
}
} // namespace

void setDefaultHttpTimeout(int timeoutMs) {
    // Zero or a negative value restores 20000 rather than turning the time-out off.
    httpTimeout = timeoutMs > 0 ? timeoutMs : 20000;
}
int defaultHttpTimeout() {
    return httpTimeout;
}

QString decodeByCharset(const QByteArray& body, const QByteArray& contentType) {
    QByteArray charset;
    const int at = contentType.toLower().indexOf("charset=");
    if (at >= 0) {
        // The offset found in the lowercased copy is valid in the original, because ASCII
        // lowercasing keeps the length. For example, 'text/html; Charset="ISO-8859-2"; x=1' is cut
        // at ';', and dropping the quotes leaves ISO-8859-2.
        charset = contentType.mid(at + 8).trimmed();
        const int end = charset.indexOf(';');
        if (end >= 0)
            charset.truncate(end);
        charset = charset.trimmed();
        if (charset.startsWith('"') && charset.endsWith('"') && charset.size() >= 2)
            charset = charset.mid(1, charset.size() - 2);
    }
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}

void HttpCall::cancel() {
    if (FCancelled)
        *FCancelled = true;
    if (FReply && FReply->isRunning())
        FReply->abort();
}

bool HttpCall::running() const {
    // A finished or cancelled call counts as not running, and so does a deleted reply, which nulls
    // the QPointer.
    return FReply && !(FCancelled && *FCancelled) && !FReply->isFinished();
}

HttpCall HttpGetAsync(const QUrl& url, QObject* context, std::function<void(const HttpReply&)> done,
                      const HttpOptions& options) {
    const int timeoutMs = options.timeoutMs > 0 ? options.timeoutMs : httpTimeout.load();
    const qint64 maxBytes = options.maxBytes > 0 ? options.maxBytes : (qint64(1) << 40);

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(timeoutMs);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("BrenvoTarvelio/5.8"));
    if (!options.accept.isEmpty())
        request.setRawHeader("Accept", options.accept);

    QNetworkReply* reply = ThreadManager()->get(request);
    HttpCall call;
    call.FReply = reply;
    // The finished handler and every copy of the HttpCall share this flag, so cancel() on any copy
    // silences the callback.
    call.FCancelled = std::make_shared<bool>(false);

    // What the reply learns while it runs; owned by the reply's handlers.
    struct Progress {
        QByteArray body;
        bool timedOut = false;
        bool tooLarge = false;
    };
    auto progress = std::make_shared<Progress>();

    // The whole request has one deadline, so a server that drips its answer cannot hold it.
    auto* guard = new QTimer(reply);
    // Parented to the reply, so the timer dies with it and cannot fire afterwards.
    guard->setSingleShot(true);
    QObject::connect(guard, &QTimer::timeout, reply, [reply, progress] {
        progress->timedOut = true;
        if (reply->isRunning())
            reply->abort();
    });
    guard->start(timeoutMs);

    auto overLimit = [reply, progress, maxBytes](qint64 size) {
        if (size <= maxBytes)
            return false;
        progress->tooLarge = true;
        if (reply->isRunning())
            reply->abort();
        return true;
    };
    // A declared Content-Length over the limit aborts the request before any body is read; for
    // example, 10 MB fails against the default 8 MiB limit.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, overLimit] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            overLimit(length.toLongLong());
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, progress, overLimit] {
        if (progress->tooLarge)
            return;
        // The size is checked before appending, so the kept body never exceeds maxBytes, and once
        // tooLarge is set all further data is ignored.
        if (!overLimit(progress->body.size() + reply->bytesAvailable()))
            progress->body += reply->readAll();
    });

    // A context that goes away takes its request with it.
    QObject::connect(context, &QObject::destroyed, reply, [reply] {
        if (reply->isRunning())
            reply->abort();
    });
    const std::shared_ptr<bool> cancelled = call.FCancelled;
    // With context as the receiver, Qt drops this connection when context is destroyed, so done
    // never runs; the flag check covers cancel().
    QObject::connect(
        reply, &QNetworkReply::finished, context,
        [reply, progress, cancelled, done = std::move(done)] {
            if (*cancelled)
                return;
            HttpReply result;
            if (!progress->tooLarge)
                progress->body += reply->readAll();
            result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // An oversize abort also reports OperationCanceledError, so tooLarge must be tested
            // first; after that, the guard timer's abort reads as a time-out.
            if (progress->tooLarge) {
                result.error = QStringLiteral("Odpowiedź serwera jest zbyt duża.");
            } else if (progress->timedOut ||
                       reply->error() == QNetworkReply::OperationCanceledError ||
                       reply->error() == QNetworkReply::TimeoutError) {
                result.error =
                    QStringLiteral("Przekroczono czas oczekiwania na odpowiedź serwera.");
            } else if (reply->error() != QNetworkReply::NoError) {
                result.error = reply->errorString();
            } else if (result.status < 200 || result.status >= 300) {
                result.error = QStringLiteral("HTTP %1").arg(result.status);
            } else {
                result.ok = true;
            }
            // Body and text are filled only on success, so a failed reply carries an empty body.
            if (result.ok) {
                result.body = std::move(progress->body);
                result.text = decodeByCharset(
                    result.body, reply->header(QNetworkRequest::ContentTypeHeader).toByteArray());
            }
            done(result);
        });
    // deleteLater defers the deletion to the event loop, so the reply stays valid while the
    // handler above runs.
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    return call;
}

} // namespace platform
