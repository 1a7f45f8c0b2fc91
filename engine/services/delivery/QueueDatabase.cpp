/*
 * Keeps unsent events and the state of the rules in a SQLite database. The constructor tries the
 * file, then a fresh file once a bad one is moved aside, then a database in memory; if that fails
 * too, m_Db is null and the public methods return empty, zero or failed results, while session
 * numbers go on from memory. Append stores rows and rule state in one transaction and trims
 * over-full services. Oldest reads rows without taking them out, and Remove deletes them by id
 * afterwards. The public methods hold m_Mutex while they use the shared connection.
 */
#include "engine/services/delivery/QueueDatabase.h"

#include <sqlite3.h>

#include <chrono>
#include <thread>

#include "engine/platform/DatabaseFiles.h"

namespace engine::services {

namespace {

namespace fs = std::filesystem;

// Stamped into the file; any other non-zero id is another application's database.
constexpr int kApplicationId = 0x44574151;
// Long enough to ride out another instance's write or checkpoint; the frame never waits on it.
constexpr int kBusyTimeoutMs = 2000;

// AUTOINCREMENT never hands out an id again, so a late Remove cannot hit a newer row. The index
// matches the filter and order of Oldest. IF NOT EXISTS leaves an existing table as it is, which
// is why Open probes its shape afterwards.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS queue(id INTEGER PRIMARY KEY AUTOINCREMENT, service TEXT NOT "
    "NULL, endpoint TEXT NOT NULL, payload TEXT NOT NULL, ts INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS queue_stream ON queue(service, endpoint, id);"
    "CREATE TABLE IF NOT EXISTS counters(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS facebook_event_names(name TEXT PRIMARY KEY);"
    "CREATE TABLE IF NOT EXISTS progression_attempts(progression TEXT PRIMARY KEY, attempts "
    "INTEGER NOT NULL);";

// Extended result codes keep the primary code in the low byte: SQLITE_CORRUPT_INDEX is 779, and
// 779 & 0xff is 11, SQLITE_CORRUPT.
bool MeansBadContents(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string Quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// The text is fetched before its length, because fetching may convert the value and change the
// byte count. The view dies with the next step, reset or finalise, so callers copy it at once.
std::string_view ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    if (!text) return {};
    return {text, static_cast<size_t>(sqlite3_column_bytes(stmt, column))};
}

/// One prepared statement, finalised when it goes.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        m_Rc = sqlite3_prepare_v2(db, sql, -1, &m_Stmt, nullptr);
    }
    // Finalising a null statement does nothing, so a failed prepare needs no special case.
    ~Statement() { sqlite3_finalize(m_Stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ok() const { return m_Rc == SQLITE_OK; }
    sqlite3_stmt* Get() const { return m_Stmt; }
    void Bind(int index, std::string_view text) {
        // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go before the
        // statement runs. The length is passed because a view need not end in a zero.
        sqlite3_bind_text64(m_Stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    void Bind(int index, int64_t value) { sqlite3_bind_int64(m_Stmt, index, value); }
    /// Runs a statement that returns no rows, ready to run again; the SQLite result code.
    int Run() {
        // The result is saved before the reset, and the bindings are cleared so that no value
        // carries over into the next run.
        const int rc = sqlite3_step(m_Stmt);
        sqlite3_reset(m_Stmt);
        sqlite3_clear_bindings(m_Stmt);
        // A row counts as done, so callers compare with the single code SQLITE_DONE.
        return rc == SQLITE_ROW ? SQLITE_DONE : rc;
    }

private:
    sqlite3_stmt* m_Stmt = nullptr;
    int m_Rc = SQLITE_ERROR;
};

}  // namespace

QueueDatabase::QueueDatabase(const fs::path& dataDir, Log& log)
    : m_Path(dataDir / kFileName), m_Log(log) {
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    std::string reason;
    bool bad = false;
    if (auto why = NotAPlainDatabaseFile(m_Path)) {
        reason = *why;
        bad = true;
    } else if (Open(m_Path.c_str(), reason, bad)) {
        return;
    }
    // SQLite can leave a handle behind even when opening fails, so it is closed before the file is
    // moved or another database opened.
    Close();
    // A file that merely could not be opened, for example because it was locked, stays in place
    // with its events; only bad contents lead to a move.
    if (!bad) {
        OpenInMemory("EventDelivery: cannot open the queue " + Quoted(m_Path) + " (" + reason +
                     "); events wait in memory for this run");
        return;
    }
    const std::string unusable =
        "EventDelivery: " + Quoted(m_Path) + " is not a usable queue (" + reason + ")";
    std::string moveError;
    const auto movedTo = MoveDatabaseAside(m_Path, moveError);
    if (!movedTo) {
        OpenInMemory(unusable + " and could not be moved aside (" + moveError +
                     "); events wait in memory for this run");
        return;
    }
    // Whatever stops the second try, the file is not moved again; the run falls back to memory.
    if (Open(m_Path.c_str(), reason, bad)) {
        m_Log.Error(unusable + "; moved it to " + Quoted(*movedTo) + " and started a fresh one");
        return;
    }
    Close();
    OpenInMemory(unusable + "; moved it to " + Quoted(*movedTo) +
                 " but could not start a fresh one (" + reason +
                 "); events wait in memory for this run");
}

QueueDatabase::~QueueDatabase() {
    Close();
}

// Closing a null handle is harmless, and clearing m_Db is what the other methods test for.
void QueueDatabase::Close() {
    sqlite3_close_v2(m_Db);
    m_Db = nullptr;
}

void QueueDatabase::OpenInMemory(const std::string& why) {
    m_Log.Error(why);
    m_InMemory = true;
    std::string reason;
    bool bad = false;
    // If even this fails, m_Db stays null and events cannot be queued in this run.
    if (!Open(":memory:", reason, bad)) Close();
}

int QueueDatabase::Exec(const char* sql) {
    return sqlite3_exec(m_Db, sql, nullptr, nullptr, nullptr);
}

// Opens and prepares the database, or returns false with `reason` set; `badContents` tells the
// constructor whether the file should be moved aside. A failure may leave m_Db set, so the caller
// has to call Close.
bool QueueDatabase::Open(const char* filename, std::string& reason, bool& badContents) {
    badContents = false;
    const bool onDisk = std::string_view(filename) != ":memory:";
    // NOMUTEX drops SQLite's own lock on the connection, which makes m_Mutex necessary around each
    // use. NOFOLLOW refuses a path that is a symbolic link.
    int rc = sqlite3_open_v2(
        filename, &m_Db,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
        nullptr);
    auto fail = [&](int code) {
        badContents = MeansBadContents(code);
        // Without a handle there is no connection to ask for a message, so the general text for
        // the code is used.
        reason = m_Db ? sqlite3_errmsg(m_Db) : sqlite3_errstr(code);
        return false;
    };
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_busy_timeout(m_Db, kBusyTimeoutMs);
    // SQLite opens files lazily, so this first read is where a file that is no database shows
    // itself. The id is checked before anything is written, which leaves another application's
    // database untouched.
    if (onDisk) {
        int applicationId = 0;
        sqlite3_stmt* stmt = nullptr;
        rc = sqlite3_prepare_v2(m_Db, "PRAGMA application_id", -1, &stmt, nullptr);
        if (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            applicationId = sqlite3_column_int(stmt, 0);
            rc = SQLITE_OK;
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_OK) return fail(rc);
        // Zero is SQLite's default for a file without an id, such as a new one, and is accepted.
        if (applicationId != 0 && applicationId != kApplicationId) {
            badContents = true;
            reason = "a database of another application, application id " +
                     std::to_string(applicationId);
            return false;
        }
        // Turning a file to WAL needs it alone; an instance opening it at the same moment gets
        // SQLITE_BUSY at once, so try again for as long as a write would wait.
        const auto giveUp =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
        while ((rc = Exec("PRAGMA journal_mode=WAL")) != SQLITE_OK && (rc & 0xff) == SQLITE_BUSY &&
               std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (rc != SQLITE_OK) return fail(rc);
        // NORMAL commits each transaction to the WAL before returning, which any crash of the
        // process survives.
        if ((rc = Exec("PRAGMA synchronous=NORMAL")) != SQLITE_OK) return fail(rc);
    }
    if ((rc = Exec(kSchema)) != SQLITE_OK) return fail(rc);
    // The tables must be ours: a file of the right id but another shape is refused too.
    Statement probe(m_Db, "SELECT id, service, endpoint, payload, ts FROM queue LIMIT 0");
    if (!probe.Ok()) {
        badContents = true;
        reason = std::string("the queue table has another shape: ") + sqlite3_errmsg(m_Db);
        return false;
    }
    // The stamp comes last, so a file whose queue table was refused does not get it. Its result is
    // not checked: an unstamped file reads as 0 and is accepted next time.
    if (onDisk) {
        const std::string stamp = "PRAGMA application_id=" + std::to_string(kApplicationId);
        Exec(stamp.c_str());
    }
    return true;
}

// Rows, names and attempts are committed together or not at all, so the stored rule state cannot
// run ahead of the queue. `dropped` counts only when `ok` is true, since a rollback brings the
// trimmed rows back.
QueueDatabase::Appended QueueDatabase::Append(const std::vector<QueuedRow>& rows,
                                              const RuleState& state, std::size_t maxPerService) {
    std::lock_guard lock(m_Mutex);
    Appended result;
    if (!m_Db) {
        result.error = "no queue";
        return result;
    }
    // IMMEDIATE takes the write lock up front, so waiting for another instance happens here and
    // not halfway through the inserts.
    int rc = Exec("BEGIN IMMEDIATE");
    auto failed = [&](int code) {
        result.error = sqlite3_errstr(code);
        // The message is read before ROLLBACK, which would replace it with its own result.
        if (code != SQLITE_OK) result.error = sqlite3_errmsg(m_Db);
        Exec("ROLLBACK");
        return result;
    };
    if (rc != SQLITE_OK) return failed(rc);
    {
        Statement insert(
            m_Db, "INSERT INTO queue(service, endpoint, payload, ts) VALUES(?1, ?2, ?3, ?4)");
        // A name stored already is ignored and is no error, so names may be passed again.
        Statement name(m_Db, "INSERT OR IGNORE INTO facebook_event_names(name) VALUES(?1)");
        // `excluded` is the row being inserted: the new absolute count replaces the old one, and
        // writing the same state twice changes nothing.
        Statement attempts(m_Db,
                           "INSERT INTO progression_attempts(progression, attempts) VALUES(?1, ?2) "
                           "ON CONFLICT(progression) DO UPDATE SET attempts = excluded.attempts");
        if (!insert.Ok() || !name.Ok() || !attempts.Ok()) return failed(sqlite3_errcode(m_Db));
        for (const QueuedRow& row : rows) {
            insert.Bind(1, row.service);
            insert.Bind(2, row.endpoint);
            insert.Bind(3, row.payload);
            insert.Bind(4, row.unixSeconds);
            if ((rc = insert.Run()) != SQLITE_DONE) return failed(rc);
        }
        for (const std::string& n : state.newFacebookEventNames) {
            name.Bind(1, n);
            if ((rc = name.Run()) != SQLITE_DONE) return failed(rc);
        }
        for (const auto& [progression, count] : state.progressionAttempts) {
            attempts.Bind(1, progression);
            attempts.Bind(2, count);
            if ((rc = attempts.Run()) != SQLITE_DONE) return failed(rc);
        }

        // The bound: the oldest rows of an over-full service go first.
        std::set<std::string> services;
        // Only services in this batch can have grown, and the set makes each of them counted once.
        for (const QueuedRow& row : rows)
            services.insert(row.service);
        // The count runs inside the transaction and so includes the rows just inserted.
        Statement count(m_Db, "SELECT COUNT(*) FROM queue WHERE service = ?1");
        Statement drop(m_Db,
                       "DELETE FROM queue WHERE id IN (SELECT id FROM queue WHERE service = ?1 "
                       "ORDER BY id LIMIT ?2)");
        if (!count.Ok() || !drop.Ok()) return failed(sqlite3_errcode(m_Db));
        for (const std::string& service : services) {
            count.Bind(1, service);
            int64_t held = 0;
            if (sqlite3_step(count.Get()) == SQLITE_ROW)
                held = sqlite3_column_int64(count.Get(), 0);
            sqlite3_reset(count.Get());
            if (held <= static_cast<int64_t>(maxPerService)) continue;
            // With 1003 rows held and a limit of 1000, the three lowest ids go, whatever their
            // endpoint. A batch larger than the limit loses its own first rows as well.
            const int64_t over = held - static_cast<int64_t>(maxPerService);
            drop.Bind(1, service);
            drop.Bind(2, over);
            if ((rc = drop.Run()) != SQLITE_DONE) return failed(rc);
            result.dropped[service] = static_cast<std::size_t>(over);
        }
    }
    if ((rc = Exec("COMMIT")) != SQLITE_OK) return failed(rc);
    result.ok = true;
    return result;
}

// Rows come in the order they were queued and stay in the table, so a batch that is not removed is
// returned again. An error while reading ends the list early.
std::vector<QueueDatabase::Row> QueueDatabase::Oldest(std::string_view service,
                                                      std::string_view endpoint,
                                                      std::size_t count) {
    std::lock_guard lock(m_Mutex);
    std::vector<Row> rows;
    if (!m_Db) return rows;
    // Declared after the lock, so the statement is finalised while the mutex is still held.
    Statement select(m_Db,
                     "SELECT id, payload, ts FROM queue WHERE service = ?1 AND endpoint = ?2 "
                     "ORDER BY id LIMIT ?3");
    if (!select.Ok()) return rows;
    select.Bind(1, service);
    select.Bind(2, endpoint);
    select.Bind(3, static_cast<int64_t>(count));
    while (sqlite3_step(select.Get()) == SQLITE_ROW)
        rows.push_back({sqlite3_column_int64(select.Get(), 0),
                        std::string(ColumnText(select.Get(), 1)),
                        sqlite3_column_int64(select.Get(), 2)});
    return rows;
}

// Deletes all the ids or none. An id that Append has trimmed meanwhile matches no row and still
// counts as success, and an empty list succeeds too.
bool QueueDatabase::Remove(const std::vector<int64_t>& ids) {
    std::lock_guard lock(m_Mutex);
    if (!m_Db) return false;
    if (Exec("BEGIN IMMEDIATE") != SQLITE_OK) return false;
    Statement remove(m_Db, "DELETE FROM queue WHERE id = ?1");
    bool ok = remove.Ok();
    for (size_t i = 0; ok && i < ids.size(); ++i) {
        remove.Bind(1, ids[i]);
        ok = remove.Run() == SQLITE_DONE;
    }
    if (ok && Exec("COMMIT") == SQLITE_OK) return true;
    Exec("ROLLBACK");
    return false;
}

// Counts the service's rows over all its endpoints; 0 can also mean that the count could not be
// made.
std::size_t QueueDatabase::Count(std::string_view service) {
    std::lock_guard lock(m_Mutex);
    if (!m_Db) return 0;
    Statement count(m_Db, "SELECT COUNT(*) FROM queue WHERE service = ?1");
    if (!count.Ok()) return 0;
    count.Bind(1, service);
    return sqlite3_step(count.Get()) == SQLITE_ROW
               ? static_cast<std::size_t>(sqlite3_column_int64(count.Get(), 0))
               : 0;
}

// The upsert inserts 1 the first time and adds 1 after that, and RETURNING gives the new value in
// the same statement, so two instances sharing the file cannot draw the same number.
int64_t QueueDatabase::NextSessionNumber() {
    std::lock_guard lock(m_Mutex);
    if (m_Db) {
        Statement next(m_Db,
                       "INSERT INTO counters(key, value) VALUES('session_num', 1) ON "
                       "CONFLICT(key) DO UPDATE SET value = value + 1 RETURNING value");
        if (next.Ok() && sqlite3_step(next.Get()) == SQLITE_ROW) {
            // Remembered for the fallback: if the file last gave 7 and the next try fails, the run
            // goes on with 8.
            m_MemorySession = sqlite3_column_int64(next.Get(), 0);
            return m_MemorySession;
        }
    }
    // The file refused: the run still counts its own sessions on from the last number it saw.
    return ++m_MemorySession;
}

// Without a database the set is empty, the same answer as for a queue that has seen no names.
std::set<std::string> QueueDatabase::FacebookEventNames() {
    std::lock_guard lock(m_Mutex);
    std::set<std::string> names;
    if (!m_Db) return names;
    Statement select(m_Db, "SELECT name FROM facebook_event_names");
    while (select.Ok() && sqlite3_step(select.Get()) == SQLITE_ROW)
        names.emplace(ColumnText(select.Get(), 0));
    return names;
}

// Gives the last stored count for each progression, zeros included; GameAnalyticsEvents starts its
// own map from this.
std::map<std::string, int64_t> QueueDatabase::ProgressionAttempts() {
    std::lock_guard lock(m_Mutex);
    std::map<std::string, int64_t> attempts;
    if (!m_Db) return attempts;
    Statement select(m_Db, "SELECT progression, attempts FROM progression_attempts");
    while (select.Ok() && sqlite3_step(select.Get()) == SQLITE_ROW)
        attempts.emplace(ColumnText(select.Get(), 0), sqlite3_column_int64(select.Get(), 1));
    return attempts;
}

}  // namespace engine::services
