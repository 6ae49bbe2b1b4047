#pragma once

#include "server/Instruments.h"
#include "server/Source.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// The simulated market: every price, trade and index value is computed on demand from the seed,
// so answers about any day agree with each other and the server starts at once.
namespace market {

class Market final : public QuoteSource {
public:
    explicit Market(std::uint64_t seed);
    ~Market();
    Market(const Market&) = delete;
    Market& operator=(const Market&) = delete;

    std::uint64_t seed() const;

    SourceKind kind() const override { return SourceKind::Simulation; }
    Moment momentAt(const QDateTime& now) const override { return MomentAt(now); }

    int companyCount() const override;
    const CompanyInfo& company(int number) const;
    const QByteArray& companyName(int number) const override; // Windows-1250
    QByteArrayView companyTicker(int number) const override;
    int indexCount() const override;
    const IndexInfo& index(int number) const;
    QByteArrayView indexName(int number) const override;
    const std::vector<int>& constituents(int index) const;

    const std::vector<int>& companyList(int listNumber) const override;
    std::optional<Instrument> find(QStringView name) const override;

    // The model's close of a company on any trading weekday.
    qint64 close(int company, QDate day) const;

    CompanyQuote companyQuote(int company, const Moment& moment) const override;
    IndexQuote indexQuote(int index, const Moment& moment) const override;
    std::optional<Bar> bar(Instrument instrument, QDate day, const Moment& moment) const override;
    std::vector<Bar> bars(Instrument instrument, QDate from, QDate to,
                          const Moment& moment) const override;
    std::vector<Tick> ticks(Instrument instrument, const Moment& moment) const override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace market
