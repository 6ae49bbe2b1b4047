#include "platform/Numbers.h"

namespace platform {

QLocale NumberLocale() {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

QChar DetectSeparator() {
    bool ok = false;
    NumberLocale().toDouble(QStringLiteral("12,34"), &ok);
    return ok ? QLatin1Char(',') : QLatin1Char('.');
}

QString FormatFixed(double value, int decimals) {
    return NumberLocale().toString(value, 'f', decimals);
}

double ParseNumber(const QString& text, bool* ok) {
    return NumberLocale().toDouble(text.trimmed(), ok);
}

} // namespace platform
