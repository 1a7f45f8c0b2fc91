/*
 * Drives the preference store against a real SQLite file in a private folder, covering round
 * trips, conversions between kinds, deletion, the on-disk table and counting from several
 * processes. The persistence tests write through one store, let its scope end, then open a second
 * one on the same folder, so what they read has to come from the file. Tests about foreign data
 * put rows in through a raw SQLite connection first and then read them through the store. One log
 * sink is shared by the stores of a test. It serves assertions on warnings, and a final check
 * fails the test for error lines still in it.
 */
#include "engine/prefs/PrefStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tests/engine/prefs/PrefsTestSupport.h"

namespace {

using engine::PrefStore;
using namespace std::string_literals;

// Normal use must never log an error; every test here checks that on the way out.
class PrefStoreTest : public ::testing::Test {
protected:
    // Default member initialisers run before this body, so m_Sink already points at a live sink.
    PrefStoreTest() { m_Log.AddSink(m_Sink); }
    // Runs after the test body has returned, so errors logged while its local stores were closing
    // count too. Lines dropped earlier with m_Sink->Clear() are not seen here.
    void TearDown() override {
        for (const auto& line : m_Sink->Lines())
            if (line.level == engine::LogLevel::Error) ADD_FAILURE() << "logged: " << line.text;
    }

    // Opens a store on the test's one folder, so a later call sees what an earlier store left
    // there. The in-memory check matters because same-session reads could pass with nothing
    // written to disk. It is an EXPECT because ASSERT needs a function returning void.
    std::unique_ptr<PrefStore> Open() {
        auto store = std::make_unique<PrefStore>(m_Dir.Path(), m_Log);
        EXPECT_FALSE(store->InMemory());
        return store;
    }

    /// An emptied store that holds only what `sql` puts in, written as another tool would.
    void StoreOnly(const char* sql) {
        // The temporary store closes at the end of this statement, before the raw connection
        // opens. Opening it also makes sure the prefs table exists for the INSERT.
        Open()->DeleteAll();
        sqlite3* db = nullptr;
        // A failed ASSERT leaves just this helper, not the test, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(sqlite3_open((m_Dir.Path() / "prefs.sqlite").c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

    prefs_test::TempDir m_Dir;
    engine::Log m_Log;
    std::shared_ptr<engine::CaptureSink> m_Sink = std::make_shared<engine::CaptureSink>();
};

TEST_F(PrefStoreTest, IntsRoundTripAndPersist) {
    // The default passed to GetInt below, 7, is not in this list, so a lost value cannot pass for
    // a stored one.
    const std::vector<std::int32_t> values = {0,
                                              1,
                                              -1,
                                              42,
                                              1 << 30,
                                              std::numeric_limits<std::int32_t>::max(),
                                              std::numeric_limits<std::int32_t>::min()};
    {
        // The inner block closes this store before the reopen below, which makes the second loop a
        // test of the file and not of this store's state.
        auto store = Open();
        for (std::size_t i = 0; i < values.size(); ++i) {
            store->SetInt("i" + std::to_string(i), values[i]);
            EXPECT_EQ(store->GetInt("i" + std::to_string(i), 7), values[i]) << values[i];
        }
    }
    auto store = Open();
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(store->GetInt("i" + std::to_string(i), 7), values[i]) << "after reopen";
}

TEST_F(PrefStoreTest, FloatsReadBackBitForBitAndPersist) {
    const std::vector<float> values = {
        0.0f,
        -0.0f,
        1.5f,
        0.1f,  // not exact in binary: catches a detour through text or a narrower type
        -3.4028235e38f,
        std::numeric_limits<float>::max(),
        std::numeric_limits<float>::min(),
        std::numeric_limits<float>::denorm_min(),
        std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(),
    };
    // Compares bit patterns because == would accept 0.0f where -0.0f was written. NaN equals
    // nothing, itself included, so it is checked apart with isnan and its payload is left open; a
    // missing key would give 9.0f and fail.
    auto check = [&](const PrefStore& store, const char* when) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            const float got = store.GetFloat("f" + std::to_string(i), 9.0f);
            EXPECT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(values[i]))
                << when << ": wrote " << values[i] << ", read " << got;
        }
        EXPECT_TRUE(std::isnan(store.GetFloat("nan", 9.0f))) << when;
    };
    {
        auto store = Open();
        for (std::size_t i = 0; i < values.size(); ++i)
            store->SetFloat("f" + std::to_string(i), values[i]);
        store->SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        check(*store, "same session");
    }
    // The temporary store lives until the whole call has finished, so the reference held by check
    // stays valid.
    check(*Open(), "after reopen");
}

