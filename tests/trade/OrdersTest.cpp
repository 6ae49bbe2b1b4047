/*
 * Tests placing orders, executing them against price paths, the funds and shares they hold back,
 * their expiry, the binary orders file, the data file that carries them, and the event log. Market
 * builds a temporary database with one wallet holding 20000 zł and one purchase of 200 KGHM at 50
 * that cost 10025, which leaves 9975 zł. Orders are placed through orders::Place at 10:00 on Day.
 * orders::Check is then called with a map of observed prices at later times. Each test reads the
 * order's state, the transaction count, the wallet's capital and the reservations to see what a
 * check did.
 */
#include "trade/Orders.h"
#include "TestSupport.h"
#include "data/DataBase.h"
#include "data/DataSwap.h"
#include "data/EventLog.h"
#include "data/OrderFile.h"
#include "trade/Trading.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <vector>

using testing_support::MessageRecorder;

namespace {

using orders::Kind;
using orders::Side;
using orders::State;
using orders::Validity;

// Commission 0.25 % with a 2,50 zł minimum, as tax and minTax. For example, 100 shares at 48 cost
// 4800 + 12 = 4812 zł, and 20 at 50 cost 1000 + 2,50 because 0.25 % is only 2,50.
const orders::Rule Rule{0.25, 2.5};
// A Wednesday with a session; orders are placed at 10:00 and checked every five minutes.
const QDate Day(2026, 12, 9);

// Local date and time on Day unless another day is given; the price-path checks fall at 10:05,
// 10:10 and so on, inside the session.
QDateTime At(int hour, int minute, QDate day = Day) {
    return QDateTime(day, QTime(hour, minute));
}

// Members are destroyed in reverse order, so the database closes before the temporary folder is
// removed; db is optional so a test can reset it and reopen the same folder.
struct Market {
    QTemporaryDir dir;
    // Collects the messages shown while this Market lives, as the damaged-file test reads from its
    // own recorder.
    MessageRecorder boxes;
    std::optional<TDataBase> db;
    QString lot; // 200 shares of KGHM bought at 50,00

    // The wallet starts with 20000 and the purchase takes 200 x 50 + 25 = 10025, so 9975 zł
    // remain, the figure the funds assertions start from.
    Market() {
        db.emplace(dir.path());
        EXPECT_TRUE(db->AddWallet(QStringLiteral("Portfel"), 20000));
        trade::PurchaseOrder p{1,
                               QStringLiteral("KGHM"),
                               QStringLiteral("WIG20"),
                               QStringLiteral("2026-12-01 10:00:00"),
                               50.0,
                               200,
                               10025.0,
                               25.0};
        EXPECT_TRUE(trade::RecordPurchase(*db, p, 20000));
        // The first record's ID names the lot that every sale request sells from.
        lot = db->Get(0).ID;
    }
    // Capital in zł as a double, whereas ReservedFunds answers in grosze (902250 for 9022,50).
    double funds() const { return db->GetWallet(1).Capital; }

