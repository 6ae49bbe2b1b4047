/*
 * Finds and reads one NBP table A. Download fetches the bank's directory text, picks the file line
 * for the day (or the newest one before it), then fetches and parses that XML file through
 * ReadTable. The two requests are chained, and each replaces FCall, so Cancel, the destructor or a
 * new download stops whichever request is pending. The rates namespace turns a current and a
 * previous TNBP into list rows, sort keys, a caption and day checks for the window.
 */
#include "rates/NBP.h"

#include "feed/Feed.h"
#include "platform/Clock.h"
#include "platform/Hosts.h"
#include "platform/Numbers.h"

#include <QLocale>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cmath>
#include <memory>

namespace {

constexpr qsizetype MaxText = 200; // a name, code or rate longer than this is no table

// A rate written with "." or "," as the decimal separator, whatever the user's locale.
std::optional<double> ReadRate(QString text) {
    // Only digits with an optional fraction pass: "4,1234" becomes "4.1234" and is read as 4.1234,
    // while "-1", "1e3" and "+2" fail the pattern. "0,0000" passes the pattern but fails the
    // positive check.
    text = text.trimmed();
    if (text.isEmpty() || text.size() > 32)
        return std::nullopt;
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    static const QRegularExpression number(QStringLiteral("^\\d+(\\.\\d+)?$"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    // The C locale reads "." the same way whatever the user's locale, because the text was already
    // normalised to ".".
    const double value = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(value) || value <= 0)
        return std::nullopt;
    return value;
}

// A unit: a whole number from 1 to TNBP::MaxUnit.
std::optional<int> ReadUnit(const QString& text) {
    bool ok = false;
    // For example, " 100 " gives 100; "0", "1.5" and 1000001 are refused.
    const int unit = text.trimmed().toInt(&ok);
    if (!ok || unit < 1 || unit > TNBP::MaxUnit)
        return std::nullopt;
    return unit;
}

} // namespace

TNBP::~TNBP() {
    // Cancelling here keeps the request callbacks, which capture this, from running on a destroyed
    // object.
    FCall.cancel();
}

QDate TNBP::AdjustDay(QDate day, const QDateTime& now) {
    // The weekend step runs first, so the 11:00 rule only changes a weekday that is today. A
    // Monday before 11:00 therefore becomes a Sunday.
    if (day.dayOfWeek() == Qt::Saturday)
        day = day.addDays(-1);
    else if (day.dayOfWeek() == Qt::Sunday)
        day = day.addDays(-2);
    if (day == now.date() && now.time() < QTime(11, 0))
        day = day.addDays(-1);
    return day;
}

QString TNBP::DateKey(QDate day) {
    // Each part is zero-padded to two digits; month 3 gives "03", and a year ending in 09 gives
    // "09".
    return QStringLiteral("%1%2%3")
        .arg(day.year() % 100, 2, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

std::optional<QString> TNBP::TableName(const QString& directory, QDate day) {
    if (!day.isValid())
        return std::nullopt;
    // The directory names the files of every table kind (a, b, c, h) one per line; only a
    // table A line of exactly this day counts.
    const QRegularExpression line(QStringLiteral("^\\s*[aA](\\d{3}z%1)\\s*$").arg(DateKey(day)),
                                  QRegularExpression::MultilineOption);
    const auto match = line.match(directory);
    if (!match.hasMatch())
        return std::nullopt;
    // When several lines match, the first one in the directory wins.
    return match.captured(1);
}

std::optional<QString> TNBP::TableBefore(const QString& directory, QDate day, QDate* found) {
    constexpr int Lookback = 31; // the longest break between tables is a few days
    // Counting starts at one day back, so the day itself is never its own previous table.
    // Saturdays and Sundays (dayOfWeek 6 and 7) are skipped, and the first hit is the newest
    // table.
    for (int back = 1; back <= Lookback; ++back) {
        const QDate earlier = day.addDays(-back);
        if (earlier.dayOfWeek() > 5)
            continue;
        if (auto name = TableName(directory, earlier)) {
            if (found)
                *found = earlier;
            return name;
        }
    }
    return std::nullopt;
}

QString TNBP::DirectoryUrl() {
    return platform::NbpHost() + QStringLiteral("/Kursy/xml/dir.txt");
}

QString TNBP::TableUrl(const QString& name) {
    return platform::NbpHost() + QStringLiteral("/Kursy/xml/a") + name + QStringLiteral(".xml");
}

void TNBP::Clear() {
    FWaluta.clear();
    FNumerTabeli.clear();
}

bool TNBP::ReadTable(const QByteArray& xml) {
    // Results are collected in locals and stored only at the very end. Because Clear runs first,
    // any failure leaves the object empty.
    Clear();
    std::vector<TWaluta> currencies;
    QString number;
    QXmlStreamReader reader(xml);
    const auto fail = [this](const QString& why) {
        FError = why;
        return false;
    };
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        // Only the first table number counts; later ones are ignored.
        if (reader.name() == QLatin1String("numer_tabeli")) {
            if (number.isEmpty())
                number = reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        } else if (reader.name() == QLatin1String("pozycja")) {
            TWaluta currency;
            bool hasName = false;
            bool hasCode = false;
            std::optional<double> rate;
            // readElementText consumes each child's end tag, so the loop moves to the next
            // sibling. Unknown children are read, checked against MaxText, and dropped.
            while (reader.readNextStartElement()) {
                const auto name = reader.name();
                const QString text =
                    reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                if (text.size() > MaxText)
                    return fail(QStringLiteral("za długi tekst w tabeli"));
                if (name == QLatin1String("nazwa_waluty")) {
                    currency.Nazwa = text;
                    hasName = true;
                } else if (name == QLatin1String("kod_waluty")) {
                    currency.Identyfikator = text;
                    hasCode = true;
                } else if (name == QLatin1String("kurs_sredni")) {
                    rate = ReadRate(text);
                    if (!rate)
                        return fail(QStringLiteral("niepoprawny kurs: ") + text);
                } else if (name == QLatin1String("przelicznik")) {
                    const auto unit = ReadUnit(text);
                    if (!unit)
                        return fail(QStringLiteral("niepoprawny przelicznik: ") + text);
                    currency.Przelicznik = *unit;
                }
            }
            // An XML error inside a position leaves the loop, and the check after it reports the
            // error.
            if (reader.hasError())
                break;
            // The name may be empty but the code may not. With no unit element, Przelicznik stays
            // 1.
            if (!hasName || !hasCode || !rate || currency.Identyfikator.isEmpty())
                return fail(QStringLiteral("niepełna pozycja tabeli"));
            currency.Kurs = *rate;
            // The check comes before the push, so MaxCurrencies positions are kept and one more
            // fails.
            if (int(currencies.size()) >= MaxCurrencies)
                return fail(QStringLiteral("za dużo walut w tabeli"));
            currencies.push_back(std::move(currency));
        }
    }
    if (reader.hasError())
        return fail(reader.errorString());
    if (number.isEmpty() || number.size() > MaxText)
        return fail(QStringLiteral("brak numeru tabeli"));
    if (currencies.empty())
        return fail(QStringLiteral("tabela bez walut"));
    FWaluta = std::move(currencies);
    FNumerTabeli = number;
    FError.clear();
    return true;
}

void TNBP::Cancel() {
    FCall.cancel();
}

void TNBP::PobierzKursy(QDate day, QObject* context, std::function<void(bool)> done) {
    // Only the current table adjusts the day; PobierzPoprzednie searches strictly before the day
    // it is given.
    Download(AdjustDay(day, platform::Now()), false, context, std::move(done));
}

void TNBP::PobierzPoprzednie(QDate day, QObject* context, std::function<void(bool)> done) {
    Download(day, true, context, std::move(done));
}

void TNBP::Download(QDate day, bool before, QObject* context, std::function<void(bool)> done) {
    // Cancelling and clearing first means a reply to an older request never fills this one. FData
    // holds the requested day even if the download fails.
    FCall.cancel();
    Clear();
    FData = day;
    // wanted keeps the requested day by value, because TableBefore writes the found day into
    // FData.
    const QDate wanted = FData;
    // Both nested callbacks share this one shared callback; only one of them calls it, once per
    // download.
    auto finish = std::make_shared<std::function<void(bool)>>(std::move(done));
    platform::HttpOptions directoryOptions;
    directoryOptions.maxBytes = MaxDirectoryBytes;
    FCall = platform::HttpGetAsync(
        QUrl(DirectoryUrl()), context,
        [this, wanted, before, context, finish](const platform::HttpReply& directory) {
            if (!directory.ok) {
                FError = directory.error;
                (*finish)(false);
                return;
            }
            // The directory body is read as Latin-1.
            const QString text = QString::fromLatin1(directory.body);
            const auto name = before ? TableBefore(text, wanted, &FData) : TableName(text, wanted);
            if (!name) {
                FError = QStringLiteral("brak tabeli z dnia ") + DateKey(wanted);
                (*finish)(false);
                return;
            }
            platform::HttpOptions tableOptions;
            tableOptions.maxBytes = MaxTableBytes;
            // FCall now holds the table request, so a cancel during the second step stops that
            // request.
            FCall = platform::HttpGetAsync(
                QUrl(TableUrl(*name)), context,
                [this, finish](const platform::HttpReply& table) {
                    if (!table.ok) {
                        FError = table.error;
                        (*finish)(false);
                        return;
                    }
                    (*finish)(ReadTable(table.body));
                },
                tableOptions);
        },
        directoryOptions);
}

double TNBP::Kurs(const QString& identyfikator) const {
    // This matches the code or the full name, first hit only. Because ReadTable keeps only
    // positive rates, -1 can only mean not found, and the second Kurs returns false only in that
    // case.
    for (const TWaluta& w : FWaluta)
        if (w.Identyfikator == identyfikator || w.Nazwa == identyfikator)
            return w.Kurs;
    return -1;
}

bool TNBP::Kurs(const QString& identyfikator, double& kurs) const {
    kurs = Kurs(identyfikator);
    return kurs > 0;
}

std::optional<TWaluta> TNBP::Find(const QString& identyfikator) const {
    for (const TWaluta& w : FWaluta)
        if (w.Identyfikator == identyfikator)
            return w;
    return std::nullopt;
}

namespace rates {

QStringList ColumnCaptions() {
    return {QStringLiteral("Nazwa waluty"), QStringLiteral("Identyfikator"),
            QStringLiteral("Kurs średni [zł]"), QStringLiteral("Zmiana [%]")};
}

std::optional<double> Change(double rate, double previous) {
    // The negated test also refuses NaN. For example, rate 4.20 against previous 4.00 gives
    // 4.20*100/4.00-100 = 5.
    if (!(previous > 0))
        return std::nullopt;
    const double change = rate * 100 / previous - 100;
    if (!std::isfinite(change))
        return std::nullopt;
    return change;
}

QList<TListRow> MakeRows(const TNBP& current, const TNBP& previous) {
    QList<TListRow> rows;
    rows.reserve(current.Ilosc());
    for (int i = 0; i < current.Ilosc(); ++i) {
        const TWaluta w = current.Waluta(i);
        TListRow row;
        row.Cells = {w.Nazwa.toUpper(), CodeCell(w.Identyfikator, w.Przelicznik),
                     platform::FormatFixed(w.Kurs, 4)};
        // Paired by code: a table that gained or lost a currency still compares like with like;
        // per unit, so a currency whose unit changed between the tables compares its price.
        const auto before = previous.Find(w.Identyfikator);
        const auto change =
            before ? Change(w.KursJednostki(), before->KursJednostki()) : std::nullopt;
        if (change) {
            // The value is rounded to hundredths before the sign is chosen. For example, -0.004
            // gives round(-0.4)/100 = -0, which equals 0, so it is shown as "0,00" with ImageSame.
            double shown = std::round(*change * 100) / 100;
            if (shown == 0)
                shown = 0; // no "-0,00"
            row.Cells.push_back(platform::FormatFixed(shown, 2));
            row.ImageIndex = shown < 0 ? ImageDown : shown > 0 ? ImageUp : ImageSame;
        } else {
            row.Cells.push_back(QStringLiteral("-"));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

QString CodeCell(const QString& code, int unit) {
    return unit == 1 ? code : QString::number(unit) + QLatin1Char(' ') + code;
}

// A cell that feed::ToFloat cannot read, such as the "-" of the change column, gives none.
std::optional<double> SortNumber(const TListRow& row, int column) {
    double value = 0;
    try {
        value = feed::ToFloat(row.Cell(column));
    } catch (const feed::NumberError&) {
        return std::nullopt;
    }
    if (column != CRate)
        return value;
    // The unit is the number before the code; a code alone is one unit.
    const QString code = row.Cell(CCode);
    const qsizetype space = code.indexOf(QLatin1Char(' '));
    // For example, code "100 HUF" with rate 123.4567 sorts by 1.234567. A code with no space, or
    // starting with a space, keeps the rate as is.
    if (space > 0) {
        bool ok = false;
        const int unit = code.left(space).toInt(&ok);
        if (ok && unit >= 1)
            return value / unit;
    }
    return value;
}

QString Caption(const QString& number, QDate day) {
    return QStringLiteral("Kursy walut NBP - tabela kursowa NBP numer : ") + number +
           QStringLiteral(" z dnia ") + QLocale().toString(day, QLocale::ShortFormat);
}

DayCheck CheckDay(QDate day, QDate today) {
    // An invalid date is reported as Future, with the same message as a day after today.
    if (!day.isValid() || day > today)
        return DayCheck::Future;
    if (day.dayOfWeek() == Qt::Saturday)
        return DayCheck::Saturday;
    if (day.dayOfWeek() == Qt::Sunday)
        return DayCheck::Sunday;
    return DayCheck::Ok;
}

QString DayMessage(DayCheck check) {
    switch (check) {
    case DayCheck::Future:
        return QStringLiteral("Notowania NBP mogą dotyczyć dnia maksymalnie z dzisiejszą datą.");
    case DayCheck::Saturday:
        return QStringLiteral("Wybrany dzień to sobota, a w soboty NBP nie publikuje kursów "
                              "walut. Wybierz inny dzień tygodnia.");
    case DayCheck::Sunday:
        return QStringLiteral("Wybrany dzień to niedziela, a w niedziele NBP nie publikuje "
                              "kursów walut. Wybierz inny dzień tygodnia.");
    case DayCheck::Ok:
        break;
    }
    // For Ok there is no message, so an empty text is returned.
    return {};
}

} // namespace rates
