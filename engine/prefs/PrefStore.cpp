#include "engine/prefs/PrefStore.h"

#include <sqlite3.h>

#include <array>
#include <ctime>
#include <limits>
#include <optional>
#include <vector>

namespace engine {

namespace {

constexpr const char* kFileName = "prefs.sqlite";
// Long enough to ride out a checkpoint by another instance of the game, short enough that a
// stuck lock does not look like a hang.
constexpr int kBusyTimeoutMs = 2000;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK(kind IN "
    "('int','float','string')), value)";
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
constexpr const char* kSelect = "SELECT kind, value FROM prefs WHERE key = ?1";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM prefs";

std::string Quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

// A null pointer would bind SQL NULL, and a NULL key slips past a TEXT PRIMARY KEY.
int BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    return sqlite3_bind_text64(stmt, index, text.empty() ? "" : text.data(), text.size(),
                               SQLITE_STATIC, SQLITE_UTF8);
}

std::string_view ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    if (!text) return {};
    return {text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))};
}

// Only these say something about the bytes in the file; every other failure (locks, I/O,
// permissions, space) is about the machine, and moving the file aside would hide good data.
bool MeansBadContents(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string Timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::array<char, 32> text{};
    std::strftime(text.data(), text.size(), "%Y%m%d-%H%M%S", &local);
    return text.data();
}

bool Exists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::symlink_status(path, ec).type() !=
           std::filesystem::file_type::not_found;
}

std::filesystem::path WithSuffix(const std::filesystem::path& path, std::string_view suffix) {
    std::filesystem::path result = path;
    result += suffix;
    return result;
}

constexpr std::array<std::string_view, 2> kSiblings = {"-wal", "-shm"};

// Moves the file and its siblings to a name no earlier move used. A -wal left behind would be
// replayed into the fresh store, so failing to move or remove one fails the whole move.
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& file,
                                               std::string& error) {
    const std::string base = file.string() + ".corrupt-" + Timestamp();
    std::filesystem::path target;
    for (int n = 1; n < 10000 && target.empty(); ++n) {
        std::filesystem::path candidate = n == 1 ? base : base + "-" + std::to_string(n);
        bool taken = Exists(candidate);
        for (auto suffix : kSiblings)
            taken = taken || Exists(WithSuffix(candidate, suffix));
        if (!taken) target = std::move(candidate);
    }
    if (target.empty()) {
        error = "no free name next to it";
        return std::nullopt;
    }

    std::error_code ec;
    std::filesystem::rename(file, target, ec);
    if (ec) {
        error = ec.message();
        return std::nullopt;
    }
    for (auto suffix : kSiblings) {
        const auto sibling = WithSuffix(file, suffix);
        if (!Exists(sibling)) continue;
        std::filesystem::rename(sibling, WithSuffix(target, suffix), ec);
        if (!ec) continue;
        std::error_code removeError;
        std::filesystem::remove(sibling, removeError);
        if (removeError) {
            error = Quoted(sibling) + ": " + ec.message();
            return std::nullopt;
        }
    }
    return target;
}

}  // namespace

struct PrefStore::OpenResult {
    enum class Outcome { Ok, BadContents, Failed };
    Outcome outcome = Outcome::Ok;
    std::string reason;
};

PrefStore::PrefStore(const std::filesystem::path& dataDir, Log& log)
    : m_Path(dataDir / kFileName), m_Log(log) {
    Open(dataDir);
}

PrefStore::~PrefStore() {
    Close();
}

void PrefStore::Open(const std::filesystem::path& dataDir) {
    if (!dataDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(dataDir, ec);
        if (ec) {
            OpenInMemory("PrefStore: cannot create the data folder " + Quoted(dataDir) + " (" +
                         ec.message() + "); keeping preferences in memory for this run");
            return;
        }
    }

    const OpenResult first = TryOpen(m_Path.c_str());
    if (first.outcome == OpenResult::Outcome::Ok) return;
    Close();
    if (first.outcome == OpenResult::Outcome::Failed) {
        OpenInMemory("PrefStore: cannot open " + Quoted(m_Path) + " (" + first.reason +
                     "); keeping preferences in memory for this run");
        return;
    }

    const std::string unusable =
        "PrefStore: " + Quoted(m_Path) + " is not a usable preference store (" + first.reason + ")";
    std::string moveError;
    const auto movedTo = MoveAside(m_Path, moveError);
    if (!movedTo) {
        OpenInMemory(unusable + " and could not be moved aside (" + moveError +
                     "); keeping preferences in memory for this run");
        return;
    }
    const OpenResult fresh = TryOpen(m_Path.c_str());
    if (fresh.outcome == OpenResult::Outcome::Ok) {
        m_Log.Error(unusable + "; moved it to " + Quoted(*movedTo) + " and started a fresh one");
        return;
    }
    Close();
    OpenInMemory(unusable + "; moved it to " + Quoted(*movedTo) +
                 " but could not start a fresh one (" + fresh.reason +
                 "); keeping preferences in memory for this run");
}

