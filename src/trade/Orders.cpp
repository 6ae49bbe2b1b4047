/*
 * Keeps conditional buy and sell orders, stored encoded as one list in the database, and carries
 * them out. Every operation decodes the whole list with All, changes it, and writes the whole list
 * back with Save. Place and Modify share Validate, which checks a request and fills the order. It
 * reserves money for purchases and counts free shares for sales against the other active orders.
 * Check takes price observations and, inside one database transaction, expires orders, widens each
 * order's seen price range, tests its condition with Crossing, executes it through the trade
 * operations, prunes old closed orders and commits. FromPairs builds those observations from name
 * and price pairs.
 */
#include "trade/Orders.h"

#include "data/DataBase.h"
#include "platform/Numbers.h"
#include "platform/TradingCalendar.h"
#include "trade/TradeEntry.h"
#include "trade/Trading.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace orders {

namespace {

// Prices are held as whole grosze, so comparisons against limits and triggers are exact.
Grosze ToPriceGrosze(double price) {
    return commission::ToGrosze(price);
}

double Zloty(Grosze grosze) {
    return commission::FromGrosze(grosze);
}

bool Active(const TOrder& o) {
    return o.state == State::Active;
}

// Packs year, month and day into one integer, so comparing numbers compares days. DayOf below
// unpacks it.
int DayNumber(QDate day) {
    return day.year() * 10000 + day.month() * 100 + day.day();
}

QDate DayOf(qint32 number) {
    return QDate(number / 10000, number / 100 % 100, number % 100);
}

// The first session day from `day` on.
QDate SessionDayFrom(QDate day) {
    // The search stops after 14 steps, so a longer run of free days returns the day it reached.
    for (int i = 0; i < 14 && !platform::IsExchangeWorkday(day); ++i)
        day = day.addDays(1);
    return day;
}

bool Save(TDataBase& db, const std::vector<TOrder>& all) {
    return db.SetOrders(orderfile::Encode(all));
}

// The price the condition is held against, and the price the order trades at when it holds.
bool SellSide(const TOrder& o) {
    return o.side == Side::Sell;
}

} // namespace

QString KindText(Kind kind) {
    switch (kind) {
    case Kind::Limit:
        return QStringLiteral("Limit");
    case Kind::StopLoss:
        return QStringLiteral("Stop loss");
    case Kind::StopLimit:
        return QStringLiteral("Stop limit");
    case Kind::TakeProfit:
        return QStringLiteral("Take profit");
    }
    return {};
}

QString ValidityText(const TOrder& order) {
    switch (order.validity) {
    case Validity::Session:
        return QStringLiteral("do końca sesji");
    case Validity::Date:
        return QStringLiteral("do dnia ") +
               DayOf(order.lastDay).toString(QStringLiteral("dd.MM.yyyy"));
    case Validity::UntilCancelled:
        return QStringLiteral("do odwołania");
    }
    return {};
}

QString StateText(State state) {
    switch (state) {
    case State::Active:
        return QStringLiteral("aktywne");
    case State::Executed:
        return QStringLiteral("wykonane");
    case State::Cancelled:
        return QStringLiteral("anulowane");
    case State::Expired:
        return QStringLiteral("wygasłe");
    case State::Refused:
        return QStringLiteral("odrzucone");
    }
    return {};
}

QString SideText(Side side) {
    return side == Side::Buy ? QStringLiteral("Kupno") : QStringLiteral("Sprzedaż");
}

QDate LastDayOf(const TOrder& order) {
    return DayOf(order.lastDay);
}

// A list that fails to decode reads as empty.
std::vector<TOrder> All(const TDataBase& db) {
    // The database accepts only well-formed bytes, so this always decodes.
    return orderfile::Decode(db.OrdersBytes()).value_or(std::vector<TOrder>{});
}

std::optional<TOrder> Find(const TDataBase& db, quint32 number) {
    for (const TOrder& o : All(db))
        if (o.number == number)
            return o;
    return std::nullopt;
}

