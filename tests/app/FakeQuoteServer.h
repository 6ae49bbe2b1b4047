#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QUrlQuery>
#include <functional>

// A small HTTP server on 127.0.0.1 that answers the quote requests with texts a test sets:
// "version=7&index=n" with companies(n), "version=8&index=-1" with the index list. Runs on the
// thread that created it; the program's requests wait in an event loop, so it answers them.
class FakeQuoteServer : public QObject {
    Q_OBJECT
public:
    FakeQuoteServer();

    QString url() const; // "http://127.0.0.1:port"

    void setCompanies(int index, const QString& answer) { FCompanies[index] = answer; }
    void setIndices(const QString& answer) { FIndices = answer; }
    // Delay of every answer in milliseconds (the program keeps running meanwhile).
    void setDelay(int ms) { FDelay = ms; }
    // Stops listening (requests are refused) or listens again on the same port.
    void setDown(bool down);
    // Quote list requests answer "500" while failing; the source request does not.
    void setFailing(bool failing) { FFailing = failing; }
    // The answer of "zrodlo=1" (where the prices come from); 404 while empty.
    void setSource(const QString& answer) { FSource = answer; }

    // "zrodlo=1" requests received (they are not in `requests`).
    int sourceRequests = 0;

    // The "index" value of every quote request received, in order ("-1" for the index list).
    QStringList requests;

private:
    void answer(QTcpSocket* socket);

    QTcpServer FServer;
    quint16 FPort = 0;
    QHash<int, QString> FCompanies;
    QString FIndices;
    QString FSource;
    int FDelay = 0;
    bool FFailing = false;
};

// Answer texts as the quote server writes them: one value per line, decimal points.
namespace answers {
// A company record: name, short name, last price and change; the other quote cells plausible.
QString Company(const QString& name, const QString& last, const QString& change,
                const QString& shortName = QStringLiteral("ABC"));
// The session's reference (also the opening), lowest and highest prices of a record.
struct Session {
    QString reference, low, high;
};
// A company record with the session's prices given.
QString CompanyInSession(const QString& name, const QString& last, const Session& session,
                         const QString& change = QStringLiteral("0"),
                         const QString& shortName = QStringLiteral("ABC"));
// An index record: name, value, change and turnover.
QString IndexRecord(const QString& name, const QString& value, const QString& change,
                    const QString& turnover = QStringLiteral("1000.50"));
QString Join(const QStringList& records); // every line ended by CR LF
} // namespace answers
