// Reading and writing the preference store, and the changes that wait for another process's
// lock. Opening and the checks on the file are in PrefStoreOpen.cpp.

#include "engine/prefs/PrefStore.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <utility>

#include "engine/prefs/PrefStoreRows.h"

namespace engine {

namespace {

using prefs_detail::Change;
using prefs_detail::ColumnText;
using prefs_detail::IsBusy;
using prefs_detail::Quoted;
using prefs_detail::Value;

// The last try at the end of a run, when waiting no longer stalls a frame.
constexpr std::chrono::milliseconds kCloseWait{2000};
// Each try on a locked file returns at once, and the mutex is free between tries, so a waiting
// change is written roughly this long after the other process lets go.
constexpr std::chrono::milliseconds kRetryEvery{20};
// Room comes back when the player frees some: no need to try fifty times a second.
constexpr std::chrono::milliseconds kRoomRetryEvery{1000};

// The kind is replaced along with the value, so a key can change its kind in one statement. Apply
// binds the parameters in this order: key, kind, value.
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
// What is stored counts when it converts to an int without loss, as AsInt32 says; else as 0.
constexpr const char* kAdd =
    "INSERT INTO prefs(key, kind, value) VALUES(?1, 'int', ?2) "
    "ON CONFLICT(key) DO UPDATE SET kind = 'int', value = CASE "
    "WHEN CAST(prefs.value AS INTEGER) BETWEEN -2147483648 AND 2147483647 AND ("
    "typeof(prefs.value) = 'integer' OR "
    "(typeof(prefs.value) = 'real' AND prefs.value = CAST(prefs.value AS INTEGER)) OR "
    "(typeof(prefs.value) = 'text' AND CAST(CAST(prefs.value AS INTEGER) AS TEXT) = prefs.value)) "
    "THEN min(max(CAST(prefs.value AS INTEGER) + excluded.value, -2147483648), 2147483647) "
    "ELSE excluded.value END";
constexpr const char* kSelect = "SELECT kind, value FROM prefs WHERE key = ?1";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM prefs";

// A null pointer would bind SQL NULL, and a NULL key slips past a TEXT PRIMARY KEY.
int BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    return sqlite3_bind_text64(stmt, index, text.empty() ? "" : text.data(), text.size(),
                               SQLITE_TRANSIENT, SQLITE_UTF8);
}

// Binds by the value's SQLite type and not by its kind, so WriteRows can put back a row whose kind
// and type disagree.
int BindValue(sqlite3_stmt* stmt, int index, const Value& value) {
    switch (value.type) {
        case SQLITE_INTEGER:
            return sqlite3_bind_int64(stmt, index, value.integer);
        case SQLITE_FLOAT:
            return sqlite3_bind_double(stmt, index, value.real);
        case SQLITE_TEXT:
            return BindText(stmt, index, value.text);
        default:
            return sqlite3_bind_null(stmt, index);
    }
}

// Besides limiting sums, this serves AsInt32 as its range test: a number that the clamp changes
// does not fit an int.
sqlite3_int64 ClampToInt32(sqlite3_int64 v) {
    return std::clamp<sqlite3_int64>(v, std::numeric_limits<std::int32_t>::min(),
                                     std::numeric_limits<std::int32_t>::max());
}

// What a value holds, for a warning: short, on one line.
std::string Describe(const Value& v) {
    std::string shown;
    switch (v.type) {
        case SQLITE_INTEGER:
            shown = "integer " + std::to_string(v.integer);
            break;
        case SQLITE_FLOAT: {
            char text[64];
            // Nine significant digits are enough to tell any two floats apart.
            std::snprintf(text, sizeof text, "real %.9g", v.real);
            shown = text;
            break;
        }
        case SQLITE_TEXT: {
            shown = "text '";
            // At most 40 bytes are shown, and control characters are spelled out: a newline
            // becomes \x0a, so a stored text cannot break the warning into two lines.
            for (std::size_t i = 0; i < v.text.size() && i < 40; ++i) {
                const auto c = static_cast<unsigned char>(v.text[i]);
                if (c < 0x20 || c == 0x7f) {
                    char code[8];
                    std::snprintf(code, sizeof code, "\\x%02x", c);
                    shown += code;
                } else {
                    shown += static_cast<char>(c);
                }
            }
            shown += v.text.size() > 40 ? "...'" : "'";
            break;
        }
        case SQLITE_BLOB:
            // ReadValue keeps the bytes of a blob in `text`, so its size is the blob's size.
            shown = "a blob of " + std::to_string(v.text.size()) + " bytes";
            break;
        default:
            shown = "null";
            break;
    }
    return "kind '" + v.kind + "' with " + shown;
}

std::string_view ActionOf(const Change& change) {
    switch (change.type) {
        case Change::Type::Set:
            return "set";
        case Change::Type::Add:
            return "add to";
        case Change::Type::Delete:
            return "delete";
        case Change::Type::DeleteAll:
            return "delete all keys";
    }
    return "change";
}

/// The kind in `column` and the value in the next column of the statement's current row.
Value ReadValue(sqlite3_stmt* stmt, int column) {
    Value v;
    v.kind = ColumnText(stmt, column);
    // The type is asked for before the value is fetched, because a fetch that converts the column
    // makes SQLite's answer undefined. Each fetch below matches the type, so none converts.
    v.type = sqlite3_column_type(stmt, column + 1);
    if (v.type == SQLITE_INTEGER) v.integer = sqlite3_column_int64(stmt, column + 1);
    if (v.type == SQLITE_FLOAT) v.real = sqlite3_column_double(stmt, column + 1);
    if (v.type == SQLITE_TEXT || v.type == SQLITE_BLOB) {
        // SQLite returns a null pointer for a blob of zero length, hence the fallback below. The
        // length comes from sqlite3_column_bytes and not from a terminator, so embedded zero bytes
        // are kept.
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, column + 1));
        v.text.assign(bytes ? bytes : "",
                      static_cast<std::size_t>(sqlite3_column_bytes(stmt, column + 1)));
    }
    return v;
}