    // Only sales name a lot; a purchase leaves it empty. Wallet 1 is the only wallet, and limit
    // and trigger are in zł, zero where the kind ignores one.
    orders::Request Request(Kind kind, Side side, double limit, double trigger, int shares = 100) {
        orders::Request r;
        r.kind = kind;
        r.side = side;
        r.company = QStringLiteral("KGHM");
        r.index = QStringLiteral("WIG20");
        r.wallet = 1;
        r.lot = side == Side::Sell ? lot : QString();
        r.shares = shares;
        r.limit = limit;
        r.trigger = trigger;
        return r;
    }
    // The returned number is what Order, Cancel and Find look the order up by.
    quint32 Place(const orders::Request& r, const QDateTime& when = At(10, 0)) {
        const orders::Placed placed = orders::Place(*db, r, Rule, when);
        EXPECT_EQ(placed.outcome, orders::Outcome::Ok) << placed.text.toStdString();
        return placed.number;
    }
    // One check with a last price (and the session range when given).
    std::vector<orders::Event> Check(const QDateTime& when, double last, double low = 0,
                                     double high = 0) {
        // Only KGHM is observed; a low and high of zero mean no session range is given.
        orders::Observations seen;
        seen.insert(QStringLiteral("KGHM"), {last, low, high});
        return orders::Check(*db, seen, Rule, when);
    }
    // Dereferences Find without a check, so the number must belong to an order in this database.
    orders::TOrder Order(quint32 number) const { return *orders::Find(*db, number); }
};

// ---- execution of each kind against price paths ---------------------------------------------

struct PathCase {
    const char* name;
    Kind kind;
    Side side;
    // Limit orders use only limit, stop loss and take profit only trigger, and stop limit both.
    double limit, trigger;
    std::vector<double> path; // last prices of successive checks
    int executesAt;           // index of the check that executes; -1: none does
    double price;             // the price it executes at
};

// A limit order executes at its limit even when the price gaps past it (40 gives 48), while a stop
// loss executes at the last price (38). A stop limit sell with trigger 45 and limit 44 is
// triggered at 40 but waits through 43. It executes at 44 once 44.5 makes the limit reachable.
TEST(OrderExecution, EachKindAgainstPricePaths) {
    const PathCase cases[] = {
        {"limit buy crossed", Kind::Limit, Side::Buy, 48, 0, {52, 49, 47.5}, 2, 48},
        {"limit buy touched", Kind::Limit, Side::Buy, 48, 0, {52, 48}, 1, 48},
        {"limit buy missed", Kind::Limit, Side::Buy, 48, 0, {52, 48.01, 51}, -1, 0},
        {"limit buy gap below the limit", Kind::Limit, Side::Buy, 48, 0, {52, 40}, 1, 48},
        {"limit sell crossed", Kind::Limit, Side::Sell, 55, 0, {50, 56}, 1, 55},
        {"limit sell touched", Kind::Limit, Side::Sell, 55, 0, {50, 55}, 1, 55},
        {"limit sell missed", Kind::Limit, Side::Sell, 55, 0, {50, 54.99}, -1, 0},
        {"limit sell gap above the limit", Kind::Limit, Side::Sell, 55, 0, {50, 70}, 1, 55},
        {"stop loss crossed", Kind::StopLoss, Side::Sell, 0, 45, {50, 44.5}, 1, 44.5},
        {"stop loss touched", Kind::StopLoss, Side::Sell, 0, 45, {50, 45}, 1, 45},
        {"stop loss missed", Kind::StopLoss, Side::Sell, 0, 45, {50, 45.01}, -1, 0},
        {"stop loss gap: the last price", Kind::StopLoss, Side::Sell, 0, 45, {50, 38}, 1, 38},
        {"take profit crossed", Kind::TakeProfit, Side::Sell, 0, 55, {50, 56.2}, 1, 56.2},
        {"take profit touched", Kind::TakeProfit, Side::Sell, 0, 55, {50, 55}, 1, 55},
        {"take profit missed", Kind::TakeProfit, Side::Sell, 0, 55, {50, 54.99}, -1, 0},
        {"stop limit sell: trigger then limit",
         Kind::StopLimit,
         Side::Sell,
         44,
         45,
         {50, 45},
         1,
         44},
        {"stop limit sell: gap under the limit waits",
         Kind::StopLimit,
         Side::Sell,
         44,
         45,
         {50, 40, 43, 44.5},
         3,
         44},
        {"stop limit sell missed", Kind::StopLimit, Side::Sell, 44, 45, {50, 46}, -1, 0},
        {"stop limit buy", Kind::StopLimit, Side::Buy, 56, 55, {50, 55.5}, 1, 56},
        {"stop limit buy gap over the limit waits",
         Kind::StopLimit,
         Side::Buy,
         56,
         55,
         {50, 60},
         -1,
         0},
    };
    // A fresh Market for each case, so no reservation or trade of one case reaches the next.
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        Market m;
        const quint32 n = m.Place(m.Request(c.kind, c.side, c.limit, c.trigger));
        // Counts the fixture's purchase, so the executed trade, if any, is at this index.
        const int transactions = m.db->GetTransactionCount();
        int executed = -1;
        for (std::size_t i = 0; i < c.path.size(); ++i) {
            const auto events = m.Check(At(10, 5 + 5 * int(i)), c.path[i]);
            // Only the first executing check is kept; a second execution shows up in the
            // transaction count below.
            for (const orders::Event& e : events)
                if (e.type == orders::Event::Type::Executed && executed < 0)
                    executed = int(i);
        }
        EXPECT_EQ(executed, c.executesAt);
        const orders::TOrder o = m.Order(n);
        if (c.executesAt < 0) {
            EXPECT_EQ(o.state, State::Active);
            EXPECT_EQ(m.db->GetTransactionCount(), transactions);
            continue;
        }
        EXPECT_EQ(o.state, State::Executed);
        // The execution price is stored in grosze, 48 zł as 4800.
        EXPECT_EQ(o.executed, commission::ToGrosze(c.price));
        // The trade is an ordinary one: one more transaction at that price, named by the order.
        ASSERT_EQ(m.db->GetTransactionCount(), transactions + 1);
        const TRecord t = m.db->GetTransaction(transactions);
        EXPECT_EQ(t.ID, o.transaction);
        EXPECT_DOUBLE_EQ(t.Price, c.price);
        EXPECT_EQ(std::abs(t.NumberOf), 100);
        // A purchase amount includes the commission and a sale amount has it taken off. Buying 100
        // at 48 gives 4812, so funds go from 9975 to 5163.
        const auto cost = c.side == Side::Buy
                              ? commission::PurchaseGrosze(100, c.price, Rule.tax, Rule.minTax)
                              : commission::SaleGrosze(100, c.price, Rule.tax, Rule.minTax);
        const double before = 20000 - 10025.0;
        EXPECT_DOUBLE_EQ(m.funds(), c.side == Side::Buy
                                        ? before - commission::FromGrosze(cost->amount)
                                        : before + commission::FromGrosze(cost->amount));
        // Executed once: later checks across the price again change nothing.
        EXPECT_TRUE(m.Check(At(11, 0), c.path.back()).empty());
        EXPECT_EQ(m.db->GetTransactionCount(), transactions + 1);
    }
}

