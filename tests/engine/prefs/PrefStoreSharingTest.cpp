// Another process on the same store: a write lock held elsewhere, a second instance of the game.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "engine/prefs/PrefStore.h"
#include "tests/engine/prefs/PrefsTestSupport.h"

namespace {

using engine::LogLevel;
using engine::PrefStore;
namespace fs = std::filesystem;

// A connection of "another process" that holds the write lock while it lives.
class Locker {
public:
    explicit Locker(const fs::path& file) {
        EXPECT_EQ(sqlite3_open(file.c_str(), &m_Db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(m_Db,
                               "BEGIN IMMEDIATE; UPDATE prefs SET value = value + 10 WHERE key = "
                               "'TotalAttempts'",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(m_Db);
    }
    ~Locker() { Release(); }
    void Release() {
        if (!m_Db) return;
        sqlite3_exec(m_Db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(m_Db);
        m_Db = nullptr;
    }

private:
    sqlite3* m_Db = nullptr;
};

// What a reader outside the store sees in the file.
std::string InFile(const fs::path& file, const char* key) {
    sqlite3* db = nullptr;
    std::string found = "absent";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, key, -1, SQLITE_STATIC);
        if (sqlite3_step(stmt) == SQLITE_ROW)
            found = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return found;
}

class PrefStoreSharingTest : public ::testing::Test {
protected:
    PrefStoreSharingTest() { m_Log.AddSink(m_Sink); }
    fs::path File() const { return m_Dir.Path() / "prefs.sqlite"; }

    void Seed() {
        engine::Log quiet;
        PrefStore store(m_Dir.Path(), quiet);
        store.SetInt("HighScoreLevel", 4);
        store.SetInt("TotalAttempts", 1);
        store.SetString("DateInstalled", "2024-03-05 17:09:44");
    }

    // Waiting for the background retry, not timing it.
    static bool WaitUntilWritten(const PrefStore& store) {
        for (int i = 0; i < 1000 && store.PendingWrites() != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return store.PendingWrites() == 0;
    }

    prefs_test::TempDir m_Dir;
    engine::Log m_Log;
    std::shared_ptr<engine::CaptureSink> m_Sink = std::make_shared<engine::CaptureSink>();
};

// While another process holds the lock, changes wait in memory in order and reads see them;
// once it lets go they reach the file, and the other process's own additions survive.
TEST_F(PrefStoreSharingTest, ChangesWaitForALockAndAreWrittenOnceItGoes) {
    Seed();
    PrefStore store(m_Dir.Path(), m_Log);
    ASSERT_FALSE(store.InMemory());
    Locker locker(File());

    store.SetInt("HighScoreLevel", 5);
    store.AddInt("TotalAttempts", 1);
    store.DeleteKey("DateInstalled");
    store.SetInt("HighScoreLevel", 6);
    store.SetString("DateInstalled", "2025-01-01 00:00:00");

    EXPECT_EQ(store.GetInt("HighScoreLevel", 0), 6);
    EXPECT_EQ(store.GetInt("TotalAttempts", 0), 2);
    EXPECT_EQ(store.GetString("DateInstalled"), "2025-01-01 00:00:00");
    EXPECT_EQ(InFile(File(), "HighScoreLevel"), "4");
    EXPECT_EQ(m_Sink->Count(LogLevel::Error), 0);
    EXPECT_EQ(m_Sink->Count(LogLevel::Warning), 1);
    EXPECT_TRUE(m_Sink->Contains("is locked by another process"));

    locker.Release();
    ASSERT_TRUE(WaitUntilWritten(store));
    EXPECT_EQ(InFile(File(), "HighScoreLevel"), "6");
    EXPECT_EQ(InFile(File(), "TotalAttempts"), "12") << "1, +10 by the other process, +1 here";
    EXPECT_EQ(InFile(File(), "DateInstalled"), "2025-01-01 00:00:00");
    EXPECT_EQ(store.GetInt("TotalAttempts", 0), 12);
    EXPECT_EQ(m_Sink->Count(LogLevel::Error), 0);

    // Back to writing at once: the next change is in the file when the call returns.
    store.SetInt("HighScoreLevel", 7);
    EXPECT_EQ(store.PendingWrites(), 0u);
    EXPECT_EQ(InFile(File(), "HighScoreLevel"), "7");
}

// The end of a run makes a last try; a lock that outlasts it costs the waiting changes, and
// says so. The lock is let go only while the destructor waits, so nothing but that last try can
// write the change.
TEST_F(PrefStoreSharingTest, EndOfRunWritesWhatWaitsOrSaysItIsLost) {
    Seed();
    {
        auto locker = std::make_unique<Locker>(File());
        auto store = std::make_unique<PrefStore>(m_Dir.Path(), m_Log);
        store->SetInt("HighScoreLevel", 9);
        ASSERT_EQ(store->PendingWrites(), 1u) << "the change waits for the lock";
        // The sleep only orders the release after the destructor has begun its try, which
        // waits far longer than this for the lock.
        std::thread release([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            locker->Release();
        });
        store.reset();
        release.join();
    }
    EXPECT_EQ(InFile(File(), "HighScoreLevel"), "9");
    EXPECT_EQ(m_Sink->Count(LogLevel::Error), 0);

    m_Sink->Clear();
    {
        Locker locker(File());
        PrefStore store(m_Dir.Path(), m_Log);
        store.SetInt("HighScoreLevel", 10);
    }
    EXPECT_EQ(InFile(File(), "HighScoreLevel"), "9");
    EXPECT_EQ(m_Sink->Count(LogLevel::Error), 1);
    EXPECT_TRUE(m_Sink->Contains("1 changes were still waiting for the lock"));
}

TEST_F(PrefStoreSharingTest, ASecondInstanceOnTheFolderSaysSo) {
    auto first = std::make_unique<PrefStore>(m_Dir.Path(), m_Log);
    EXPECT_TRUE(m_Sink->Lines().empty());
    {
        PrefStore second(m_Dir.Path(), m_Log);
        EXPECT_FALSE(second.InMemory());
        const auto lines = m_Sink->Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, LogLevel::Warning);
        EXPECT_EQ(lines[0].text, "PrefStore: the data folder '" + m_Dir.Path().string() +
                                     "' is in use by another running instance of the game; both "
                                     "write to the same store");
    }
    first.reset();
    m_Sink->Clear();
    PrefStore alone(m_Dir.Path(), m_Log);
    EXPECT_TRUE(m_Sink->Lines().empty()) << "the claim goes with the instance";
}

}  // namespace
