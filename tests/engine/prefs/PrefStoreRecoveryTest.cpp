/*
 * Puts something unusable at the preference store's place, opens a PrefStore there and checks what
 * becomes of both. A bad file or link must be moved aside unchanged, with one error line, and a
 * fresh store started. A locked file or an unusable folder must instead leave the store working in
 * memory, and an empty file brings just a warning. The fixture's log feeds a capture sink that the
 * tests count exactly, so they clear it between phases, and the folder's listing shows what was
 * moved.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/prefs/PrefStore.h"
#include "tests/engine/prefs/PrefsTestSupport.h"

namespace {

using engine::LogLevel;
using engine::PrefStore;
namespace fs = std::filesystem;

// "prefs.sqlite.corrupt-YYYYmmdd-HHMMSS", the name of a first move within a second.
bool IsStampedName(std::string_view name) {
    constexpr std::string_view prefix = "prefs.sqlite.corrupt-";
    // A 'd' stands for one digit and any other character for itself.
    constexpr std::string_view shape = "dddddddd-dddddd";
    // The length is compared first, which keeps the loop below inside the name. It also turns away
    // names with a counter suffix and those ending in "-wal".
    if (!name.starts_with(prefix) || name.size() != prefix.size() + shape.size()) return false;
    name.remove_prefix(prefix.size());
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const bool digit = name[i] >= '0' && name[i] <= '9';
        // For "20240305-170944", places 0 to 7 and 9 to 14 must be digits and place 8 the hyphen.
        if (shape[i] == 'd' ? !digit : name[i] != shape[i]) return false;
    }
    return true;
}

// Gives each test an empty folder of its own and a log whose lines can be read back. The sink is
// attached in the constructor, after the members exist and before a test can open a store, so
// messages from opening are caught as well. RunSql works on the same file through SQLite directly,
// to build states that PrefStore itself would not write.
class PrefStoreRecoveryTest : public ::testing::Test {
protected:
    PrefStoreRecoveryTest() { m_Log.AddSink(m_Sink); }

    fs::path File() const { return m_Dir.Path() / "prefs.sqlite"; }

    std::vector<std::string> ErrorLines() const {
        std::vector<std::string> errors;
        for (const auto& line : m_Sink->Lines())
            if (line.level == LogLevel::Error) errors.push_back(line.text);
        return errors;
    }

    // Names in the data folder that start with "prefs.sqlite.corrupt-", sorted.
    std::vector<std::string> MovedAside() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_Dir.Path())) {
            const auto name = entry.path().filename().string();
            if (name.starts_with("prefs.sqlite.corrupt-")) names.push_back(name);
        }
        // A directory is listed in no particular order. Sorted, the moved main file comes before
        // its "-wal", whose name is the same with more at the end; the big test below takes the
        // first name on that ground.
        std::sort(names.begin(), names.end());
        return names;
    }

    void RunSql(const char* sql) {
        sqlite3* db = nullptr;
        // Creates the file if it is missing. A failed assertion here leaves RunSql alone and not
        // its caller, so callers have to look at HasFatalFailure.
        ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

    // A fresh store must be a real file that keeps what is set in it.
    void ExpectFreshStoreWorks(PrefStore& store) {
        EXPECT_FALSE(store.InMemory());
        EXPECT_FALSE(store.HasKey("volume"));
        store.SetInt("volume", 8);
        // Errors from the first opening are expected and must not count against the second one.
        m_Sink->Clear();
        // Opened while the first store is still alive, so the value has to come through the file
        // and not from the first store's memory.
        PrefStore reopened(m_Dir.Path(), m_Log);
        EXPECT_EQ(reopened.GetInt("volume", 0), 8);
        EXPECT_TRUE(ErrorLines().empty()) << "the fresh store itself was not accepted on reopen";
    }

    prefs_test::TempDir m_Dir;
    engine::Log m_Log;
    std::shared_ptr<engine::CaptureSink> m_Sink = std::make_shared<engine::CaptureSink>();
};

TEST_F(PrefStoreRecoveryTest, UnusableFileIsMovedAsideWithOneErrorAndAFreshStoreStarts) {
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* reasonHas;  // part of the reason the error line must give
    };
    // Each entry builds one bad state in an empty folder and names a piece of the reason the log
    // must give. They range from files that are no database at all to ones that open and read well
    // but can't take a write or belong to someone else.
    const std::vector<Case> cases = {
        {"garbage bytes, with a -wal beside them",
         [this] {
             std::string junk;
             for (int i = 0; i < 300; ++i)
                 junk += "this is not a preference store\n";
             prefs_test::WriteFile(File(), junk);
             // SQLite looks for its write-ahead log under this name. Left behind, it would lie
             // beside the fresh store, so it has to move along with the junk.
             prefs_test::WriteFile(fs::path(File().string() + "-wal"), "stale wal");
         },
         "not a database"},
        {"a prefs table of another shape", [this] { RunSql("CREATE TABLE prefs(a, b)"); },
         "columns (a, b)"},
        {"a view called prefs",
         [this] { RunSql("CREATE VIEW prefs AS SELECT 1 AS key, 2 AS kind, 3 AS value"); }, "view"},
        {"a real store with damaged pages",
         [this] {
             // A log without a sink, so building the store adds nothing to the lines being
             // counted.
             engine::Log quiet;
             {
                 PrefStore store(m_Dir.Path(), quiet);
                 for (int i = 0; i < 300; ++i)
                     store.SetString("key" + std::to_string(i), std::string(100, 'v'));
             }
             std::string bytes = prefs_test::ReadFile(File());
             // The damage below needs whole pages after the first; 300 values of 100 bytes fill
             // well over three.
             ASSERT_GT(bytes.size(), 3u * 4096u);
             // Bytes 4104 to 8191 are overwritten, while the first 4096 and the next 8 stay as
             // they were. The file therefore still opens as a database, and the damage comes to
             // light in the integrity check.
             std::fill(bytes.begin() + 4096 + 8, bytes.begin() + 2 * 4096, '\xA5');
             prefs_test::WriteFile(File(), bytes);
         },
         "integrity_check"},
        // Damage that a quick check passes: one flipped byte in a key, or a CHECK broken.
        {"a flipped byte in a stored key",
         [this] {
             {
                 engine::Log quiet;
                 PrefStore store(m_Dir.Path(), quiet);
                 store.SetInt("HighScoreLevel", 37);
             }
             std::string bytes = prefs_test::ReadFile(File());
             const auto at = bytes.find("HighScoreLevel");
             ASSERT_NE(at, std::string::npos);
             // Turns the 'S' into 'R', giving "HighRcoreLevel" in the first copy found. SQLite
             // keeps a text primary key both in the row and in an index, so the two copies now
             // disagree, which the full check compares.
             bytes[at + 4] ^= 0x01;
             prefs_test::WriteFile(File(), bytes);
         },
         "integrity_check"},
        {"a kind outside the three",
         [this] {
             RunSql(
                 "PRAGMA ignore_check_constraints=ON; CREATE TABLE prefs(key TEXT PRIMARY KEY, "
                 "kind TEXT NOT NULL CHECK(kind IN ('int','float','string')), value); "
                 "INSERT INTO prefs VALUES('HighScoreLevel', 'inu', 9)");
         },
         "CHECK"},
        {"a key that must be an integer",
         [this] { RunSql("CREATE TABLE prefs(key INTEGER PRIMARY KEY, kind TEXT, value)"); },
         "(INTEGER, TEXT, none)"},
        {"strict types",
         [this] {
             // In a STRICT table the declared types are enforced, so an INTEGER value column could
             // not hold a string preference.
             RunSql(
                 "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value INTEGER) "
                 "STRICT");
         },
         "(TEXT, TEXT, INTEGER)"},
        {"a CHECK that refuses strings",
         [this] {
             // The columns are right and the table holds no bad row, so it takes a trial write to
             // find out that strings would be refused.
             RunSql(
                 "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK(kind <> "
                 "'string'), value)");
         },
         "a test write failed: CHECK constraint failed"},
        {"a trigger that aborts writes",
         [this] {
             RunSql(
                 "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value); CREATE "
                 "TRIGGER no_writes BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'no'); END");
         },
         "trigger 'no_writes'"},
        {"a directory named prefs.sqlite-shm",
         [this] {
             {
                 engine::Log quiet;
                 PrefStore store(m_Dir.Path(), quiet);
                 store.SetInt("HighScoreLevel", 5);
             }
             // SQLite keeps its shared memory in a file of this name, and a directory there stands
             // in the way even though the store itself is good.
             fs::create_directory(File().string() + "-shm");
         },
         "-shm' is a directory"},
        // Another application's database is never adopted: nothing is added to it.
        {"another application's tables",
         [this] { RunSql("CREATE TABLE places(id INTEGER PRIMARY KEY, url TEXT)"); },
         "another application, holding table 'places'"},
        {"another application's id",
         [this] {
             // The table has just the shape a store needs, so the id in the file's header is the
             // one sign that it belongs elsewhere.
             RunSql(
                 "PRAGMA application_id=1234; CREATE TABLE prefs(key TEXT PRIMARY KEY, kind "
                 "TEXT NOT NULL, value)");
         },
         "application id 1234"},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptying the folder also removes what the last case moved aside, so the names found
        // below belong to this case.
        fs::remove_all(m_Dir.Path());
        fs::create_directories(m_Dir.Path());
        c.make();
        // An assertion that fails inside make returns from that function alone; without this line
        // the case would go on with a half-built file.
        if (HasFatalFailure()) return;
        // Read after the damage is done and before the store opens, since these are the bytes the
        // moved file must still have.
        const std::string original = prefs_test::ReadFile(File());
        const fs::path wal = File().string() + "-wal";
        const std::string originalWal = fs::exists(wal) ? prefs_test::ReadFile(wal) : "";
        m_Sink->Clear();

        PrefStore store(m_Dir.Path(), m_Log);

        const auto errors = ErrorLines();
        ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
        const auto aside = MovedAside();
        // The main file's name sorts first. An empty string stands for nothing moved, and the next
        // check then fails with a readable message.
        const std::string mainAside = aside.empty() ? "" : aside.front();
        EXPECT_TRUE(IsStampedName(mainAside)) << mainAside;
        if (!originalWal.empty()) {
            EXPECT_EQ(prefs_test::ReadFile(m_Dir.Path() / (mainAside + "-wal")), originalWal)
                << "the -wal belongs with its file";
        }
        EXPECT_TRUE(prefs_test::ReadFile(m_Dir.Path() / mainAside) == original)
            << "the bad file must be kept as it was, for a bug report";
        const std::string head =
            "PrefStore: '" + File().string() + "' is not a usable preference store (";
        const std::string tail =
            "); moved it to '" + (m_Dir.Path() / mainAside).string() + "' and started a fresh one";
        // The line is fixed at both ends, paths included, and the reason between them is matched
        // by a part of it. SQLite's own wording may therefore vary around that part.
        EXPECT_TRUE(errors[0].starts_with(head) && errors[0].ends_with(tail)) << errors[0];
        EXPECT_NE(errors[0].find(c.reasonHas), std::string::npos) << errors[0];
        ExpectFreshStoreWorks(store);
    }
}

// A link at the store's place may point anywhere, another application's data included: the
// link is moved aside as a link and what it points to is neither read into the store nor changed.
TEST_F(PrefStoreRecoveryTest, LinkIsMovedAsideAndItsTargetIsNeverTouched) {
    // The target gets a folder to itself, so any file SQLite makes beside it shows up in the
    // listing at the end.
    prefs_test::TempDir elsewhere;
    const fs::path target = elsewhere.Path() / "other.sqlite";
    // Even a link to a perfectly good store is moved aside: what counts is that it is a link, not
    // what it leads to.
    for (bool targetIsOurs : {false, true}) {
        SCOPED_TRACE(targetIsOurs ? "a store of ours" : "another application's database");
        fs::remove_all(m_Dir.Path());
        fs::create_directories(m_Dir.Path());
        fs::remove(target);
        {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(target.c_str(), &db), SQLITE_OK);
            const char* sql = targetIsOurs
                                  ? "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, "
                                    "value); INSERT INTO prefs VALUES('HighScoreLevel','int',9)"
                                  : "CREATE TABLE places(id INTEGER PRIMARY KEY, url TEXT)";
            ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        // Taken once the connection is closed, so the bytes are settled before the store gets to
        // see the link.
        const std::string before = prefs_test::ReadFile(target);
        fs::create_symlink(target, File());
        m_Sink->Clear();

        PrefStore store(m_Dir.Path(), m_Log);

        const auto errors = ErrorLines();
        ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
        EXPECT_NE(errors[0].find("is a symbolic link"), std::string::npos) << errors[0];
        const auto aside = MovedAside();
        ASSERT_EQ(aside.size(), 1u);
        // is_symlink looks at the link and does not follow it, so this fails if the target was
        // copied or moved in its place.
        EXPECT_TRUE(fs::is_symlink(m_Dir.Path() / aside[0]));
        EXPECT_FALSE(fs::is_symlink(File()));
        // The target may hold a 9 under this key. Finding it here would mean that the store had
        // read through the link.
        EXPECT_FALSE(store.HasKey("HighScoreLevel"));
        // A write is the stronger test: it must land in the fresh file and leave the target's
        // bytes as they were.
        store.SetInt("HighScoreLevel", 2);
        EXPECT_EQ(prefs_test::ReadFile(target), before);
        std::vector<std::string> besideTarget;
        for (const auto& entry : fs::directory_iterator(elsewhere.Path()))
            besideTarget.push_back(entry.path().filename().string());
        EXPECT_EQ(besideTarget, std::vector<std::string>{"other.sqlite"})
            << "no -wal or -shm was made beside the target";
    }
}

TEST_F(PrefStoreRecoveryTest, EmptyFileStartsAFreshStoreWithOneWarning) {
    // SQLite takes a file of zero bytes for a new, empty database. No data can be lost with it,
    // which is why a warning is enough.
    prefs_test::WriteFile(File(), "");
    PrefStore store(m_Dir.Path(), m_Log);
    EXPECT_TRUE(ErrorLines().empty());
    EXPECT_EQ(m_Sink->Count(LogLevel::Warning), 1);
    EXPECT_TRUE(m_Sink->Contains("was an empty file (0 bytes)"));
    ExpectFreshStoreWorks(store);
}

TEST_F(PrefStoreRecoveryTest, ASecondBadFileDoesNotOverwriteTheFirst) {
    // Usually within the same second, which is what the counter suffix is for.
    for (const char* junk : {"first junk file", "second junk file"}) {
        // Both files are junk of the same form but differ in every leading byte, 'f' against 's',
        // so each can be told apart after the move. On the second pass this overwrites the fresh
        // store left by the first.
        prefs_test::WriteFile(File(), std::string(5000, junk[0]) + junk);
        PrefStore store(m_Dir.Path(), m_Log);
        EXPECT_FALSE(store.InMemory());
    }
    const auto aside = MovedAside();
    ASSERT_EQ(aside.size(), 2u);
    std::vector<std::string> contents;
    for (const auto& name : aside)
        contents.push_back(prefs_test::ReadFile(m_Dir.Path() / name));
    // Sorted by content, so the test does not depend on which name the second file was given.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{std::string(5000, 'f') + "first junk file",
                                                  std::string(5000, 's') + "second junk file"}));
    EXPECT_EQ(ErrorLines().size(), 2u);
}

TEST_F(PrefStoreRecoveryTest, UnusableDataFolderFallsBackToMemory) {
    // A folder can't be made below a plain file, whoever runs the test; taking away permissions
    // would not stop a superuser.
    prefs_test::WriteFile(m_Dir.Path() / "occupied", "a file where a folder should be");
    const auto dataDir = m_Dir.Path() / "occupied" / "data";

    PrefStore store(dataDir, m_Log);

    const auto errors = ErrorLines();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(dataDir.string()), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("in memory"), std::string::npos) << errors[0];
    EXPECT_TRUE(store.InMemory());
    // The path is still the one that was wanted, although nothing could be created there.
    EXPECT_EQ(store.Path(), dataDir / "prefs.sqlite");

    store.SetInt("i", 4);
    store.SetString("s", "kept");
    EXPECT_EQ(store.GetInt("i", 0), 4);
    EXPECT_EQ(store.GetString("s"), "kept");
    store.DeleteKey("i");
    EXPECT_FALSE(store.HasKey("i"));
    EXPECT_EQ(ErrorLines().size(), 1u) << "working in memory must not keep logging errors";
}

// A store another process has locked is good data that is merely busy: it must not be moved.
TEST_F(PrefStoreRecoveryTest, LockedFileIsLeftAloneAndTheRunGoesOnInMemory) {
    {
        PrefStore store(m_Dir.Path(), m_Log);
        store.SetInt("level", 12);
    }
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &holder), SQLITE_OK);
    // In WAL mode BEGIN EXCLUSIVE still lets readers in; the exclusive locking mode shuts them out
    // as well. The UPDATE writes the value back unchanged, so the lock is held for a real write
    // while the level stays 12.
    ASSERT_EQ(sqlite3_exec(holder,
                           "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; "
                           "UPDATE prefs SET value = value WHERE key = 'level';",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(holder);

    {
        PrefStore store(m_Dir.Path(), m_Log);
        EXPECT_TRUE(store.InMemory());
        // The level on disk can't be read while it is locked, so the store in memory starts
        // without it.
        EXPECT_FALSE(store.HasKey("level"));
        store.SetInt("level", 1);
        EXPECT_EQ(store.GetInt("level", 0), 1);
    }
    EXPECT_EQ(ErrorLines().size(), 1u);
    EXPECT_TRUE(MovedAside().empty());

    // In exclusive locking mode the lock can outlast the COMMIT, so the connection has to be
    // closed too before the store is opened again.
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    m_Sink->Clear();
    PrefStore store(m_Dir.Path(), m_Log);
    EXPECT_FALSE(store.InMemory());
    // The 12 from before the lock, not the 1 set meanwhile: what was written in memory ended with
    // that store and was not merged into the file.
    EXPECT_EQ(store.GetInt("level", 0), 12);
    EXPECT_TRUE(ErrorLines().empty());
}

}  // namespace
