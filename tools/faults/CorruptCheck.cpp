// fault_corrupt: the game started on damaged or foreign preference stores. Every start must end
// in one of three ways: the store is kept and works (the launch counted, the level won stored,
// no error line; a value of the wrong kind may give one warning), the store is moved aside with
// exactly one error line naming it and a fresh store works, or the run refuses with exactly one
// line naming the file. A crash, a hang, an error per write or a store that silently stops
// working is a failure.
//
//   fault_corrupt --binary build/app/discwalk [--flips 1000] [--seed 1] [--verbose] [--keep]
//
// The damage: a fixed list (garbage, empty and truncated files, tables of other shapes,
// constraints, triggers and strict types that refuse writes, another application's database,
// directories and links where the files go, values of the wrong kind), then `--flips` single
// byte flips at random places of a store a real run left behind.

#include <functional>
#include <random>

#include "tools/faults/FaultSupport.h"

namespace {

using namespace faults;

// Plays the game on one prepared data folder after another and sorts each ending into a counter or
// a failure. main first has the game win three levels; the bytes of that store are the base from
// which FixedMutations builds its named cases and the later loop its byte flips. Judge lets one
// Mutation do its damage, starts the game as a child process, then reads exit code, stderr, log
// and store file. Cases run strictly one at a time because they share the data folder, the log and
// the folder for link targets. Acceptable endings go to a Tally per group, while a single Report
// collects the failures of both groups and decides the exit code.
struct Mutation {
    std::string name;
    // Called by Judge with a data folder that exists and is empty, so the callback must put every
    // file it needs there itself.
    std::function<void(const fs::path& dataDir)> make;
};

// sqlite3_open creates a missing file, so this serves both to build a new database and to alter an
// existing one. sqlite3_exec stops at the first failing statement; earlier ones outside a
// transaction stay applied.
bool RunSql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
              sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    // Runs on the failure paths too: SQLite normally hands out a handle even when opening fails,
    // and closing a null one does nothing.
    sqlite3_close(db);
    return ok;
}

