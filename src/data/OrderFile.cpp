/*
 * Converts the orders file between bytes and TOrder lists. The file is a header (Magic, then
 * Version, RecordSize and the record count as little-endian 32-bit values at offsets 4, 8 and 12)
 * followed by count records of RecordSize bytes. WellFormed checks the header and every record
 * before Decode reads any, so Decode returns all orders or none. Encode writes the same layout and
 * turns an empty list into empty bytes, which WellFormed accepts as no orders.
 */
#include "data/OrderFile.h"

#include "data/Records.h"

#include <QtEndian>
#include <cstring>

namespace orderfile {

namespace {

// String fields follow the numbers, which end at offset 88. Transaction ends at 245, where
// recordValid's run of zero bytes begins.
constexpr records::Field Company{88, 21};
constexpr records::Field View{109, 21};
constexpr records::Field Lot{130, 17};
constexpr records::Field Wallet{147, 81};
constexpr records::Field Transaction{228, 17};

constexpr qint64 MaxPriceGrosze = 100'000'000'000LL; // a billion zloty a share
// Bound for the reserved amount at offset 32.
constexpr qint64 MaxAmountGrosze = 1'000'000'000'000'000LL;

template <typename T> T get(const char* p, int offset) {
    return qFromLittleEndian<T>(p + offset);
}
template <typename T> void put(char* p, int offset, T value) {
    qToLittleEndian(value, p + offset);
}

bool inRange(qint64 value, qint64 high) {
    return value >= 0 && value <= high;
}

// A string field holds no more characters than it has room for.
bool fieldFits(const char* p, records::Field field) {
    // The field's first byte is taken as its character count. For Company's 21 bytes, a count of
    // 20 passes and 21 is refused.
    return static_cast<unsigned char>(p[field.offset]) < field.size;
}

bool recordValid(const char* p) {
    const quint8 kind = quint8(p[4]), side = quint8(p[5]), validity = quint8(p[6]),
                 state = quint8(p[7]);
    // decodeRecord casts these bytes straight to the enums, so only these values reach them.
    if (kind < 1 || kind > 4 || side > 1 || validity < 1 || validity > 3 || state > 4)
        return false;
    // The number must be nonzero and shares at least 1. Of the flags word at 12, only bit 0
    // (triggered) may be set.
    if (get<quint32>(p, 0) == 0 || get<qint32>(p, 8) < 1 || (get<quint32>(p, 12) & ~1u) != 0)
        return false;
    // These are limit, trigger, executed, seenLow and seenHigh.
    for (int offset : {16, 24, 64, 72, 80})
        if (!inRange(get<qint64>(p, offset), MaxPriceGrosze))
            return false;
    // placed and closed need only be non-negative. lastDay and walletNumber at 48 and 52 are not
    // checked.
    if (!inRange(get<qint64>(p, 32), MaxAmountGrosze) || get<qint64>(p, 40) < 0 ||
        get<qint64>(p, 56) < 0)
        return false;
    for (records::Field f : {Company, View, Lot, Wallet, Transaction})
        if (!fieldFits(p, f))
            return false;
    // Every byte from 245 to the end must be zero, as encodeRecord's memset leaves it.
    for (int i = 245; i < RecordSize; ++i)
        if (p[i] != 0)
            return false;
    return true;
}

TOrder decodeRecord(const char* p) {
    TOrder o;
    o.number = get<quint32>(p, 0);
    o.kind = Kind(quint8(p[4]));
    o.side = Side(quint8(p[5]));
    o.validity = Validity(quint8(p[6]));
    o.state = State(quint8(p[7]));
    o.shares = get<qint32>(p, 8);
    o.triggered = get<quint32>(p, 12) & 1u;
    o.limit = get<qint64>(p, 16);
    o.trigger = get<qint64>(p, 24);
    o.reserved = get<qint64>(p, 32);
    o.placed = get<qint64>(p, 40);
    o.lastDay = get<qint32>(p, 48);
    o.walletNumber = get<qint32>(p, 52);
    o.closed = get<qint64>(p, 56);
    o.executed = get<qint64>(p, 64);
    o.seenLow = get<qint64>(p, 72);
    o.seenHigh = get<qint64>(p, 80);
    o.company = records::readString(p, Company);
    o.index = records::readString(p, View);
    o.lot = records::readString(p, Lot);
    o.wallet = records::readString(p, Wallet);
    o.transaction = records::readString(p, Transaction);
    return o;
}

void encodeRecord(char* p, const TOrder& o) {
    // Zeroing first clears unused string bytes and the tail from 245 on, which recordValid
    // requires.
    std::memset(p, 0, RecordSize);
    put<quint32>(p, 0, o.number);
    p[4] = char(o.kind);
    p[5] = char(o.side);
    p[6] = char(o.validity);
    p[7] = char(o.state);
    put<qint32>(p, 8, o.shares);
    // Only bit 0 is ever written, matching the mask recordValid checks.
    put<quint32>(p, 12, o.triggered ? 1u : 0u);
    put<qint64>(p, 16, o.limit);
    put<qint64>(p, 24, o.trigger);
    put<qint64>(p, 32, o.reserved);
    put<qint64>(p, 40, o.placed);
    put<qint32>(p, 48, o.lastDay);
    put<qint32>(p, 52, o.walletNumber);
    put<qint64>(p, 56, o.closed);
    put<qint64>(p, 64, o.executed);
    put<qint64>(p, 72, o.seenLow);
    put<qint64>(p, 80, o.seenHigh);
    records::writeString(p, Company, o.company);
    records::writeString(p, View, o.index);
    records::writeString(p, Lot, o.lot);
    records::writeString(p, Wallet, o.wallet);
    records::writeString(p, Transaction, o.transaction);
}

} // namespace

bool WellFormed(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return true;
    if (bytes.size() < HeaderSize || std::memcmp(bytes.constData(), Magic, 4) != 0)
        return false;
    const char* p = bytes.constData();
    const quint32 count = get<quint32>(p, 12);
    // The size must match exactly. For example, a count of 2 requires HeaderSize plus 2 ×
    // RecordSize bytes, and one byte more or less is refused. The count is capped at MaxOrders
    // before the 64-bit multiply.
    if (get<quint32>(p, 4) != Version || get<quint32>(p, 8) != RecordSize || count > MaxOrders ||
        bytes.size() != HeaderSize + qint64(count) * RecordSize)
        return false;
    for (quint32 i = 0; i < count; ++i)
        if (!recordValid(p + HeaderSize + qint64(i) * RecordSize))
            return false;
    return true;
}

std::optional<std::vector<TOrder>> Decode(const QByteArray& bytes) {
    if (!WellFormed(bytes))
        return std::nullopt;
    std::vector<TOrder> orders;
    // Empty bytes are well formed and mean no orders.
    if (bytes.isEmpty())
        return orders;
    const quint32 count = get<quint32>(bytes.constData(), 12);
    orders.reserve(count);
    for (quint32 i = 0; i < count; ++i)
        orders.push_back(decodeRecord(bytes.constData() + HeaderSize + qint64(i) * RecordSize));
    return orders;
}

// Encode checks nothing: orders with out-of-range values would produce bytes that WellFormed
// refuses.
QByteArray Encode(const std::vector<TOrder>& orders) {
    if (orders.empty())
        return {};
    // The buffer starts zero-filled. The header fills offsets 0 to 15, and each record is written
    // at HeaderSize plus i × RecordSize.
    QByteArray bytes(HeaderSize + qsizetype(orders.size()) * RecordSize, '\0');
    char* p = bytes.data();
    std::memcpy(p, Magic, 4);
    put<quint32>(p, 4, Version);
    put<quint32>(p, 8, RecordSize);
    put<quint32>(p, 12, quint32(orders.size()));
    for (std::size_t i = 0; i < orders.size(); ++i)
        encodeRecord(p + HeaderSize + qsizetype(i) * RecordSize, orders[i]);
    return bytes;
}

} // namespace orderfile
