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
// - A full device is met the same way: a write that fails for want of room is kept in memory
//   with every later one, in order, retried every second, and written once there is room; one
//   warning line per spell, one info line when written. Changes still waiting at the end of the
//   run are lost, with one error line.
// - The write-ahead log stays small: once it holds 32 pages (128 KiB) the background thread
//   checkpoints it into the file (it syncs the disk, so not on the thread that wrote), and a
//   write that finds it at twice that checkpoints at once; a log that grew past 256 KiB is cut
//   back then. So the store needs little room beyond its file, and a log at its usual size is
//   reused in place. A write that finds no room first checkpoints, so that the log is reused
//   from its start, and tries again once.
// - AddInt adds in SQL (`value = value + delta`), so counters of two instances never lose a
//   count. A second store on a data folder in use (another instance of the game) logs one
//   warning line and goes on.
// - A getter reads a value that converts to its kind without loss, whatever kind it was stored
//   as: for an int, an integer within 32 bits, a real with no fraction or a text that is the
//   integer written plainly ("12"); for a float, a real, an integer it holds exactly, or a text
//   that reads back as written; for a string, a text or an integer. AddInt adds to such a value
//   too. Anything else (an int beyond 32 bits, "12.5" or "012" for an int, a blob) reads as the
//   default and is reported once per key, as one warning line naming the key and what was
//   found; AddInt counts it as 0. Setting a key with another kind replaces the old value.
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
// - A store on a device with no room left is still read, so the player goes on from the stored
//   progress, with one error line saying that progress is not kept until there is room; its
//   writes wait for room as above. For that run the store holds its file alone (its log index
//   in memory, since the shared-memory file needs room): another instance on the same folder
//   finds it locked and keeps its own changes waiting. A store that does not exist yet and
//   cannot be made for want of room is kept in memory for the run.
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
    /// Changes kept in memory while another process holds the lock or the device has no room.
    std::size_t PendingWrites() const;

private:
    struct OpenResult;
    using Value = prefs_detail::Value;
    using Change = prefs_detail::Change;
    /// What waiting changes wait for.
    enum class Wait { Nothing, Lock, Room };

    void Open(const std::filesystem::path& dataDir);
    /// `exclusive`: the connection keeps the file to itself, its log index in memory, so that
    /// a file on a full device can still be read (the shared-memory file needs room). `fresh`:
    /// nothing or an empty file was at the path a moment ago, so there are no contents to check.
    OpenResult TryOpen(const char* filename, bool exclusive = false, bool fresh = false);
    OpenResult CheckContents(bool& hasTable);
    OpenResult ProbeWrites();
    bool PrepareStatements(std::string& reason);
    void Close();
    void OpenInMemory(const std::string& why);
    void ClaimDataDir(const std::filesystem::path& dataDir);

    void Submit(Change change);
    int Apply(const Change& change);
    /// Apply; when the device has no room, a checkpoint lets the log be reused from its start,
    /// and the change is tried once more.
    int ApplyMakingRoom(const Change& change);
    /// Why a failed statement's change must wait, if it must.
    Wait WaitFor(int rc) const;
    /// Writes m_Pending in one transaction; the caller holds m_Mutex. Error lines go to `errors`.
    bool FlushLocked(int busyTimeoutMs, std::vector<std::string>& errors);
    void RetryLoop();
    void StartBackground();
    /// SQLite's call after each commit, with the pages the log holds.
    static int OnWalCommit(void* self, sqlite3* db, const char* name, int pages);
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
    Wait m_WaitingFor = Wait::Nothing;
    // The wait already said in the log, so that a spell is announced once.
    Wait m_Announced = Wait::Nothing;
    bool m_CheckpointDue = false;
    mutable std::set<std::string, std::less<>> m_Reported;
    std::condition_variable m_Wake;
    bool m_Stopping = false;
    std::thread m_Retry;
};

}  // namespace engine
