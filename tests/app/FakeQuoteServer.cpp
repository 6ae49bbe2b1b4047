/*
 * A local HTTP server on a loopback port answers quote requests from texts set on it, and the
 * answers functions build the line-based records those texts are made of. Each connection gathers
 * bytes until the blank line that ends the headers. The request line's target then picks the
 * reply: 404 for another path or a source query with no source set, the source text, 500 while
 * failing, the indices for version 8, otherwise the company text for the index. Each reply closes
 * the connection and can be delayed by FDelay.
 */
#include "FakeQuoteServer.h"

#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

FakeQuoteServer::FakeQuoteServer() {
    // Port 0 lets the system pick a free port; it is saved so that setDown(false) listens on the
    // same port again and url() stays valid.
    FServer.listen(QHostAddress::LocalHost, 0);
    FPort = FServer.serverPort();
    connect(&FServer, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = FServer.nextPendingConnection()) {
            // Each socket is owned by the server object and deleted once its peer disconnects.
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QString FakeQuoteServer::url() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(FPort);
}

void FakeQuoteServer::setDown(bool down) {
    // Closing stops only new connections; sockets already accepted are still answered.
    if (down)
        FServer.close();
    else if (!FServer.isListening())
        FServer.listen(QHostAddress::LocalHost, FPort);
}

void FakeQuoteServer::answer(QTcpSocket* socket) {
    // Partial reads are kept in a socket property until the blank line arrives; any body after the
    // headers is never read.
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    if (!request.contains("\r\n\r\n"))
        return;
    // The second word of the request line is the target; if it is missing, the path does not match
    // and the answer is 404.
    const QList<QByteArray> parts = request.left(request.indexOf("\r\n")).split(' ');
    const QUrl target(QString::fromLatin1(parts.value(1)));
    const QUrlQuery query(target);
    // A missing index reads as 0, while requests records the raw index text, which is then empty.
    const int index = query.queryItemValue(QStringLiteral("index")).toInt();
    const bool source = query.hasQueryItem(QStringLiteral("zrodlo"));
    if (source)
        ++sourceRequests;
    else
        requests << query.queryItemValue(QStringLiteral("index"));
    QByteArray status = "200 OK";
    QString body;
    if (target.path() != QLatin1String("/notowania/notowania.php") || (source && FSource.isEmpty()))
        status = "404 Not Found";
    else if (source)
        body = FSource;
    else if (FFailing)
        status = "500 Internal Server Error";
    else if (query.queryItemValue(QStringLiteral("version")) == QLatin1String("8"))
        body = FIndices;
    else
        body = FCompanies.value(index);
    const QByteArray bytes = body.toUtf8();
    const QByteArray reply =
        "HTTP/1.1 " + status + "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
        QByteArray::number(bytes.size()) + "\r\nConnection: close\r\n\r\n" + bytes;
    // The timer is tied to the socket, so a delayed send is dropped if the socket is deleted
    // first.
    auto send = [socket, reply] {
        socket->write(reply);
        socket->disconnectFromHost();
    };
    if (FDelay > 0)
        QTimer::singleShot(FDelay, socket, send);
    else
        send();
}

namespace answers {

QString Company(const QString& name, const QString& last, const QString& change,
                const QString& shortName) {
    // The session's prices around a numeric last price, so that it is one a market can have.
    bool number = false;
    const double price = last.toDouble(&number);
    // A numeric last price gives reference, low and high at factors 1, 0.95 and 1.05, with two
    // decimals from 1 upward and four below. For example, "20" gives 20.00, 19.00 and 21.00; any
    // other text gets the fixed defaults.
    const auto around = [&](double factor, const char* otherwise) {
        return number ? QString::number(price * factor, 'f', price >= 1 ? 2 : 4)
                      : QString::fromLatin1(otherwise);
    };
    return CompanyInSession(name, last,
                            {around(1, "10.00"), around(0.95, "9.90"), around(1.05, "11.20")},
                            change, shortName);
}

QString CompanyInSession(const QString& name, const QString& last, const Session& session,
                         const QString& change, const QString& shortName) {
    // Thirteen lines followed by eight empty ones make the 21 lines of a company record, joined
    // without a final line break.
    QStringList lines = {name,
                         shortName,
                         QStringLiteral("16:59:58"),
                         QStringLiteral("-"),
                         session.reference,
                         session.reference,
                         session.low,
                         session.high,
                         last,
                         change,
                         "150",
                         "25000",
                         "255000.00"};
    for (int k = 13; k < 21; ++k)
        lines << QString();
    return lines.join(QStringLiteral("\r\n"));
}

QString IndexRecord(const QString& name, const QString& value, const QString& change,
                    const QString& turnover) {
    // Seven lines followed by four empty ones make an 11-line index record.
    QStringList lines = {name,
                         QStringLiteral("17:15:00"),
                         QStringLiteral("-"),
                         value,
                         change,
                         QStringLiteral("85.10"),
                         turnover};
    for (int k = 7; k < 11; ++k)
        lines << QString();
    return lines.join(QStringLiteral("\r\n"));
}

QString Join(const QStringList& records) {
    // Every line ends with a line break, the last one too.
    return records.isEmpty() ? QString()
                             : records.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

} // namespace answers