TEST_F(PrefStoreTest, StringsRoundTripAndPersist) {
    // The s suffix keeps the full length of the text with a NUL in it, 10 characters; as a plain
    // literal it would be cut to "nul".
    const std::vector<std::string> values = {
        "",
        "plain",
        "it's \"quoted\"",
        "'); DROP TABLE prefs; --",
        "line\nbreak\ttab",
        "h\xC3\xA9llo \xE2\x9C\x93 \xE6\x97\xA5\xE6\x9C\xAC",
        "nul\0inside"s,
        std::string(200000, 'x'),
    };
    {
        auto store = Open();
        for (std::size_t i = 0; i < values.size(); ++i) {
            store->SetString("s" + std::to_string(i), values[i]);
            EXPECT_EQ(store->GetString("s" + std::to_string(i), "default"), values[i]);
        }
        // SQLite binds a null text pointer as NULL, not as empty text, so this view is a case of
        // its own. Reading back "" and not "default" shows that the key is present.
        store->SetString("null-view", std::string_view{});
    }
    auto store = Open();
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(store->GetString("s" + std::to_string(i), "default"), values[i])
            << "after reopen, case " << i;
    EXPECT_EQ(store->GetString("null-view", "default"), "") << "a null view is an empty string";
}

TEST_F(PrefStoreTest, KeysAreDataNotSql) {
    // Keys that differ only in ways that splicing, trimming or NUL termination would lose.
    const std::vector<std::string> keys = {
        "", "a", "a ", "A", "a'b", "a\"b", "'); DELETE FROM prefs; --", "\xD0\xBA\xD0\xBB", "a\0b"s,
    };
    {
        auto store = Open();
        // Each key gets its own number, so keys that collapse into one are noticed: if "a " were
        // trimmed, its 102 would overwrite the 101 of "a".
        for (std::size_t i = 0; i < keys.size(); ++i)
            store->SetInt(keys[i], static_cast<int>(i) + 100);
    }
    auto store = Open();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_TRUE(store->HasKey(keys[i])) << "key #" << i;
        EXPECT_EQ(store->GetInt(keys[i], -1), static_cast<int>(i) + 100) << "key #" << i;
    }
    EXPECT_EQ(store->GetInt(std::string_view{}, -1), 100) << "a null view is the empty key";
    // "b" occurs only inside longer keys, so finding it would mean that a key had been split.
    EXPECT_FALSE(store->HasKey("b"));
}

TEST_F(PrefStoreTest, AbsentKeysGiveTheDefault) {
    auto store = Open();
    EXPECT_FALSE(store->HasKey("missing"));
    EXPECT_EQ(store->GetInt("missing", -5), -5);
    EXPECT_EQ(store->GetInt("missing"), 0);
    EXPECT_EQ(store->GetFloat("missing", 2.5f), 2.5f);
    EXPECT_EQ(store->GetFloat("missing"), 0.0f);
    EXPECT_EQ(store->GetString("missing", "dflt"), "dflt");
    EXPECT_EQ(store->GetString("missing"), "");
}

