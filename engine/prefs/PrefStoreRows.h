#pragma once
// Inside the preference store: a value as a row holds it, a change waiting to be written, and
// the small SQLite helpers both halves of the store use. Not for use outside engine/prefs.

#include <sqlite3.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine::prefs_detail {

// Once the store is open: a write waits this long for another process's lock before it is
// kept in memory, so a frame never stalls on it.
constexpr int kWriteBusyTimeoutMs = 5;

/// A value as stored: the kind column and the value column with its SQLite type.
struct Value {
    std::string kind;
    int type = SQLITE_NULL;
    sqlite3_int64 integer = 0;
    double real = 0.0;
    std::string text;
};

struct Change {
    enum class Type { Set, Add, Delete, DeleteAll };
    Type type = Type::Set;
    std::string key;
    /// Set: the new value; Add: `integer` is the amount.
    Value value;
};

inline Value IntValue(std::int64_t v) {
    return {"int", SQLITE_INTEGER, v, 0.0, {}};
}
inline Value FloatValue(float v) {
    return {"float", SQLITE_FLOAT, 0, static_cast<double>(v), {}};
}
inline Value StringValue(std::string_view v) {
    return {"string", SQLITE_TEXT, 0, 0.0, std::string(v)};
}

inline bool IsBusy(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

/// The device has no room for the write: SQLite's own code, the shared-memory file that could
/// not grow, or an I/O error whose cause (`systemErrno`) was a full disk or quota.
inline bool IsNoRoom(int rc, int systemErrno) {
    const int primary = rc & 0xff;
    return primary == SQLITE_FULL || rc == SQLITE_IOERR_SHMSIZE ||
           (primary == SQLITE_IOERR && (systemErrno == ENOSPC || systemErrno == EDQUOT));
}

/// IsNoRoom for a statement of `db` that just failed with `rc` (a primary code, unless the
/// connection gives extended ones): the connection's extended code and system error say more.
inline bool IsNoRoomIn(sqlite3* db, int rc) {
    return IsNoRoom(rc, 0) ||
           (db && IsNoRoom(sqlite3_extended_errcode(db), sqlite3_system_errno(db)));
}

// The write-ahead log is checkpointed into the file once it holds this many pages (128 KiB), and
// a log that grew past kWalSizeLimit is cut back to it then: the store needs little room beyond
// its own file, and a log at its usual size is reused in place, needing no more.
constexpr int kWalCheckpointPages = 32;
constexpr int kWalSizeLimit = 256 * 1024;

inline std::string Quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

inline std::string_view ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    if (!text) return {};
    return {text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))};
}

}  // namespace engine::prefs_detail
