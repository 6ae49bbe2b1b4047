/*
 * Converts the fixed-size records of the record files between raw byte arrays and the TRecord and
 * TWallet structs, field by field at the offsets declared in the header. Strings go through
 * readString and writeString as a length byte plus Windows-1250 bytes, and numbers are read and
 * written little-endian. decode and encode are the only entry points that walk a whole record; the
 * small helpers each handle one field.
 */
#include "data/Records.h"

#include "platform/Cp1250.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace records {

// The 255-byte cut matches the largest length a single length byte can hold.
QByteArray S2SS(const QString& value) {
    return platform::toCp1250(value).left(255);
}

QString readString(const char* raw, Field field) {
    // The stored length byte is clamped to the field's room, so a corrupt length cannot read past
    // the field; for Name (size 21) a length byte of 200 reads only 20 characters.
    const int length = std::min<int>(static_cast<unsigned char>(raw[field.offset]), field.size - 1);
    return platform::fromCp1250(QByteArrayView(raw + field.offset + 1, length));
}

void writeString(char* raw, Field field, const QString& value) {
    // Cutting to field.size - 1 leaves room for the length byte; the memset then zeroes the whole
    // field so bytes after a shorter string never keep old contents.
    const QByteArray bytes = S2SS(value).left(field.size - 1);
    std::memset(raw + field.offset, 0, field.size);
    raw[field.offset] = static_cast<char>(bytes.size());
    std::memcpy(raw + field.offset + 1, bytes.constData(), bytes.size());
}

double readDouble(const char* raw, int offset) {
    return qFromLittleEndian<double>(raw + offset);
}
void writeDouble(char* raw, int offset, double value) {
    qToLittleEndian(value, raw + offset);
}
qint32 readInt(const char* raw, int offset) {
    return qFromLittleEndian<qint32>(raw + offset);
}
void writeInt(char* raw, int offset, qint32 value) {
    qToLittleEndian(value, raw + offset);
}

TRecord decode(const RawRecord& raw) {
    const char* p = raw.data();
    TRecord r;
    r.ID = readString(p, ID);
    r.CONSTRAINT = readString(p, CONSTRAINT);
    r.Name = readString(p, Name);
    r.Index = readString(p, Index);
    r.Wallet = readString(p, Wallet);
    r.DateTime = readString(p, DateTime);
    r.Price = readDouble(p, Price);
    r.NumberOf = readInt(p, NumberOf);
    r.Investment = readDouble(p, Investment);
    r.Tax = readDouble(p, Tax);
    return r;
}

// Only the declared fields are written, so the bytes between DateTime's end (178) and Price (184)
// keep whatever `raw` already held.
void encode(RawRecord& raw, const TRecord& r) {
    char* p = raw.data();
    writeString(p, ID, r.ID);
    writeString(p, CONSTRAINT, r.CONSTRAINT);
    writeString(p, Name, r.Name);
    writeString(p, Index, r.Index);
    writeString(p, Wallet, r.Wallet);
    writeString(p, DateTime, r.DateTime);
    writeDouble(p, Price, r.Price);
    writeInt(p, NumberOf, r.NumberOf);
    writeDouble(p, Investment, r.Investment);
    writeDouble(p, Tax, r.Tax);
}

TWallet decode(const RawWallet& raw) {
    TWallet w;
    w.Name = readString(raw.data(), WalletName);
    w.Start = readDouble(raw.data(), WalletStart);
    w.Capital = readDouble(raw.data(), WalletCapital);
    return w;
}

void encode(RawWallet& raw, const TWallet& w) {
    writeString(raw.data(), WalletName, w.Name);
    writeDouble(raw.data(), WalletStart, w.Start);
    writeDouble(raw.data(), WalletCapital, w.Capital);
}

} // namespace records