// The last set wins whatever its kind; a getter of another kind reads it only where it converts
// without loss (an int as a float or a text), else gives its default.
TEST_F(PrefStoreTest, OtherKindGivesTheDefaultUnlessItConvertsAndLastSetWins) {
    enum class Kind { Int, Float, String };
    // Both sets go to the same key, so the second has to replace the kind as well as the value.
    auto set = [](PrefStore& store, Kind kind) {
        switch (kind) {
            case Kind::Int:
                store.SetInt("k", 11);
                break;
            case Kind::Float:
                store.SetFloat("k", 2.25f);
                break;
            case Kind::String:
                store.SetString("k", "text");
                break;
        }
    };
    const Kind kinds[] = {Kind::Int, Kind::Float, Kind::String};
    for (Kind first : kinds) {
        for (Kind last : kinds) {
            SCOPED_TRACE("first " + std::to_string(int(first)) + ", last " +
                         std::to_string(int(last)));
            {
                auto store = Open();
                // The nine rounds share one folder; without this, "k" from the round before could
                // hide a set that did nothing.
                store->DeleteAll();
                set(*store, first);
                set(*store, last);
            }
            auto store = Open();
            EXPECT_TRUE(store->HasKey("k"));
            EXPECT_EQ(store->GetInt("k", -1), last == Kind::Int ? 11 : -1);
            // With the int last, 11 reads as 11.0f and as "11". With the float last, 2.25 is not
            // whole, so GetInt gives -1, and GetString gives its default too.
            EXPECT_EQ(store->GetFloat("k", -1.0f), last == Kind::Float ? 2.25f
                                                   : last == Kind::Int ? 11.0f
                                                                       : -1.0f);
            EXPECT_EQ(store->GetString("k", "none"), last == Kind::String ? "text"
                                                     : last == Kind::Int  ? "11"
                                                                          : "none");
        }
    }
}

TEST_F(PrefStoreTest, DeleteKeyAndDeleteAllPersist) {
    {
        auto store = Open();
        store->SetInt("a", 1);
        store->SetFloat("b", 2.0f);
        store->SetString("c", "3");
        store->DeleteKey("b");
        // Deleting an absent key must be harmless: an error logged for it would fail the test in
        // TearDown.
        store->DeleteKey("never-set");
        EXPECT_FALSE(store->HasKey("b"));
        EXPECT_EQ(store->GetFloat("b", -1.0f), -1.0f);
        EXPECT_TRUE(store->HasKey("a"));
        EXPECT_TRUE(store->HasKey("c"));
    }
    {
        auto store = Open();
        EXPECT_FALSE(store->HasKey("b"));
        EXPECT_EQ(store->GetInt("a", 0), 1);
        store->DeleteAll();
        EXPECT_FALSE(store->HasKey("a"));
        EXPECT_FALSE(store->HasKey("c"));
        store->SetInt("after", 5);  // still usable after clearing
    }
    auto store = Open();
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_FALSE(store->HasKey("c"));
    EXPECT_EQ(store->GetInt("after", 0), 5);
}

