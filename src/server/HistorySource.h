#pragma once

#include "server/MarketStore.h"
#include "server/Source.h"

#include <QDateTime>
#include <QHash>
#include <map>
#include <memory>
#include <optional>

// The history source: every answer comes from the market store. Period charts and the archive
// read the daily bars; the lists and the intraday chart replay one session, following its
// 5-minute bars when they were imported and otherwise a fixed path from the open through the
// low and high to the close. The reference price is the previous session's close.
namespace market {

// A replay of one session: the session clock starts at startSecond of the day when the wall
// clock shows origin and runs speed times as fast as it.
struct Replay {
    QDate day;
    int startSecond = 9 * 3600;
    double speed = 1;
    QDateTime origin;
};

class HistorySource final : public QuoteSource {
public:
    // Without a replay the store's last day is served as a closed session. Nothing (and a
    // reason) when the store holds no bar of the day.
    static std::unique_ptr<HistorySource>
    create(const MarketStore& store, const std::optional<Replay>& replay, QString* error);
    ~HistorySource() override;

    SourceKind kind() const override { return SourceKind::History; }
    QDate sessionDay() const override;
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

    // One moment of a session's path: the last price and what the session made up to it.
    struct Step {
        int time = 0;
        qint64 price = 0;
        qint64 volume = 0; // of this step
        qint64 cumVolume = 0;
        qint64 cumTurnover = 0;
        qint64 low = 0;
        qint64 high = 0;
    };
    // The path of a session: its 5-minute bars (then the day's bar at the close), or without
    // them open -> low -> high -> close on a rising day, open -> high -> low -> close otherwise.
    static std::vector<Step> SessionPath(const Bar& day, const std::vector<IntradayBar>& bars);

private:
    HistorySource(const MarketStore& store);
    struct Item;
    const Item& item(Instrument instrument) const;

    const MarketStore& FStore;
    std::optional<Replay> FReplay;
    QDate FDay;
    std::vector<Item> FCompanies;
    std::vector<Item> FIndices;
    std::map<int, std::vector<int>> FLists;
    QHash<QString, Instrument> FNames;
};

} // namespace market
