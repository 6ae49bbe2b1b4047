#pragma once

#include "data/OrderFile.h"
#include "feed/Quotes.h"
#include "trade/Commission.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class TDataBase;

// Orders that wait for their price: placing, changing and cancelling them, the funds and shares
// they hold back, and their execution by the background quote check. Every execution is an
// ordinary purchase or sale (trade::RecordPurchase / RecordSale) committed together with the
// order's new state, so history, tax and the ledger see a trade like any other.
namespace orders {

using commission::Grosze;
using orderfile::Kind;
using orderfile::Side;
using orderfile::State;
using orderfile::TOrder;
using orderfile::Validity;

inline constexpr int MaxValidityDays = 90; // "do odwołania" and "do dnia" reach at most this far
inline constexpr int HistoryDays = 90;     // closed orders are kept this long

// The names the user sees: "Limit", "Stop loss", "Stop limit", "Take profit"; "do końca sesji",
// "do dnia 15.03.2027", "do odwołania"; "aktywne", "wykonane", "anulowane", "wygasłe",
// "odrzucone"; "Kupno", "Sprzedaż".
QString KindText(Kind kind);
QString ValidityText(const TOrder& order);
QString StateText(State state);
QString SideText(Side side);

// Every order of the database (empty when its orders file holds none).
std::vector<TOrder> All(const TDataBase& db);
std::optional<TOrder> Find(const TDataBase& db, quint32 number);

// The last day an order is valid.
QDate LastDayOf(const TOrder& order);

// What active purchase orders of a portfolio hold back from its funds, and active sale orders
// from a lot; `except` leaves one order out (the one being executed or changed).
Grosze ReservedFunds(const TDataBase& db, const QString& wallet, quint32 except = 0);
long long ReservedShares(const TDataBase& db, const QString& lot, quint32 except = 0);
// The funds a purchase or a new order may spend: the portfolio's funds less what its orders
// hold back. Every check of funds and every display of them uses this (never the raw funds).
double AvailableFunds(const TDataBase& db, int wallet, quint32 except = 0);
// The shares of a lot a sale or a new sale order may take.
long long AvailableShares(const TDataBase& db, const QString& lot, quint32 except = 0);

// The commission rule in force.
struct Rule {
    double tax = 0;
    double minTax = 0;
};

// An order as the dialogs give it.
struct Request {
    Kind kind = Kind::Limit;
    Side side = Side::Buy;
    Validity validity = Validity::Session;
    QDate lastDay;  // Validity::Date
    int wallet = 0; // purchases: portfolio number
    QString company;
    QString index;
    QString lot; // sales
    int shares = 0;
    double limit = 0;   // Limit, Stop limit
    double trigger = 0; // Stop loss, Stop limit, Take profit
};

enum class Outcome { Ok, Invalid, NoFunds, NoShares, Full, NotWritten };
struct Placed {
    Outcome outcome = Outcome::Invalid;
    quint32 number = 0;
    QString text; // why it was refused (Polish), empty when placed
};

// The last day an order placed at `now` with this validity is valid: the session's day (the
// next session day when placed after it), the given day, or 90 days on. Nothing for a day in
// the past or beyond 90 days.
std::optional<QDate> LastDay(Validity validity, QDate given, const QDateTime& now);

// The funds a purchase order holds back: shares x its highest price + the commission at it.
std::optional<Grosze> Reservation(const Request& request, const Rule& rule);

// Places an order (one commit of the orders file). Refused when the kind does not fit the side
// (stop loss and take profit sell), a price is not one a market can have, the validity is out
// of range, the portfolio's available funds do not cover the reservation, the lot's available
// shares are fewer, or the orders file is full.
Placed Place(TDataBase& db, const Request& request, const Rule& rule, const QDateTime& now);
// Changes an active order: as placing anew, its own reservation not counted; keeps its number.
Placed Modify(TDataBase& db, quint32 number, const Request& request, const Rule& rule,
              const QDateTime& now);
// Cancels an active order, releasing what it held back. False when it is not active or the
// change could not be written.
bool Cancel(TDataBase& db, quint32 number, const QDateTime& now);

// A portfolio renamed: its orders follow it (within the caller's transaction).
bool RenameWallet(TDataBase& db, const QString& oldName, const QString& newName);

// A company's prices as a check sees them.
struct Observation {
    double last = 0; // the last price
    double low = 0;  // the session's lowest and highest prices, 0 when unknown
    double high = 0;
};
using Observations = QHash<QString, Observation>;

struct Event {
    enum class Type { Executed, Expired, Refused };
    Type type = Type::Executed;
    TOrder order; // as it was closed
    QString text; // what the user is told
};

// One check. Orders past their last day (or at the end of its session) expire, whether or not
// prices came. During a session, each active order whose company has a plausible last price is
// held against the range of prices seen since it was placed (the session's range as well when it
// was placed before the session began): a crossed limit executes at the limit, a crossed trigger
// at the last price (a stop limit becomes a limit order at its trigger). An execution the funds
// or shares no longer allow is refused and released. Everything is one commit; when it cannot
// be written nothing changes and no event is returned.
std::vector<Event> Check(TDataBase& db, const Observations& prices, const Rule& rule,
                         const QDateTime& now);

// The observations of the last-prices pairs (name, price lines) and of the all-companies quotes
// held (which add the session's range).
Observations FromPairs(const QStringList& pairs, const std::vector<feed::CompanyQuote>& held);

} // namespace orders