// Placed at 8:30, the order counts the session low of 47, which is at or below its limit of 48,
// and executes. Placed at 12:00, only the last price of 52 counts, so it stays active.
TEST(OrderExecution, TheSessionRangeCountsOnlyForOrdersPlacedBeforeIt) {
    for (const bool beforeSession : {true, false}) {
        SCOPED_TRACE(beforeSession ? "placed before the session" : "placed during it");
        Market m;
        const quint32 n = m.Place(m.Request(Kind::Limit, Side::Buy, 48, 0),
                                  beforeSession ? At(8, 30) : At(12, 0));
        // The session went down to 47 and came back; the order sees 52 now.
        m.Check(At(12, 5), 52, 47, 53);
        EXPECT_EQ(m.Order(n).state, beforeSession ? State::Executed : State::Active);
    }
}

// Until cancelled, so the order cannot expire over the days checked here; Day is Wednesday, so Day
// + 1 is a Thursday.
TEST(OrderExecution, OutsideTheSessionAndWithoutAnswersNothingExecutes) {
    Market m;
    auto r = m.Request(Kind::Limit, Side::Buy, 48, 0, 10);
    r.validity = Validity::UntilCancelled;
    const quint32 n = m.Place(r);
    const int transactions = m.db->GetTransactionCount();
    const QDateTime closed[] = {
        At(8, 59, Day.addDays(1)),      // before the session
        At(17, 0, Day.addDays(1)),      // after it
        At(12, 0, QDate(2026, 12, 12)), // Saturday
        At(12, 0, QDate(2026, 12, 24)), // an exchange holiday
    };
    for (const QDateTime& when : closed) {
        EXPECT_TRUE(m.Check(when, 40).empty()) << when.toString().toStdString();
        EXPECT_EQ(m.Order(n).state, State::Active);
    }
    // A day the server does not answer: no prices, nothing happens, nothing is lost.
    EXPECT_TRUE(orders::Check(*m.db, {}, Rule, At(11, 0)).empty());
    EXPECT_EQ(m.Order(n).state, State::Active);
    EXPECT_EQ(m.db->GetTransactionCount(), transactions);
    // The next answer in a session executes it.
    EXPECT_EQ(m.Check(At(11, 0, QDate(2026, 12, 14)), 47).size(), 1u);
    EXPECT_EQ(m.Order(n).state, State::Executed);
}

