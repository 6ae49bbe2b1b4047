#pragma once

#include "data/Records.h"
#include "trade/Commission.h"
#include "trade/Ledger.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

class TDataBase;

// The correction of a recorded purchase or sale: its date, price, share count and portfolio,
// with the commission and amount recomputed by the current rule and the money moved between
// the portfolios concerned.
namespace trade {

// What is being corrected: an open purchase lot (from the main list) or a purchase or sale
// transaction (from the history), by identifier.
struct EditTarget {
    enum class Kind { Lot, Transaction };
    Kind kind = Kind::Lot;
    QString id;
};

// The state read when the correction opens.
struct EditOpening {
    bool ok = false;
    QString message; // why it cannot be corrected
    TRecord record;  // the lot or the transaction
    bool sale = false;
    bool countLocked = false; // a sale, or a purchase that has been sold from
    qint64 shares = 0;        // the count shown: bought by a purchase, sold by a sale
    std::optional<ledger::Investment> investment; // the purchase and its sales
    int wallet = 0;                               // number of the record's portfolio
    double capitalOld = 0;                        // its funds at opening
    QDateTime when; // the record's date and time (00:00:00 when it has no time)
};
EditOpening OpenEdit(const TDataBase& db, const EditTarget& target);

struct EditInput {
    QDate date;
    bool dateChanged = false;
    QString priceText;  // as typed
    QString sharesText; // as typed
    int wallet = 0;     // the chosen portfolio's number
};

struct EditOutcome {
    enum class Status { Applied, FormatError, NoFunds, NoWallet, FutureDate, SaveFailed };
    Status status = Status::FormatError;
    commission::Grosze commission = 0;
    commission::Grosze amount = 0; // purchase: cost; sale: payout
    commission::Grosze f0 = 0;     // the old portfolio once the record is undone
    commission::Grosze f1 = 0;     // the chosen portfolio after the change
};
// Recomputes and, when the funds allow, writes the record, the old portfolio (F0) and the
// chosen one (F1) in one change of the record files. The funds change by exactly the change of
// the record's amount; a purchase that has been sold from is repriced for every share it
// bought; a move to another portfolio carries the whole investment, and neither portfolio may
// end below zero. A date after today is refused. The date keeps the record's own time of day.
EditOutcome ApplyEdit(TDataBase& db, const EditOpening& opening, const EditInput& input,
                      double taxPercent, double minTax);

// A price for its field: two decimals, more when the price has them (at most six).
QString PriceText(double price);

// The messages of the correction.
inline const QString FormatErrorText = QStringLiteral("Wprowadzono niepoprawny format danych.");
inline const QString NoFundsText = QStringLiteral(
    "Zawarcie transakcji o takich parametrach przekracza możliwości finansowe portfela.");
inline const QString FutureDateText =
    QStringLiteral("Data transakcji nie może być późniejsza niż dzisiejsza.");
inline const QString SaveQuestionText =
    QStringLiteral("Czy chcesz zapamiętać wprowadzone modyfikacje?");
inline const QString ClosingQuestionText = QStringLiteral(
    "Czy chcesz automatycznie pobrać z Internetu kurs zamknięcia dla wybranego dnia?");
inline const QString ClosingFailedText =
    QStringLiteral("Nie można pobrać kursu zamknięcia dla wybranego dnia.");
QString SaveFailedText();

// The quote server request for the closing price of a company on a day.
QString ClosingPriceUrl(const QString& company, const QDate& day);
// The closing price in an answer of that request: the fifth line of the normalised answer, in
// the user's format; nothing when the answer is shorter or that line is not a price plausible
// for the day (its opening price as the reference, its lowest and highest prices).
std::optional<QString> ClosingPriceLine(const QString& answer, QChar separator);

} // namespace trade
