// The store on a full or nearly full disk: its log stays small, a write that finds no room waits
// in memory (read back meanwhile) and is written once there is room, and a store that cannot be
// written at start is still read. The disk is SQLite's view of it (tests/support/DiskQuotaVfs.h),
// so the room can be taken away and given back between two calls.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "tests/engine/prefs/PrefsTestSupport.h"
#include "tests/support/DiskQuotaVfs.h"

namespace {

namespace fs = std::filesystem;
using test_support::DiskQuotaVfs;

class FullDisk : public ::testing::Test {
protected:
    FullDisk() {
        DiskQuotaVfs::Install();
        DiskQuotaVfs::SetRoom(-1);
        m_Log.AddSink(m_Lines);
    }
    ~FullDisk() override { DiskQuotaVfs::SetRoom(-1); }

    std::unique_ptr<engine::PrefStore> Open() {
        return std::make_unique<engine::PrefStore>(m_Dir.Path(), m_Log);
    }
    /// Waits for the store's own retries to write what waits, and to say so (the line comes
    /// just after, from the same thread).
    bool WrittenWithin(engine::PrefStore& store, std::chrono::seconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        auto said = [&] { return m_Lines->Count("changes that waited for room") > m_Written; };
        while (!(store.PendingWrites() == 0 && said()) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        m_Written = m_Lines->Count("changes that waited for room");
        return store.PendingWrites() == 0;
    }

    prefs_test::TempDir m_Dir{"dw-prefs-full"};
    engine::Log m_Log;
    std::shared_ptr<engine::CaptureSink> m_Lines = std::make_shared<engine::CaptureSink>();
    int m_Written = 0;
};

// A level's writes add a page or two to the log; thousands of them must not add up to megabytes
// on a device that may be nearly full.
TEST_F(FullDisk, TheLogStaysSmallOverManyWrites) {
    auto store = Open();
    std::uintmax_t largest = 0;
    for (int i = 0; i < 3000; ++i) {
        store->SetInt("Level" + std::to_string(i % 20), i);
        if (i % 100 == 0)
            largest = std::max(largest, fs::file_size(m_Dir.Path() / "prefs.sqlite-wal"));
    }
    largest = std::max(largest, fs::file_size(m_Dir.Path() / "prefs.sqlite-wal"));
    // Twice the pages at which it is checkpointed, and the last write's.
    EXPECT_LE(largest, 300u * 1024u);
    EXPECT_EQ(store->GetInt("Level19"), 2999);
}

// Fill, play, free, play: nothing is lost, nothing is written out of order.
TEST_F(FullDisk, WritesThatFindNoRoomWaitAndAreWrittenWhenThereIsRoom) {
    auto store = Open();
    store->SetInt("HighScoreLevel", 11);
    DiskQuotaVfs::SetRoom(0);
    // More than the log has room for in place.
    const std::string note(200000, 'n');
    store->SetString("Note", note);
    store->SetInt("HighScoreLevel", 12);
    store->AddInt("TotalAttempts", 3);
    store->DeleteKey("Gone");
    EXPECT_EQ(store->PendingWrites(), 4u);
    EXPECT_EQ(store->GetInt("HighScoreLevel"), 12) << "reads see the waiting changes";
    EXPECT_EQ(store->GetString("Note"), note);
    EXPECT_EQ(m_Lines->Count("PrefStore: no space left on the device for"), 1);
    EXPECT_EQ(m_Lines->Count(engine::LogLevel::Error), 0);
    // Retries while the disk stays full write nothing and say nothing more.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(store->PendingWrites(), 4u);
    EXPECT_EQ(m_Lines->Lines().size(), 1u);

    DiskQuotaVfs::SetRoom(-1);
    EXPECT_TRUE(WrittenWithin(*store, std::chrono::seconds(10)));
    EXPECT_EQ(m_Lines->Count("PrefStore: wrote 4 changes that waited for room on the device for"),
              1);
    store->SetInt("HighScoreLevel", 13);
    EXPECT_EQ(store->PendingWrites(), 0u);
    store.reset();

    auto reopened = Open();
    EXPECT_EQ(reopened->GetInt("HighScoreLevel"), 13);
    EXPECT_EQ(reopened->GetInt("TotalAttempts"), 3);
    EXPECT_EQ(reopened->GetString("Note"), note);
    EXPECT_EQ(m_Lines->Count(engine::LogLevel::Error), 0);

    // A second spell is said again.
    DiskQuotaVfs::SetRoom(0);
    reopened->SetString("Note", note + "2");
    EXPECT_EQ(m_Lines->Count("PrefStore: no space left on the device for"), 2);
}

// The disk was full before the game started: the stored level is read all the same, with one
// line; the run's progress is written once there is room.
TEST_F(FullDisk, AStoreThatCannotBeWrittenAtStartIsStillRead) {
    Open()->SetInt("HighScoreLevel", 11);
    DiskQuotaVfs::SetRoom(0);
    auto store = Open();
    EXPECT_FALSE(store->InMemory());
    EXPECT_EQ(store->GetInt("HighScoreLevel"), 1 + 10);
    ASSERT_EQ(m_Lines->Lines().size(), 1u);
    EXPECT_EQ(m_Lines->Lines()[0].text,
              "PrefStore: no space left on the device for '" +
                  (m_Dir.Path() / "prefs.sqlite").string() +
                  "'; the stored progress is read, but progress will not be kept until there is "
                  "room");
    store->SetInt("HighScoreLevel", 12);
    store->AddInt("GameLaunchCount", 1);
    EXPECT_EQ(store->PendingWrites(), 2u);
    EXPECT_EQ(store->GetInt("HighScoreLevel"), 12);
    EXPECT_EQ(m_Lines->Lines().size(), 1u) << "the start line said it already";

    DiskQuotaVfs::SetRoom(-1);
    EXPECT_TRUE(WrittenWithin(*store, std::chrono::seconds(10)));
    store.reset();
    auto reopened = Open();
    EXPECT_EQ(reopened->GetInt("HighScoreLevel"), 12);
    EXPECT_EQ(reopened->GetInt("GameLaunchCount"), 1);
}

// Room that never comes back: the run's end says what is lost, once.
TEST_F(FullDisk, ChangesStillWaitingAtTheEndAreReportedLost) {
    Open()->SetInt("HighScoreLevel", 11);
    DiskQuotaVfs::SetRoom(0);
    {
        auto store = Open();
        store->SetInt("HighScoreLevel", 12);
        store->SetInt("TotalAttempts", 4);
    }
    EXPECT_EQ(m_Lines->Count("PrefStore: 2 changes were still waiting for room on the device for"),
              1);
    DiskQuotaVfs::SetRoom(-1);
    EXPECT_EQ(Open()->GetInt("HighScoreLevel"), 11) << "the file is as it was";
}

}  // namespace
