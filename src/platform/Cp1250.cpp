#include "platform/Cp1250.h"

#include <QHash>
#include <QStringDecoder>
#include <array>

namespace platform {
namespace {

// The code page as a table, made once from the system's converter: record files are decoded
// string by string, and opening a converter for each costs far more than the lookup.
struct CodePage {
    std::array<char16_t, 256> toUnicode{};
    QHash<char16_t, char> fromUnicode;

    CodePage() {
        QStringDecoder decoder("windows-1250");
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            const QString ch = decoder.decode(QByteArrayView(&byte, 1));
            toUnicode[b] = ch.size() == 1 ? ch[0].unicode() : char16_t(0xFFFD);
            if (toUnicode[b] != 0xFFFD)
                fromUnicode.insert(toUnicode[b], byte);
        }
    }
};

const CodePage& codePage() {
    static const CodePage page;
    return page;
}

} // namespace

QByteArray toCp1250(const QString& text) {
    const CodePage& page = codePage();
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80) {
            bytes += char(ch.unicode());
            continue;
        }
        // Characters the code page lacks become '?', as Windows writes them.
        const auto at = page.fromUnicode.constFind(ch.unicode());
        bytes += at != page.fromUnicode.cend() ? *at : '?';
    }
    return bytes;
}

QString fromCp1250(QByteArrayView bytes) {
    const CodePage& page = codePage();
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char b : bytes)
        *out++ = QChar(page.toUnicode[static_cast<unsigned char>(b)]);
    return text;
}

} // namespace platform
