#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

// A tiny HTTP endpoint on 127.0.0.1 inside the test: records every request head and answers
// with whatever bytes the test gives (nothing at all, a cut answer, an error status ...).
// It runs on the test's thread; HttpGet's waiting loop serves it.
class LocalHttp : public QObject {
public:
    // Bytes to send for a request head; null: stay silent and keep the connection open.
    using Responder = std::function<QByteArray(const QByteArray& head)>;

    explicit LocalHttp(Responder responder);
    QString address() const;    // "http://127.0.0.1:PORT"
    QList<QByteArray> requests; // the request lines ("GET /... HTTP/1.1")

    // A complete answer with status 200 (or another) and a Content-Length that fits the body.
    static QByteArray Answer(const QByteArray& body, int status = 200,
                             const QByteArray& contentType = "text/plain; charset=windows-1250");

private:
    QTcpServer FServer;
    Responder FResponder;
    QHash<QTcpSocket*, QByteArray> FBuffers;
    QSet<QTcpSocket*> FAnswered;
};

// Sets an environment variable for the lifetime of the object.
class EnvScope {
public:
    EnvScope(const char* name, const QString& value);
    ~EnvScope();
    EnvScope(const EnvScope&) = delete;
    EnvScope& operator=(const EnvScope&) = delete;

private:
    const char* FName;
    QByteArray FOld;
    bool FHad;
};
