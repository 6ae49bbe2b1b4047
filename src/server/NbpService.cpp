/*
 * Simulates the National Bank of Poland's table A files: NbpPage maps a requested file name to the
 * directory listing, a day's XML table or a 404. Rates come from a random walk per currency in log
 * space. The walk lives in one process-wide Tables object that grows forward one table day at a
 * time, so each day is computed once and each rate depends only on the currency's position and the
 * day's index. Table numbers and publication are worked out from the calendar on each call.
 */
#include "server/NbpService.h"

#include "platform/TradingCalendar.h"
#include "server/Random.h"

#include <QRegularExpression>
#include <QStringEncoder>
#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <vector>

namespace market {
namespace {

struct Currency {
    const char* name; // UTF-8, as the bank writes it
    int unit;         // the rate is for this many units
    const char* code;
    double start; // złoty per unit at the start of 2002
};

// The currencies of table A with their names as the bank writes them.
constexpr std::array<Currency, 35> Currencies{{
    {"bat (Tajlandia)", 1, "THB", 0.0930},
    {"dolar amerykański", 1, "USD", 3.9850},
    {"dolar australijski", 1, "AUD", 2.0400},
    {"dolar Hongkongu", 1, "HKD", 0.5110},
    {"dolar kanadyjski", 1, "CAD", 2.5000},
    {"dolar nowozelandzki", 1, "NZD", 1.6600},
    {"dolar singapurski", 1, "SGD", 2.1600},
    {"euro", 1, "EUR", 3.5200},
    {"forint (Węgry)", 100, "HUF", 1.4300},
    {"frank szwajcarski", 1, "CHF", 2.3900},
    {"funt szterling", 1, "GBP", 5.7800},
    {"hrywna (Ukraina)", 1, "UAH", 0.7500},
    {"jen (Japonia)", 100, "JPY", 3.0300},
    {"korona czeska", 1, "CZK", 0.1100},
    {"korona duńska", 1, "DKK", 0.4730},
    {"korona islandzka", 100, "ISK", 3.8800},
    {"korona norweska", 1, "NOK", 0.4420},
    {"korona szwedzka", 1, "SEK", 0.3800},
    {"kuna (Chorwacja)", 1, "HRK", 0.4720},
    {"lej rumuński", 1, "RON", 1.2600},
    {"lew (Bułgaria)", 1, "BGN", 1.8000},
    {"lira turecka", 1, "TRY", 2.7000},
    {"nowy izraelski szekel", 1, "ILS", 0.9000},
    {"peso chilijskie", 100, "CLP", 0.6000},
    {"peso filipińskie", 1, "PHP", 0.0780},
    {"peso meksykańskie", 1, "MXN", 0.4350},
    {"rand (Republika Południowej Afryki)", 1, "ZAR", 0.3300},
    {"real (Brazylia)", 1, "BRL", 1.7000},
    {"ringgit (Malezja)", 1, "MYR", 1.0500},
    {"rubel rosyjski", 1, "RUB", 0.1320},
    {"rupia indonezyjska", 10000, "IDR", 3.8000},
    {"rupia indyjska", 100, "INR", 8.2000},
    {"won południowokoreański", 100, "KRW", 0.3030},
    {"yuan renminbi (Chiny)", 1, "CNY", 0.4810},
    {"SDR (MFW)", 1, "XDR", 5.0100},
}};

// Together with a currency's position in Currencies and the day's index, it keys every hash of the
// walk, so reordering Currencies changes the rates as well as the order of the XML items.
constexpr std::uint64_t Seed = 0x4e4250u; // the walks are the same on every server

// Uniform in [0, 1) from a hash.
double Unit(std::uint64_t h) {
    return double(h >> 11) * (1.0 / 9007199254740992.0);
}

// The working days and every currency's rate on each, computed once as far as asked.
class Tables {
public:
    // Index of the day among the working days; -1 for other days.
    int indexOf(QDate day) {
        if (!IsNbpTableDay(day))
            return -1;
        std::lock_guard lock(FMutex);
        // After extending, day is in the sorted FDays, so lower_bound finds its exact position;
        // the first table day gets 0.
        extendTo(day);
        const auto at = std::lower_bound(FDays.begin(), FDays.end(), day);
        return int(at - FDays.begin());
    }