constexpr const char* kOurTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK(kind IN "
    "('int','float','string')), value);";

// Building the list touches no file; damage happens only when a case's make runs, which is why
// main can call this again just for the count. The lambdas hold copies of the base bytes and
// paths, so they stay valid after the return.
std::vector<Mutation> FixedMutations(const std::string& base, const fs::path& elsewhere) {
    auto file = [](const fs::path& d) { return d / "prefs.sqlite"; };
    auto withBase = [base, file](std::function<void(std::string&)> edit) {
        return [base, file, edit](const fs::path& d) {
            std::string bytes = base;
            edit(bytes);
            WriteFile(file(d), bytes);
        };
    };
    // Starts with no file, so none of the played rows exist: the launch count before the run is 0
    // and a kept store must reach 1.
    auto sql = [file](std::string statements) {
        return [file, statements](const fs::path& d) { RunSql(file(d), statements); };
    };
    // The seed bytes must be written first, because the statements alter the table and rows
    // already in them.
    auto baseThenSql = [base, file](std::string statements) {
        return [base, file, statements](const fs::path& d) {
            WriteFile(file(d), base);
            RunSql(file(d), statements);
        };
    };
    // The header edits aim at SQLite's file format. Byte 3 lies in the opening text, which becomes
    // "SQLXte format 3". Byte 16 is the high byte of the page size: for 4096 (0x1000), 0x10 ^ 0x7f
    // is 0x6f, giving 0x6f00 = 28416, which is not a power of two and so not a valid size.
    std::vector<Mutation> list = {
        {"garbage", withBase([](std::string& b) { b.assign(20000, '\x5a'); })},
        {"empty file", withBase([](std::string& b) { b.clear(); })},
        {"truncated to 100 bytes", withBase([](std::string& b) { b.resize(100); })},
        {"truncated to half", withBase([](std::string& b) { b.resize(b.size() / 2); })},
        {"one page and a bit", withBase([](std::string& b) { b.resize(4096 + 17); })},
        {"damaged header", withBase([](std::string& b) { b[3] = 'X'; })},
        {"page size byte", withBase([](std::string& b) { b[16] ^= 0x7f; })},
        {"key INTEGER PRIMARY KEY",
         sql("CREATE TABLE prefs(key INTEGER PRIMARY KEY, kind TEXT NOT NULL, value)")},
        {"restrictive CHECK",
         sql("CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK(kind = 'int'), "
             "value)")},
        {"aborting trigger",
         baseThenSql("CREATE TRIGGER t BEFORE UPDATE ON prefs BEGIN SELECT RAISE(ABORT, 'no'); "
                     "END;")},
        {"STRICT typing",
         sql("CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value INTEGER) STRICT")},
        {"a view named prefs", sql("CREATE VIEW prefs AS SELECT 1 AS key, 2 AS kind, 3 AS value")},
        {"another application's database",
         sql("CREATE TABLE places(id INTEGER PRIMARY KEY, url TEXT); INSERT INTO places "
             "VALUES(1, 'x');")},
        {"another application's id", sql("PRAGMA application_id=1234;" + std::string(kOurTable))},
        {"directory named prefs.sqlite-shm",
         [base, file](const fs::path& d) {
             WriteFile(file(d), base);
             // In WAL mode SQLite names its companion files by adding -shm and -wal to the
             // database path, so a directory here occupies the place of such a file.
             fs::create_directory(file(d).string() + "-shm");
         }},
        {"directory named prefs.sqlite-wal",
         [base, file](const fs::path& d) {
             WriteFile(file(d), base);
             fs::create_directory(file(d).string() + "-wal");
         }},
        {"directory named prefs.sqlite",
         [file](const fs::path& d) { fs::create_directory(file(d)); }},
        {"link to another application's database",
         [file, elsewhere](const fs::path& d) {
             const fs::path target = elsewhere / "other.sqlite";
             // CREATE TABLE would fail if the table were left from an earlier file.
             fs::remove(target);
             RunSql(target, "CREATE TABLE places(id INTEGER PRIMARY KEY, url TEXT)");
             // The target lies outside the data folder, so clearing that folder removes the link
             // but not the target, and Judge can still compare the target's bytes in later cases.
             fs::create_symlink(target, file(d));
         }},
        {"HighScoreLevel as text",
         baseThenSql(
             "UPDATE prefs SET kind = 'string', value = '12' WHERE key = 'HighScoreLevel'")},
        {"HighScoreLevel as a blob",
         baseThenSql("UPDATE prefs SET value = x'0102' WHERE key = 'HighScoreLevel'")},
        {"HighScoreLevel beyond 32 bits",
         baseThenSql("UPDATE prefs SET value = 99999999999 WHERE key = 'HighScoreLevel'")},
        {"HighScoreLevel negative",
         baseThenSql("UPDATE prefs SET value = -40 WHERE key = 'HighScoreLevel'")},
        {"HighScoreLevel at the largest int",
         baseThenSql("UPDATE prefs SET value = 2147483647 WHERE key = 'HighScoreLevel'")},
        {"GameLaunchCount as a float",
         baseThenSql("UPDATE prefs SET kind = 'float', value = 2.5 WHERE key = 'GameLaunchCount'")},
    };
    return list;
}

// warned is a subset of kept, not a fourth ending. refused covers both a non-zero exit and a run
// that went on with preferences in memory.
struct Tally {
    int kept = 0, warned = 0, moved = 0, refused = 0;
    bool verbose = false;
    void Say(const std::string& what, const char* outcome) const {
        if (verbose) std::printf("  %s: %s\n", what.c_str(), outcome);
    }
};

// The checks go from the crudest ending to the finest, and a failure normally returns at once. The
// link target check is the exception: it records its failure and goes on, so such a case can fail
// twice or still be counted in the tally.
void Judge(const std::string& binary, const Mutation& m, const fs::path& root,
           const fs::path& elsewhere, Tally& tally, Report& report) {
    const fs::path data = root / "data";
    const fs::path log = root / "run.log";
    std::error_code ec;
    // Clears whatever the previous case left, including a store that was moved aside within the
    // folder.
    fs::remove_all(data, ec);
    // A run that ends before opening its log would otherwise be judged by the previous run's
    // lines.
    fs::remove(log, ec);
    fs::create_directories(data);
    m.make(data);
    // Read after make, since the link case creates this file there. While it does not exist, both
    // reads give an empty string and compare equal.
    const std::string otherBefore = ReadFile(elsewhere / "other.sqlite");
    // The baseline is what the damaged store still shows, not what the seed held. With
    // GameLaunchCount turned into a float, StoredInt finds no int row, the baseline is 0, and a
    // kept store must end at 1.
    const long long launchesBefore = StoredInt(data, "GameLaunchCount").value_or(0);

    const Child child =
        Start(GameArgs(binary, data, log, {"--autoplay", "--levels", "1"}), root / "run");
    bool timedOut = false;
    const int code = WaitAtMost(child, std::chrono::seconds(60), timedOut);
    const auto errors = LogLines(log, "error");
    const auto stderrLines = Lines(ReadFile(child.err));
    const std::string what = "'" + m.name + "'";

    // Must precede the signal check: on a timeout WaitAtMost kills the child and normally returns
    // -9, which would read as a crash.
    if (timedOut) return report.Fail(what + ": the run did not end within 60 s");
    if (code < 0) return report.Fail(what + ": the run died of signal " + std::to_string(-code));
    if (ReadFile(elsewhere / "other.sqlite") != otherBefore)
        report.Fail(what + ": the file a link pointed to was changed");
    if (code != 0) {
        int naming = 0;
        for (const auto& line : stderrLines)
            naming += line.find("prefs.sqlite") != std::string::npos;
        // The one stderr line must name the file; a single error line in the log is accepted
        // beside it.
        if (naming == 1 && errors.size() <= 1) {
            ++tally.refused;
            tally.Say(what, "refused");
            return;
        }
        return report.Fail(what + ": exit " + std::to_string(code) +
                           " without one line naming "
                           "the file");
    }
    if (errors.size() > 1) {
        std::string all;
        for (const auto& e : errors)
            all += "\n    " + e;
        return report.Fail(what + ": " + std::to_string(errors.size()) + " error lines:" + all);
    }
    if (errors.size() == 1) {
        const std::string& line = errors[0];
        if (line.find("prefs.sqlite") == std::string::npos)
            return report.Fail(what + ": an error line that does not name the file: " + line);
        // These phrases must match the game's log text; if its wording changes, a store moved
        // aside is reported as an unexpected error line.
        if (line.find("moved it to") != std::string::npos &&
            line.find("started a fresh one") != std::string::npos) {
            // A fresh store counts from 0, so the value must be exactly 1 whatever the old store
            // held.
            if (StoredInt(data, "GameLaunchCount").value_or(0) != 1)
                return report.Fail(what +
                                   ": moved aside, but the fresh store did not count the "
                                   "launch");
            ++tally.moved;
            tally.Say(what, "moved aside");
        } else if (line.find("keeping preferences in memory") != std::string::npos) {
            ++tally.refused;
            tally.Say(what, "kept in memory, file left alone");
        } else {
            return report.Fail(what + ": unexpected error line: " + line);
        }
        return;
    }
    // Kept: it must work as a store, which a silently broken one does not.
    const long long launches = StoredInt(data, "GameLaunchCount").value_or(-1);
    if (launches != launchesBefore + 1)
        return report.Fail(what + ": the store was kept but GameLaunchCount went from " +
                           std::to_string(launchesBefore) + " to " + std::to_string(launches));
    // Winning level 1 stores 2. This is a lower bound because a seeded store may start higher; the
    // case that begins at -40 must still climb to at least 2.
    if (StoredInt(data, "HighScoreLevel").value_or(0) < 2)
        return report.Fail(what + ": the store was kept but the level won was not stored");
    ++tally.kept;
    const bool warned = !LogLines(log, "warning").empty();
    tally.warned += warned;
    tally.Say(what, warned ? "kept, with a warning" : "kept");
}

}  // namespace

