/*
 * Keeps market data in one SQLite database behind a recursive mutex. open() sets up the
 * connection, creates the tables and prepares every query once into Statements. Each public call
 * then locks, binds a prepared statement, steps it and resets it. Days are stored as Julian day
 * numbers and prices as plain integers, so QDate values and Bar fields read back exactly. begin()
 * keeps the lock until commit() or rollback(), so other threads' calls wait while a transaction is
 * open.
 */
#include "server/MarketStore.h"

#include <sqlite3.h>

namespace market {
namespace {

// The bar tables are WITHOUT ROWID and keyed by instrument and day (and time), so INSERT OR
// REPLACE overwrites a bar instead of adding a second one. daily_by_day serves the queries that
// select one day across all instruments.
constexpr char Schema[] = R"(
CREATE TABLE IF NOT EXISTS instruments (
    id INTEGER PRIMARY KEY,
    ticker TEXT NOT NULL UNIQUE,
    name TEXT NOT NULL,
    is_index INTEGER NOT NULL,
    members INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS daily (
    instrument INTEGER NOT NULL REFERENCES instruments(id),
    day INTEGER NOT NULL,
    open INTEGER NOT NULL, low INTEGER NOT NULL, high INTEGER NOT NULL, close INTEGER NOT NULL,
    volume INTEGER NOT NULL,
    PRIMARY KEY (instrument, day)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS daily_by_day ON daily(day);
CREATE TABLE IF NOT EXISTS intraday (
    instrument INTEGER NOT NULL REFERENCES instruments(id),
    day INTEGER NOT NULL,
    time INTEGER NOT NULL,
    open INTEGER NOT NULL, low INTEGER NOT NULL, high INTEGER NOT NULL, close INTEGER NOT NULL,
    volume INTEGER NOT NULL,
    PRIMARY KEY (instrument, day, time)
) WITHOUT ROWID;
)";

// A prepared statement, reset after each use.
class Statement {
public:
    Statement() = default;
    // A failed prepare leaves FStmt null; the constructor does not report it, so callers check
    // ready().
    Statement(sqlite3* db, const char* sql) {
        sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &FStmt, nullptr);
    }
    ~Statement() { sqlite3_finalize(FStmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ready() const { return FStmt != nullptr; }

    // Binds the values in order after a reset.
    template <typename... Values> Statement& bind(Values... values) {
        // Resetting and clearing first lets the statement be reused whatever state the last caller
        // left it in; clearing turns any parameter not bound here into NULL.
        sqlite3_reset(FStmt);
        sqlite3_clear_bindings(FStmt);
        // SQLite parameters are numbered from 1, and the fold runs left to right, so the first
        // value binds ?1. maybe_unused covers bind() with no values, which only resets.
        [[maybe_unused]] int at = 1;
        (bindOne(at++, values), ...);
        return *this;
    }
    // True while a row is available; the statement is left mid-result, so callers must reset()
    // once they finish reading.
    bool step() { return sqlite3_step(FStmt) == SQLITE_ROW; }
    bool run() {
        const int rc = sqlite3_step(FStmt);
        sqlite3_reset(FStmt);
        return rc == SQLITE_DONE;
    }
    qint64 integer(int column) const { return sqlite3_column_int64(FStmt, column); }
    QString text(int column) const {
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(FStmt, column));
        return QString::fromUtf8(data, sqlite3_column_bytes(FStmt, column));
    }
    void reset() { sqlite3_reset(FStmt); }

private:
    void bindOne(int at, qint64 value) { sqlite3_bind_int64(FStmt, at, value); }
    void bindOne(int at, const QString& value) {
        const QByteArray utf8 = value.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is destroyed
        // when this function returns.
        sqlite3_bind_text(FStmt, at, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }

    sqlite3_stmt* FStmt = nullptr;
};

// Reads the six bar columns (day, open, low, high, close, volume) starting at column first;
// dailyOfDay passes 1 because its column 0 is the instrument id.
Bar BarAt(const Statement& s, int first) {
    Bar bar;
    bar.day = QDate::fromJulianDay(s.integer(first));
    bar.open = s.integer(first + 1);
    bar.low = s.integer(first + 2);
    bar.high = s.integer(first + 3);
    bar.close = s.integer(first + 4);
    bar.volume = s.integer(first + 5);
    return bar;
}

} // namespace

// Prepared once with SQLITE_PREPARE_PERSISTENT. Each statement carries its own cursor and
// bindings, so a member is used only while FMutex is held.
struct MarketStore::Statements {
    explicit Statements(sqlite3* db)
        : findInstrument(db, "SELECT id FROM instruments WHERE ticker = ?"),
          addInstrument(db, "INSERT INTO instruments (ticker, name, is_index, members) "
                            "VALUES (?, ?, ?, ?)"),
          allInstruments(db, "SELECT id, ticker, name, is_index, members FROM instruments "
                             "ORDER BY id"),
          putDaily(db, "INSERT OR REPLACE INTO daily VALUES (?, ?, ?, ?, ?, ?, ?)"),
          putIntraday(db, "INSERT OR REPLACE INTO intraday VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
          daily(db, "SELECT day, open, low, high, close, volume FROM daily "
                    "WHERE instrument = ? AND day BETWEEN ? AND ? ORDER BY day"),
          dailyBefore(db, "SELECT day, open, low, high, close, volume FROM daily "
                          "WHERE instrument = ? AND day < ? ORDER BY day DESC LIMIT 1"),
          dailyOfDay(db, "SELECT instrument, day, open, low, high, close, volume FROM daily "
                         "WHERE day = ?"),
          intraday(db, "SELECT time, open, low, high, close, volume FROM intraday "
                       "WHERE instrument = ? AND day = ? ORDER BY time"),
          lastDay(db, "SELECT max(day) FROM daily") {}

    bool ready() const {
        for (const Statement* s :
             {&findInstrument, &addInstrument, &allInstruments, &putDaily, &putIntraday, &daily,
              &dailyBefore, &dailyOfDay, &intraday, &lastDay})
            if (!s->ready())
                return false;
        return true;
    }

    Statement findInstrument;
    Statement addInstrument;
    Statement allInstruments;
    Statement putDaily;
    Statement putIntraday;
    Statement daily;
    Statement dailyBefore;
    Statement dailyOfDay;
    Statement intraday;
    Statement lastDay;
};

std::unique_ptr<MarketStore> MarketStore::open(const QString& path, QString* error) {
    sqlite3* db = nullptr;
    const QByteArray name = path.toUtf8();
    // FULLMUTEX serialises SQLite's own use of the connection, but the class mutex is still needed
    // because a statement's bind, step and reset span several calls.
    const int rc = sqlite3_open_v2(
        name.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
        nullptr);
    // sqlite3_open_v2 can return a handle even when it fails; its message is then more specific
    // than the code's, and the handle must still be closed. Closing a null handle does nothing.
    if (rc != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        return nullptr;
    }
    // Waits up to 5000 ms for a lock held by another connection to the same file, instead of
    // failing at once with SQLITE_BUSY.
    sqlite3_busy_timeout(db, 5000);
    std::unique_ptr<MarketStore> store(new MarketStore(db, path));
    // WAL: readers (the server's answers) go on while an import or a fetch writes.
    if (!store->exec("PRAGMA journal_mode=WAL") || !store->exec("PRAGMA synchronous=NORMAL") ||
        !store->exec("PRAGMA foreign_keys=ON") || !store->exec(Schema)) {
        if (error)
            *error = store->lastError();
        return nullptr;
    }
    // Prepared only after the schema exists, because preparing a query on a missing table fails.
    store->FStatements = std::make_unique<Statements>(db);
    if (!store->FStatements->ready()) {
        if (error)
            *error = store->lastError();
        return nullptr;
    }
    return store;
}

MarketStore::MarketStore(sqlite3* db, QString path) : FDb(db), FPath(std::move(path)) {}

MarketStore::~MarketStore() {
    // Statements are finalized before the connection closes; sqlite3_close refuses a connection
    // that still has unfinalized statements.
    FStatements.reset();
    sqlite3_close(FDb);
}

QString MarketStore::lastError() const {
    std::lock_guard lock(FMutex);
    return QString::fromUtf8(sqlite3_errmsg(FDb));
}

bool MarketStore::exec(const char* sql) {
    std::lock_guard lock(FMutex);
    return sqlite3_exec(FDb, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool MarketStore::begin() {
    FMutex.lock(); // held until commit() or rollback(): the transaction is this thread's
    // exec() locks the same mutex again, which is why it must be recursive. BEGIN IMMEDIATE takes
    // the write lock now, so once the transaction has begun its writes do not meet another
    // writer's lock.
    if (exec("BEGIN IMMEDIATE"))
        return true;
    FMutex.unlock();
    return false;
}

// Must follow a successful begin() on the same thread, whose lock it releases. A failed COMMIT is
// rolled back so no transaction stays open.
bool MarketStore::commit() {
    const bool ok = exec("COMMIT");
    if (!ok)
        exec("ROLLBACK");
    FMutex.unlock();
    return ok;
}

void MarketStore::rollback() {
    exec("ROLLBACK");
    FMutex.unlock();
}

qint64 MarketStore::instrumentId(const QString& ticker, const QString& name, bool isIndex,
                                 std::uint32_t members) {
    std::lock_guard lock(FMutex);
    Statement& find = FStatements->findInstrument;
    // Looks the ticker up first, so an existing instrument keeps its stored name, kind and
    // members. find is reset on both paths before the insert runs.
    if (find.bind(ticker).step()) {
        const qint64 id = find.integer(0);
        find.reset();
        return id;
    }
    find.reset();
    if (!FStatements->addInstrument.bind(ticker, name, qint64(isIndex), qint64(members)).run())
        return 0;
    // Read under the same lock as the insert, so no other insert on this connection changes it in
    // between. The id column is the table's rowid.
    return sqlite3_last_insert_rowid(FDb);
}

std::vector<StoredInstrument> MarketStore::instruments() const {
    std::lock_guard lock(FMutex);
    std::vector<StoredInstrument> result;
    Statement& s = FStatements->allInstruments;
    s.bind();
    while (s.step())
        result.push_back(StoredInstrument{s.integer(0), s.text(1), s.text(2), s.integer(3) != 0,
                                          std::uint32_t(s.integer(4))});
    s.reset();
    return result;
}

bool MarketStore::putDaily(qint64 instrument, const Bar& bar) {
    std::lock_guard lock(FMutex);
    // INSERT OR REPLACE on the key (instrument, day): storing one day twice keeps only the later
    // bar.
    return FStatements->putDaily
        .bind(instrument, qint64(bar.day.toJulianDay()), bar.open, bar.low, bar.high, bar.close,
              bar.volume)
        .run();
}

bool MarketStore::putIntraday(qint64 instrument, QDate day, const IntradayBar& bar) {
    std::lock_guard lock(FMutex);
    return FStatements->putIntraday
        .bind(instrument, qint64(day.toJulianDay()), qint64(bar.time), bar.open, bar.low, bar.high,
              bar.close, bar.volume)
        .run();
}

std::vector<Bar> MarketStore::daily(qint64 instrument, QDate from, QDate to) const {
    std::lock_guard lock(FMutex);
    std::vector<Bar> result;
    Statement& s = FStatements->daily;
    // BETWEEN includes both ends; a from after to yields no rows and an empty vector.
    s.bind(instrument, qint64(from.toJulianDay()), qint64(to.toJulianDay()));
    while (s.step())
        result.push_back(BarAt(s, 0));
    s.reset();
    return result;
}

std::optional<Bar> MarketStore::dailyOn(qint64 instrument, QDate day) const {
    std::vector<Bar> bars = daily(instrument, day, day);
    if (bars.empty())
        return std::nullopt;
    return bars.front();
}

std::optional<Bar> MarketStore::dailyBefore(qint64 instrument, QDate day) const {
    std::lock_guard lock(FMutex);
    Statement& s = FStatements->dailyBefore;
    std::optional<Bar> result;
    // The query uses day < ? with ORDER BY day DESC LIMIT 1, which gives the latest bar strictly
    // before day and skips any run of missing days.
    if (s.bind(instrument, qint64(day.toJulianDay())).step())
        result = BarAt(s, 0);
    s.reset();
    return result;
}

std::vector<std::pair<qint64, Bar>> MarketStore::dailyOfDay(QDate day) const {
    std::lock_guard lock(FMutex);
    std::vector<std::pair<qint64, Bar>> result;
    Statement& s = FStatements->dailyOfDay;
    s.bind(qint64(day.toJulianDay()));
    while (s.step())
        result.emplace_back(s.integer(0), BarAt(s, 1));
    s.reset();
    return result;
}

std::vector<IntradayBar> MarketStore::intraday(qint64 instrument, QDate day) const {
    std::lock_guard lock(FMutex);
    std::vector<IntradayBar> result;
    Statement& s = FStatements->intraday;
    s.bind(instrument, qint64(day.toJulianDay()));
    while (s.step())
        result.push_back(IntradayBar{int(s.integer(0)), s.integer(1), s.integer(2), s.integer(3),
                                     s.integer(4), s.integer(5)});
    s.reset();
    return result;
}

QDate MarketStore::lastDay() const {
    std::lock_guard lock(FMutex);
    Statement& s = FStatements->lastDay;
    QDate day;
    // max(day) of an empty table is NULL, which reads back as 0, so the check leaves day invalid
    // for an empty store.
    if (s.bind().step() && s.integer(0) > 0)
        day = QDate::fromJulianDay(s.integer(0));
    s.reset();
    return day;
}

StoreCounts MarketStore::counts() const {
    std::lock_guard lock(FMutex);
    StoreCounts counts;
    const auto count = [&](const char* sql) {
        // Prepared on each call instead of kept in Statements. count(*) always yields one row, so
        // the 0 fallback is reached only when the query cannot run.
        Statement s(FDb, sql);
        return s.bind().step() ? s.integer(0) : 0;
    };
    counts.instruments = count("SELECT count(*) FROM instruments");
    counts.dailyBars = count("SELECT count(*) FROM daily");
    counts.intradayBars = count("SELECT count(*) FROM intraday");
    counts.days = count("SELECT count(DISTINCT day) FROM daily");
    return counts;
}

} // namespace market