    // Rate of a currency on the working day of that index, in ten-thousandths.
    qint64 rate(int index, std::size_t currency) {
        // Does not extend the tables: index must come from an earlier indexOf() so the day's rates
        // exist. Rates are stored day by day, with all 35 currencies of a day together, so the day
        // with index 2 starts at entry 70.
        std::lock_guard lock(FMutex);
        return FRates[std::size_t(index) * Currencies.size() + currency];
    }

private:
    void extendTo(QDate day) {
        // Resumes after the last computed day, so days are appended once and in order. The order
        // matters because FLevels carries each walk from one day to the next.
        QDate next = FDays.empty() ? NbpStart() : FDays.back().addDays(1);
        for (; next <= day; next = next.addDays(1)) {
            if (!IsNbpTableDay(next))
                continue;
            // n, the day's index, goes into the hashes, so a day's moves do not depend on when it
            // was first asked for.
            const std::size_t n = FDays.size();
            FDays.push_back(next);
            for (std::size_t c = 0; c < Currencies.size(); ++c) {
                const double base = std::log(Currencies[c].start);
                double& level = FLevels[c];
                if (n == 0) {
                    level = base;
                } else {
                    // A mean-reverting walk: daily moves of about 0.4 %, with rare larger ones.
                    double normal = 0;
                    for (std::uint64_t k = 0; k < 4; ++k)
                        normal += Unit(Hash(Seed, c, n, k));
                    normal = (normal - 2.0) * 1.7320508075688772;
                    const double jump = Unit(Hash(Seed, c, n, 9)) < 0.01 ? 3.0 : 1.0;
                    // The pull term moves level 0.2 % of its distance back toward the starting
                    // rate each day, so rates wander but do not drift away for good. About one day
                    // in a hundred, the jump factor triples the move.
                    level += 0.004 * jump * normal - 0.002 * (level - base);
                }
                const double value = Exp(level);
                // Stored in ten-thousandths and at least 1, so a rate never prints as zero; the
                // first USD day gives 3.9850 × 10000 = 39850.
                FRates.push_back(std::max<qint64>(1, std::llround(value * 10000)));
            }
        }
    }

