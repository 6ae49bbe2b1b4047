#include "platform/Cp1250.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace platform {

QByteArray toCp1250(const QString& text) {
    QStringEncoder encoder("windows-1250");
    QByteArray bytes = encoder.encode(text);
    // Characters the code page lacks come out as SUB (0x1A); Windows writes '?' for them.
    if (!text.contains(QChar(0x1A)))
        bytes.replace('\x1A', '?');
    return bytes;
}

QString fromCp1250(QByteArrayView bytes) {
    QStringDecoder decoder("windows-1250");
    return decoder.decode(bytes);
}

} // namespace platform