// The int a value holds without loss, whatever its kind: an integer within 32 bits, a real
// with no fraction, a text that is that integer written plainly ("12", not "012" or "12.0").
// kAdd's CASE says the same in SQL.
std::optional<std::int32_t> AsInt32(const Value& v) {
    sqlite3_int64 i = 0;
    if (v.type == SQLITE_INTEGER) {
        i = v.integer;
    } else if (v.type == SQLITE_FLOAT) {
        // The first test is written as a negated equality so that a NaN fails it too. Infinity
        // passes it and is stopped by the 4e9 bound, which also keeps the cast below defined. The
        // bound is only coarse: 3e9 gets through here and is refused by the clamp test at the end.
        if (!(std::trunc(v.real) == v.real) || std::abs(v.real) > 4e9) return std::nullopt;
        i = static_cast<sqlite3_int64>(v.real);
    } else if (v.type == SQLITE_TEXT) {
        const char* end = v.text.data() + v.text.size();
        auto [at, ec] = std::from_chars(v.text.data(), end, i);
        // The number is printed again to demand the plain spelling: "012" parses as 12 but prints
        // as "12", so it is refused. "12.0" stops at the point, before the end, and an empty text
        // fails to parse.
        if (ec != std::errc() || at != end || std::to_string(i) != v.text) return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (i != ClampToInt32(i)) return std::nullopt;
    return static_cast<std::int32_t>(i);
}

// The value as the asked kind, when it converts without loss; a float's text must read back as
// written, and only a float's own NULL is the NaN SQLite made of it.
std::optional<Value> Converted(const Value& v, std::string_view kind) {
    // The result is built anew as an int value even from a real or a text, so a caller can read
    // `integer` without looking at the stored type.
    if (kind == "int") {
        if (auto i = AsInt32(v)) return prefs_detail::IntValue(*i);
        return std::nullopt;
    }
    if (kind == "float") {
        if (v.type == SQLITE_FLOAT || (v.type == SQLITE_NULL && v.kind == "float")) return v;
        // An integer must survive the trip through float: 16777216 does, while 16777217 comes back
        // as 16777216 and is refused.
        if (v.type == SQLITE_INTEGER &&
            static_cast<sqlite3_int64>(static_cast<float>(v.integer)) == v.integer)
            return prefs_detail::FloatValue(static_cast<float>(v.integer));
        if (v.type == SQLITE_TEXT) {
            // Starts at 0 so that the to_chars call below has a defined input even when parsing
            // fails. The text must equal the shortest spelling of the float it parses to: "0.5" is
            // accepted, "0.50" is not.
            float f = 0;
            const char* end = v.text.data() + v.text.size();
            auto [at, ec] = std::from_chars(v.text.data(), end, f);
            char shortest[32];
            auto [stop, fine] = std::to_chars(shortest, shortest + sizeof shortest, f);
            if (ec == std::errc() && at == end && fine == std::errc() &&
                std::string_view(shortest, size_t(stop - shortest)) == v.text)
                return prefs_detail::FloatValue(f);
        }
        return std::nullopt;
    }
    // What is left is the string kind. An integer is given as its decimal digits; a real, a blob
    // or a null is refused.
    if (v.type == SQLITE_TEXT) return prefs_detail::StringValue(v.text);
    if (v.type == SQLITE_INTEGER) return prefs_detail::StringValue(std::to_string(v.integer));
    return std::nullopt;
}

// Does in memory what the change's statement will do to one key in the file, where an empty
// optional means the key is absent. It has to stay in step with kUpsert, kAdd and the deletes, or
// a read would give one value while a change waits and another once it is written.
void Fold(std::optional<Value>& value, const Change& change) {
    switch (change.type) {
        case Change::Type::Set:
            value = change.value;
            break;
        case Change::Type::Add: {
            const std::optional<std::int32_t> was = value ? AsInt32(*value) : std::nullopt;
            // The sum is formed in 64 bits, so it cannot overflow before it is clamped: 2147483647
            // plus 1 stays 2147483647. A missing or unconvertible value counts as 0, so adding 5
            // to "012" gives 5, as in kAdd.
            value = prefs_detail::IntValue(ClampToInt32(was.value_or(0) + change.value.integer));
            break;
        }
        case Change::Type::Delete:
        case Change::Type::DeleteAll:
            value.reset();
            break;
    }
}

}  // namespace

