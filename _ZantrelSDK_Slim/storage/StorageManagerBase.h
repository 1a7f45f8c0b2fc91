#pragma once
// The player's progress and the kit's counters, kept in the preference store.
//
// Every persistent property reads its key on each get and writes it on each set: nothing is
// cached, so a crash loses nothing and every reader sees the last write. The keys and their value
// forms are what later versions of the app find on the device; never rename one. Time stamps
// are local time as text, "yyyy-MM-dd HH:mm:ss" (engine/platform/DateTime.h), booleans the ints
// 1 and 0.
//
// The current level and score and the session counters live only as long as this component.

#include <string>
#include <string_view>

#include "_ZantrelSDK_Slim/core/Singleton.h"
#include "engine/platform/DateTime.h"

namespace ZantrelSDKSlim {

class StorageManager;

class StorageManagerBase : public Singleton<StorageManager> {
public:
    static inline const std::string k_UnSet = "UnSet";
    static inline const std::string k_UnSetEpochTimeString = "1970-01-01 00:00:00";
    /// The "never" time stamp.
    const engine::LocalDateTime k_EpochDateTime;

    /// The level a new player starts at.
    int DefaultStartlevel = 1;

    StorageManagerBase();

    void OnAwakeEvent() override;
    void Visit(engine::FieldVisitor& v) override;

    // Persistent ------------------------------------------------------------------------------

    int GameLaunchCount() const;
    void SetGameLaunchCount(int value);
    /// k_UnSet until the first start has recorded it.
    std::string DateInstalled() const;
    void SetDateInstalled(std::string_view value);
    /// Levels lost at the current level; back to 0 when the level changes.
    int CurrentLevelAttempts() const;
    int TotalAttempts() const;
    int HighScore() const;
    /// The furthest level reached; DefaultStartlevel until one is stored.
    int HighScoreLevel() const;
    bool IsSFXMuted() const;
    void SetIsSFXMuted(bool value);
    bool IsMusicMuted() const;
    void SetIsMusicMuted(bool value);
    /// True unless something other than 1 is stored.
    bool IsVibrationOn() const;
    void SetIsVibrationOn(bool value);
    int TotalVideosWatched() const;
    void SetTotalVideosWatched(int value);
    int TotalVideosWatchedInDay() const;
    void SetTotalVideosWatchedInDay(int value);
    std::string LastRewardVideoTimeStampString() const;
    void SetLastRewardVideoTimeStampString(std::string_view value);
    int TotalInterstitialsWatched() const;
    void SetTotalInterstitialsWatched(int value);
    int TotalInterstitialViewedInDay() const;
    void SetTotalInterstitialViewedInDay(int value);
    std::string LastInterstitialTimeStampString() const;
    void SetLastInterstitialTimeStampString(std::string_view value);

    // This process only -----------------------------------------------------------------------

    virtual int CurrentLevel() const { return m_CurrentLevel; }
    /// Resets CurrentLevelAttempts when the level changes and raises HighScoreLevel.
    virtual void SetCurrentLevel(int value);
    int CurrentScore() const { return m_CurrentScore; }
    /// Raises HighScore.
    void SetCurrentScore(int value);
    int GameOverSessionAttempts() const { return m_GameOverSessionAttempts; }
    /// A rise counts one attempt at the level and in total; lowering it counts nothing.
    void SetGameOverSessionAttempts(int value);
    int GameWonSessionAttempts() const { return m_GameWonSessionAttempts; }
    void SetGameWonSessionAttempts(int value);
    /// True until the first level of this process ends.
    bool IsFirstAttempt() const { return m_IsFirstAttempt; }
    /// Whole days since DateInstalled, or -1 when it is unset or unreadable.
    int DateInstalledElapsedDays() const;
    /// An unreadable stored text reads as 0001-01-01, long ago.
    engine::LocalDateTime LastRewardVideoTimeStamp();
    void SetLastRewardVideoTimeStamp(engine::LocalDateTime value);
    engine::LocalDateTime LastInterstitialTimeStamp();
    void SetLastInterstitialTimeStamp(engine::LocalDateTime value);
    /// Whole seconds since LastRewardVideoTimeStamp; at least 1.
    int TimeFromLastRewardVideo();
    /// Whole seconds since LastInterstitialTimeStamp; a stamp in the future (or now) counts as
    /// the largest int.
    int TimeFromLastInterstitial();

    /// Deletes every key of the preference store, other parts' keys included.
    void ClearPrefs();
    /// Asks the system to open "file://" + the persistent data folder.
    void OpenPersistentPath();

protected:
    void SetCurrentLevelAttempts(int value);
    void SetHighScoreLevel(int value);

private:
    void SetHighScore(int value);

    engine::LocalDateTime Now() const;
    engine::LocalDateTime ReadTimeStamp(const std::string& text);
    /// Whole seconds from `since` to now, clamped to the int range.
    int SecondsSince(engine::LocalDateTime since) const;

    int m_CurrentLevel = 0;
    int m_CurrentScore = 0;
    int m_GameOverSessionAttempts = 0;
    int m_GameWonSessionAttempts = 0;
    bool m_IsFirstAttempt = true;
    int m_DummyTimeInt = 0;
    engine::LocalDateTime m_DummyDateTime;
    /// The first CurrentLevel of a process adopts the stored progress instead of changing level.
    bool m_IsCurrentLevelSet = false;
};

}  // namespace ZantrelSDKSlim