// A session order lasts until 17:00 of its day, and a dated one until 17:00 of its last day. An
// order until cancelled is still active 90 days later and expired at 91. Each expiry gives exactly
// one event and frees the funds it held.
TEST(OrderExecution, ASessionOrderExpiresWhenItsSessionEnds) {
    struct Case {
        Validity validity;
        QDate lastDay;
        QDateTime check;
        State state;
    } cases[] = {
        {Validity::Session, {}, At(16, 59), State::Active},
        {Validity::Session, {}, At(17, 0), State::Expired},
        {Validity::Session, {}, At(9, 30, Day.addDays(1)), State::Expired},
        {Validity::Date, Day.addDays(1), At(17, 30), State::Active},
        {Validity::Date, Day.addDays(1), At(17, 0, Day.addDays(1)), State::Expired},
        {Validity::UntilCancelled, {}, At(12, 0, Day.addDays(90)), State::Active},
        {Validity::UntilCancelled, {}, At(12, 0, Day.addDays(91)), State::Expired},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.check.toString(Qt::ISODate).toStdString());
        Market m;
        auto r = m.Request(Kind::Limit, Side::Buy, 40, 0);
        r.validity = c.validity;
        r.lastDay = c.lastDay;
        const quint32 n = m.Place(r);
        // 100 x 40 + 10 commission = 4010 zł is held from placement.
        EXPECT_GT(orders::ReservedFunds(*m.db, QStringLiteral("Portfel")), 0);
        // No price answers: expiry does not wait for one.
        const auto events = orders::Check(*m.db, {}, Rule, c.check);
        EXPECT_EQ(m.Order(n).state, c.state);
        EXPECT_EQ(events.size(), c.state == State::Expired ? 1u : 0u);
        if (c.state == State::Expired) {
            EXPECT_EQ(orders::ReservedFunds(*m.db, QStringLiteral("Portfel")), 0);
        }
    }
}

// Each accepted placement keeps its 4010 zł. The two accepted ones hold 8020 ≤ 9975, so the last
// case is not refused for funds.
TEST(OrderExecution, ValidityIsAtMostNinetyDays) {
    Market m;
    auto r = m.Request(Kind::Limit, Side::Buy, 40, 0);
    r.validity = Validity::Date;
    for (const auto& [day, ok] : {std::pair{Day.addDays(90), true},
                                  {Day.addDays(91), false},
                                  {Day.addDays(-1), false},
                                  {Day, true}}) {
        // Day + 90 and Day are accepted; Day + 91 is past the limit and Day - 1 is already past.
        r.lastDay = day;
        EXPECT_EQ(orders::Place(*m.db, r, Rule, At(10, 0)).outcome == orders::Outcome::Ok, ok)
            << day.toString().toStdString();
    }
    // Placed after the session, "do końca sesji" is the next session's (Friday after Thursday,
    // Monday after Friday).
    EXPECT_EQ(orders::LastDay(Validity::Session, {}, At(18, 0)), Day.addDays(1));
    // A Friday evening gives the following Monday.
    EXPECT_EQ(orders::LastDay(Validity::Session, {}, At(18, 0, QDate(2026, 12, 11))),
              QDate(2026, 12, 14));
}

// ---- reservations ---------------------------------------------------------------------------

TEST(OrderReservations, TwoOrdersCannotSpendTheSameFunds) {
    Market m; // 9975 zł left
    // 150 x 60 + 22,50 commission = 9022,50 held back.
    const quint32 first = m.Place(m.Request(Kind::Limit, Side::Buy, 60, 0, 150));
    EXPECT_EQ(orders::ReservedFunds(*m.db, QStringLiteral("Portfel")), 902250);
    // 9975 - 9022,50 = 952,50 zł left for anything else.
    EXPECT_DOUBLE_EQ(orders::AvailableFunds(*m.db, 1), 952.50);
    // A second order needing 1002,50 is refused, and so is a manual purchase beyond 952,50.
    const orders::Placed second =
        orders::Place(*m.db, m.Request(Kind::Limit, Side::Buy, 50, 0, 20), Rule, At(10, 0));
    EXPECT_EQ(second.outcome, orders::Outcome::NoFunds);
    trade::PurchaseOrder manual{1,
                                QStringLiteral("PKOBP"),
                                QStringLiteral("WIG20"),
                                QStringLiteral("2026-12-09 10:01:00"),
                                50.0,
                                20,
                                1002.5,
                                2.5};
    // Refused although the full 9975 is passed as funds, so the recording itself takes the
    // reservations into account. 18 shares cost 900 + 2,50 = 902,50, which fits.
    EXPECT_FALSE(trade::RecordPurchase(*m.db, manual, m.funds()));
    manual.shares = 18;
    manual.amount = 902.5;
    EXPECT_TRUE(trade::RecordPurchase(*m.db, manual, m.funds()));
    // The first order still executes: its reservation was never spent by anything else.
    m.Check(At(10, 10), 59);
    EXPECT_EQ(m.Order(first).state, State::Executed);
    EXPECT_DOUBLE_EQ(m.funds(), 9975 - 902.5 - 9022.5);
}