// except skips the order being modified, so its own old reservation does not count against it.
// Only active purchases in the same portfolio, compared by stored name, are summed.
Grosze ReservedFunds(const TDataBase& db, const QString& wallet, quint32 except) {
    // Orders keep the name as the records' portfolio field does.
    const QString stored = trade::StoredWalletName(wallet);
    Grosze sum = 0;
    for (const TOrder& o : All(db))
        if (Active(o) && o.side == Side::Buy && o.number != except && o.wallet == stored)
            sum += o.reserved;
    return sum;
}

// Sums the shares held back by other active sell orders on the same lot.
long long ReservedShares(const TDataBase& db, const QString& lot, quint32 except) {
    long long sum = 0;
    for (const TOrder& o : All(db))
        if (Active(o) && o.side == Side::Sell && o.number != except && o.lot == lot)
            sum += o.shares;
    return sum;
}

// Portfolio numbers start at 1, and an unknown one has nothing available. With reservations the
// capital goes through grosze: for example, 1000.00 zł less 25050 grosze reserved gives 749.50.
double AvailableFunds(const TDataBase& db, int wallet, quint32 except) {
    if (wallet < 1 || wallet > db.GetWalletCount())
        return 0;
    const TWallet w = db.GetWallet(wallet);
    const Grosze reserved = ReservedFunds(db, w.Name, except);
    return reserved == 0 ? w.Capital : Zloty(commission::ToGrosze(w.Capital) - reserved);
}

// The lot's held shares less those reserved by other sell orders, never below 0. An unknown lot
// has 0.
long long AvailableShares(const TDataBase& db, const QString& lot, quint32 except) {
    for (int i = 0; i < db.GetCount(); ++i) {
        const TRecord r = db.Get(i);
        if (r.ID == lot)
            return std::max<long long>(0, r.NumberOf - ReservedShares(db, lot, except));
    }
    return 0;
}

// A session order lasts until the first session day from today, or from tomorrow once the session
// has ended. A dated order must fall between today and today plus MaxValidityDays inclusive. An
// order valid until cancelled is given that upper bound.
std::optional<QDate> LastDay(Validity validity, QDate given, const QDateTime& now) {
    const QDate today = now.date();
    // After today's session (or on a free day) the order waits for the next one.
    const bool afterSession = now.time().hour() >= platform::SessionEndHour;
    const QDate sessionDay = SessionDayFrom(afterSession ? today.addDays(1) : today);
    switch (validity) {
    case Validity::Session:
        return sessionDay;
    case Validity::Date:
        if (!given.isValid() || given < today || given > today.addDays(MaxValidityDays))
            return std::nullopt;
        return given;
    case Validity::UntilCancelled:
        return today.addDays(MaxValidityDays);
    }
    return std::nullopt;
}

// Sales reserve nothing. A purchase reserves the full amount at its limit, commission included,
// and a failed computation yields nothing, which Validate refuses as missing funds.
std::optional<Grosze> Reservation(const Request& request, const Rule& rule) {
    if (request.side != Side::Buy)
        return Grosze(0);
    // The highest price the purchase may be made at: its limit, or for a stop limit its limit.
    const double price = request.limit;
    const auto cost = commission::PurchaseGrosze(request.shares, price, rule.tax, rule.minTax);
    if (!cost)
        return std::nullopt;
    return cost->amount;
}

