/*
 * Checks a chosen archive day, builds the quote server query and window captions for it, and turns
 * the server's answer of one value per line into rows of the shares or indices list. The answer
 * first goes through Normalise. MakeRows then reads its lines in groups of six. Each group gets a
 * change cell computed by Change, written by FormatChange and pictured by ChangeImage. Both the
 * text and the picture are based on the same two decimals, so they agree. Nothing here keeps state
 * between calls.
 */
#include "archive/Archive.h"

#include "feed/Quotes.h"
#include "platform/Numbers.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace archive {

DayCheck CheckDay(QDate day, QDate today) {
    // An invalid day counts as not past, and so does today itself, so only yesterday and earlier
    // reach the weekday checks.
    if (!day.isValid() || day >= today)
        return DayCheck::NotPast;
    if (day.dayOfWeek() == Qt::Saturday)
        return DayCheck::Saturday;
    if (day.dayOfWeek() == Qt::Sunday)
        return DayCheck::Sunday;
    return DayCheck::Ok;
}

QString DayMessage(DayCheck check) {
    switch (check) {
    case DayCheck::NotPast:
        return QStringLiteral(
            "Notowania archiwalne mogą dotyczyć dnia maksymalnie z wczorajszą datą.");
    case DayCheck::Saturday:
        return QStringLiteral("Wybrany dzień to sobota, a w soboty nie odbywają się sesje "
                              "giełdowe. Wybierz inny dzień tygodnia.");
    case DayCheck::Sunday:
        return QStringLiteral("Wybrany dzień to niedziela, a w niedziele nie odbywają się sesje "
                              "giełdowe. Wybierz inny dzień tygodnia.");
    case DayCheck::Ok:
        break;
    }
    return {};
}

QString Query(int kind, QDate day) {
    const QString date = QStringLiteral("date=") + day.toString(QStringLiteral("yyyy-MM-dd"));
    // The indices list puts its flag in front of the date; shares send the date alone.
    return kind == Indices ? QStringLiteral("indeksy=1&") + date : date;
}

QString Caption(int kind, QDate day) {
    return (kind == Indices ? QStringLiteral("Notowania archiwalne indeksów na dzień ")
                            : QStringLiteral("Notowania archiwalne akcji na dzień ")) +
           QLocale().toString(day, QLocale::ShortFormat);
}

QStringList ColumnCaptions(int kind) {
    if (kind == Indices)
        return {QStringLiteral("Nazwa"),        QStringLiteral("Wart. otw."),
                QStringLiteral("Wart. min."),   QStringLiteral("Wart. maks."),
                QStringLiteral("Wart. ost."),   QStringLiteral("Zmiana %"),
                QStringLiteral("Wol.obr.skum.")};
    return {QStringLiteral("Nazwa"),        QStringLiteral("Kurs otw."),
            QStringLiteral("Kurs min."),    QStringLiteral("Kurs maks."),
            QStringLiteral("Kurs ost."),    QStringLiteral("Zmiana %"),
            QStringLiteral("Wol.obr.skum.")};
}

QStringList Normalise(const QString& answer, QChar separator) {
    QString text = answer;
    // Every dot becomes a comma first. With the "." separator the second pass then turns all
    // commas, original or not, into dots. With any other separator the commas stay, so "12.5"
    // shows as "12,5".
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    if (separator == QLatin1Char('.'))
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineBreak);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the break after the last line, or an empty answer
    return lines;
}

bool IsListedIndex(const QString& line) {
    return line == QLatin1String("WIG20") || line == QLatin1String("WIG30") ||
           line == QLatin1String("mWIG40") || line == QLatin1String("sWIG80") ||
           line == QLatin1String("WIG");
}

double Change(const QString& open, const QString& last) {
    bool openOk = false;
    bool lastOk = false;
    const double o = platform::ParseNumber(open, &openOk);
    const double l = platform::ParseNumber(last, &lastOk);
    // Prices no market has (a last price under one grosz, beyond the sane bound) change nothing.
    if (!openOk || !lastOk || !feed::IsTradablePrice(l) || !std::isfinite(o) ||
        std::fabs(o) > feed::MaxPrice)
        return 0;
    // The change is taken relative to the last price: open 50 and last 40 give 100 - 5000 / 40 =
    // -25; open 40 and last 50 give 100 - 80 = 20.
    const double change = 100 - o * 100 / l;
    return std::isfinite(change) ? change : 0;
}

QString FormatChange(double change) {
    // The value is rounded to hundredths first. A change of -0.004 becomes -0.0, which compares
    // equal to 0 and is replaced by a plain zero below.
    double shown = std::round(change * 100) / 100;
    if (shown == 0)
        shown = 0; // no "-0,00"
    return platform::FormatFixed(shown, 2);
}

int ChangeImage(double change) {
    // This uses the same hundredths as FormatChange, so a change of 0.004 shows "0,00" with the
    // unchanged picture, not the rising one.
    const double shown = std::round(change * 100);
    return shown < 0 ? ImageDown : shown > 0 ? ImageUp : ImageSame;
}

Rows MakeRows(const QStringList& data, int kind) {
    Rows result;
    qsizetype i = 0;
    while (i < data.size()) {
        // Lines that are not a listed index are passed one at a time, so an unknown line at the
        // end leaves the rows complete.
        if (kind == Indices && !IsListedIndex(data[i])) {
            ++i;
            continue;
        }
        if (i + GroupLines > data.size() || result.rows.size() >= feed::MaxQuoteRecords) {
            result.complete = false;
            break;
        }
        // A name no market gives (empty, over-long, control characters: a line break inside
        // it) starts no row; reading resumes at the next line.
        if (!feed::IsCleanName(data[i])) {
            ++i;
            continue;
        }
        TListRow row;
        row.Cells = data.mid(i, GroupLines);
        for (QString& cell : row.Cells)
            cell.truncate(feed::MaxCellLength);
        // Cells 1 and 4 are open and last. The change goes in at 5, which gives the seven columns
        // name, open, low, high, last, change, volume.
        const double change = Change(row.Cells[1], row.Cells[4]);
        row.Cells.insert(5, FormatChange(change));
        row.ImageIndex = ChangeImage(change);
        result.rows.push_back(std::move(row));
        i += GroupLines;
    }
    return result;
}

} // namespace archive
