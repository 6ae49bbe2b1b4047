#include "platform/Cp1250.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace platform {

QByteArray toCp1250(const QString& text) {
    QStringEncoder encoder("windows-1250");
    return encoder.encode(text);
}

QString fromCp1250(QByteArrayView bytes) {
    QStringDecoder decoder("windows-1250");
    return decoder.decode(bytes);
}

} // namespace platform
