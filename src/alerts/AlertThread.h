#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>

// The fetch of one alert check on a thread of its own: the last prices of every company
// (company list index -2), normalised into pairs of lines (name, price). It runs its own event
// loop and its own network client; it shares nothing with the user-interface thread but the
// values given at construction, and hands the answer over by a queued signal.
class TAlertWatek : public QThread {
    Q_OBJECT
public:
    // url: the request without the cache-buster; separator: the user's decimal separator.
    TAlertWatek(QString url, QChar separator, QObject* parent = nullptr);
    ~TAlertWatek() override;

    // Ends the fetch from any thread: the loop quits and the request is cancelled; no signal
    // follows. Returns at once; wait() for the thread to end.
    void cancel();

    // The last-prices request of the check: "version=7&index=-2" on the quote server.
    static QString LastPricesUrl();

signals:
    // Emitted on the worker thread; connect with a queued connection.
    void fetched(const QStringList& pairs);
    void failed(const QString& error);

protected:
    void run() override;

private:
    const QString FUrl;
    const QChar FSeparator;
    std::atomic<bool> FCancelled{false};
};