// The thread is stopped and joined before the last flush, so nothing else touches the connection
// from then on. The flag is set under the mutex, so the thread cannot miss it between testing its
// condition and going to sleep. The join happens without the mutex, which RetryLoop needs in order
// to leave.
PrefStore::~PrefStore() {
    {
        std::lock_guard lock(m_Mutex);
        m_Stopping = true;
    }
    m_Wake.notify_all();
    if (m_Retry.joinable()) m_Retry.join();

    std::vector<std::string> errors;
    {
        std::lock_guard lock(m_Mutex);
        const std::size_t waiting = m_Pending.size();
        // FlushLocked also returns true when it gave the changes up with an error line of its own,
        // so the line below is added only for changes that still wait after the longer try.
        if (waiting != 0 && m_Db && !FlushLocked(static_cast<int>(kCloseWait.count()), errors))
            errors.push_back(
                "PrefStore: " + std::to_string(waiting) + " changes were still waiting for " +
                (m_WaitingFor == Wait::Room ? "room on the device for " : "the lock on ") +
                Quoted(m_Path) + " at the end of the run and are lost");
    }
    for (const auto& line : errors)
        m_Log.Error(line);
    Close();
    if (m_DirLock >= 0) ::close(m_DirLock);
}

// On failure the statements prepared so far stay set, and Close finalises them. The reason is
// copied at once because the next call on the connection may replace SQLite's message.
bool PrefStore::PrepareStatements(std::string& reason) {
    const std::pair<sqlite3_stmt**, const char*> statements[] = {{&m_Upsert, kUpsert},
                                                                 {&m_Add, kAdd},
                                                                 {&m_Select, kSelect},
                                                                 {&m_Delete, kDelete},
                                                                 {&m_DeleteAll, kDeleteAll}};
    for (auto [stmt, sql] : statements) {
        if (sqlite3_prepare_v3(m_Db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) !=
            SQLITE_OK) {
            reason = sqlite3_errmsg(m_Db);
            return false;
        }
    }
    return true;
}

