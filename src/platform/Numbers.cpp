/*
 * Converts numbers, amounts and stored dates between text and values in the user's locale. Every
 * parse and format goes through NumberLocale, so formatted numbers carry no group separators and
 * parsed text may contain none. Grouping by non-breaking spaces is added afterwards: by
 * FormatAmount for numbers and by GroupAmountText for list text. ShowCell chains that grouping
 * with date display for list cells.
 */
#include "platform/Numbers.h"

#include <QDate>
#include <QTime>
#include <cmath>

namespace platform {

QLocale NumberLocale() {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

QChar DetectSeparator() {
    bool ok = false;
    // With group separators rejected, "12,34" converts only where ',' is the decimal mark.
    NumberLocale().toDouble(QStringLiteral("12,34"), &ok);
    return ok ? QLatin1Char(',') : QLatin1Char('.');
}

QString FormatFixed(double value, int decimals) {
    return NumberLocale().toString(value, 'f', decimals);
}

QString FormatAmount(double value) {
    QString text = FormatFixed(value, 2);
    if (!std::isfinite(value))
        return text;
    // Example: "-1234567,89" has size 11, digits 8 and first 1; spaces go in at 5 and then 2,
    // giving "-1 234 567,89". Inserting right to left keeps the lower positions valid.
    const qsizetype digits = text.size() - 3; // before the decimal mark
    const qsizetype first = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    for (qsizetype at = digits - 3; at > first; at -= 3)
        text.insert(at, QChar(0x00A0));
    return text;
}

QString GroupAmountText(const QString& text) {
    // Digits, one decimal mark, two decimals: an amount; anything else stays as it is.
    const qsizetype n = text.size();
    const qsizetype first = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    // At least one digit must come before the mark: "1,23" passes, ",23" and "-,23" do not.
    if (n - first < 4 || (text[n - 3] != QLatin1Char(',') && text[n - 3] != QLatin1Char('.')))
        return text;
    for (qsizetype i = first; i < n; ++i)
        if (i != n - 3 && !text[i].isDigit())
            return text;
    QString grouped = text;
    for (qsizetype at = n - 6; at > first; at -= 3)
        grouped.insert(at, QChar(0x00A0));
    return grouped;
}

QString ShowDate(const QDate& date) {
    return QLocale().toString(date, QLocale::ShortFormat);
}

QString ShowStoredDate(const QString& text) {
    if (text.size() != 10 && text.size() != 19)
        return text;
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return text;
    if (text.size() == 10)
        return ShowDate(date);
    // The time part is checked before it is kept; text.mid(10) then carries the space and the time
    // unchanged after the formatted date.
    if (text[10] != QLatin1Char(' ') ||
        !QTime::fromString(text.mid(11), QStringLiteral("hh:mm:ss")).isValid())
        return text;
    return ShowDate(date) + text.mid(10);
}

QString ShowCell(const QString& text) {
    return ShowStoredDate(GroupAmountText(text));
}

QString FormatZloty(double value) {
    return FormatAmount(value) + QStringLiteral(" zł");
}

double ParseNumber(const QString& text, bool* ok) {
    bool converted = false;
    const double value = NumberLocale().toDouble(text.trimmed(), &converted);
    // "nan" and "inf" are no amounts of money.
    const bool finite = converted && std::isfinite(value);
    if (ok)
        *ok = finite;
    // A failed or non-finite conversion returns 0, with *ok false when ok is given.
    return finite ? value : 0;
}

} // namespace platform
