/*
 * Each function starts an asynchronous request with a local QObject as its context and a lambda
 * that stores the answer, then processes events until the answer is stored or 60 seconds pass.
 */
#include "SyncFetch.h"

#include <QObject>
#include <QTest>
#include <optional>

namespace testfetch {

platform::HttpReply HttpGet(const QUrl& url, int timeoutMs) {
    QObject context;
    std::optional<platform::HttpReply> result;
    platform::HttpOptions options;
    options.timeoutMs = timeoutMs;
    platform::HttpGetAsync(
        url, &context, [&](const platform::HttpReply& reply) { result = reply; }, options);
    (void)QTest::qWaitFor([&] { return result.has_value(); }, 60000);
    // With no answer in time, a default-constructed reply is returned.
    return result.value_or(platform::HttpReply{});
}

QString Get(const QString& url) {
    QObject context;
    std::optional<feed::FetchResult> result;
    feed::GetAsync(url, &context, [&](const feed::FetchResult& r) { result = r; });
    (void)QTest::qWaitFor([&] { return result.has_value(); }, 60000);
    // A timeout throws "no answer"; a failed fetch throws the error text it carries.
    if (!result || !result->ok)
        throw feed::FetchError(result ? result->error.toStdString() : "no answer");
    return result->text;
}

QString GetDataP2P(int index) {
    return Get(feed::QuoteUrl(feed::CompanyListQuery(index)));
}

QString GetData1P2P() {
    return Get(feed::QuoteUrl(feed::IndexListQuery()));
}

} // namespace testfetch