void PrefStore::OpenInMemory(const std::string& why) {
    m_Log.Error(why);
    m_InMemory = true;
    if (TryOpen(":memory:").outcome != OpenResult::Outcome::Ok) Close();
}

PrefStore::OpenResult PrefStore::TryOpen(const char* filename) {
    using Outcome = OpenResult::Outcome;
    const bool onDisk = std::string_view(filename) != ":memory:";

    int rc = sqlite3_open_v2(
        filename, &m_Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    auto fail = [&](int code) {
        return OpenResult{MeansBadContents(code) ? Outcome::BadContents : Outcome::Failed,
                          m_Db ? sqlite3_errmsg(m_Db) : sqlite3_errstr(code)};
    };
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_busy_timeout(m_Db, kBusyTimeoutMs);
    // Closing would otherwise checkpoint or delete the -wal of a file about to be refused,
    // changing what gets moved aside. Switched back on below once the file is accepted.
    sqlite3_db_config(m_Db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (sqlite3_db_readonly(m_Db, "main") == 1) return {Outcome::Failed, "the file is read-only"};

    // Runs one statement, handing each result row to `row`.
    auto query = [&](const char* sql, auto&& row) {
        sqlite3_stmt* stmt = nullptr;
        int code = sqlite3_prepare_v2(m_Db, sql, -1, &stmt, nullptr);
        if (code == SQLITE_OK) {
            while ((code = sqlite3_step(stmt)) == SQLITE_ROW)
                row(stmt);
        }
        sqlite3_finalize(stmt);
        return code == SQLITE_DONE ? SQLITE_OK : code;
    };

    std::string check;
    rc = query("PRAGMA quick_check", [&](sqlite3_stmt* stmt) {
        if (check.empty()) check = ColumnText(stmt, 0);
    });
    if (rc != SQLITE_OK) return fail(rc);
    if (check != "ok") return {Outcome::BadContents, "quick_check: " + check};

    std::string objectType;
    rc = query("SELECT type FROM sqlite_master WHERE name = 'prefs'",
               [&](sqlite3_stmt* stmt) { objectType = ColumnText(stmt, 0); });
    if (rc != SQLITE_OK) return fail(rc);
    if (!objectType.empty() && objectType != "table")
        return {Outcome::BadContents, "'prefs' is a " + objectType + ", not a table"};
    if (objectType == "table") {
        std::vector<std::string> columns;
        bool keyIsPrimary = false;
        rc = query("PRAGMA table_info(prefs)", [&](sqlite3_stmt* stmt) {
            columns.emplace_back(ColumnText(stmt, 1));
            if (columns.back() == "key") keyIsPrimary = sqlite3_column_int(stmt, 5) == 1;
        });
        if (rc != SQLITE_OK) return fail(rc);
        if (columns != std::vector<std::string>{"key", "kind", "value"} || !keyIsPrimary) {
            std::string found;
            for (const auto& c : columns)
                found += (found.empty() ? "" : ", ") + c;
            return {Outcome::BadContents, "table 'prefs' has columns (" + found +
                                              ") instead of (key PRIMARY KEY, kind, value)"};
        }
    }

    // Nothing is written before this point, so a file refused above is moved aside as it was.
    if (onDisk) {
        std::string mode;
        rc = query("PRAGMA journal_mode=WAL",
                   [&](sqlite3_stmt* stmt) { mode = ColumnText(stmt, 0); });
        if (rc != SQLITE_OK) return fail(rc);
        // Still one committed statement per write in rollback mode, so go on, but say so.
        if (mode != "wal")
            m_Log.Warning("PrefStore: " + Quoted(m_Path) + " stays in journal mode '" + mode +
                          "' instead of WAL");
        // NORMAL commits each write to the WAL before returning, which survives any crash of
        // the process; FULL would add an fsync per write that only helps on power loss.
        rc = sqlite3_exec(m_Db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return fail(rc);
    }

    // A missing table is created only now, once the file is known to be ours.
    rc = sqlite3_exec(m_Db, kCreateTable, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc);

    sqlite3_db_config(m_Db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    std::string reason;
    if (!PrepareStatements(reason)) return {Outcome::Failed, reason};
    return {};
}

bool PrefStore::PrepareStatements(std::string& reason) {
    const std::pair<sqlite3_stmt**, const char*> statements[] = {{&m_Upsert, kUpsert},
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

void PrefStore::Close() {
    for (sqlite3_stmt** stmt : {&m_Upsert, &m_Select, &m_Delete, &m_DeleteAll}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    sqlite3_close_v2(m_Db);
    m_Db = nullptr;
}

std::string PrefStore::Failure(std::string_view action, std::optional<std::string_view> key) const {
    std::string text = "PrefStore: could not ";
    text.append(action);
    if (key) text.append(" '").append(*key).append("'");
    return text + " in " + Quoted(m_Path) + " (" + sqlite3_errmsg(m_Db) + ")";
}

template <typename Bind>
void PrefStore::Write(sqlite3_stmt* stmt, std::string_view action,
                      std::optional<std::string_view> key, Bind&& bind) {
    std::string error;
    {
        std::lock_guard lock(m_Mutex);
        if (!stmt) return;
        int rc = bind(stmt);
        if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
        if (rc != SQLITE_DONE) error = Failure(action, key);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    if (!error.empty()) m_Log.Error(error);
}

template <typename Read>
void PrefStore::ReadRow(std::string_view key, Read&& read) const {
    std::string error;
    {
        std::lock_guard lock(m_Mutex);
        if (!m_Select) return;
        int rc = BindText(m_Select, 1, key);
        if (rc == SQLITE_OK) rc = sqlite3_step(m_Select);
        if (rc == SQLITE_ROW)
            read(ColumnText(m_Select, 0), m_Select);
        else if (rc != SQLITE_DONE)
            error = Failure("read", key);
        sqlite3_reset(m_Select);
        sqlite3_clear_bindings(m_Select);
    }
    if (!error.empty()) m_Log.Error(error);
}

void PrefStore::SetInt(std::string_view key, std::int32_t value) {
    Write(m_Upsert, "set", key, [&](sqlite3_stmt* s) {
        int rc = BindText(s, 1, key);
        if (rc == SQLITE_OK) rc = sqlite3_bind_text(s, 2, "int", -1, SQLITE_STATIC);
        if (rc == SQLITE_OK) rc = sqlite3_bind_int64(s, 3, value);
        return rc;
    });
}

void PrefStore::SetFloat(std::string_view key, float value) {
    // Every float is exact as a double, so it reads back unchanged. SQLite turns NaN into NULL;
    // the reader maps that back.
    Write(m_Upsert, "set", key, [&](sqlite3_stmt* s) {
        int rc = BindText(s, 1, key);
        if (rc == SQLITE_OK) rc = sqlite3_bind_text(s, 2, "float", -1, SQLITE_STATIC);
        if (rc == SQLITE_OK) rc = sqlite3_bind_double(s, 3, static_cast<double>(value));
        return rc;
    });
}

void PrefStore::SetString(std::string_view key, std::string_view value) {
    Write(m_Upsert, "set", key, [&](sqlite3_stmt* s) {
        int rc = BindText(s, 1, key);
        if (rc == SQLITE_OK) rc = sqlite3_bind_text(s, 2, "string", -1, SQLITE_STATIC);
        if (rc == SQLITE_OK) rc = BindText(s, 3, value);
        return rc;
    });
}

std::int32_t PrefStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
    std::int32_t result = defaultValue;
    ReadRow(key, [&](std::string_view kind, sqlite3_stmt* s) {
        if (kind != "int" || sqlite3_column_type(s, 1) != SQLITE_INTEGER) return;
        const sqlite3_int64 v = sqlite3_column_int64(s, 1);
        if (v >= std::numeric_limits<std::int32_t>::min() &&
            v <= std::numeric_limits<std::int32_t>::max())
            result = static_cast<std::int32_t>(v);
    });
    return result;
}

float PrefStore::GetFloat(std::string_view key, float defaultValue) const {
    float result = defaultValue;
    ReadRow(key, [&](std::string_view kind, sqlite3_stmt* s) {
        if (kind != "float") return;
        switch (sqlite3_column_type(s, 1)) {
            case SQLITE_FLOAT:
            case SQLITE_INTEGER:
                result = static_cast<float>(sqlite3_column_double(s, 1));
                break;
            case SQLITE_NULL:
                result = std::numeric_limits<float>::quiet_NaN();
                break;
            default:
                break;
        }
    });
    return result;
}

std::string PrefStore::GetString(std::string_view key, std::string_view defaultValue) const {
    std::string result(defaultValue);
    ReadRow(key, [&](std::string_view kind, sqlite3_stmt* s) {
        if (kind == "string" && sqlite3_column_type(s, 1) == SQLITE_TEXT) result = ColumnText(s, 1);
    });
    return result;
}

bool PrefStore::HasKey(std::string_view key) const {
    bool found = false;
    ReadRow(key, [&](std::string_view, sqlite3_stmt*) { found = true; });
    return found;
}

void PrefStore::DeleteKey(std::string_view key) {
    Write(m_Delete, "delete", key, [&](sqlite3_stmt* s) { return BindText(s, 1, key); });
}

void PrefStore::DeleteAll() {
    Write(m_DeleteAll, "delete all keys", std::nullopt, [](sqlite3_stmt*) { return SQLITE_OK; });
}

}  // namespace engine
