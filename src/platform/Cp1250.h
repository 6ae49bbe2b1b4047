#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Windows-1250, the single-byte code page of the record files and of the exports.
// Characters without a place in the code page become '?'.
QByteArray toCp1250(const QString& text);
QString fromCp1250(QByteArrayView bytes);

} // namespace platform