TEST(OrderReservations, CancellingReleasesTheReservation) {
    Market m;
    const quint32 first = m.Place(m.Request(Kind::Limit, Side::Buy, 60, 0, 150));
    auto second = m.Request(Kind::Limit, Side::Buy, 50, 0, 20);
    EXPECT_EQ(orders::Place(*m.db, second, Rule, At(10, 0)).outcome, orders::Outcome::NoFunds);
    // Cancelling succeeds once; the second call finds the order no longer active.
    EXPECT_TRUE(orders::Cancel(*m.db, first, At(10, 1)));
    EXPECT_FALSE(orders::Cancel(*m.db, first, At(10, 2))); // once only
    EXPECT_EQ(m.Order(first).state, State::Cancelled);
    EXPECT_DOUBLE_EQ(orders::AvailableFunds(*m.db, 1), 9975);
    EXPECT_EQ(orders::Place(*m.db, second, Rule, At(10, 2)).outcome, orders::Outcome::Ok);
    // A cancelled order never executes.
    m.Check(At(10, 5), 40);
    EXPECT_EQ(m.Order(first).state, State::Cancelled);
}

TEST(OrderReservations, SaleOrdersHoldTheirShares) {
    Market m; // a lot of 200 shares
    // The stop loss holds 150 of the lot's 200 shares, leaving 50 for anything else.
    m.Place(m.Request(Kind::StopLoss, Side::Sell, 0, 40, 150));
    EXPECT_EQ(orders::AvailableShares(*m.db, m.lot), 50);
    EXPECT_EQ(
        orders::Place(*m.db, m.Request(Kind::TakeProfit, Side::Sell, 0, 60, 51), Rule, At(10, 0))
            .outcome,
        orders::Outcome::NoShares);
    // 51 shares at 50 with 2,50 commission exceed the 50 free; 50 shares pay 2500 - 2,50 =
    // 2497,50.
    trade::SaleOrder manual{m.lot, QStringLiteral("KGHM"), QStringLiteral("Portfel"), 50, 51,
                            2.5,   50 * 51 - 2.5};
    EXPECT_FALSE(trade::RecordSale(*m.db, manual).recorded);
    manual.shares = 50;
    manual.payout = 2497.5;
    EXPECT_TRUE(trade::RecordSale(*m.db, manual).recorded);
}

// An order is checked again against the funds at execution, not only at placement. In the purchase
// case the order held 5012,50 and the wallet was set to 1000, so 100 at 50 no longer fits. Either
// way the order ends refused with nothing recorded, the lot still at 200, the funds as set, and
// its reservation released.
TEST(OrderReservations, AnExecutionTheFundsNoLongerAllowIsRefusedWholeAndReleased) {
    const struct {
        const char* name;
        Kind kind;
        Side side;
        double limit, trigger;
        int shares;
        double funds, price; // the funds set meanwhile, the price of the check
    } cases[] = {
        // The user set the portfolio's funds below the purchase.
        {"purchase", Kind::Limit, Side::Buy, 50, 0, 100, 1000, 49},
        // 1 share at 0,90 pays 0,90 - 2,50 commission: more than the 1,00 zł left.
        {"sale overdrawing", Kind::StopLoss, Side::Sell, 0, 1.0, 1, 1.0, 0.9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Market m;
        const quint32 n = m.Place(m.Request(c.kind, c.side, c.limit, c.trigger, c.shares));
        // Sets the wallet's capital directly, after the order's reservation was made.
        ASSERT_TRUE(m.db->UpdateWallet(1, QStringLiteral("Portfel"), c.funds));
        const int transactions = m.db->GetTransactionCount();
        const auto events = m.Check(At(10, 5), c.price);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].type, orders::Event::Type::Refused);
        EXPECT_EQ(m.Order(n).state, State::Refused);
        EXPECT_EQ(m.db->GetTransactionCount(), transactions);
        EXPECT_EQ(m.db->Get(0).NumberOf, 200);
        EXPECT_DOUBLE_EQ(m.funds(), c.funds);
        EXPECT_EQ(orders::ReservedFunds(*m.db, QStringLiteral("Portfel")), 0);
    }
}

