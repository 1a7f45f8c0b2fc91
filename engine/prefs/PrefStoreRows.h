#pragma once
// Inside the preference store: a value as a row holds it, a change waiting to be written, and
// the small SQLite helpers both halves of the store use. Not for use outside engine/prefs.

#include <sqlite3.h>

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

inline std::string Quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

inline std::string_view ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    if (!text) return {};
    return {text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))};
}

}  // namespace engine::prefs_detail