// Works on a store that was opened only in part, since SQLite ignores a null statement or
// connection. The pointers are cleared, so a second call does nothing and Apply and Lookup can
// tell that there is no statement.
void PrefStore::Close() {
    for (sqlite3_stmt** stmt : {&m_Upsert, &m_Add, &m_Select, &m_Delete, &m_DeleteAll}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    sqlite3_close_v2(m_Db);
    m_Db = nullptr;
}

// Call this with the mutex held and before any other call on the connection: sqlite3_errmsg
// describes the latest call, and another one could put a different message here.
std::string PrefStore::Failure(std::string_view action, std::optional<std::string_view> key) const {
    std::string text = "PrefStore: could not ";
    text.append(action);
    if (key) text.append(" '").append(*key).append("'");
    return text + " in " + Quoted(m_Path) + " (" + sqlite3_errmsg(m_Db) + ")";
}

// One statement; SQLITE_OK when it was written.
int PrefStore::Apply(const Change& change) {
    // A missing statement ends as SQLITE_MISUSE, which counts as a plain failure and not as
    // something to wait for.
    sqlite3_stmt* stmt = nullptr;
    int rc = SQLITE_OK;
    switch (change.type) {
        case Change::Type::Set:
            stmt = m_Upsert;
            if (stmt) rc = BindText(stmt, 1, change.key);
            if (stmt && rc == SQLITE_OK) rc = BindText(stmt, 2, change.value.kind);
            if (stmt && rc == SQLITE_OK) rc = BindValue(stmt, 3, change.value);
            break;
        case Change::Type::Add:
            stmt = m_Add;
            if (stmt) rc = BindText(stmt, 1, change.key);
            if (stmt && rc == SQLITE_OK) rc = sqlite3_bind_int64(stmt, 2, change.value.integer);
            break;
        case Change::Type::Delete:
            stmt = m_Delete;
            if (stmt) rc = BindText(stmt, 1, change.key);
            break;
        case Change::Type::DeleteAll:
            stmt = m_DeleteAll;
            break;
    }
    if (!stmt) return SQLITE_MISUSE;
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    // The reset makes the statement ready for its next use, whether or not the step succeeded. Its
    // result can be ignored, because the step already returned the specific error. Clearing the
    // bindings then drops SQLite's copies of the key and the text.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int PrefStore::ApplyMakingRoom(const Change& change) {
    // Only a lack of room earns the second try; success, a held lock or any other failure is
    // returned as it is. The result of the second try then decides whether the change has to wait.
    const int rc = Apply(change);
    if (WaitFor(rc) != Wait::Room) return rc;
    // The log may be full of frames already in the file: once they are checkpointed the next
    // write starts the log over in the room it already has.
    sqlite3_wal_checkpoint_v2(m_Db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return Apply(change);
}

PrefStore::Wait PrefStore::WaitFor(int rc) const {
    // Nothing stands for success and also for a failure that waiting cannot cure, so callers must
    // look at `rc` as well to tell the two apart.
    if (rc == SQLITE_OK) return Wait::Nothing;
    if (IsBusy(rc)) return Wait::Lock;
    if (prefs_detail::IsNoRoomIn(m_Db, rc)) return Wait::Room;
    return Wait::Nothing;
}

// A change is written at once when no other waits. If that fails for a lock or for room it joins
// the queue, and for any other reason it is dropped with an error line. The log lines are
// collected under the mutex and written after it is released, so other callers do not wait for the
// log.
void PrefStore::Submit(Change change) {
    std::string line;
    Wait announce = Wait::Nothing;
    {
        std::lock_guard lock(m_Mutex);
        if (!m_Db) return;
        // Changes keep their order: once one waits, every later one waits behind it.
        if (m_Pending.empty()) {
            const int rc = ApplyMakingRoom(change);
            if (rc == SQLITE_OK) {
                // A direct write that succeeds ends the spell, so the next lock or full device is
                // announced again.
                m_Announced = Wait::Nothing;
                // The flag was set by OnWalCommit during the write just made; the checkpoint
                // itself is left to the background thread.
                if (m_CheckpointDue) StartBackground();
                return;
            }
            const Wait wait = WaitFor(rc);
            if (wait == Wait::Nothing) {
                line = Failure(ActionOf(change), change.type == Change::Type::DeleteAll
                                                     ? std::nullopt
                                                     : std::optional<std::string_view>(change.key));
            } else {
                m_WaitingFor = wait;
                if (m_Announced != wait) announce = m_Announced = wait;
            }
        }
        // With no error line, the change either found others waiting or has just met a lock or a
        // full device. In both cases it goes to the end of the queue.
        if (line.empty()) {
            m_Pending.push_back(std::move(change));
            StartBackground();
        }
    }
    if (!line.empty()) m_Log.Error(line);
    if (announce == Wait::Lock)
        m_Log.Warning("PrefStore: " + Quoted(m_Path) +
                      " is locked by another process; keeping changes in memory until it is free");
    if (announce == Wait::Room)
        m_Log.Warning("PrefStore: no space left on the device for " + Quoted(m_Path) +
                      "; keeping changes in memory until there is room");
}

// Writes the whole queue or none of it. True means the queue is now empty, either written or given
// up with error lines; false means it is untouched and m_WaitingFor says why.
bool PrefStore::FlushLocked(int busyTimeoutMs, std::vector<std::string>& errors) {
    if (m_Pending.empty()) return true;
    auto exec = [&](const char* sql) { return sqlite3_exec(m_Db, sql, nullptr, nullptr, nullptr); };
    sqlite3_busy_timeout(m_Db, busyTimeoutMs);
    // IMMEDIATE takes the write lock at the start, so another process's lock shows up here and not
    // halfway through the queue.
    int rc = exec("BEGIN IMMEDIATE");
    bool written = false;
    if (rc == SQLITE_OK) {
        // These lines are held back until the commit succeeds. After a rollback the same changes
        // are tried again, and reporting them now would repeat the lines on every try.
        std::vector<std::string> failed;
        for (const Change& change : m_Pending) {
            rc = Apply(change);
            // Leaving here keeps the error in `rc`, which skips the COMMIT and leads to the
            // rollback. A change that fails for a reason of its own is only noted, and `rc` is set
            // back so that the others are still written.
            if (WaitFor(rc) != Wait::Nothing) break;
            if (rc != SQLITE_OK) failed.push_back(Failure(ActionOf(change), change.key));
            rc = SQLITE_OK;
        }
        if (rc == SQLITE_OK) rc = exec("COMMIT");
        if (rc == SQLITE_OK) {
            written = true;
            errors.insert(errors.end(), failed.begin(), failed.end());
        } else {
            // Read before the rollback, which would set another cause.
            const Wait wait = WaitFor(rc);
            // The queue is kept as it was, so the next try starts from its first change, and no
            // add is counted twice because none of this try remains. The checkpoint has to come
            // after this, since SQLite refuses one inside a write transaction.
            exec("ROLLBACK");
            if (wait == Wait::Room)
                sqlite3_wal_checkpoint_v2(m_Db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr,
                                          nullptr);
            // The calls above have replaced the connection's last error, so the cause is put back
            // as the plain code for a full device, for WaitFor to recognise below.
            rc = wait == Wait::Room ? SQLITE_FULL : rc;
        }
    }
    const Wait wait = written ? Wait::Nothing : WaitFor(rc);
    if (!written && wait == Wait::Nothing) {
        // Neither a lock nor a full device: trying again would fail the same way, so say so
        // once and let them go.
        errors.push_back(Failure("write " + std::to_string(m_Pending.size()) + " waiting changes",
                                 std::nullopt));
        written = true;
    }
    // Direct writes share this connection, so the short timeout must be back in place before the
    // mutex is released.
    sqlite3_busy_timeout(m_Db, prefs_detail::kWriteBusyTimeoutMs);
    if (written) {
        m_Pending.clear();
        m_Announced = Wait::Nothing;
    } else {
        m_WaitingFor = wait;
    }
    return written;
}

// Called with the mutex held, so two callers cannot both start the thread. It starts on first need
// and then runs until the store is destroyed. A wake-up sent while it is busy is not lost, because
// RetryLoop tests its conditions under the mutex before it sleeps.
void PrefStore::StartBackground() {
    if (!m_Retry.joinable()) m_Retry = std::thread(&PrefStore::RetryLoop, this);
    m_Wake.notify_one();
}

// With the 32 pages named in PrefStore.h, a commit that leaves 32 to 63 pages in the log only sets
// the flag, and one that leaves 64 or more checkpoints here. An error returned from this hook
// would reach the writer as a failure of a commit already made, so the result is SQLITE_OK
// whatever the checkpoint gave.
int PrefStore::OnWalCommit(void* self, sqlite3* db, const char*, int pages) {
    if (pages >= 2 * prefs_detail::kWalCheckpointPages) {
        // The background thread is behind (writes come faster than it gets the store): the log
        // must not grow on regardless.
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    } else if (pages >= prefs_detail::kWalCheckpointPages) {
        // Called inside a write, with the store's mutex held; the writer wakes the thread.
        static_cast<PrefStore*>(self)->m_CheckpointDue = true;
    }
    return SQLITE_OK;
}

// Holds the mutex except while it sleeps or logs. Each `continue` goes back to test m_Stopping and
// the checkpoint flag again, so a flush whose own commit fills the log is followed by a
// checkpoint.
void PrefStore::RetryLoop() {
    std::unique_lock lock(m_Mutex);
    while (!m_Stopping) {
        if (m_CheckpointDue) {
            m_CheckpointDue = false;
            if (m_Db)
                sqlite3_wal_checkpoint_v2(m_Db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr,
                                          nullptr);
            continue;
        }
        if (m_Pending.empty()) {
            m_Wake.wait(lock, [&] { return m_Stopping || m_CheckpointDue || !m_Pending.empty(); });
            continue;
        }
        std::vector<std::string> errors;
        // The count and the reason are taken before the flush, which empties the queue and may
        // change m_WaitingFor.
        const std::size_t waiting = m_Pending.size();
        const Wait waitedFor = m_WaitingFor;
        // Never waits on the lock while holding the mutex: a frame may be about to read.
        if (FlushLocked(0, errors)) {
            lock.unlock();
            for (const auto& line : errors)
                m_Log.Error(line);
            m_Log.Info("PrefStore: wrote " + std::to_string(waiting) + " changes that waited for " +
                       (waitedFor == Wait::Room ? "room on the device for " : "the lock on ") +
                       Quoted(m_Path));
            lock.lock();
            continue;
        }
        // Only stopping cuts this pause short: new changes also notify m_Wake, but they must queue
        // behind the waiting ones anyway and should not cause a try each. The mutex is free during
        // the pause, so reads and writes go on.
        m_Wake.wait_for(lock, m_WaitingFor == Wait::Room ? kRoomRetryEvery : kRetryEvery,
                        [&] { return m_Stopping; });
    }
}

std::size_t PrefStore::PendingWrites() const {
    std::lock_guard lock(m_Mutex);
    return m_Pending.size();
}

// The caller holds the mutex. The stored value is read first and the waiting changes are then
// applied to it in order: a stored 5 with a waiting add of 3 reads as 8, and as absent if a delete
// follows. After a failed read, `error` is set and only the waiting changes count.
std::optional<Value> PrefStore::Lookup(std::string_view key, std::string& error) const {
    std::optional<Value> value;
    if (!m_Select) return value;
    int rc = BindText(m_Select, 1, key);
    if (rc == SQLITE_OK) rc = sqlite3_step(m_Select);
    if (rc == SQLITE_ROW) {
        value = ReadValue(m_Select, 0);
    } else if (rc != SQLITE_DONE) {
        error = Failure("read", key);
    }
    // Ends the read. A statement left open would keep its snapshot of the file and stop the log
    // from being reused from its start.
    sqlite3_reset(m_Select);
    sqlite3_clear_bindings(m_Select);

    for (const Change& change : m_Pending)
        if (change.type == Change::Type::DeleteAll || change.key == key) Fold(value, change);
    return value;
}

std::optional<Value> PrefStore::Typed(std::string_view key, std::string_view kind) const {
    std::string error;
    std::string warning;
    std::optional<Value> value;
    {
        std::lock_guard lock(m_Mutex);
        value = Lookup(key, error);
        if (value) {
            std::optional<Value> read = Converted(*value, kind);
            // The insert succeeds only the first time for a key, so there is one warning per key,
            // even if it is later asked for as another kind.
            if (!read && m_Reported.insert(std::string(key)).second)
                warning = "PrefStore: '" + std::string(key) + "' holds " + Describe(*value) +
                          ", not " + (kind == "int" ? "an " : "a ") + std::string(kind) +
                          " value; reading the default instead";
            // A value that was refused becomes empty here, which the getters turn into their
            // default.
            value = std::move(read);
        }
    }
    if (!error.empty()) m_Log.Error(error);
    if (!warning.empty()) m_Log.Warning(warning);
    return value;
}

void PrefStore::SetInt(std::string_view key, std::int32_t value) {
    Submit({Change::Type::Set, std::string(key), prefs_detail::IntValue(value)});
}

void PrefStore::SetFloat(std::string_view key, float value) {
    // Every float is exact as a double, so it reads back unchanged. SQLite turns NaN into NULL;
    // the reader maps that back.
    Submit({Change::Type::Set, std::string(key), prefs_detail::FloatValue(value)});
}

void PrefStore::SetString(std::string_view key, std::string_view value) {
    Submit({Change::Type::Set, std::string(key), prefs_detail::StringValue(value)});
}

void PrefStore::AddInt(std::string_view key, std::int32_t delta) {
    // Read first only to report a value of another kind, which the sum replaces.
    Typed(key, "int");
    // The sum does not use the value read above. The statement adds to what is stored when it
    // runs, so a write by another instance between the two steps is still counted.
    Submit({Change::Type::Add, std::string(key), prefs_detail::IntValue(delta)});
}

std::int32_t PrefStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
    const auto value = Typed(key, "int");
    return value ? static_cast<std::int32_t>(value->integer) : defaultValue;
}

float PrefStore::GetFloat(std::string_view key, float defaultValue) const {
    const auto value = Typed(key, "float");
    if (!value) return defaultValue;
    // A real written by SetFloat narrows back to exactly the float it came from. The default case
    // is the NULL that SQLite stored for a NaN.
    switch (value->type) {
        case SQLITE_FLOAT:
            return static_cast<float>(value->real);
        case SQLITE_INTEGER:
            return static_cast<float>(value->integer);
        default:
            return std::numeric_limits<float>::quiet_NaN();
    }
}

std::string PrefStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const auto value = Typed(key, "string");
    return value ? value->text : std::string(defaultValue);
}