// ---- the orders file ------------------------------------------------------------------------

TEST(OrderFile, RoundTripsAndRefusesDamage) {
    // Limit and trigger are stored in grosze, 44,00 zł as 4400.
    orderfile::TOrder o;
    o.number = 7;
    o.kind = Kind::StopLimit;
    o.side = Side::Sell;
    o.validity = Validity::Date;
    o.state = State::Active;
    o.shares = 12;
    o.triggered = true;
    o.limit = 4400;
    o.trigger = 4500;
    o.placed = 1'765'000'000'000;
    o.lastDay = 20261231;
    o.company = QStringLiteral("ŻYWIEC");
    o.lot = QStringLiteral("2026120110000001");
    o.wallet = QStringLiteral("Mój portfel");
    const QByteArray bytes = orderfile::Encode({o, o});
    // A fixed header followed by one fixed-size record per order, here two.
    ASSERT_EQ(bytes.size(), orderfile::HeaderSize + 2 * orderfile::RecordSize);
    const auto back = orderfile::Decode(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->at(0), o);
    // Empty input decodes to an empty list rather than a failure.
    EXPECT_TRUE(orderfile::Decode(QByteArray())->empty());
    // Each damage refuses the whole file.
    const auto damaged = [&](int at, char value) {
        QByteArray b = bytes;
        b[at] = value;
        return b;
    };
    // Shares and limit become negative by setting the top bit of their last byte, the top byte of
    // a little-endian field.
    const QByteArray bad[] = {
        bytes.left(bytes.size() - 1),                        // a record cut short
        bytes + QByteArray(1, '\0'),                         // a byte after the last record
        damaged(0, 'X'),                                     // magic
        damaged(4, 2),                                       // version
        damaged(12, 3),                                      // count beyond the records
        damaged(orderfile::HeaderSize + 4, 9),               // kind
        damaged(orderfile::HeaderSize + 7, 9),               // state
        damaged(orderfile::HeaderSize + 8 + 3, char(0x80)),  // negative shares
        damaged(orderfile::HeaderSize + 16 + 7, char(0x80)), // negative limit
        damaged(orderfile::HeaderSize + 88, 30),             // a string longer than its field
        damaged(orderfile::HeaderSize + 250, 1),             // the tail is not zero
    };
    for (const QByteArray& b : bad)
        EXPECT_FALSE(orderfile::WellFormed(b));
}

// An orders file that is not well formed opens the database read-only. One message naming
// zlecenia.dat is shown, writes such as adding a wallet are refused, and the file's bytes stay as
// they were.
TEST(OrderFile, ADamagedOrdersFileIsNotReadNorWritten) {
    QTemporaryDir dir;
    MessageRecorder boxes;
    const QString path = dir.filePath(QString::fromLatin1(TDataBase::OrdersFile));
    testing_support::writeFile(path, "not an orders file");
    {
        TDataBase db(dir.path());
        EXPECT_TRUE(db.readOnly());
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_TRUE(boxes.texts()[0].contains(QStringLiteral("zlecenia.dat")));
        EXPECT_FALSE(db.AddWallet(QStringLiteral("P"), 10));
    }
    EXPECT_EQ(testing_support::readFile(path), QByteArray("not an orders file"));
}

TEST(OrderFile, AnExecutionIsOneCommitOfTheRecordFilesAndTheOrders) {
    // A limit of 48 executes at 48 when 47 is seen: 4812 zł, leaving 5163.
    Market m;
    const quint32 n = m.Place(m.Request(Kind::Limit, Side::Buy, 48, 0));
    m.Check(At(10, 5), 47);
    // The first database must close before a second one opens the same folder.
    m.db.reset(); // nothing left to write
    TDataBase again(m.dir.path());
    EXPECT_EQ(orders::Find(again, n)->state, State::Executed);
    EXPECT_EQ(again.GetCount(), 2);
    EXPECT_DOUBLE_EQ(again.GetWallet(1).Capital, 9975 - 4812.0);
}

