// The floor of a start-up: a process that opens an SQLite database in WAL mode, creates a table
// and writes one row, with the preference store's durability (synchronous=NORMAL: a committed
// row survives a kill of the process), then closes it. bench/run times it exactly as it times
// the game's start to its first frame, on a new folder each run, and gives the game's figure
// over this one.
//
//   bench_sqlite_floor <folder>
//
// Exit 0 when the row was written and the database closed cleanly.

#include <sqlite3.h>

#include <cstdio>
#include <string>

namespace {

bool Exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) == SQLITE_OK) return true;
    std::fprintf(stderr, "bench_sqlite_floor: %s: %s\n", sql, error ? error : "failed");
    sqlite3_free(error);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_sqlite_floor <folder>\n");
        return 2;
    }
    const std::string file = std::string(argv[1]) + "/floor.sqlite";
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
        std::fprintf(stderr, "bench_sqlite_floor: cannot open %s\n", file.c_str());
        sqlite3_close(db);
        return 1;
    }
    const bool ok = Exec(db, "PRAGMA journal_mode=WAL") && Exec(db, "PRAGMA synchronous=NORMAL") &&
                    Exec(db, "CREATE TABLE t(key TEXT PRIMARY KEY, value)") &&
                    Exec(db, "INSERT INTO t VALUES('GameLaunchCount', 1)");
    return sqlite3_close(db) == SQLITE_OK && ok ? 0 : 1;
}