bool PrefStore::HasKey(std::string_view key) const {
    std::string error;
    bool found = false;
    {
        std::lock_guard lock(m_Mutex);
        // A value of any kind counts, so this can be true for a key whose getter returns the
        // default. A failed read is logged and counts as absent unless a waiting change sets the
        // key.
        found = Lookup(key, error).has_value();
    }
    if (!error.empty()) m_Log.Error(error);
    return found;
}

std::vector<PrefStore::Row> PrefStore::Rows() const {
    // The map sorts the rows by key, so the query needs no ORDER BY, and keys that exist only in
    // waiting changes land in their place too.
    std::map<std::string, Value, std::less<>> rows;
    std::string error;
    {
        std::lock_guard lock(m_Mutex);
        if (m_Db) {
            sqlite3_stmt* stmt = nullptr;
            int rc =
                sqlite3_prepare_v2(m_Db, "SELECT key, kind, value FROM prefs", -1, &stmt, nullptr);
            if (rc == SQLITE_OK)
                while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
                    rows[std::string(ColumnText(stmt, 0))] = ReadValue(stmt, 1);
            // `rc` holds either the error from preparing or the result that ended the loop, so
            // this one test covers both. Rows read before an error are still returned.
            if (rc != SQLITE_DONE) error = Failure("read", std::nullopt);
            sqlite3_finalize(stmt);
        }
        for (const Change& change : m_Pending) {
            if (change.type == Change::Type::DeleteAll) {
                rows.clear();
                continue;
            }
            // Same overlay as in Lookup, applied to every key: the row goes through Fold and is
            // then stored or erased, so an add to an absent key makes a new row.
            std::optional<Value> value;
            if (auto it = rows.find(change.key); it != rows.end()) value = it->second;
            Fold(value, change);
            if (value)
                rows[change.key] = *value;
            else
                rows.erase(change.key);
        }
    }
    if (!error.empty()) m_Log.Error(error);
    std::vector<Row> out;
    for (auto& [key, v] : rows)
        out.push_back({key, v.kind, v.type, v.integer, v.real, v.text});
    return out;
}

void PrefStore::WriteRows(const std::vector<Row>& rows) {
    // Each row is a change of its own, with its own commit when nothing is waiting. Keys not in
    // `rows` stay as they are.
    for (const Row& r : rows)
        Submit({Change::Type::Set, r.key, Value{r.kind, r.type, r.integer, r.real, r.text}});
}

void PrefStore::DeleteKey(std::string_view key) {
    Submit({Change::Type::Delete, std::string(key), {}});
}

void PrefStore::DeleteAll() {
    // One change without a key stands for all of them; Lookup and Rows clear every key when they
    // meet it in the queue.
    Submit({Change::Type::DeleteAll, {}, {}});
}

}  // namespace engine