// ---- the data file and the log ------------------------------------------------------------

TEST(OrderFile, TheDataFileCarriesOrdersAndAnOldOneImportsWithout) {
    Market m;
    m.Place(m.Request(Kind::Limit, Side::Buy, 40, 0));
    // The orders bytes are taken before closing, to compare with what the data file carries.
    const QByteArray orders = m.db->OrdersBytes();
    m.db.reset();
    const QString bt = m.dir.filePath(QStringLiteral("kopia.bt"));
    ASSERT_TRUE(TDataSwap(bt).ExportData(m.dir.path()));
    const TDataSwap::Unpacked unpacked = TDataSwap(bt).Read();
    ASSERT_EQ(unpacked.check, TDataSwap::Check::Ok);
    EXPECT_EQ(unpacked.content.orders, orders);
    // The file without its orders section is the file as it was made before orders existed.
    TDataSwap::Content old = unpacked.content;
    old.orders.clear();
    const QByteArray oldFile = TDataSwap::Pack(old);
    // The orders section is appended after everything else, so a file without it is a prefix of
    // one with it.
    EXPECT_EQ(TDataSwap::Pack(unpacked.content).left(oldFile.size()), oldFile);
    EXPECT_EQ(TDataSwap::Unpack(oldFile).check, TDataSwap::Check::Ok);
    // Replacing the data with content lacking orders removes the orders file and frees the 4010 zł
    // the order held, so 9975 are available again.
    ASSERT_EQ(TDataSwap::Replace(old, m.dir.path()), TDataSwap::Written::Ok);
    {
        TDataBase db(m.dir.path());
        EXPECT_TRUE(orders::All(db).empty());
        EXPECT_DOUBLE_EQ(orders::AvailableFunds(db, 1), 9975);
    }
    EXPECT_FALSE(QFile::exists(m.dir.filePath(QString::fromLatin1(TDataBase::OrdersFile))));
    // Imported again with them, the orders are back.
    ASSERT_TRUE(TDataSwap(bt).ImportData(m.dir.path()));
    TDataBase db(m.dir.path());
    EXPECT_EQ(orders::All(db).size(), 1u);
    // A damaged orders section refuses the whole file.
    const QByteArray file = TDataSwap::Pack(unpacked.content);
    // A cut last byte, a byte too many, and the four bytes where the orders section starts
    // replaced.
    for (const QByteArray& bad : {file.left(file.size() - 1), file + "x",
                                  QByteArray(file).replace(oldFile.size(), 4, "ZLEX")})
        EXPECT_EQ(TDataSwap::Unpack(bad).check, TDataSwap::Check::Damaged);
}

// Appending drops entries older than 90 days (the 91-day one) and keeps the 89-day one. Tabs and
// newlines in a text become spaces. Reading skips lines that do not parse, including one with a
// month of 13. That leaves two entries.
TEST(EventLog, KeepsNinetyDaysAndSkipsWhatDoesNotParse) {
    QTemporaryDir dir;
    const QDateTime now(Day, QTime(12, 0));
    ASSERT_TRUE(
        eventlog::Append(dir.path(),
                         {{now.addDays(-91), QStringLiteral("Alert"), QStringLiteral("stary")},
                          {now.addDays(-89), QStringLiteral("Alert"), QStringLiteral("a\tb\nc")}},
                         now));
    const QString path = dir.filePath(QString::fromLatin1(eventlog::FileName));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("zepsuta linia\n2026-13-45 10:00:00\tAlert\tzła data\n");
    file.close();
    ASSERT_TRUE(eventlog::Append(dir.path(),
                                 {{now, QStringLiteral("Zlecenie"), QStringLiteral("nowy")}}, now));
    const std::vector<eventlog::Entry> entries = eventlog::Read(dir.path());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].text, QStringLiteral("a b c")); // one line each
    EXPECT_EQ(entries[1].kind, QStringLiteral("Zlecenie"));
    // A log that is no regular file is not read.
    QFile::remove(path);
    // A FIFO in place of the log file gives no entries.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    EXPECT_TRUE(eventlog::Read(dir.path()).empty());
}

} // namespace