namespace {

// A refusal carries order number 0.
Placed Refuse(Outcome outcome, QString text) {
    return {outcome, 0, std::move(text)};
}

// except is the number of the order being modified, 0 for a new one. Fields that Validate does not
// set, such as the number, closing time and transaction, keep what order held before.
Placed Validate(const TDataBase& db, const Request& r, const Rule& rule, const QDateTime& now,
                quint32 except, TOrder& order) {
    const bool needsLimit = r.kind == Kind::Limit || r.kind == Kind::StopLimit;
    const bool needsTrigger = r.kind != Kind::Limit;
    if (r.shares < 1 || r.company.isEmpty())
        return Refuse(Outcome::Invalid, QStringLiteral("Podaj liczbę akcji większą od zera."));
    // Purchases wait for a price: a limit or a stop limit. Stop loss and take profit sell.
    if (r.side == Side::Buy && (r.kind == Kind::StopLoss || r.kind == Kind::TakeProfit))
        return Refuse(Outcome::Invalid,
                      QStringLiteral("Zlecenie %1 dotyczy tylko sprzedaży.").arg(KindText(r.kind)));
    if ((needsLimit && !feed::IsPlausibleTradePrice(r.limit)) ||
        (needsTrigger && !feed::IsPlausibleTradePrice(r.trigger)))
        return Refuse(Outcome::Invalid,
                      QStringLiteral("Podaj cenę, po jakiej można zawrzeć transakcję, np. 12,34."));
    const std::optional<QDate> last = LastDay(r.validity, r.lastDay, now);
    if (!last)
        return Refuse(Outcome::Invalid,
                      QStringLiteral("Zlecenie może być ważne najdłużej %1 dni, od dziś.")
                          .arg(MaxValidityDays));
    order.kind = r.kind;
    order.side = r.side;
    order.validity = r.validity;
    order.state = State::Active;
    order.shares = r.shares;
    order.triggered = false;
    // A price the kind does not use is stored as 0.
    order.limit = needsLimit ? ToPriceGrosze(r.limit) : 0;
    order.trigger = needsTrigger ? ToPriceGrosze(r.trigger) : 0;
    order.lastDay = DayNumber(*last);
    order.company = r.company;
    order.index = r.index;
    // The seen range restarts, so prices seen before this request do not count.
    order.seenLow = order.seenHigh = 0;
    if (r.side == Side::Buy) {
        if (r.wallet < 1 || r.wallet > db.GetWalletCount())
            return Refuse(Outcome::Invalid, QStringLiteral("Wybierz portfel."));
        const std::optional<Grosze> reserve = Reservation(r, rule);
        const double available = AvailableFunds(db, r.wallet, except);
        // A reservation that cannot be computed is also refused as missing funds, with 0 shown as
        // needed.
        if (!reserve || *reserve > commission::ToGrosze(available))
            return Refuse(Outcome::NoFunds,
                          QStringLiteral("Brak dostępnych środków na to zlecenie (dostępne: %1, "
                                         "potrzebne: %2).")
                              .arg(platform::FormatZloty(available),
                                   platform::FormatZloty(Zloty(reserve.value_or(0)))));
        order.reserved = *reserve;
        order.wallet = db.GetWallet(r.wallet).Name;
        order.walletNumber = r.wallet;
        order.lot.clear();
    } else {
        // An unknown lot has 0 available shares and the count is at least 1, so past this check
        // the lot exists and the loop below finds it.
        const long long available = AvailableShares(db, r.lot, except);
        if (r.shares > available)
            return Refuse(Outcome::NoShares,
                          QStringLiteral("Brak dostępnych akcji na to zlecenie (dostępne: %1).")
                              .arg(available));
        TRecord lot;
        for (int i = 0; i < db.GetCount(); ++i)
            if (db.Get(i).ID == r.lot)
                lot = db.Get(i);
        order.reserved = 0;
        order.lot = r.lot;
        // The portfolio and index come from the lot, not from the request.
        order.wallet = lot.Wallet;
        order.index = lot.Index;
        order.walletNumber = trade::FindWallet(db, lot.Wallet);
    }
    return {Outcome::Ok, 0, {}};
}

} // namespace

// Validation runs before the capacity check.
Placed Place(TDataBase& db, const Request& request, const Rule& rule, const QDateTime& now) {
    TOrder order;
    Placed checked = Validate(db, request, rule, now, 0, order);
    if (checked.outcome != Outcome::Ok)
        return checked;
    std::vector<TOrder> all = All(db);
    if (all.size() >= std::size_t(orderfile::MaxOrders))
        return Refuse(Outcome::Full, QStringLiteral("Osiągnięto największą możliwą liczbę "
                                                    "zleceń (%1).")
                                         .arg(orderfile::MaxOrders));
    // The new number is one above the highest in the list, or 1 when the list is empty.
    quint32 next = 1;
    for (const TOrder& o : all)
        next = std::max(next, o.number + 1);
    order.number = next;
    order.placed = now.toMSecsSinceEpoch();
    all.push_back(order);
    if (!Save(db, all))
        return Refuse(Outcome::NotWritten, TDataBase::SaveFailedText());
    return {Outcome::Ok, order.number, {}};
}

