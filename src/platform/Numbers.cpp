#include "platform/Numbers.h"

#include <cmath>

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
    bool converted = false;
    const double value = NumberLocale().toDouble(text.trimmed(), &converted);
    // "nan" and "inf" are no amounts of money.
    const bool finite = converted && std::isfinite(value);
    if (ok)
        *ok = finite;
    return finite ? value : 0;
}

} // namespace platform
