#pragma once

#include "server/Market.h"
#include "server/MarketStore.h"
#include "server/Source.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

// The live source: delayed quotes of the server's companies and indices from Stooq's quote CSV,
// all instruments in one call, at most once a minute in a session (once in half an hour outside
// it) however often the program asks. Charts and the archive come from the market store; days
// the store lacks before a period chart are fetched once from the history CSV and kept there.
// When Stooq fails (quota, no data, no network, garbage) the last good values stay and one
// line says so in the log.
namespace market {

struct StooqOptions {
    QString host = QStringLiteral("https://stooq.pl");
    QString key;          // the API key; never written to the log
    int timeoutMs = 8000; // of one call, whole
    int sessionCacheSeconds = 60;
    int closedCacheSeconds = 30 * 60;
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    std::function<void(const QString&)> log;
};

class StooqSource final : public QuoteSource {
public:
    StooqSource(MarketStore& store, StooqOptions options);
    ~StooqSource() override;

    SourceKind kind() const override { return SourceKind::Stooq; }
    // Refreshes the quotes when they are older than the cache time.
    Moment momentAt(const QDateTime& now) const override;

    int companyCount() const override;
    const QByteArray& companyName(int number) const override;
    QByteArrayView companyTicker(int number) const override;
    int indexCount() const override;
    QByteArrayView indexName(int number) const override;
    const std::vector<int>& companyList(int listNumber) const override;
    std::optional<Instrument> find(QStringView name) const override;

    CompanyQuote companyQuote(int company, const Moment& moment) const override;
    IndexQuote indexQuote(int index, const Moment& moment) const override;
    std::optional<Bar> bar(Instrument instrument, QDate day, const Moment& moment) const override;
    std::vector<Bar> bars(Instrument instrument, QDate from, QDate to,
                          const Moment& moment) const override;
    std::vector<Tick> ticks(Instrument instrument, const Moment& moment) const override;

    // Calls made to Stooq so far.
    int calls() const;

    // Stooq's symbol of a server index: "WIG-BANKI" -> "wig_banki".
    static QByteArray IndexSymbol(QByteArrayView name);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace market