    std::mutex FMutex;
    std::vector<QDate> FDays;
    std::vector<qint64> FRates;
    std::array<double, Currencies.size()> FLevels{};
};

Tables& TheTables() {
    static Tables tables;
    return tables;
}

// Splits the value by integer division into złoty and four decimals joined by a comma: 39850 gives
// 3,9850 and 500 gives 0,0500.
QByteArray Rate(qint64 tenThousandths) {
    QByteArray text = QByteArray::number(tenThousandths / 10000);
    text += ',';
    text += QByteArray::number(tenThousandths % 10000).rightJustified(4, '0');
    return text;
}

Reply NotFound() {
    Reply reply;
    reply.status = 404;
    reply.contentType = "text/html";
    reply.body = "<html><body><h1>404 Not Found</h1></body></html>";
    return reply;
}

// A table is out once its day is past, or once the clock is at or after NbpPublication seconds
// into the day. At 10:59:59 that is 39599, below 39600, so today's table is not yet published.
bool Published(QDate day, const QDateTime& now) {
    return day < now.date() ||
           (day == now.date() && now.time().msecsSinceStartOfDay() / 1000 >= NbpPublication);
}

} // namespace

QDate NbpStart() {
    return QDate(2002, 1, 2);
}

bool IsPolishHoliday(QDate day) {
    return platform::IsPublicHoliday(day);
}

bool IsNbpTableDay(QDate day) {
    return day.isValid() && day >= NbpStart() && day.dayOfWeek() <= 5 && !IsPolishHoliday(day);
}

int NbpTableNumber(QDate day) {
    if (!IsNbpTableDay(day))
        return 0;
    int number = 0;
    // Counts table days from 1 January up to and including day, so the cost grows with the day's
    // place in the year.
    for (QDate d(day.year(), 1, 1); d <= day; d = d.addDays(1))
        if (IsNbpTableDay(d))
            ++number;
    return number;
}

QByteArray NbpTableName(QDate day) {
    const int number = NbpTableNumber(day);
    if (number == 0)
        return {};
    // For the 5th table day of 2002, on 8 January, this gives 005z020108.
    return QByteArray::number(number).rightJustified(3, '0') + 'z' +
           day.toString(QStringLiteral("yyMMdd")).toLatin1();
}

QByteArray NbpDirectory(const QDateTime& now) {
    QByteArray out;
    int year = 0;
    int number = 0;
    // Walks every calendar day while it is published; days only increase, so the first unpublished
    // day ends the list.
    for (QDate day = NbpStart(); Published(day, now); day = day.addDays(1)) {
        // The year check comes before the table-day check, so the count restarts even when the
        // year's first days have no table.
        if (day.year() != year) {
            year = day.year();
            number = 0;
        }
        if (!IsNbpTableDay(day))
            continue;
        ++number;
        out += 'a';
        out += QByteArray::number(number).rightJustified(3, '0');
        out += 'z';
        out += day.toString(QStringLiteral("yyMMdd")).toLatin1();
        out += "\r\n";
    }
    return out;
}

QByteArray NbpTable(QDate day) {
    const int index = TheTables().indexOf(day);
    if (index < 0)
        return {};
    const QByteArray number = QByteArray::number(NbpTableNumber(day)).rightJustified(3, '0');
    QStringEncoder encoder("ISO-8859-2");
    QByteArray out;
    out += "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>\r\n";
    // uid joins the two-digit year, "a" and the padded number, for example 02a005 for the 5th
    // table of 2002.
    out += "<tabela_kursow typ=\"A\" uid=\"" + day.toString(QStringLiteral("yy")).toLatin1() + "a" +
           number + "\">\r\n";
    out += "   <numer_tabeli>" + number + "/A/NBP/" + QByteArray::number(day.year()) +
           "</numer_tabeli>\r\n";
    out += "   <data_publikacji>" + day.toString(Qt::ISODate).toLatin1() + "</data_publikacji>\r\n";
    for (std::size_t c = 0; c < Currencies.size(); ++c) {
        const Currency& currency = Currencies[c];
        out += "   <pozycja>\r\n";
        out += "      <nazwa_waluty>";
        out += encoder.encode(QString::fromUtf8(currency.name));
        out += "</nazwa_waluty>\r\n";
        out += "      <przelicznik>" + QByteArray::number(currency.unit) + "</przelicznik>\r\n";
        out += "      <kod_waluty>" + QByteArray(currency.code) + "</kod_waluty>\r\n";
        out += "      <kurs_sredni>" + Rate(TheTables().rate(index, c)) + "</kurs_sredni>\r\n";
        out += "   </pozycja>\r\n";
    }
    out += "</tabela_kursow>\r\n";
    return out;
}

Reply NbpPage(const std::string& file, const QDateTime& now) {
    if (file == "dir.txt") {
        Reply reply;
        reply.contentType = "text/plain";
        reply.body = NbpDirectory(now);
        return reply;
    }
    static const QRegularExpression table(
        QStringLiteral("^a(\\d{3})z(\\d{2})(\\d{2})(\\d{2})\\.xml$"));
    if (file.size() > 20)
        return NotFound();
    const auto match = table.match(QString::fromLatin1(file.data(), qsizetype(file.size())));
    if (!match.hasMatch())
        return NotFound();
    // Two-digit years map to 2000–2099. Impossible dates such as month 13 give an invalid QDate,
    // which IsNbpTableDay() rejects.
    const QDate day(2000 + match.captured(2).toInt(), match.captured(3).toInt(),
                    match.captured(4).toInt());
    // The name must match the calendar: a004z020108.xml is refused because 8 January 2002 has
    // table 005. A day not yet published is refused even with the right number.
    if (!IsNbpTableDay(day) || !Published(day, now) ||
        NbpTableNumber(day) != match.captured(1).toInt())
        return NotFound();
    Reply reply;
    reply.contentType = "text/xml";
    reply.body = NbpTable(day);
    return reply;
}

} // namespace market