// Only an active order can be changed, and it keeps its number. Passing its number as except keeps
// its own reservation or shares out of the availability sums.
Placed Modify(TDataBase& db, quint32 number, const Request& request, const Rule& rule,
              const QDateTime& now) {
    std::vector<TOrder> all = All(db);
    const auto it = std::find_if(all.begin(), all.end(),
                                 [&](const TOrder& o) { return o.number == number && Active(o); });
    if (it == all.end())
        return Refuse(Outcome::Invalid, QStringLiteral("Zlecenie nie jest już aktywne."));
    TOrder order = *it;
    Placed checked = Validate(db, request, rule, now, number, order);
    if (checked.outcome != Outcome::Ok)
        return checked;
    // A changed order starts watching prices anew, as a new one would.
    order.placed = now.toMSecsSinceEpoch();
    *it = order;
    if (!Save(db, all))
        return Refuse(Outcome::NotWritten, TDataBase::SaveFailedText());
    return {Outcome::Ok, number, {}};
}

// The first active match is cancelled and its reservation released. The result is false when no
// active order has that number or the write fails.
bool Cancel(TDataBase& db, quint32 number, const QDateTime& now) {
    std::vector<TOrder> all = All(db);
    for (TOrder& o : all)
        if (o.number == number && Active(o)) {
            o.state = State::Cancelled;
            o.closed = now.toMSecsSinceEpoch();
            o.reserved = 0;
            return Save(db, all);
        }
    return false;
}

// Closed orders are renamed too. When nothing matches, nothing is written and the result is true.
bool RenameWallet(TDataBase& db, const QString& oldName, const QString& newName) {
    std::vector<TOrder> all = All(db);
    bool changed = false;
    for (TOrder& o : all)
        if (o.wallet == oldName) {
            o.wallet = newName;
            changed = true;
        }
    return !changed || Save(db, all);
}