int main(int argc, char** argv) {
    const Args args(argc, argv);
    const std::string binary = args.Text("binary", "");
    if (binary.empty() || !args.Bad().empty()) {
        std::fprintf(
            stderr,
            "usage: fault_corrupt --binary PATH [--flips N] [--seed N] [--verbose] [--keep]\n");
        return 2;
    }
    Scratch root("discwalk-fault-corrupt");
    if (args.Has("keep")) root.Keep();
    const fs::path elsewhere = root.Path() / "elsewhere";
    // Kept beside the data folder, not in it, because Judge empties that one before each case.
    fs::create_directories(elsewhere);
    Report report;

    // A store as a real player leaves it: three levels won, closed cleanly.
    const fs::path seedData = root.Path() / "seed";
    const Child seedRun =
        Start(GameArgs(binary, seedData, root.Path() / "seed.log", {"--autoplay", "--levels", "3"}),
              root.Path() / "seed");
    // Starting from level 1, three wins give 4. Stopping here also keeps an empty base from
    // reaching the offset range below, where size() - 1 would wrap around.
    if (Wait(seedRun) != 0 || StoredInt(seedData, "HighScoreLevel").value_or(0) != 4) {
        std::printf("FAILED: the run that makes the seed store did not win three levels\n");
        return 1;
    }
    // Only the main file is copied, so the seed run must have ended first; anything still in a
    // side file would be missing from every case.
    const std::string base = ReadFile(seedData / "prefs.sqlite");

    Tally fixed;
    fixed.verbose = args.Has("verbose");
    for (const auto& m : FixedMutations(base, elsewhere))
        Judge(binary, m, root.Path(), elsewhere, fixed, report);
    std::printf(
        "corrupt: %zu named mutations: kept %d (%d with a warning), moved aside %d, "
        "refused %d\n",
        FixedMutations(base, elsewhere).size(), fixed.kept, fixed.warned, fixed.moved,
        fixed.refused);

    const int flips = static_cast<int>(args.Number("flips", 1000));
    // The same seed repeats the same offsets and masks only for a base of the same size, and the
    // base is made anew on each start.
    std::mt19937 random(static_cast<unsigned>(args.Number("seed", 1)));
    std::uniform_int_distribution<std::size_t> at(0, base.size() - 1);
    // Starts at 1 because XOR with 0 would leave the byte unchanged.
    std::uniform_int_distribution<int> bits(1, 255);
    Tally flipped;
    flipped.verbose = args.Has("verbose");
    for (int i = 0; i < flips; ++i) {
        // Offset is drawn before mask; swapping the draws would change which flips a given seed
        // produces.
        const std::size_t offset = at(random);
        const int mask = bits(random);
        // The name carries mask and offset, so a FAIL line tells which flip to repeat: mask 1
        // turns 0x41 into 0x40.
        Mutation m{"flip " + std::to_string(mask) + " at byte " + std::to_string(offset),
                   [&base, offset, mask](const fs::path& d) {
                       std::string bytes = base;
                       bytes[offset] = static_cast<char>(bytes[offset] ^ mask);
                       WriteFile(d / "prefs.sqlite", bytes);
                   }};
        Judge(binary, m, root.Path(), elsewhere, flipped, report);
    }
    std::printf(
        "corrupt: %d byte flips of a %zu-byte store: kept %d (%d with a warning), moved "
        "aside %d, refused %d\n",
        flips, base.size(), flipped.kept, flipped.warned, flipped.moved, flipped.refused);
    std::printf("%s: %d failures\n", report.Failures() ? "FAILED" : "passed", report.Failures());
    return report.Failures() ? 1 : 0;
}
