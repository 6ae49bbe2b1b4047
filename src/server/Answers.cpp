/*
 * Builds the plain-text answers of the market server from a QuoteSource at a given Moment. Each
 * answer is a run of values, each ended by '\n'. Prices travel as hundredths and are written with
 * a comma as the decimal sign, times of day as hh:mm:ss, and "-" where no value exists. The list
 * answers are empty for an invalid moment and give a fixed number of lines per instrument. The
 * period and archive answers give one block per bar, and instruments without a bar that day are
 * left out.
 */
#include "server/Answers.h"

#include "server/Instruments.h"

#include <cmath>
#include <cstdlib>

namespace market {
namespace {

constexpr char Dash[] = "-";

// The newline follows every value, the last one included.
void Line(QByteArray& out, QByteArrayView value) {
    out += value;
    out += '\n';
}

QByteArray Date(QDate day) {
    return day.toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
}

// The order is open, low, high, close, then volume, so low comes before high.
void BarLines(QByteArray& out, const Bar& bar) {
    Line(out, Decimal(bar.open));
    Line(out, Decimal(bar.low));
    Line(out, Decimal(bar.high));
    Line(out, Decimal(bar.close));
    Line(out, QByteArray::number(bar.volume));
}

} // namespace

// The sign is written apart from the magnitude, and the fraction always has two digits: 1234 gives
// "12,34", -5 gives "-0,05", and 100 gives "1,00".
QByteArray Decimal(qint64 hundredths) {
    QByteArray text;
    if (hundredths < 0)
        text += '-';
    const quint64 magnitude = quint64(hundredths < 0 ? -hundredths : hundredths);
    text += QByteArray::number(magnitude / 100);
    text += ',';
    const quint64 cents = magnitude % 100;
    text += char('0' + cents / 10);
    text += char('0' + cents % 10);
    return text;
}

// Seconds since midnight: 3725 gives "01:02:05". The hours are taken modulo 100, so the result is
// always eight characters.
QByteArray TimeOfDay(int second) {
    char text[9];
    const int h = second / 3600 % 100;
    const int m = second / 60 % 60;
    const int s = second % 60;
    text[0] = char('0' + h / 10);
    text[1] = char('0' + h % 10);
    text[2] = ':';
    text[3] = char('0' + m / 10);
    text[4] = char('0' + m % 10);
    text[5] = ':';
    text[6] = char('0' + s / 10);
    text[7] = char('0' + s % 10);
    text[8] = '\0';
    return QByteArray(text, 8);
}

QByteArray ChangePercent(qint64 value, qint64 reference) {
    if (reference == 0)
        return Decimal(0);
    // The result is in hundredths of a percent: value 10500 against reference 10000 gives
    // 500*10000/10000 = 500, which is "5,00". llround rounds halves away from zero.
    return Decimal(std::llround(double(value - reference) * 10000.0 / double(reference)));
}

// Each company takes exactly 21 lines, traded or not: 5 fixed lines, 6 quotes or 6 dashes, volume,
// turnover, and 8 empty lines. A reader can therefore count lines per company.
QByteArray CompanyListAnswer(const QuoteSource& market, int list, const Moment& moment) {
    QByteArray out;
    if (!moment.valid())
        return out;
    const auto& companies = market.companyList(list);
    out.reserve(qsizetype(companies.size()) * 120);
    for (const int c : companies) {
        const CompanyQuote q = market.companyQuote(c, moment);
        Line(out, market.companyName(c));
        Line(out, market.companyTicker(c));
        // A company counts as traded only when it has at least one trade; only then are its time
        // and session prices written.
        const bool traded = q.trades > 0;
        Line(out, traded ? TimeOfDay(q.lastTime) : QByteArray(Dash));
        Line(out, Decimal(q.theoreticalOpen));
        Line(out, Decimal(q.reference));
        if (traded) {
            Line(out, Decimal(q.open));
            Line(out, Decimal(q.low));
            Line(out, Decimal(q.high));
            Line(out, Decimal(q.last));
            Line(out, ChangePercent(q.last, q.reference));
            Line(out, QByteArray::number(q.lastVolume));
        } else {
            for (int k = 0; k < 6; ++k)
                Line(out, Dash);
        }
        Line(out, QByteArray::number(q.volume));
        Line(out, Decimal(q.turnover));
        out += QByteArray(8, '\n'); // the holding columns
    }
    return out;
}

// Each index takes 11 lines: name, time or dash, theoretical value, value, change, opened percent,
// turnover, and 4 empty lines.
QByteArray IndexListAnswer(const QuoteSource& market, const Moment& moment) {
    QByteArray out;
    if (!moment.valid())
        return out;
    for (int i = 0; i < market.indexCount(); ++i) {
        const IndexQuote q = market.indexQuote(i, moment);
        Line(out, market.indexName(i));
        Line(out, q.published ? TimeOfDay(q.lastTime) : QByteArray(Dash));
        Line(out, Decimal(q.theoretical));
        Line(out, Decimal(q.value));
        Line(out, ChangePercent(q.value, q.reference));
        Line(out, Decimal(q.openedPercent));
        Line(out, Decimal(q.turnover));
        out += QByteArray(4, '\n'); // the holding columns
    }
    return out;
}

QByteArray LastPricesAnswer(const QuoteSource& market, const Moment& moment) {
    QByteArray out;
    if (!moment.valid())
        return out;
    // Two lines per company: its name, then its last price, or "-" when it has no trades.
    for (const int c : market.companyList(AllCompaniesList)) {
        const CompanyQuote q = market.companyQuote(c, moment);
        Line(out, market.companyName(c));
        Line(out, q.trades > 0 ? Decimal(q.last) : QByteArray(Dash));
    }
    return out;
}

QByteArray PeriodAnswer(const QuoteSource& market, Instrument instrument, QDate from, QDate to,
                        const Moment& moment) {
    QByteArray out;
    // Each bar gives 6 lines: the date as yyyy-MM-dd, then the bar's five lines.
    for (const Bar& bar : market.bars(instrument, from, to, moment)) {
        Line(out, Date(bar.day));
        BarLines(out, bar);
    }
    return out;
}

QByteArray IntradayAnswer(const QuoteSource& market, Instrument instrument, const Moment& moment) {
    QByteArray out;
    const std::vector<Tick> ticks = market.ticks(instrument, moment);
    out.reserve(qsizetype(ticks.size()) * 18);
    // Ticks are written in the reverse of the order market.ticks returns. Each tick is "hh:mm:ss
    // value \n", with a space before the newline. The reserve of 18 bytes per tick is only a size
    // estimate.
    for (auto tick = ticks.rbegin(); tick != ticks.rend(); ++tick) {
        out += TimeOfDay(tick->time);
        out += ' ';
        out += Decimal(tick->value);
        out += " \n";
    }
    return out;
}

QByteArray ArchiveSharesAnswer(const QuoteSource& market, QDate day, const Moment& moment) {
    QByteArray out;
    for (const int c : market.companyList(AllCompaniesList)) {
        // The first Instrument field is false for a company, as opposed to true for the indices
        // below. Companies without a bar on the day are omitted, so the count of 6-line blocks
        // varies.
        const auto bar = market.bar(Instrument{false, c}, day, moment);
        if (!bar)
            continue;
        Line(out, market.companyName(c));
        BarLines(out, *bar);
    }
    return out;
}

QByteArray ArchiveIndicesAnswer(const QuoteSource& market, QDate day, const Moment& moment) {
    QByteArray out;
    for (int i = 0; i < market.indexCount(); ++i) {
        // Indices without a bar on the day are skipped, just as companies are above.
        const auto bar = market.bar(Instrument{true, i}, day, moment);
        if (!bar)
            continue;
        Line(out, market.indexName(i));
        BarLines(out, *bar);
    }
    return out;
}

} // namespace market