namespace {

QString OrderName(const TOrder& o) {
    return QStringLiteral("Zlecenie %1 nr %2 (%3, %4 akcji %5)")
        .arg(KindText(o.kind))
        .arg(o.number)
        .arg(SideText(o.side).toLower())
        .arg(o.shares)
        .arg(o.company);
}

// Whether the order's condition holds over the prices seen, and the price it trades at.
std::optional<Grosze> Crossing(TOrder& o, Grosze low, Grosze high, Grosze last) {
    // For example, a sell stop limit with trigger 1000 and limit 950 that sees low 990 and last
    // 995 triggers, narrows the range to 995, and since 995 >= 950 trades at 950 in the same call.
    // The trigger flag is set on the order itself.
    switch (o.kind) {
    case Kind::Limit:
        // A limit sells once the high reaches the limit and buys once the low falls to it, always
        // at the limit.
        if (SellSide(o) ? high >= o.limit : low <= o.limit)
            return o.limit;
        return std::nullopt;
    case Kind::StopLoss:
        // Stop loss and take profit trade at the last price, not at the trigger.
        return low <= o.trigger ? std::optional<Grosze>(last) : std::nullopt;
    case Kind::TakeProfit:
        return high >= o.trigger ? std::optional<Grosze>(last) : std::nullopt;
    case Kind::StopLimit:
        if (!o.triggered) {
            if (SellSide(o) ? low > o.trigger : high < o.trigger)
                return std::nullopt;
            // From the trigger on it is a limit order, held against the prices from now.
            o.triggered = true;
            low = high = last;
        }
        if (SellSide(o) ? high >= o.limit : low <= o.limit)
            return o.limit;
        return std::nullopt;
    }
    return std::nullopt;
}

// Executes an order at a price through the ordinary trade operations, inside the caller's
// transaction. Empty on success, else why it was refused.
QString Execute(TDataBase& db, TOrder& o, Grosze price, const Rule& rule, const QDateTime& now) {
    // The price is in grosze and becomes zloty for the trade operations. The transaction ID is
    // taken from the last transaction record, which the successful purchase or sale just wrote.
    const double zloty = Zloty(price);
    if (o.side == Side::Buy) {
        const int wallet = trade::FindWallet(db, o.wallet);
        // The cost is recomputed at the execution price with the current commission rule, not
        // taken from the reservation.
        const auto cost = commission::PurchaseGrosze(o.shares, zloty, rule.tax, rule.minTax);
        if (wallet < 1 || !cost)
            return QStringLiteral("portfel nie istnieje");
        trade::PurchaseOrder p;
        p.wallet = wallet;
        p.company = o.company;
        p.index = o.index;
        p.dateTime = now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        p.price = zloty;
        p.shares = o.shares;
        p.amount = Zloty(cost->amount);
        p.commission = Zloty(cost->commission);
        p.order = o.number;
        if (!trade::RecordPurchase(db, p, db.GetWallet(wallet).Capital))
            return QStringLiteral("brak dostępnych środków");
        o.transaction = db.GetTransaction(db.GetTransactionCount() - 1).ID;
    } else {
        const auto cost = commission::SaleGrosze(o.shares, zloty, rule.tax, rule.minTax);
        if (!cost)
            return QStringLiteral("niepoprawna cena");
        // A commission above the value sold may not overdraw the funds: refused here, before
        // the sale changes anything within the check's commit.
        const int wallet = trade::FindWallet(db, o.wallet);
        // A sale's amount is negative when the commission exceeds the value sold. The check
        // applies only when the portfolio is found.
        if (wallet > 0 && commission::ToGrosze(db.GetWallet(wallet).Capital) + cost->amount < 0)
            return QStringLiteral("brak środków na prowizję");
        trade::SaleOrder s;
        s.lot = o.lot;
        s.company = o.company;
        s.wallet = o.wallet;
        s.price = zloty;
        s.shares = o.shares;
        s.commission = Zloty(cost->commission);
        s.payout = Zloty(cost->amount);
        s.order = o.number;
        if (!trade::RecordSale(db, s).recorded)
            return QStringLiteral("brak dostępnych akcji");
        o.transaction = db.GetTransaction(db.GetTransactionCount() - 1).ID;
    }
    return {};
}

} // namespace