// Other tools read the file directly, so its place, mode and table are part of the contract.
TEST_F(PrefStoreTest, FileIsWalSqliteWithTheAgreedTable) {
    // Neither level exists yet, so the store has to create the whole path.
    const auto dataDir = m_Dir.Path() / "nested" / "data";
    {
        PrefStore store(dataDir, m_Log);
        EXPECT_EQ(store.Path(), dataDir / "prefs.sqlite");
        store.SetInt("i", 3);
        // 0.5 is exact in binary, so its text form in the rows below is predictable.
        store.SetFloat("f", 0.5f);
        store.SetString("s", "x");
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(
        sqlite3_open_v2((dataDir / "prefs.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
        SQLITE_OK);
    std::vector<std::string> rows;
    // Has no captures, so it converts to the C callback that sqlite3_exec takes, and the vector
    // arrives through out. A NULL column would come as a null pointer, which std::string cannot
    // take, so the queries must not yield NULLs. Returning 0 lets the query go on.
    auto collect = [](void* out, int columns, char** values, char**) {
        std::string row;
        for (int c = 0; c < columns; ++c)
            row += (c ? "|" : "") + std::string(values[c]);
        static_cast<std::vector<std::string>*>(out)->push_back(row);
        return 0;
    };
    // WAL mode is recorded in the database file, so a separate connection opened later can still
    // see it.
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode", collect, &rows, nullptr), SQLITE_OK);
    // typeof shows how SQLite stored the value, next to the kind the store wrote down for it. The
    // ordering by key makes the rows come out as f, i, s.
    ASSERT_EQ(sqlite3_exec(db, "SELECT key, kind, typeof(value), value FROM prefs ORDER BY key",
                           collect, &rows, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    EXPECT_EQ(rows, (std::vector<std::string>{"wal", "f|float|real|0.5", "i|int|integer|3",
                                              "s|string|text|x"}));
}

}  // namespace

namespace {

// A value that is there but unusable is not silently the default: one warning per key names the
// key and what was found, however often it is read.
TEST_F(PrefStoreTest, UnusableValueIsReportedOncePerKey) {
    struct Case {
        const char* sql;
        const char* key;
        const char* found;
    };
    // None of these is exactly a 32-bit int: a fraction, a leading zero, a leading space,
    // 9999999999 above the maximum of 2147483647, and a blob. The expected texts also need a value
    // column that keeps the inserted type, since numeric affinity would turn '012' into 12.
    const Case cases[] = {
        {"INSERT INTO prefs VALUES('HighScoreLevel', 'string', '12.5')", "HighScoreLevel",
         "kind 'string' with text '12.5'"},
        {"INSERT INTO prefs VALUES('HighScoreLevel', 'int', '012')", "HighScoreLevel",
         "kind 'int' with text '012'"},
        {"INSERT INTO prefs VALUES('HighScoreLevel', 'int', ' 12')", "HighScoreLevel",
         "kind 'int' with text ' 12'"},
        {"INSERT INTO prefs VALUES('HighScoreLevel', 'int', 12.5)", "HighScoreLevel",
         "kind 'int' with real 12.5"},
        {"INSERT INTO prefs VALUES('GameLaunchCount', 'int', 9999999999)", "GameLaunchCount",
         "kind 'int' with integer 9999999999"},
        {"INSERT INTO prefs VALUES('HighScoreLevel', 'int', x'0a0b')", "HighScoreLevel",
         "kind 'int' with a blob of 2 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        ASSERT_NO_FATAL_FAILURE(StoreOnly(c.sql));
        // Drops the previous round's warning and anything logged while the row was prepared, so
        // the count of one below belongs to this store's reads.
        m_Sink->Clear();

        // Several rounds reuse the key HighScoreLevel and each expects its warning, so the memory
        // of what was reported must belong to the store instance, not to the process.
        auto store = Open();
        EXPECT_EQ(store->GetInt(c.key, 1), 1);
        EXPECT_EQ(store->GetInt(c.key, 1), 1);
        const auto lines = m_Sink->Lines();
        // Fatal, because lines[0] is read next.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, engine::LogLevel::Warning);
        EXPECT_EQ(lines[0].text, "PrefStore: '"s + c.key + "' holds " + c.found +
                                     ", not an int value; reading the default instead");
        // A later set of the right kind is read back without another word.
        store->SetInt(c.key, 3);
        EXPECT_EQ(store->GetInt(c.key, 1), 3);
        EXPECT_EQ(m_Sink->Lines().size(), 1u);
    }
}

// A value another writer stored in another form is read when it converts without loss: the
// player stays at the stored level, and the next win writes the next one, not level 2.
TEST_F(PrefStoreTest, AValueThatConvertsWithoutLossIsRead) {
    struct Case {
        const char* sql;
        std::int32_t asInt;  // -1: the default
        float asFloat;       // -1: the default
        const char* asString;
    };
    // '1.50' is refused as a float because 1.5 would not give back the same text. 16777217 is 2^24
    // + 1, which a float rounds to 16777216, so GetFloat gives the default while GetInt reads it.
    const Case cases[] = {
        {"INSERT INTO prefs VALUES('k', 'string', '12')", 12, 12.0f, "12"},
        {"INSERT INTO prefs VALUES('k', 'int', '12')", 12, 12.0f, "12"},
        {"INSERT INTO prefs VALUES('k', 'float', 12.0)", 12, 12.0f, "-"},
        {"INSERT INTO prefs VALUES('k', 'int', -7)", -7, -7.0f, "-7"},
        {"INSERT INTO prefs VALUES('k', 'string', '1.5')", -1, 1.5f, "1.5"},
        {"INSERT INTO prefs VALUES('k', 'string', '1.50')", -1, -1, "1.50"},
        {"INSERT INTO prefs VALUES('k', 'int', 16777217)", 16777217, -1, "16777217"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        ASSERT_NO_FATAL_FAILURE(StoreOnly(c.sql));
        auto store = Open();
        EXPECT_EQ(store->GetInt("k", -1), c.asInt);
        EXPECT_EQ(store->GetFloat("k", -1), c.asFloat);
        EXPECT_EQ(store->GetString("k", "-"), c.asString);
        // Skipped for rows that do not read as an int, where an add would start from 0. For the
        // others the count goes on from the stored number, such as 12 to 13 or -7 to -6.
        if (c.asInt != -1) {
            store->AddInt("k", 1);
            EXPECT_EQ(store->GetInt("k", -1), c.asInt + 1) << "a count goes on from it";
        }
    }
}

TEST_F(PrefStoreTest, AddIntAddsToWhatIsStoredAndStaysInRange) {
    const std::int32_t max = std::numeric_limits<std::int32_t>::max();
    const std::int32_t min = std::numeric_limits<std::int32_t>::min();
    {
        auto store = Open();
        store->AddInt("absent", 1);
        store->SetInt("counted", 41);
        store->AddInt("counted", 1);
        store->SetString("text", "7");
        store->AddInt("text", 2);
        store->SetString("word", "seven");
        store->AddInt("word", 2);
        // Both ends must clamp and not wrap: max - 1 + 5 stops at 2147483647, and min + 1 - 5
        // stops at -2147483648.
        store->SetInt("top", max - 1);
        store->AddInt("top", 5);
        store->SetInt("bottom", min + 1);
        store->AddInt("bottom", -5);
    }
    auto store = Open();
    EXPECT_EQ(store->GetInt("absent", -1), 1);
    EXPECT_EQ(store->GetInt("counted", -1), 42);
    EXPECT_EQ(store->GetInt("text", -1), 9) << "a text that is an int counts";
    EXPECT_EQ(store->GetInt("word", -1), 2) << "one that is not counts as 0";
    // The sink outlives both stores, so this covers the first session too. The add itself has to
    // give the warning, since by the reopen the key already holds the int 2.
    EXPECT_EQ(m_Sink->Count("'word' holds kind 'string' with text 'seven'"), 1)
        << "the value replaced is reported";
    EXPECT_EQ(m_Sink->Count("'text' holds"), 0);
    EXPECT_EQ(store->GetInt("top", -1), max);
    EXPECT_EQ(store->GetInt("bottom", -1), min);
}

// Processes that count on one store at the same time lose no count: the add happens in SQL.
TEST_F(PrefStoreTest, AddIntFromSeveralProcessesAtOnceLosesNoCount) {
    constexpr int kProcesses = 4;
    constexpr int kAddsEach = 150;
    { Open()->SetInt("GameLaunchCount", 0); }
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        // The store that wrote the 0 is closed by now, which matters because an SQLite connection
        // must not be carried across a fork.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child works on a copy of the parent's memory, so lines it logged to m_Sink would
            // never reach the parent. It keeps its own sink and reports by exit code: 2 for a
            // store in memory, 3 for a logged error. Leaving with _exit skips the fixture's
            // destructors, which belong to the parent.
            engine::Log log;
            auto sink = std::make_shared<engine::CaptureSink>();
            log.AddSink(sink);
            bool inMemory = false;
            {
                // Adds that met another writer's lock wait in the store until it closes.
                PrefStore store(m_Dir.Path(), log);
                // Kept outside the block because the store must be closed before the exit code is
                // chosen, so that errors from its closing count as well.
                inMemory = store.InMemory();
                for (int i = 0; i < kAddsEach; ++i)
                    store.AddInt("GameLaunchCount", 1);
            }
            ::_exit(inMemory ? 2 : sink->Count(engine::LogLevel::Error) != 0 ? 3 : 0);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // WEXITSTATUS means something only after a normal exit, hence the order; a child killed by
        // a signal fails on the first half.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    // Read after all children have ended, so 4 * 150 = 600 is due. If an add read and then wrote,
    // two processes could both read 41 and both write 42, and the total would fall short.
    EXPECT_EQ(Open()->GetInt("GameLaunchCount", -1), kProcesses * kAddsEach);
}

}  // namespace
