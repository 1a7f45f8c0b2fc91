/*
 * Checks the progress store kept in the device's preferences: launch count, install date, high
 * scores, attempts, mute settings and the daily ad counters. Cases start the app one or more times
 * over the same folder, moving a manual clock between starts, and compare what is read back, which
 * keys are stored and what is logged. Two kinds of state must be kept apart: persistent values
 * outlive a start, while the current level, score and session counters begin again. Adding the
 * manager already counts a launch and runs the daily reset, so cases set their own values only
 * afterwards.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "_ZantrelSDK_Slim/storage/PrefsBool.h"
#include "_ZantrelSDK_Slim/storage/StorageManager.h"
#include "engine/platform/UrlOpener.h"
#include "tests/kit/storage/DeviceFixture.h"

namespace {

using device_test::At;
using device_test::Launch;
using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;
using ZantrelSDKSlim::StorageManager;

// The answer the ad timers give when the elapsed time does not fit an int, and the interstitial
// timer's answer when less than a second has passed.
constexpr int kIntMax = std::numeric_limits<int>::max();

// The count in the text is the one held before the reset, so a fresh device prints 0 here.
const std::string kVideosRollover0 =
    "TotalVideosWatchedInDay: Different Day! Total Videos watched in previous day: 0 resetting "
    "to: 0";
const std::string kInterstitialsRollover0 =
    "TotalInterstitialViewedInDay: Different Day! Total Interstitial viewed in previous day: 0 "
    "resetting to: 0";

class StorageManagerTest : public device_test::DeviceFixture {
protected:
    // By the time this returns the launch is counted and the daily reset has run. The pointer
    // belongs to the current launch and is invalid after the next start or Stop.
    StorageManager* StartStore() { return Start().Add<StorageManager>("Storage"); }
};

TEST_F(StorageManagerTest, FirstStartCountsLaunchRecordsInstallAndResetsBothDayCounters) {
    StorageManager* store = StartStore();
    auto& prefs = m_Launch->Prefs();

    EXPECT_EQ(store->GameLaunchCount(), 1);
    // The fallback of -1 tells a missing key from a stored number; the daily counters below need
    // it, because their stored value is 0.
    EXPECT_EQ(prefs.GetInt("GameLaunchCount", -1), 1);
    EXPECT_EQ(prefs.GetString("DateInstalled"), "2024-03-05 17:09:44");
    EXPECT_EQ(store->DateInstalledElapsedDays(), 0);

    // The whole log is compared, which also fixes the order: videos first, then interstitials.
    const std::vector<std::string> expected = {kVideosRollover0, kInterstitialsRollover0};
    EXPECT_EQ(m_Launch->LogTexts(), expected);
    // The resets are written, not merely implied by absent keys.
    EXPECT_EQ(prefs.GetString("LastRewardVideoTimeStampString"), "1970-01-01 00:00:00");
    EXPECT_EQ(prefs.GetString("LastInterstitialTimeStampString"), "1970-01-01 00:00:00");
    EXPECT_EQ(prefs.GetInt("TotalVideosWatchedInDay", -1), 0);
    EXPECT_EQ(prefs.GetInt("TotalInterstitialViewedInDay", -1), 0);

    EXPECT_TRUE(store->IsFirstAttempt());
    EXPECT_EQ(store->CurrentLevel(), 0);
    EXPECT_EQ(store->CurrentScore(), 0);
    EXPECT_EQ(ZantrelSDKSlim::Singleton<StorageManager>::Instance(), store);
}

TEST_F(StorageManagerTest, LaterStartsKeepTheStoredProgressAndTheInstallDate) {
    StorageManager* first = StartStore();
    first->SetCurrentLevel(5);
    first->SetCurrentScore(40);
    first->SetIsSFXMuted(true);
    first->SetTotalVideosWatched(4);
    first->SetExtendedVariablePersistent(9);

    // 50 hours are two days and two hours; the elapsed days below read 2 because the fraction is
    // dropped.
    m_Clock.Advance(hours(50));
    StorageManager* second = StartStore();
    EXPECT_EQ(second->GameLaunchCount(), 2);
    EXPECT_EQ(second->DateInstalled(), "2024-03-05 17:09:44");
    EXPECT_EQ(second->DateInstalledElapsedDays(), 2);
    // Neither high score was set directly: setting the current level and score raised them from
    // their starting values.
    EXPECT_EQ(second->HighScoreLevel(), 5);
    EXPECT_EQ(second->HighScore(), 40);
    EXPECT_TRUE(second->IsSFXMuted());
    // The running total is not a daily counter, so the reset at start-up leaves it at 4.
    EXPECT_EQ(second->TotalVideosWatched(), 4);
    EXPECT_EQ(second->ExtendedVariablePersistent(), 9);
    // Process values start over.
    EXPECT_EQ(second->CurrentLevel(), 0);
    EXPECT_EQ(second->CurrentScore(), 0);
    EXPECT_TRUE(second->IsFirstAttempt());
    // The stamps went back to the epoch, so every start finds a day passed again.
    EXPECT_EQ(m_Launch->Log().Count(kVideosRollover0), 1);
    EXPECT_EQ(m_Launch->Log().Count(kInterstitialsRollover0), 1);
}

// Each persistent property against its key and value form, as a later app version finds them.
TEST_F(StorageManagerTest, EveryPublicSetterWritesItsKeyAtOnce) {
    // The setter runs on the manager, while the check gets a bare preference store, so it sees the
    // key and not the manager's own view of it.
    struct Case {
        const char* key;
        std::function<void(StorageManager&)> set;
        std::function<bool(engine::PrefStore&)> stored;
    };
    // The fallback is v + 1, which can never equal v, so a missing key fails whatever number is
    // expected.
    auto isInt = [](const char* key, int v) {
        return [=](engine::PrefStore& p) { return p.GetInt(key, v + 1) == v; };
    };
    auto isText = [](const char* key, std::string v) {
        return [=](engine::PrefStore& p) { return p.GetString(key) == v; };
    };
    // The last four rows name keys without a setter of their own: score and level setters raise
    // the high scores, and one lost attempt brings both attempt counters from 0 to 1.
    const std::vector<Case> cases = {
        {"GameLaunchCount", [](auto& s) { s.SetGameLaunchCount(12); },
         isInt("GameLaunchCount", 12)},
        {"DateInstalled", [](auto& s) { s.SetDateInstalled("2023-01-02 03:04:05"); },
         isText("DateInstalled", "2023-01-02 03:04:05")},
        {"IsSFXMuted", [](auto& s) { s.SetIsSFXMuted(true); }, isInt("IsSFXMuted", 1)},
        {"IsMusicMuted", [](auto& s) { s.SetIsMusicMuted(true); }, isInt("IsMusicMuted", 1)},
        {"IsVibrationOn", [](auto& s) { s.SetIsVibrationOn(false); }, isInt("IsVibrationOn", 0)},
        {"TotalVideosWatched", [](auto& s) { s.SetTotalVideosWatched(3); },
         isInt("TotalVideosWatched", 3)},
        {"TotalVideosWatchedInDay", [](auto& s) { s.SetTotalVideosWatchedInDay(2); },
         isInt("TotalVideosWatchedInDay", 2)},
        {"LastRewardVideoTimeStampString",
         [](auto& s) { s.SetLastRewardVideoTimeStamp(At(2024, 12, 31, 23, 59, 58)); },
         isText("LastRewardVideoTimeStampString", "2024-12-31 23:59:58")},
        {"TotalInterstitialsWatched", [](auto& s) { s.SetTotalInterstitialsWatched(7); },
         isInt("TotalInterstitialsWatched", 7)},
        {"TotalInterstitialViewedInDay", [](auto& s) { s.SetTotalInterstitialViewedInDay(5); },
         isInt("TotalInterstitialViewedInDay", 5)},
        {"LastInterstitialTimeStampString",
         [](auto& s) { s.SetLastInterstitialTimeStamp(At(2025, 1, 2, 3, 4, 5)); },
         isText("LastInterstitialTimeStampString", "2025-01-02 03:04:05")},
        {"ExtendedVariablePersistent", [](auto& s) { s.SetExtendedVariablePersistent(-4); },
         isInt("ExtendedVariablePersistent", -4)},
        {"HighScore", [](auto& s) { s.SetCurrentScore(77); }, isInt("HighScore", 77)},
        {"HighScoreLevel", [](auto& s) { s.SetCurrentLevel(6); }, isInt("HighScoreLevel", 6)},
        {"TotalAttempts", [](auto& s) { s.SetGameOverSessionAttempts(1); },
         isInt("TotalAttempts", 1)},
        {"CurrentLevelAttempts", [](auto& s) { s.SetGameOverSessionAttempts(1); },
         isInt("CurrentLevelAttempts", 1)},
    };
    for (const Case& c : cases) {
        StorageManager* store = StartStore();
        c.set(*store);
        // Read through a second store on the same file: the write is committed, not cached.
        engine::Log quiet;
        // Opened while the first store is still running, so a value held back until shutdown would
        // be missed. It has its own log, which keeps its lines out of the launch's capture.
        engine::PrefStore other(m_Dir.Path(), quiet);
        EXPECT_TRUE(c.stored(other)) << c.key;
        // The launch ends before its folder is wiped, and the next case begins as a first install.
        // Without the wipe the last row would find one attempt already stored and end at 2 instead
        // of 1.
        Stop();
        std::filesystem::remove_all(m_Dir.Path());
        std::filesystem::create_directories(m_Dir.Path());
    }
}

TEST_F(StorageManagerTest, HighScoreLevelStartsAtTheDefaultLevelAndNeverGoesDown) {
    StorageManager* store = StartStore();
    EXPECT_EQ(store->HighScoreLevel(), 1);
    EXPECT_FALSE(m_Launch->Prefs().HasKey("HighScoreLevel")) << "read without being written";
    // With nothing stored, the property follows this field on every read; a default written at
    // start-up would still give 1.
    store->DefaultStartlevel = 4;
    EXPECT_EQ(store->HighScoreLevel(), 4);
    store->DefaultStartlevel = 1;

    store->SetCurrentLevel(5);
    // Gives the attempt counter something to lose, so the 0 after the next level change is a real
    // reset.
    store->SetGameOverSessionAttempts(1);
    ASSERT_EQ(store->CurrentLevelAttempts(), 1);
    // A lower level becomes the current one and clears the attempts at the level, but the high
    // score level stays at 5.
    store->SetCurrentLevel(3);
    EXPECT_EQ(store->CurrentLevel(), 3);
    EXPECT_EQ(store->HighScoreLevel(), 5);
    EXPECT_EQ(store->CurrentLevelAttempts(), 0);
    store->SetCurrentLevel(6);
    EXPECT_EQ(store->HighScoreLevel(), 6);
}

TEST_F(StorageManagerTest, HighScoreOnlyRises) {
    StorageManager* store = StartStore();
    store->SetCurrentScore(30);
    // The current score follows the lower value; only the record keeps 30.
    store->SetCurrentScore(10);
    EXPECT_EQ(store->CurrentScore(), 10);
    EXPECT_EQ(store->HighScore(), 30);
}

TEST_F(StorageManagerTest, AttemptCountersFollowTheSessionCounters) {
    StorageManager* store = StartStore();
    store->SetCurrentLevel(2);

    // A rise counts as one attempt however large it is: going from 0 to 2 adds 1 to both counters,
    // not 2.
    store->SetGameOverSessionAttempts(2);
    EXPECT_EQ(store->CurrentLevelAttempts(), 1);
    EXPECT_EQ(store->TotalAttempts(), 1);
    EXPECT_FALSE(store->IsFirstAttempt());

    store->SetGameOverSessionAttempts(3);
    EXPECT_EQ(store->CurrentLevelAttempts(), 2);
    EXPECT_EQ(store->TotalAttempts(), 2);

    // Lowering (the game manager's reset) and repeating count nothing.
    store->SetGameOverSessionAttempts(0);
    // Setting 0 over 0 is the repeat; the line before it was the lowering from 3.
    store->SetGameOverSessionAttempts(0);
    EXPECT_EQ(store->GameOverSessionAttempts(), 0);
    EXPECT_EQ(store->CurrentLevelAttempts(), 2);
    EXPECT_EQ(store->TotalAttempts(), 2);

    // The same level again keeps its attempts; another level starts them over, the total stays.
    store->SetCurrentLevel(2);
    EXPECT_EQ(store->CurrentLevelAttempts(), 2);
    // Only the count for the level is cleared. The total of 2 runs across levels.
    store->SetCurrentLevel(3);
    EXPECT_EQ(store->CurrentLevelAttempts(), 0);
    EXPECT_EQ(store->TotalAttempts(), 2);
}

TEST_F(StorageManagerTest, FirstAttemptEndsWithTheFirstWinOrLossOnly) {
    // The last field tells whether the process still counts as being on its first attempt after
    // the action.
    struct Case {
        const char* name;
        std::function<void(StorageManager&)> act;
        bool stillFirst;
    };
    // Both session counters start at 0, so a row ends the first attempt only if it raises one of
    // them. Setting 0 is a repeat and -1 is a lowering.
    const std::vector<Case> cases = {
        {"won 0->1", [](auto& s) { s.SetGameWonSessionAttempts(1); }, false},
        {"lost 0->1", [](auto& s) { s.SetGameOverSessionAttempts(1); }, false},
        {"won set to 0", [](auto& s) { s.SetGameWonSessionAttempts(0); }, true},
        {"lost set to 0", [](auto& s) { s.SetGameOverSessionAttempts(0); }, true},
        {"won lowered", [](auto& s) { s.SetGameWonSessionAttempts(-1); }, true},
        {"level changed", [](auto& s) { s.SetCurrentLevel(9); }, true},
    };
    // A restart per row is enough, with no wipe of the folder, because the first-attempt flag is
    // not persistent.
    for (const Case& c : cases) {
        StorageManager* store = StartStore();
        c.act(*store);
        EXPECT_EQ(store->IsFirstAttempt(), c.stillFirst) << c.name;
    }
    StorageManager* store = StartStore();
    store->SetGameWonSessionAttempts(1);
    // The counter returns to 0, so a flag worked out from the counters alone would turn true again
    // here.
    store->SetGameWonSessionAttempts(0);
    EXPECT_FALSE(store->IsFirstAttempt()) << "never set back";
    EXPECT_EQ(store->GameWonSessionAttempts(), 0);
}

// The first level a process sets is the one the stored attempts were counted at; zeroing them
// there would make the persisted count meaningless after every restart.
TEST_F(StorageManagerTest, AttemptsAtTheCurrentLevelSurviveARestart) {
    StorageManager* first = StartStore();
    first->SetCurrentLevel(4);
    first->SetGameOverSessionAttempts(1);
    first->SetGameOverSessionAttempts(2);
    ASSERT_EQ(first->CurrentLevelAttempts(), 2);

    StorageManager* second = StartStore();
    // The new process has a current level of 0, so this is a change from 0 to 4, yet the two
    // stored attempts are kept.
    second->SetCurrentLevel(second->HighScoreLevel());
    EXPECT_EQ(second->CurrentLevel(), 4);
    EXPECT_EQ(second->CurrentLevelAttempts(), 2);
    EXPECT_EQ(second->TotalAttempts(), 2);
    // The second level set in this process is an ordinary change and clears the count.
    second->SetCurrentLevel(5);
    EXPECT_EQ(second->CurrentLevelAttempts(), 0);
}

TEST_F(StorageManagerTest, StoredBooleansReadTrueOnlyForOne) {
    // An empty stored field stands for a key that is absent, which is the one case where the
    // property's default applies.
    struct Case {
        const char* key;
        std::optional<int> stored;
        bool expected;
        std::function<bool(StorageManager&)> read;
    };
    auto vibration = [](StorageManager& s) { return s.IsVibrationOn(); };
    auto sfx = [](StorageManager& s) { return s.IsSFXMuted(); };
    auto music = [](StorageManager& s) { return s.IsMusicMuted(); };
    // Vibration defaults to on and the mutes to off. A stored number other than 1 reads false in
    // both, so a stored 2 turns vibration off despite its default.
    const std::vector<Case> cases = {
        {"IsVibrationOn", std::nullopt, true, vibration},
        {"IsVibrationOn", 1, true, vibration},
        {"IsVibrationOn", 0, false, vibration},
        {"IsVibrationOn", 2, false, vibration},
        {"IsVibrationOn", -1, false, vibration},
        {"IsSFXMuted", std::nullopt, false, sfx},
        {"IsSFXMuted", 1, true, sfx},
        {"IsSFXMuted", 2, false, sfx},
        {"IsMusicMuted", std::nullopt, false, music},
        {"IsMusicMuted", 1, true, music},
        {"IsMusicMuted", 5, false, music},
    };
    StorageManager* store = StartStore();
    for (const Case& c : cases) {
        // Rows share keys and one running store, so the previous row's number must go before an
        // absent key can be tested.
        m_Launch->Prefs().DeleteKey(c.key);
        if (c.stored) m_Launch->Prefs().SetInt(c.key, *c.stored);
        EXPECT_EQ(c.read(*store), c.expected)
            << c.key << " stored " << (c.stored ? std::to_string(*c.stored) : "nothing");
    }
}

TEST_F(StorageManagerTest, PrefsBoolUsesTheDefaultOnlyForAnAbsentKey) {
    using ZantrelSDKSlim::PrefsBool;
    // The calls below take no store argument; a running launch supplies the one they use.
    StartStore();
    auto& prefs = m_Launch->Prefs();
    // Asking twice with opposite defaults also shows that reading does not store the default:
    // otherwise the second call would return true.
    EXPECT_TRUE(PrefsBool::GetBool("Flag", true));
    EXPECT_FALSE(PrefsBool::GetBool("Flag", false));
    PrefsBool::SetBool("Flag", true);
    EXPECT_EQ(prefs.GetInt("Flag", -1), 1);
    EXPECT_TRUE(PrefsBool::GetBool("Flag", false));
    PrefsBool::SetBool("Flag", false);
    EXPECT_EQ(prefs.GetInt("Flag", -1), 0);
    EXPECT_FALSE(PrefsBool::GetBool("Flag", true));
    // A number other than 1 is still a present key, so the default of true is not used.
    prefs.SetInt("Flag", 2);
    EXPECT_FALSE(PrefsBool::GetBool("Flag", true));
}

TEST_F(StorageManagerTest, DayCountersResetOnceADayHasPassedSinceTheLastStamp) {
    struct Case {
        const char* name;
        std::function<void(StorageManager&, engine::LocalDateTime now)> stamp;
        bool reset;
    };
    // The limit is inclusive: 23:59:59 keeps the counters and exactly 24 hours resets them. A
    // stamp in the future gives a negative span and keeps them. Text that does not parse counts as
    // long ago. The date-only row proves that: by then the clock reads 23:09:44 on 5 March, so a
    // parsed 6 March would lie ahead and reset nothing.
    const std::vector<Case> cases = {
        {"a second short of a day",
         [](auto& s, auto now) { s.SetLastRewardVideoTimeStamp(now - hours(24) + seconds(1)); },
         false},
        {"exactly a day", [](auto& s, auto now) { s.SetLastRewardVideoTimeStamp(now - hours(24)); },
         true},
        {"a month", [](auto& s, auto now) { s.SetLastRewardVideoTimeStamp(now - hours(24 * 30)); },
         true},
        {"in the future", [](auto& s, auto now) { s.SetLastRewardVideoTimeStamp(now + hours(30)); },
         false},
        {"unreadable", [](auto& s, auto) { s.SetLastRewardVideoTimeStampString("yesterday"); },
         true},
        {"date only", [](auto& s, auto) { s.SetLastRewardVideoTimeStampString("2024-03-06"); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This start resets the stamps and counters itself, so the row's values have to be set
        // after it.
        StorageManager* store = StartStore();
        m_Clock.Advance(hours(1));
        // The clock is not moved again before the second start, so the spans in the table are
        // exact to the second.
        const engine::LocalDateTime now = m_Clock.Now();
        c.stamp(*store, now);
        // Read back as text, so the interstitial stamp gets the very same string, including the
        // unreadable ones.
        const std::string stamp = store->LastRewardVideoTimeStampString();
        // The interstitial stamp follows the same rule with its own counter.
        store->SetLastInterstitialTimeStampString(stamp);
        // Different counts, 3 and 4, so that mixing up the two counters would show in the log
        // lines.
        store->SetTotalVideosWatchedInDay(3);
        store->SetTotalInterstitialViewedInDay(4);

        store = StartStore();
        const std::string videos =
            "TotalVideosWatchedInDay: Different Day! Total Videos watched in previous day: 3 "
            "resetting to: 0";
        const std::string interstitials =
            "TotalInterstitialViewedInDay: Different Day! Total Interstitial viewed in previous "
            "day: 4 resetting to: 0";
        if (c.reset) {
            // A reset also puts the stamps back to the epoch, so the following start would find a
            // day passed again.
            EXPECT_EQ(m_Launch->LogTexts(), (std::vector<std::string>{videos, interstitials}));
            EXPECT_EQ(store->TotalVideosWatchedInDay(), 0);
            EXPECT_EQ(store->TotalInterstitialViewedInDay(), 0);
            EXPECT_EQ(store->LastRewardVideoTimeStampString(), "1970-01-01 00:00:00");
            EXPECT_EQ(store->LastInterstitialTimeStampString(), "1970-01-01 00:00:00");
        } else {
            // Without a reset nothing is logged, and the stored stamp stays exactly as it was,
            // even when it lies in the future.
            EXPECT_TRUE(m_Launch->LogTexts().empty());
            EXPECT_EQ(store->TotalVideosWatchedInDay(), 3);
            EXPECT_EQ(store->TotalInterstitialViewedInDay(), 4);
            EXPECT_EQ(store->LastRewardVideoTimeStampString(), stamp);
        }
        // The launch ends before the folder is emptied, and the next row starts without stored
        // counters or stamps. The clock is not reset, so it moves on an hour per row.
        Stop();
        std::filesystem::remove_all(m_Dir.Path());
        std::filesystem::create_directories(m_Dir.Path());
    }
}

// The timers treat spans below one second differently: the reward timer answers 1, the
// interstitial timer the largest int. From one second up to the int limit they agree.
TEST_F(StorageManagerTest, TimeSinceTheLastAdFollowsItsOwnFloor) {
    const engine::LocalDateTime now = m_Clock.Now();
    struct Case {
        const char* name;
        std::string stamp;
        int reward;
        int interstitial;
    };
    // "Just now" is 0 seconds and the future row is -300, so both take the special answers. The
    // 1900 stamp lies about 3.9 billion seconds back, beyond the int limit of 2147483647, and is
    // capped instead of wrapping to a negative number.
    const std::vector<Case> cases = {
        {"just now", engine::FormatTimeStamp(now), 1, kIntMax},
        {"one second ago", engine::FormatTimeStamp(now - seconds(1)), 1, 1},
        {"90 seconds ago", engine::FormatTimeStamp(now - seconds(90)), 90, 90},
        {"a day ago", engine::FormatTimeStamp(now - hours(24)), 86400, 86400},
        {"in the future", engine::FormatTimeStamp(now + minutes(5)), 1, kIntMax},
        // 2024-03-05 17:09:44 local is 1709658584 wall-clock seconds after 1970-01-01 00:00:00.
        {"the epoch", "1970-01-01 00:00:00", 1709658584, 1709658584},
        {"unreadable (year 1)", "not a date", kIntMax, kIntMax},
        {"too far back for an int", "1900-01-01 00:00:00", kIntMax, kIntMax},
    };
    // One start serves the table, because the timers work from the stamp and the clock at the time
    // of the call.
    StorageManager* store = StartStore();
    for (const Case& c : cases) {
        store->SetLastRewardVideoTimeStampString(c.stamp);
        store->SetLastInterstitialTimeStampString(c.stamp);
        EXPECT_EQ(store->TimeFromLastRewardVideo(), c.reward) << c.name;
        EXPECT_EQ(store->TimeFromLastInterstitial(), c.interstitial) << c.name;
    }
}

TEST_F(StorageManagerTest, TimeStampsReadBackAsWritten) {
    StorageManager* store = StartStore();
    // The stored text has whole seconds only, so the 789 milliseconds are cut off, not rounded up
    // to 45.
    const engine::LocalDateTime stamp = At(2024, 3, 5, 17, 9, 44) + milliseconds(789);
    store->SetLastRewardVideoTimeStamp(stamp);
    EXPECT_EQ(store->LastRewardVideoTimeStampString(), "2024-03-05 17:09:44");
    EXPECT_EQ(store->LastRewardVideoTimeStamp(), At(2024, 3, 5, 17, 9, 44));
    // Unreadable text gives the earliest date instead of an error, which is why the timers and the
    // daily reset treat it as very long ago.
    store->SetLastInterstitialTimeStampString("garbage");
    EXPECT_EQ(store->LastInterstitialTimeStamp(), engine::MinLocalDateTime());
}

TEST_F(StorageManagerTest, ElapsedDaysSinceInstallDropTheFractionOrReadMinusOne) {
    struct Case {
        std::string installed;
        int expected;
    };
    // The clock reads 2024-03-05 17:09:44.
    const std::vector<Case> cases = {
        {"2024-03-05 17:09:44", 0},
        {"2024-03-04 17:09:45", 0},
        {"2024-03-04 17:09:44", 1},
        {"2024-02-04 00:00:00", 30},
        {"2023-03-05 17:09:44", 366},
        {"2024-03-07 17:09:44", -2},
        {"UnSet", -1},
        {"", -1},
        {"2024-02-30 10:00:00", -1},
        {"2024-03-05T17:09:44", -1},
        {"2024-03-05 24:00:00", -1},
        {"2024-3-5 17:09:44", -1},
    };
    StorageManager* store = StartStore();
    for (const Case& c : cases) {
        // The setter takes the text as it is; the format is judged only when the days are worked
        // out.
        store->SetDateInstalled(c.installed);
        EXPECT_EQ(store->DateInstalledElapsedDays(), c.expected) << '"' << c.installed << '"';
    }
}

TEST_F(StorageManagerTest, ClearPrefsRemovesEveryKeyOfEveryPart) {
    StorageManager* store = StartStore();
    auto& prefs = m_Launch->Prefs();
    store->SetCurrentLevel(3);
    // Keys that belong to the remote settings and the feedback popup, written straight to the
    // store to show that clearing reaches beyond the manager's own keys.
    prefs.SetString("FlushDeviceConfig", "1");
    prefs.SetInt("MaxContinueAmount", 3);
    prefs.SetInt("FeedbackPopupOpenBasicLogic_LastLevelShown", 2);

    store->ClearPrefs();
    for (const char* key :
         {"GameLaunchCount", "DateInstalled", "HighScoreLevel", "FlushDeviceConfig",
          "MaxContinueAmount", "FeedbackPopupOpenBasicLogic_LastLevelShown"})
        EXPECT_FALSE(prefs.HasKey(key)) << key;
    // The running manager falls back to its defaults at once, without a restart.
    EXPECT_EQ(store->DateInstalled(), "UnSet");
    EXPECT_EQ(store->HighScoreLevel(), 1);
}

TEST_F(StorageManagerTest, OpenPersistentPathAsksForTheDataFolderAsAFileUrl) {
    Launch& launch = Start();
    engine::RecordingUrlOpener opener;
    // Registered before the manager asks, so the request lands in this recorder.
    launch.World().Services().Set<engine::UrlOpener>(&opener);
    launch.Add<StorageManager>()->OpenPersistentPath();
    EXPECT_EQ(opener.Opened(), std::vector<std::string>{"file://" + m_Dir.Path().string()});

    // Headless without a registered opener: recorded by the engine, nothing is started.
    launch.World().Services().Set<engine::UrlOpener>(nullptr);
    // The recorder is reached through a free function and not through this launch, so entries left
    // by other cases must go before the exact comparison.
    engine::HeadlessUrlRecorder().Clear();
    ZantrelSDKSlim::Singleton<StorageManager>::Instance()->OpenPersistentPath();
    EXPECT_EQ(engine::HeadlessUrlRecorder().Opened(),
              std::vector<std::string>{"file://" + m_Dir.Path().string()});
}

TEST_F(StorageManagerTest, WithoutAPreferenceStoreReadsGiveDefaultsAndWritesAreReported) {
    Launch& launch = Start();
    // Removed before the manager is added, because its start-up writes are the ones that must be
    // skipped.
    launch.World().Services().Set<engine::PrefStore>(nullptr);
    StorageManager* store = launch.Add<StorageManager>();
    // The launch could not be counted, so this is the default of 0 and not 1.
    EXPECT_EQ(store->GameLaunchCount(), 0);
    EXPECT_EQ(store->DateInstalled(), "UnSet");
    EXPECT_TRUE(store->IsVibrationOn());
    EXPECT_GE(launch.Log().Count("Prefs: no preference store, AddInt \"GameLaunchCount\" skipped"),
              1);
    // The launch still owns the store object although it is no longer registered, so it can be
    // asked directly whether something was written.
    EXPECT_FALSE(launch.Prefs().HasKey("GameLaunchCount"));
}

TEST_F(StorageManagerTest, ADuplicateStoreNeverCountsALaunch) {
    Launch& launch = Start();
    StorageManager* first = launch.Add<StorageManager>("First");
    launch.Add<StorageManager>("Second");
    // Finishes the removal of the second manager, so the checks cover its whole life. Had it
    // counted a launch as well, the shared key would read 2.
    launch.World().FlushDestroyQueue();
    EXPECT_EQ(first->GameLaunchCount(), 1);
    EXPECT_EQ(ZantrelSDKSlim::Singleton<StorageManager>::Instance(), first);
}

}  // namespace
