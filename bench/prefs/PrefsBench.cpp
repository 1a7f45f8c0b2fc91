// Cost of one preference write: our store's SetInt against a raw SQLite prepared upsert into the
// same table with the same pragmas (WAL, synchronous=NORMAL, the log checkpointed every 32 pages
// and cut back to 256 KiB), each write its own committed statement. Keys cycle through 64
// names, so most writes replace a row, as a game's do. Both figures include the checkpoints'
// share: one in some thirty writes.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "tests/support/TempDir.h"

namespace {

using test_support::TempDir;

// Built before the timed loops, so that making the strings is not part of the measured cost.
std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    for (int i = 0; i < 64; ++i)
        keys.push_back("Level" + std::to_string(i) + "_Attempts");
    return keys;
}

// `value` is both the number written and the key's index: writes 0 to 63 insert a row each, and
// write 64 comes back to the first key and replaces its value.
void BM_SetInt_Ours(benchmark::State& state) {
    TempDir data("dw-bench-prefs");
    engine::Log log;
    engine::PrefStore store(data.Path(), log);
    const auto keys = Keys();
    std::int32_t value = 0;
    for (auto _ : state) {
        store.SetInt(keys[static_cast<size_t>(value) % keys.size()], value);
        ++value;
    }
}
BENCHMARK(BM_SetInt_Ours)->Name("Prefs/SetInt/Ours");

void Exec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
}

void BM_SetInt_RawSqlite(benchmark::State& state) {
    TempDir data("dw-bench-prefs");
    sqlite3* db = nullptr;
    if (sqlite3_open((data.Path() / "prefs.sqlite").c_str(), &db) != SQLITE_OK)
        throw std::runtime_error("cannot open the database");
    Exec(db, "PRAGMA journal_mode=WAL");
    Exec(db, "PRAGMA synchronous=NORMAL");
    Exec(db, "PRAGMA wal_autocheckpoint=32");
    Exec(db, "PRAGMA journal_size_limit=262144");
    Exec(db,
         "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK(kind "
         "IN ('int','float','string')), value)");
    sqlite3_stmt* upsert = nullptr;
    if (sqlite3_prepare_v3(db,
                           "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) ON "
                           "CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = "
                           "excluded.value",
                           -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    const auto keys = Keys();
    std::int32_t value = 0;
    for (auto _ : state) {
        const std::string& key = keys[static_cast<size_t>(value) % keys.size()];
        sqlite3_bind_text64(upsert, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        sqlite3_bind_text(upsert, 2, "int", 3, SQLITE_STATIC);
        sqlite3_bind_int(upsert, 3, value);
        if (sqlite3_step(upsert) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_reset(upsert);
        ++value;
    }
    sqlite3_finalize(upsert);
    sqlite3_close(db);
}
BENCHMARK(BM_SetInt_RawSqlite)->Name("Prefs/SetInt/RawSqlite");

}  // namespace

BENCHMARK_MAIN();
