#pragma once

#include <QByteArray>
#include <QString>
#include <array>

// The fixed-size records of the record files, byte for byte as Windows wrote them: strings
// are a length byte followed by Windows-1250 characters, numbers little-endian.

// One purchase lot or one transaction.
struct TRecord {
    QString ID;
    QString CONSTRAINT; // sale transaction: the ID of the purchase it sells from
    QString Name;       // company name as in the quote list
    QString Index;      // market view the shares were bought in
    QString Wallet;     // portfolio name
    QString DateTime;
    double Price = 0;
    qint32 NumberOf = 0;
    double Investment = 0; // purchase: amount paid; sale: minus the amount received
    double Tax = 0;        // commission in zł

    static constexpr int Size = 216;
};

// One portfolio.
struct TWallet {
    QString Name;
    double Start = 0;   // capital the portfolio was opened with
    double Capital = 0; // funds available for purchases

    static constexpr int Size = 272;
};

using RawRecord = std::array<char, TRecord::Size>;
using RawWallet = std::array<char, TWallet::Size>;

namespace records {

// Field offsets and lengths (length byte included) of TRecord.
struct Field {
    int offset;
    int size;
};
inline constexpr Field ID{0, 17};
inline constexpr Field CONSTRAINT{17, 17};
inline constexpr Field Name{34, 21};
inline constexpr Field Index{55, 21};
inline constexpr Field Wallet{76, 81};
inline constexpr Field DateTime{157, 21};
inline constexpr int Price = 184;
inline constexpr int NumberOf = 192;
inline constexpr int Investment = 200;
inline constexpr int Tax = 208;
inline constexpr Field WalletName{0, 256};
inline constexpr int WalletStart = 256;
inline constexpr int WalletCapital = 264;

// Text as a single-byte string: Windows-1250, cut to 255 characters.
QByteArray S2SS(const QString& value);

QString readString(const char* raw, Field field);
void writeString(char* raw, Field field, const QString& value);
double readDouble(const char* raw, int offset);
void writeDouble(char* raw, int offset, double value);
qint32 readInt(const char* raw, int offset);
void writeInt(char* raw, int offset, qint32 value);

TRecord decode(const RawRecord& raw);
void encode(RawRecord& raw, const TRecord& record);
TWallet decode(const RawWallet& raw);
void encode(RawWallet& raw, const TWallet& wallet);

} // namespace records
