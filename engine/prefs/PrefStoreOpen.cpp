// Opening the preference store: which files are ours, what is moved aside, and the claim on the
// data folder that tells a second instance of the game apart.

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "engine/platform/DatabaseFiles.h"
#include "engine/prefs/PrefStore.h"
#include "engine/prefs/PrefStoreRows.h"

namespace engine {

namespace {

namespace fs = std::filesystem;
using prefs_detail::Quoted;

constexpr const char* kFileName = "prefs.sqlite";
// Start-up only: long enough to ride out a checkpoint by another instance of the game.
constexpr int kOpenBusyTimeoutMs = 2000;
// Stamped into every store this game creates or adopts; any other non-zero id is another
// application's database.
constexpr int kApplicationId = 0x4457504B;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK(kind IN "
    "('int','float','string')), value)";

// Only these say something about the bytes in the file; every other failure (locks, I/O,
// permissions, space) is about the machine, and moving the file aside would hide good data.
bool MeansBadContents(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// A test write refused by the file itself: its constraints, its types, its schema.
bool MeansBadSchema(int rc) {
    const int primary = rc & 0xff;
    return MeansBadContents(rc) || primary == SQLITE_CONSTRAINT || primary == SQLITE_MISMATCH ||
           primary == SQLITE_ERROR || primary == SQLITE_TOOBIG || primary == SQLITE_RANGE;
}

// What is at the store's path before SQLite opens it: nothing, an empty file, or something to
// check. One look, no link followed.
enum class Found { Nothing, EmptyFile, Something };
Found LookAt(const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? Found::Nothing : Found::Something;
    return S_ISREG(st.st_mode) && st.st_size == 0 ? Found::EmptyFile : Found::Something;
}

}  // namespace

struct PrefStore::OpenResult {
    enum class Outcome { Ok, BadContents, Failed };
    Outcome outcome = Outcome::Ok;
    std::string reason;
    /// Failed for want of room on the device.
    bool noRoom = false;
};

PrefStore::PrefStore(const std::filesystem::path& dataDir, Log& log)
    : m_Path(dataDir / kFileName), m_Log(log) {
    Open(dataDir);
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
        ClaimDataDir(dataDir);
    }

    const Found found = LookAt(m_Path);
    const bool wasEmpty = found == Found::EmptyFile;
    OpenResult first;
    if (auto why = NotAPlainDatabaseFile(m_Path))
        first = {OpenResult::Outcome::BadContents, *why};
    else
        first = TryOpen(m_Path.c_str(), /*exclusive=*/false, found != Found::Something);
    if (first.outcome == OpenResult::Outcome::Ok) {
        if (wasEmpty)
            m_Log.Warning("PrefStore: " + Quoted(m_Path) +
                          " was an empty file (0 bytes); started a fresh store in it");
        return;
    }
    Close();
    if (first.outcome == OpenResult::Outcome::Failed && first.noRoom) {
        // Read what is stored all the same: the player goes on from there, and the changes of
        // this run wait for room.
        const OpenResult held = TryOpen(m_Path.c_str(), /*exclusive=*/true);
        if (held.outcome == OpenResult::Outcome::Ok) {
            std::lock_guard lock(m_Mutex);
            m_WaitingFor = m_Announced = Wait::Room;
            m_Log.Error("PrefStore: no space left on the device for " + Quoted(m_Path) +
                        "; the stored progress is read, but progress will not be kept until "
                        "there is room");
            return;
        }
        Close();
    }
    if (first.outcome == OpenResult::Outcome::Failed) {
        OpenInMemory("PrefStore: cannot open " + Quoted(m_Path) + " (" + first.reason +
                     "); keeping preferences in memory for this run");
        return;
    }

    const std::string unusable =
        "PrefStore: " + Quoted(m_Path) + " is not a usable preference store (" + first.reason + ")";
    std::string moveError;
    const auto movedTo = MoveDatabaseAside(m_Path, moveError);
    if (!movedTo) {
        OpenInMemory(unusable + " and could not be moved aside (" + moveError +
                     "); keeping preferences in memory for this run");
        return;
    }
    const OpenResult fresh = TryOpen(m_Path.c_str(), /*exclusive=*/false, /*fresh=*/true);
    if (fresh.outcome == OpenResult::Outcome::Ok) {
        m_Log.Error(unusable + "; moved it to " + Quoted(*movedTo) + " and started a fresh one");
        return;
    }
    Close();
    OpenInMemory(unusable + "; moved it to " + Quoted(*movedTo) +
                 " but could not start a fresh one (" + fresh.reason +
                 "); keeping preferences in memory for this run");
}

// Two instances on one folder still count right (AddInt), but any other value ends up as the
// last writer left it, so the player is told. The claim is a lock on the folder itself: nothing
// is created for it, and it goes with the process however that ends.
void PrefStore::ClaimDataDir(const std::filesystem::path& dataDir) {
    m_DirLock = ::open(dataDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_DirLock < 0) return;
    if (::flock(m_DirLock, LOCK_EX | LOCK_NB) == 0) return;
    const int error = errno;
    ::close(m_DirLock);
    m_DirLock = -1;
    if (error == EWOULDBLOCK)
        m_Log.Warning("PrefStore: the data folder " + Quoted(dataDir) +
                      " is in use by another running instance of the game; both write to the "
                      "same store");
}

void PrefStore::OpenInMemory(const std::string& why) {
    m_Log.Error(why);
    m_InMemory = true;
    if (TryOpen(":memory:").outcome != OpenResult::Outcome::Ok) Close();
}

namespace {

// Runs one statement, handing each result row to `row`.
template <typename Row>
int Query(sqlite3* db, const char* sql, Row&& row) {
    sqlite3_stmt* stmt = nullptr;
    int code = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (code == SQLITE_OK) {
        while ((code = sqlite3_step(stmt)) == SQLITE_ROW)
            row(stmt);
    }
    sqlite3_finalize(stmt);
    return code == SQLITE_DONE ? SQLITE_OK : code;
}

int Exec(sqlite3* db, const char* sql) {
    return Query(db, sql, [](sqlite3_stmt*) {});
}

std::string Upper(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return result;
}

// Every write of a kind builds a small temporary table for the CHECK's IN list, and each
// temporary table's page cache would start with a bulk allocation of 20 pages, freed again at
// the end of the write. Freed at the heap's top, glibc hands that memory back to the system, so
// every write paid for fresh pages. Pages allocated one at a time cost nothing of the sort. The
// setting is the library's, for the whole process; once SQLite is running it is refused and
// changes nothing, so a host that set SQLite up itself keeps its own.
void ConfigureSqliteOnce() {
    static const int configured = sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
    (void)configured;
}

}  // namespace

PrefStore::OpenResult PrefStore::TryOpen(const char* filename, bool exclusive, bool fresh) {
    using Outcome = OpenResult::Outcome;
    const bool onDisk = std::string_view(filename) != ":memory:";

    ConfigureSqliteOnce();
    int rc = sqlite3_open_v2(
        filename, &m_Db,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
        nullptr);
    auto fail = [&](int code) {
        return OpenResult{MeansBadContents(code) ? Outcome::BadContents : Outcome::Failed,
                          m_Db ? sqlite3_errmsg(m_Db) : sqlite3_errstr(code),
                          prefs_detail::IsNoRoomIn(m_Db, code)};
    };
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_busy_timeout(m_Db, kOpenBusyTimeoutMs);
    // Before the first read: the log's index then lives in this connection's memory.
    if (exclusive && (rc = Exec(m_Db, "PRAGMA locking_mode=EXCLUSIVE")) != SQLITE_OK)
        return fail(rc);
    // Closing would otherwise checkpoint or delete the -wal of a file about to be refused,
    // changing what gets moved aside. Switched back on below once the file is accepted.
    sqlite3_db_config(m_Db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (sqlite3_db_readonly(m_Db, "main") == 1) return {Outcome::Failed, "the file is read-only"};

    // A file that already holds the table takes the test write before anything else changes
    // it, so that a file refused by it is moved aside as it was.
    bool hasTable = false;
    bool probed = false;
    std::string reason;
    if (onDisk) {
        // A file that held nothing when looked at has nothing to check.
        if (!fresh) {
            OpenResult checked = CheckContents(hasTable);
            if (checked.outcome != Outcome::Ok) return checked;
        }
        if (hasTable) {
            if (!PrepareStatements(reason)) return {Outcome::Failed, reason};
            OpenResult probe = ProbeWrites();
            if (probe.outcome != Outcome::Ok) return probe;
            probed = true;
        }

        // A file without our table holds nothing to lose, so making it a store (turning it to
        // WAL, the table, the test write, the stamp) waits for no disk and keeps no journal file
        // for its one page (a crash in between leaves a damaged file, which is moved aside at
        // the next start); the first sync is then the first checkpoint's. An existing store
        // keeps its mode and is not written here.
        bool journalInMemory = false;
        if (!hasTable) {
            rc = Exec(m_Db, "PRAGMA synchronous=OFF");
            if (rc != SQLITE_OK) return fail(rc);
            std::string current;
            rc = Query(m_Db, "PRAGMA journal_mode",
                       [&](sqlite3_stmt* stmt) { current = prefs_detail::ColumnText(stmt, 0); });
            if (rc != SQLITE_OK) return fail(rc);
            if (current != "wal") {
                rc = Exec(m_Db, "PRAGMA journal_mode=MEMORY");
                if (rc != SQLITE_OK) return fail(rc);
                journalInMemory = true;
            }
        }
        // Nothing is written before this point, so a file refused above is moved aside as it was.
        // Turning a file to WAL needs it alone: an instance opening it at the same moment gets
        // SQLITE_BUSY at once (SQLite does not wait here as it does for a write), so try again
        // for as long as the open waits for a lock.
        std::string mode;
        const auto giveUp =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kOpenBusyTimeoutMs);
        for (;;) {
            rc = Query(m_Db, "PRAGMA journal_mode=WAL",
                       [&](sqlite3_stmt* stmt) { mode = prefs_detail::ColumnText(stmt, 0); });
            if ((rc & 0xFF) != SQLITE_BUSY || std::chrono::steady_clock::now() >= giveUp) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (rc != SQLITE_OK) return fail(rc);
        // A journal in memory does not outlive a crash: a file that stays out of WAL writes
        // with a journal on disk.
        if (mode != "wal" && journalInMemory) {
            rc = Query(m_Db, "PRAGMA journal_mode=DELETE",
                       [&](sqlite3_stmt* stmt) { mode = prefs_detail::ColumnText(stmt, 0); });
            if (rc != SQLITE_OK) return fail(rc);
        }
        // Still one committed statement per write in rollback mode, so go on, but say so.
        if (mode != "wal")
            m_Log.Warning("PrefStore: " + Quoted(m_Path) + " stays in journal mode '" + mode +
                          "' instead of WAL");
        // NORMAL commits each write to the WAL before returning, which survives any crash of
        // the process; FULL would add an fsync per write that only helps on power loss. A new
        // store takes it once it is made, below.
        if (hasTable || mode != "wal") {
            rc = Exec(m_Db, "PRAGMA synchronous=NORMAL");
            if (rc != SQLITE_OK) return fail(rc);
        }
        sqlite3_wal_hook(m_Db, &PrefStore::OnWalCommit, this);
        const std::string limit =
            "PRAGMA journal_size_limit=" + std::to_string(prefs_detail::kWalSizeLimit);
        rc = Exec(m_Db, limit.c_str());
        if (rc != SQLITE_OK) return fail(rc);
    }

    // A missing table is created only now, once the file is known to be ours.
    rc = Exec(m_Db, kCreateTable);
    if (rc != SQLITE_OK) return fail(rc);

    if (!hasTable && !PrepareStatements(reason)) return {Outcome::Failed, reason};
    if (onDisk) {
        if (!probed) {
            OpenResult probe = ProbeWrites();
            if (probe.outcome != Outcome::Ok) return probe;
        }
        // Stamped once the file is accepted; a store that is locked right now is stamped on a
        // later start.
        const std::string stamp = "PRAGMA application_id=" + std::to_string(kApplicationId);
        Exec(m_Db, stamp.c_str());
        if (!hasTable && (rc = Exec(m_Db, "PRAGMA synchronous=NORMAL")) != SQLITE_OK)
            return fail(rc);
    }

    sqlite3_db_config(m_Db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    sqlite3_busy_timeout(m_Db, prefs_detail::kWriteBusyTimeoutMs);
    return {};
}

// Only reads: whether the file is a sound database that holds our table and nothing else.
PrefStore::OpenResult PrefStore::CheckContents(bool& hasTable) {
    hasTable = false;
    using Outcome = OpenResult::Outcome;
    auto fail = [&](int code) {
        return OpenResult{MeansBadContents(code) ? Outcome::BadContents : Outcome::Failed,
                          sqlite3_errmsg(m_Db), prefs_detail::IsNoRoomIn(m_Db, code)};
    };

    // The full check, not the quick one: it also compares the key index with the table, which
    // catches a damaged key, and applies the CHECK on kinds.
    std::string check;
    int rc = Query(m_Db, "PRAGMA integrity_check(1)", [&](sqlite3_stmt* stmt) {
        if (check.empty()) check = prefs_detail::ColumnText(stmt, 0);
    });
    if (rc != SQLITE_OK) return fail(rc);
    if (check != "ok") {
        std::replace(check.begin(), check.end(), '\n', ' ');
        return {Outcome::BadContents, "integrity_check: " + check};
    }

    int applicationId = 0;
    rc = Query(m_Db, "PRAGMA application_id",
               [&](sqlite3_stmt* stmt) { applicationId = sqlite3_column_int(stmt, 0); });
    if (rc != SQLITE_OK) return fail(rc);
    if (applicationId != 0 && applicationId != kApplicationId)
        return {Outcome::BadContents, "a database of another application, application id " +
                                          std::to_string(applicationId)};

    std::string prefsType;
    std::string others;
    rc = Query(m_Db, "SELECT type, name FROM sqlite_master ORDER BY rowid", [&](sqlite3_stmt* s) {
        const std::string type(prefs_detail::ColumnText(s, 0));
        const std::string name(prefs_detail::ColumnText(s, 1));
        if (name == "prefs") {
            prefsType = type;
        } else if (!(type == "index" && name == "sqlite_autoindex_prefs_1")) {
            others += (others.empty() ? "" : ", ") + type + " '" + name + "'";
        }
    });
    if (rc != SQLITE_OK) return fail(rc);
    if (!prefsType.empty() && prefsType != "table")
        return {Outcome::BadContents, "'prefs' is a " + prefsType + ", not a table"};
    if (!others.empty())
        return {Outcome::BadContents, "a database of another application, holding " + others};
    if (prefsType.empty()) return {};

    std::vector<std::string> columns;
    std::vector<std::string> types;
    bool keyIsPrimary = false;
    rc = Query(m_Db, "PRAGMA table_info(prefs)", [&](sqlite3_stmt* stmt) {
        columns.emplace_back(prefs_detail::ColumnText(stmt, 1));
        types.push_back(Upper(prefs_detail::ColumnText(stmt, 2)));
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
    if (types != std::vector<std::string>{"TEXT", "TEXT", ""}) {
        std::string found;
        for (const auto& t : types)
            found += (found.empty() ? "" : ", ") + (t.empty() ? std::string("none") : t);
        return {Outcome::BadContents,
                "table 'prefs' types its columns (" + found + ") instead of (TEXT, TEXT, none)"};
    }
    hasTable = true;
    return {};
}

// A real write of every kind, rolled back: a file can pass every check above and still refuse
// writes (a restrictive CHECK, a key that must be an integer, strict types).
PrefStore::OpenResult PrefStore::ProbeWrites() {
    using Outcome = OpenResult::Outcome;
    constexpr std::string_view probeKey = "PrefStore.probe";
    Change changes[] = {
        {Change::Type::Set, std::string(probeKey), prefs_detail::IntValue(1)},
        {Change::Type::Set, std::string(probeKey), prefs_detail::FloatValue(0.5f)},
        {Change::Type::Set, std::string(probeKey), prefs_detail::StringValue("probe")},
        {Change::Type::Add, std::string(probeKey), prefs_detail::IntValue(1)},
        {Change::Type::Delete, std::string(probeKey), {}},
    };
    sqlite3_busy_timeout(m_Db, prefs_detail::kWriteBusyTimeoutMs);
    int rc = Exec(m_Db, "BEGIN");
    for (const Change& change : changes) {
        if (rc != SQLITE_OK) break;
        rc = Apply(change);
    }
    std::string message = rc == SQLITE_OK ? "" : sqlite3_errmsg(m_Db);
    const bool noRoom = prefs_detail::IsNoRoomIn(m_Db, rc);
    Exec(m_Db, "ROLLBACK");
    sqlite3_busy_timeout(m_Db, kOpenBusyTimeoutMs);

    // Another process holding the lock says nothing about the file; writes will wait for it.
    if (rc == SQLITE_OK || prefs_detail::IsBusy(rc)) return {};
    if (noRoom) return {Outcome::Failed, "a test write failed: " + message, true};
    if (MeansBadSchema(rc)) return {Outcome::BadContents, "a test write failed: " + message};
    return {Outcome::Failed, "a test write failed: " + message};
}

}  // namespace engine