// Events are returned only when something changed and both the write and the commit succeed;
// otherwise the list is empty.
std::vector<Event> Check(TDataBase& db, const Observations& prices, const Rule& rule,
                         const QDateTime& now) {
    std::vector<TOrder> all = All(db);
    if (all.empty())
        return {};
    const qint64 nowMs = now.toMSecsSinceEpoch();
    const int today = DayNumber(now.date());
    const bool open = platform::SessionOpen(now);
    // A free day counts as a finished session, so orders whose last day it is expire.
    const bool sessionOver =
        now.time().hour() >= platform::SessionEndHour || !platform::IsExchangeWorkday(now.date());
    const qint64 sessionStart =
        QDateTime(now.date(), QTime(platform::SessionStartHour, 0)).toMSecsSinceEpoch();
    const qint64 keepFrom = now.addDays(-HistoryDays).toMSecsSinceEpoch();

    std::vector<Event> events;
    bool changed = false;
    // Every write below, trades included, goes through this transaction and counts only with the
    // Commit at the end.
    TDataBase::Transaction commit(db);
    for (TOrder& o : all) {
        if (!Active(o))
            continue;
        // Expiry first: an order past its last day, or on it once its session is over.
        if (o.lastDay < today || (o.lastDay == today && sessionOver)) {
            o.state = State::Expired;
            o.closed = nowMs;
            o.reserved = 0;
            events.push_back({Event::Type::Expired, o, OrderName(o) + QStringLiteral(" wygasło.")});
            changed = true;
            continue;
        }
        // Outside the session active orders can only expire.
        if (!open)
            continue;
        const auto found = prices.constFind(o.company);
        if (found == prices.constEnd() || !feed::IsPlausibleTradePrice(found->last))
            continue; // no price for it this time: it waits
        const Grosze last = ToPriceGrosze(found->last);
        // A seenLow of 0 means no price yet. For example, seenLow 0, seenHigh 0 and last 1200 give
        // low 1200 and high 1200.
        Grosze low = o.seenLow ? std::min(o.seenLow, last) : last;
        Grosze high = std::max(o.seenHigh, last);
        // Placed before this session began: the whole session's range counts.
        if (o.placed < sessionStart && found->low > 0 && found->high >= found->low) {
            low = std::min(low, ToPriceGrosze(found->low));
            high = std::max(high, ToPriceGrosze(found->high));
        }
        const bool wasTriggered = o.triggered;
        if (low != o.seenLow || high != o.seenHigh) {
            o.seenLow = low;
            o.seenHigh = high;
            changed = true;
        }
        const std::optional<Grosze> at = Crossing(o, low, high, last);
        if (o.triggered != wasTriggered) {
            // A stop limit becomes a limit order: it watches prices from its trigger on.
            o.seenLow = o.seenHigh = last;
            changed = true;
        }
        if (!at)
            continue;
        changed = true;
        // The trade joins the check's commit; a refused one changes no table, only the order.
        // The trade sees the orders as this check left them so far: what earlier executions
        // spent is no longer held back twice.
        if (!Save(db, all))
            return {};
        const QString why = Execute(db, o, *at, rule, now);
        // The order closes and releases its reservation whether the trade succeeded or not.
        o.closed = nowMs;
        o.reserved = 0;
        if (why.isEmpty()) {
            o.state = State::Executed;
            o.executed = *at;
            events.push_back(
                {Event::Type::Executed, o,
                 OrderName(o) +
                     QStringLiteral(" wykonano po %1 zł.").arg(platform::FormatFixed(Zloty(*at)))});
        } else {
            o.state = State::Refused;
            // A refused order keeps no transaction ID.
            o.transaction.clear();
            events.push_back({Event::Type::Refused, o,
                              OrderName(o) + QStringLiteral(" odrzucono: ") + why + '.'});
        }
    }
    // Closed orders older than the history keeps go.
    const auto before = all.size();
    std::erase_if(all, [&](const TOrder& o) { return !Active(o) && o.closed < keepFrom; });
    changed = changed || all.size() != before;
    // With no change nothing is written and no events are reported.
    if (!changed)
        return {};
    if (!Save(db, all) || !commit.Commit())
        return {};
    return events;
}

// pairs alternate company name and price. A trailing odd element is ignored, and at most
// MaxQuoteRecords pairs are read. Prices are parsed with the number locale, and unparsable or
// implausible ones are skipped.
Observations FromPairs(const QStringList& pairs, const std::vector<feed::CompanyQuote>& held) {
    Observations result;
    const QLocale locale = platform::NumberLocale();
    const qsizetype count = std::min<qsizetype>(pairs.size() / 2, feed::MaxQuoteRecords);
    result.reserve(count);
    for (qsizetype p = 0; p < count; ++p) {
        bool ok = false;
        const double price = locale.toDouble(QStringView(pairs[2 * p + 1]).trimmed(), &ok);
        if (!ok || !feed::IsPlausibleTradePrice(price))
            continue;
        // Low and high stay 0 unless the held quote matches. Check then uses only the last price,
        // since it requires a positive low.
        Observation seen{price, 0, 0};
        // The held quote's range counts only when it is the same moment of the market.
        if (const feed::CompanyQuote* quote = feed::FindCompany(held, pairs[2 * p]);
            quote && quote->last() == price && quote->session().low > 0 &&
            quote->session().low <= price && quote->session().high >= price) {
            seen.low = quote->session().low;
            seen.high = quote->session().high;
        }
        result.insert(pairs[2 * p], seen);
    }
    return result;
}

} // namespace orders
