#include "alerts/AlertThread.h"

#include "alerts/AlertRules.h"
#include "feed/Feed.h"

TAlertWatek::TAlertWatek(QString url, QChar separator, QObject* parent)
    : QThread(parent), FUrl(std::move(url)), FSeparator(separator) {
    setObjectName(QStringLiteral("TAlertWatek"));
}

TAlertWatek::~TAlertWatek() {
    cancel();
    wait();
}

QString TAlertWatek::LastPricesUrl() {
    return feed::QuoteUrl(feed::CompanyListQuery(-2));
}

void TAlertWatek::cancel() {
    FCancelled = true;
    quit(); // also when the loop has not started yet: exec() then returns at once
}

void TAlertWatek::run() {
    if (FCancelled)
        return;
    // The request's context lives on this thread; the thread's network client goes with it.
    QObject context;
    platform::HttpCall call =
        feed::GetAsync(FUrl, &context, [this](const feed::FetchResult& result) {
            if (!FCancelled) {
                if (result.ok)
                    emit fetched(alerts::LastPrices(result.text, FSeparator));
                else
                    emit failed(result.error);
            }
            quit();
        });
    if (!FCancelled)
        exec();
    call.cancel();
}
