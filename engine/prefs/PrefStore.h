#pragma once
// The preference store: small int, float and string values by key, kept in
// `<data dir>/prefs.sqlite`.
//
// Rules:
// - Every set or delete is one committed SQLite statement in WAL mode. Once the call returns, a
//   crash of the process (even SIGKILL) does not lose it.
// - A getter returns its default when the key is absent or holds a value of another kind.
//   Setting a key with another kind replaces the old value.
// - Floats read back bit for bit as written (NaN reads back as a NaN).
// - Nothing here throws. Failures are error lines in the log and a skipped operation.
// - Opening: a file whose contents are unusable (not a database, damaged pages, a `prefs` table
//   of another shape) is moved aside to `prefs.sqlite.corrupt-<YYYYmmdd-HHMMSS>[-N]`, together
//   with its -wal and -shm files, and a fresh store is started. A file that merely cannot be
//   opened right now (locked, unreadable, read-only, no space) is left untouched. Whenever no
//   file can be used, the store keeps its values in memory for this run. Each of these
//   outcomes is exactly one error line.
// - Safe to call from any thread; calls are serialised.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Log.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class PrefStore {
public:
    explicit PrefStore(const std::filesystem::path& dataDir, Log& log);
    ~PrefStore();

    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    void SetInt(std::string_view key, std::int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    /// The file the store lives in, `<data dir>/prefs.sqlite`, even while it works in memory.
    const std::filesystem::path& Path() const { return m_Path; }
    /// True when no file could be used and values last only as long as this object.
    bool InMemory() const { return m_InMemory; }

private:
    struct OpenResult;

    void Open(const std::filesystem::path& dataDir);
    OpenResult TryOpen(const char* filename);
    bool PrepareStatements(std::string& reason);
    void Close();
    void OpenInMemory(const std::string& why);

    template <typename Bind>
    void Write(sqlite3_stmt* stmt, std::string_view action, std::optional<std::string_view> key,
               Bind&& bind);
    template <typename Read>
    void ReadRow(std::string_view key, Read&& read) const;
    std::string Failure(std::string_view action, std::optional<std::string_view> key) const;

    std::filesystem::path m_Path;
    Log& m_Log;
    bool m_InMemory = false;

    mutable std::mutex m_Mutex;
    sqlite3* m_Db = nullptr;
    sqlite3_stmt* m_Upsert = nullptr;
    sqlite3_stmt* m_Select = nullptr;
    sqlite3_stmt* m_Delete = nullptr;
    sqlite3_stmt* m_DeleteAll = nullptr;
};

}  // namespace engine
