#pragma once
// The preference store: small int, float and string values by key, kept in
// `<data dir>/prefs.sqlite`.
//
// Rules:
// - Every set, add or delete is one committed SQLite statement in WAL mode. Once the call
//   returns, a crash of the process (even SIGKILL) does not lose it, unless another process
//   holds the store's write lock at that moment (see below).
// - A write never waits for another process: when the file is locked it waits a few
//   milliseconds at most, then keeps the change (and every later one, in order) in memory and
//   retries on a background thread until the lock goes; the destructor makes a last, longer try.
//   Reads see the waiting changes. One warning line per locked spell, one info line when the
//   waiting changes are written.
// - AddInt adds in SQL (`value = value + delta`), so counters of two instances never lose a
//   count. A second store on a data folder in use (another instance of the game) logs one
//   warning line and goes on.
// - A getter returns its default when the key is absent or holds a value of another kind.
//   Setting a key with another kind replaces the old value. A value of the wrong kind (or an
//   int beyond 32 bits) is reported once per key, as one warning line naming the key and what
//   was found.
// - Floats read back bit for bit as written (NaN reads back as a NaN).
// - Nothing here throws. Failures are error lines in the log and a skipped operation.
// - Opening: a file whose contents are unusable is moved aside to
//   `prefs.sqlite.corrupt-<YYYYmmdd-HHMMSS>[-N]`, together with its -wal and -shm files, and a
//   fresh store is started. Unusable means: not a database, damaged pages or a failed
//   integrity check, a database of another application (another application id, or tables,
//   views, triggers or indexes that are not ours), a `prefs` table of another shape, a test
//   write (of each kind, rolled back) that fails because of the file, a symbolic link or
//   anything but a plain file at the path or at its -wal or -shm. A file that merely cannot be
//   opened right now (locked, unreadable, read-only, no space) is left untouched. Whenever no
//   file can be used, the store keeps its values in memory for this run. Each of these
//   outcomes is exactly one error line. An empty (0-byte) file starts a fresh store with one
//   warning line.
// - Safe to call from any thread; calls are serialised.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/Log.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

namespace prefs_detail {
struct Value;
struct Change;
}  // namespace prefs_detail

class PrefStore {
public:
    explicit PrefStore(const std::filesystem::path& dataDir, Log& log);
    ~PrefStore();

    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    void SetInt(std::string_view key, std::int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    /// Adds `delta` to the int at `key`, in one statement; an absent key or one of another kind
    /// counts as 0. The sum stays within the 32-bit range.
    void AddInt(std::string_view key, std::int32_t delta);

    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    /// A row as it is stored, whatever it holds: what a replay starts its store from.
    struct Row {
        std::string key;
        std::string kind;
        /// SQLite's type of the value (SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_NULL).
        int type = 0;
        std::int64_t integer = 0;
        double real = 0;
        std::string text;
    };
    /// Every row in key order, waiting changes included.
    std::vector<Row> Rows() const;
    /// Sets every row as given (a value of a kind the getters refuse stays refused).
    void WriteRows(const std::vector<Row>& rows);

    /// The file the store lives in, `<data dir>/prefs.sqlite`, even while it works in memory.
    const std::filesystem::path& Path() const { return m_Path; }
    /// True when no file could be used and values last only as long as this object.
    bool InMemory() const { return m_InMemory; }
    /// Changes kept in memory while another process holds the lock.
    std::size_t PendingWrites() const;

private:
    struct OpenResult;
    using Value = prefs_detail::Value;
    using Change = prefs_detail::Change;

    void Open(const std::filesystem::path& dataDir);
    OpenResult TryOpen(const char* filename);
    OpenResult CheckContents(bool& hasTable);
    OpenResult ProbeWrites();
    bool PrepareStatements(std::string& reason);
    void Close();
    void OpenInMemory(const std::string& why);
    void ClaimDataDir(const std::filesystem::path& dataDir);

    void Submit(Change change);
    int Apply(const Change& change);
    /// Writes m_Pending in one transaction; the caller holds m_Mutex. Error lines go to `errors`.
    bool FlushLocked(int busyTimeoutMs, std::vector<std::string>& errors);
    void RetryLoop();
    std::optional<Value> Lookup(std::string_view key, std::string& error) const;
    /// The stored value of `key` when it has `kind`; otherwise reports what was found, once.
    std::optional<Value> Typed(std::string_view key, std::string_view kind) const;
    std::string Failure(std::string_view action, std::optional<std::string_view> key) const;

    std::filesystem::path m_Path;
    Log& m_Log;
    bool m_InMemory = false;
    int m_DirLock = -1;

    mutable std::mutex m_Mutex;
    sqlite3* m_Db = nullptr;
    sqlite3_stmt* m_Upsert = nullptr;
    sqlite3_stmt* m_Add = nullptr;
    sqlite3_stmt* m_Select = nullptr;
    sqlite3_stmt* m_Delete = nullptr;
    sqlite3_stmt* m_DeleteAll = nullptr;

    std::vector<Change> m_Pending;
    mutable std::set<std::string, std::less<>> m_Reported;
    std::condition_variable m_Wake;
    bool m_Stopping = false;
    std::thread m_Retry;
};

}  // namespace engine
