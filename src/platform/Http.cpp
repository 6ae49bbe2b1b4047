#include "platform/Http.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>
#include <atomic>

namespace platform {
namespace {
std::atomic<int> httpTimeout{20000};
} // namespace

void setDefaultHttpTimeout(int timeoutMs) {
    httpTimeout = timeoutMs > 0 ? timeoutMs : 20000;
}
int defaultHttpTimeout() {
    return httpTimeout;
}

QString decodeByCharset(const QByteArray& body, const QByteArray& contentType) {
    QByteArray charset;
    const int at = contentType.toLower().indexOf("charset=");
    if (at >= 0) {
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

HttpReply HttpGet(const QUrl& url, int timeoutMs) {
    HttpReply result;
    if (timeoutMs <= 0)
        timeoutMs = httpTimeout;

    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(timeoutMs);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("BrenvoTarvelio/5.8"));

    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    bool timedOut = false;
    QNetworkReply* reply = manager.get(request);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&guard, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    guard.start(timeoutMs);
    if (!reply->isFinished())
        loop.exec();
    guard.stop();

    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    const QByteArray contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    result.text = decodeByCharset(result.body, contentType);
    if (timedOut || reply->error() == QNetworkReply::OperationCanceledError ||
        reply->error() == QNetworkReply::TimeoutError) {
        result.error = QStringLiteral("Przekroczono czas oczekiwania na odpowiedź serwera.");
    } else if (reply->error() != QNetworkReply::NoError) {
        result.error = reply->errorString();
    } else if (result.status < 200 || result.status >= 300) {
        result.error = QStringLiteral("HTTP %1").arg(result.status);
    } else {
        result.ok = true;
    }
    reply->deleteLater();
    return result;
}

} // namespace platform
