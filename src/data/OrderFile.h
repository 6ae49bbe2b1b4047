#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

// The orders file (`zlecenia.dat`), kept beside the record files and committed with them.
//
// Layout, all numbers little-endian:
//   header, 16 bytes: the magic "TVZL", u32 version (1), u32 record size (256), u32 count;
//   then `count` records of 256 bytes:
//     0 u32 number (1..; unique)        4 u8 kind (1 Limit, 2 Stop loss, 3 Stop limit,
//     5 u8 side (0 purchase, 1 sale)      4 Take profit)
//     6 u8 validity (1 session, 2 date, 3 until cancelled)
//     7 u8 state (0 active, 1 executed, 2 cancelled, 3 expired, 4 refused)
//     8 i32 shares                     12 u32 flags (bit 0: a stop limit's trigger was reached)
//    16 i64 limit, grosze              24 i64 trigger, grosze
//    32 i64 reserved funds, grosze     40 i64 placed, ms since the epoch (UTC)
//    48 i32 last day valid, yyyyMMdd   52 i32 wallet number at placing (informative)
//    56 i64 closed, ms since the epoch 64 i64 execution price, grosze
//    72 i64 lowest price seen since placed, grosze; 80 i64 highest, grosze
//    88 company, 109 view ("WIG20"...), 130 lot identifier (sales), 147 portfolio name,
//   228 identifier of the transaction it made: strings as in the record files (a length byte
//       and Windows-1250 characters, sizes 21, 21, 17, 81, 17); 245..255 zero.
// A file whose header, size or any record fails these checks is refused whole (see WellFormed).
namespace orderfile {

inline constexpr char Magic[4] = {'T', 'V', 'Z', 'L'};
inline constexpr int Version = 1;
inline constexpr int HeaderSize = 16;
inline constexpr int RecordSize = 256;
inline constexpr int MaxOrders = 5000; // active orders and the history of 90 days
inline constexpr qint64 MaxFileSize = HeaderSize + qint64(MaxOrders) * RecordSize;

enum class Kind : quint8 { Limit = 1, StopLoss = 2, StopLimit = 3, TakeProfit = 4 };
enum class Side : quint8 { Buy = 0, Sell = 1 };
enum class Validity : quint8 { Session = 1, Date = 2, UntilCancelled = 3 };
enum class State : quint8 { Active = 0, Executed = 1, Cancelled = 2, Expired = 3, Refused = 4 };

struct TOrder {
    quint32 number = 0;
    Kind kind = Kind::Limit;
    Side side = Side::Buy;
    Validity validity = Validity::Session;
    State state = State::Active;
    qint32 shares = 0;
    bool triggered = false; // a stop limit became a limit order
    qint64 limit = 0;       // grosze; Limit and Stop limit
    qint64 trigger = 0;     // grosze; Stop loss, Stop limit, Take profit
    qint64 reserved = 0;    // grosze held back from the portfolio's funds (purchases)
    qint64 placed = 0;      // ms since the epoch
    qint32 lastDay = 0;     // yyyyMMdd: the last day the order is valid
    qint32 walletNumber = 0;
    qint64 closed = 0;   // ms since the epoch; executed, cancelled, expired or refused
    qint64 executed = 0; // grosze per share it was executed at
    qint64 seenLow = 0;  // lowest price seen since placed (0: none yet)
    qint64 seenHigh = 0; // highest price seen since placed
    QString company;
    QString index;
    QString lot;    // sales: the lot the shares come from
    QString wallet; // portfolio name
    QString transaction;

    bool operator==(const TOrder&) const = default;
};

// Whether bytes are an orders file: empty (no orders), or the header, exactly `count` whole
// records within MaxOrders, and every record's enums, shares and amounts in range.
bool WellFormed(const QByteArray& bytes);

// The orders of a well-formed file; nothing when it is not one.
std::optional<std::vector<TOrder>> Decode(const QByteArray& bytes);
// The file of orders (empty bytes for no orders).
QByteArray Encode(const std::vector<TOrder>& orders);

} // namespace orderfile
