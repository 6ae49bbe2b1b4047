/*
 * Runs a small HTTP endpoint on the loopback address for tests. Each accepted socket collects
 * bytes in its own buffer until a blank line ends the request head. The request line is then
 * recorded and the head goes to the responder exactly once. A null reply keeps the socket open and
 * silent; any other reply is written and the connection is closed. EnvScope sets a variable and
 * puts back its earlier state when destroyed.
 */
#include "LocalHttp.h"

#include <QTcpSocket>

LocalHttp::LocalHttp(Responder responder) : FResponder(std::move(responder)) {
    // No port is given, so the system picks a free one; address() reads it back through
    // serverPort().
    FServer.listen(QHostAddress::LocalHost);
    connect(&FServer, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = FServer.nextPendingConnection()) {
            socket->setParent(&FServer); // lives as long as the endpoint
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                QByteArray& buffer = FBuffers[socket];
                buffer += socket->readAll();
                const qsizetype end = buffer.indexOf("\r\n\r\n");
                // Partial heads just accumulate; once answered, later bytes on the same socket are
                // buffered but never answered again.
                if (end < 0 || FAnswered.contains(socket))
                    return;
                FAnswered.insert(socket);
                const QByteArray head = buffer.left(end);
                requests.push_back(head.left(head.indexOf("\r\n")));
                const QByteArray reply = FResponder(head);
                if (reply.isNull())
                    return; // silent
                socket->write(reply);
                // Matches the "Connection: close" header that Answer writes.
                socket->disconnectFromHost();
            });
        }
    });
}

QString LocalHttp::address() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(FServer.serverPort());
}

QByteArray LocalHttp::Answer(const QByteArray& body, int status, const QByteArray& contentType) {
    // The reason phrase is always "X". Answer("", 500) gives a 500 status with "Content-Length: 0"
    // and no body.
    return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

EnvScope::EnvScope(const char* name, const QString& value)
    : FName(name), FOld(qgetenv(name)), FHad(qEnvironmentVariableIsSet(name)) {
    qputenv(name, value.toUtf8());
}

EnvScope::~EnvScope() {
    if (FHad)
        qputenv(FName, FOld);
    else
        qunsetenv(FName);
}
