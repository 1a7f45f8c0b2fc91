/*
 * Keeps the player's progress in the preference store through Prefs, while the current level,
 * score and session attempts live in members and end with the process. At start-up OnAwakeEvent
 * counts the launch, records the install date once and clears each daily ad counter whose last
 * time stamp is at least a day old. The session setters carry their changes on into the store,
 * raising the records and the attempt counts. Ad time stamps are stored as text; ReadTimeStamp
 * parses them and SecondsSince turns them into bounded elapsed seconds.
 */
#include "_ZantrelSDK_Slim/storage/StorageManagerBase.h"

#include <chrono>
#include <limits>

#include "_ZantrelSDK_Slim/storage/Prefs.h"
#include "_ZantrelSDK_Slim/storage/PrefsBool.h"
#include "_ZantrelSDK_Slim/storage/StorageManager.h"
#include "engine/core/World.h"
#include "engine/platform/UrlOpener.h"
#include "engine/platform/WallClock.h"

namespace ZantrelSDKSlim {

namespace {

// The keys are an external interface: a later version of the app reads them from the device.
constexpr const char* kGameLaunchCount = "GameLaunchCount";
constexpr const char* kDateInstalled = "DateInstalled";
constexpr const char* kCurrentLevelAttempts = "CurrentLevelAttempts";
constexpr const char* kTotalAttempts = "TotalAttempts";
constexpr const char* kHighScore = "HighScore";
constexpr const char* kHighScoreLevel = "HighScoreLevel";
constexpr const char* kIsSFXMuted = "IsSFXMuted";
constexpr const char* kIsMusicMuted = "IsMusicMuted";
constexpr const char* kIsVibrationOn = "IsVibrationOn";
constexpr const char* kTotalVideosWatched = "TotalVideosWatched";
constexpr const char* kTotalVideosWatchedInDay = "TotalVideosWatchedInDay";
constexpr const char* kLastRewardVideoTimeStampString = "LastRewardVideoTimeStampString";
constexpr const char* kTotalInterstitialsWatched = "TotalInterstitialsWatched";
constexpr const char* kTotalInterstitialViewedInDay = "TotalInterstitialViewedInDay";
constexpr const char* kLastInterstitialTimeStampString = "LastInterstitialTimeStampString";

// Compared with elapsed time, not the calendar date: a video at 23:00 and a start at 01:00 the
// next night are 2 hours apart, so the daily count stays.
constexpr std::chrono::hours kOneDay{24};

}  // namespace

StorageManagerBase::StorageManagerBase() : k_EpochDateTime(engine::MakeLocalDateTime(1970, 1, 1)) {}

void StorageManagerBase::OnAwakeEvent() {
    Singleton<StorageManager>::OnAwakeEvent();
    engine::Log& log = GetWorld().GetLog();

    // Read once, so that the install date and both day checks use the same instant.
    const engine::LocalDateTime now = Now();

    // Added in the store, not read and written back: instances started together count each.
    Prefs::AddInt(kGameLaunchCount, 1);
    // DateInstalled() returns k_UnSet for an absent key, so the date is written at the first start
    // and left alone at later ones.
    if (DateInstalled() == k_UnSet) SetDateInstalled(engine::FormatTimeStamp(now));

    if (now - LastRewardVideoTimeStamp() >= kOneDay) {
        // Logged before the counter is cleared, because the message reads the old count from the
        // store.
        log.Info("TotalVideosWatchedInDay: Different Day! Total Videos watched in previous day: " +
                 std::to_string(TotalVideosWatchedInDay()) + " resetting to: 0");
        // With the epoch as its stamp, the next start passes the one-day test again. Code that
        // raises the daily count must therefore set the stamp too, or that start clears the count.
        SetLastRewardVideoTimeStamp(k_EpochDateTime);
        SetTotalVideosWatchedInDay(0);
    }
    if (now - LastInterstitialTimeStamp() >= kOneDay) {
        log.Info(
            "TotalInterstitialViewedInDay: Different Day! Total Interstitial viewed in previous "
            "day: " +
            std::to_string(TotalInterstitialViewedInDay()) + " resetting to: 0");
        SetLastInterstitialTimeStamp(k_EpochDateTime);
        SetTotalInterstitialViewedInDay(0);
    }
}

void StorageManagerBase::Visit(engine::FieldVisitor& v) {
    Singleton<StorageManager>::Visit(v);
    engine::Field(v, "DefaultStartlevel", DefaultStartlevel);
}

// Persistent ----------------------------------------------------------------------------------

int StorageManagerBase::GameLaunchCount() const {
    return Prefs::GetInt(kGameLaunchCount, 0);
}
void StorageManagerBase::SetGameLaunchCount(int value) {
    Prefs::SetInt(kGameLaunchCount, value);
}

std::string StorageManagerBase::DateInstalled() const {
    return Prefs::GetString(kDateInstalled, k_UnSet);
}
void StorageManagerBase::SetDateInstalled(std::string_view value) {
    Prefs::SetString(kDateInstalled, value);
}

int StorageManagerBase::CurrentLevelAttempts() const {
    return Prefs::GetInt(kCurrentLevelAttempts, 0);
}
void StorageManagerBase::SetCurrentLevelAttempts(int value) {
    Prefs::SetInt(kCurrentLevelAttempts, value);
}

int StorageManagerBase::TotalAttempts() const {
    return Prefs::GetInt(kTotalAttempts, 0);
}

int StorageManagerBase::HighScore() const {
    return Prefs::GetInt(kHighScore, 0);
}
void StorageManagerBase::SetHighScore(int value) {
    Prefs::SetInt(kHighScore, value);
}

// Without a stored level this follows the reflected field DefaultStartlevel, so changing that
// field moves players who have no record yet.
int StorageManagerBase::HighScoreLevel() const {
    return Prefs::GetInt(kHighScoreLevel, DefaultStartlevel);
}
void StorageManagerBase::SetHighScoreLevel(int value) {
    Prefs::SetInt(kHighScoreLevel, value);
}

bool StorageManagerBase::IsSFXMuted() const {
    return PrefsBool::GetBool(kIsSFXMuted, false);
}
void StorageManagerBase::SetIsSFXMuted(bool value) {
    PrefsBool::SetBool(kIsSFXMuted, value);
}

bool StorageManagerBase::IsMusicMuted() const {
    return PrefsBool::GetBool(kIsMusicMuted, false);
}
void StorageManagerBase::SetIsMusicMuted(bool value) {
    PrefsBool::SetBool(kIsMusicMuted, value);
}

// Unlike the two mutes, an absent key reads as true: vibration is on until it is switched off.
bool StorageManagerBase::IsVibrationOn() const {
    return PrefsBool::GetBool(kIsVibrationOn, true);
}
void StorageManagerBase::SetIsVibrationOn(bool value) {
    PrefsBool::SetBool(kIsVibrationOn, value);
}

int StorageManagerBase::TotalVideosWatched() const {
    return Prefs::GetInt(kTotalVideosWatched, 0);
}
void StorageManagerBase::SetTotalVideosWatched(int value) {
    Prefs::SetInt(kTotalVideosWatched, value);
}

int StorageManagerBase::TotalVideosWatchedInDay() const {
    return Prefs::GetInt(kTotalVideosWatchedInDay, 0);
}
void StorageManagerBase::SetTotalVideosWatchedInDay(int value) {
    Prefs::SetInt(kTotalVideosWatchedInDay, value);
}

std::string StorageManagerBase::LastRewardVideoTimeStampString() const {
    return Prefs::GetString(kLastRewardVideoTimeStampString, k_UnSetEpochTimeString);
}
void StorageManagerBase::SetLastRewardVideoTimeStampString(std::string_view value) {
    Prefs::SetString(kLastRewardVideoTimeStampString, value);
}

int StorageManagerBase::TotalInterstitialsWatched() const {
    return Prefs::GetInt(kTotalInterstitialsWatched, 0);
}
void StorageManagerBase::SetTotalInterstitialsWatched(int value) {
    Prefs::SetInt(kTotalInterstitialsWatched, value);
}

int StorageManagerBase::TotalInterstitialViewedInDay() const {
    return Prefs::GetInt(kTotalInterstitialViewedInDay, 0);
}
void StorageManagerBase::SetTotalInterstitialViewedInDay(int value) {
    Prefs::SetInt(kTotalInterstitialViewedInDay, value);
}

std::string StorageManagerBase::LastInterstitialTimeStampString() const {
    return Prefs::GetString(kLastInterstitialTimeStampString, k_UnSetEpochTimeString);
}
void StorageManagerBase::SetLastInterstitialTimeStampString(std::string_view value) {
    Prefs::SetString(kLastInterstitialTimeStampString, value);
}

// This process only ---------------------------------------------------------------------------

void StorageManagerBase::SetCurrentLevel(int value) {
    // The first level of a process is where the stored progress already stands, so the
    // attempts counted there before the restart stay.
    if (m_IsCurrentLevelSet && value != m_CurrentLevel) SetCurrentLevelAttempts(0);
    // Both members change only after the test above, which needs the previous level: going from 3
    // to 3 keeps the attempts, going from 3 to 4 clears them.
    m_IsCurrentLevelSet = true;
    m_CurrentLevel = value;
    // The record only rises here: replaying level 2 with 7 stored leaves 7.
    if (HighScoreLevel() < value) SetHighScoreLevel(value);
}

// The record is stored as soon as the running score passes it, not at the end of a level, so it
// survives an exit in mid-game.
void StorageManagerBase::SetCurrentScore(int value) {
    m_CurrentScore = value;
    if (HighScore() < value) SetHighScore(value);
}

// A rise counts as one failed attempt whatever its size: 0 to 1 adds one, and so does 2 to 5. An
// equal or lower value, such as a reset to 0, adds nothing, and the next rise counts again.
void StorageManagerBase::SetGameOverSessionAttempts(int value) {
    if (value > m_GameOverSessionAttempts) {
        Prefs::AddInt(kCurrentLevelAttempts, 1);
        Prefs::AddInt(kTotalAttempts, 1);
        m_IsFirstAttempt = false;
    }
    // Stored last, since the comparison above needs the old value.
    m_GameOverSessionAttempts = value;
}

// A win ends the first attempt but leaves the stored attempt counts alone; those grow with game
// overs.
void StorageManagerBase::SetGameWonSessionAttempts(int value) {
    if (value > m_GameWonSessionAttempts) m_IsFirstAttempt = false;
    m_GameWonSessionAttempts = value;
}

int StorageManagerBase::DateInstalledElapsedDays() const {
    const std::optional<engine::LocalDateTime> installed = engine::ParseTimeStamp(DateInstalled());
    // An install date that cannot be parsed gives -1 instead of a day count.
    if (!installed) return -1;
    // The cast drops the part day: 47 hours after the install gives 1.
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::days>(Now() - *installed).count());
}

// Not const, because ReadTimeStamp writes a scratch member that the interstitial stamp shares.
engine::LocalDateTime StorageManagerBase::LastRewardVideoTimeStamp() {
    return ReadTimeStamp(LastRewardVideoTimeStampString());
}
void StorageManagerBase::SetLastRewardVideoTimeStamp(engine::LocalDateTime value) {
    SetLastRewardVideoTimeStampString(engine::FormatTimeStamp(value));
}

engine::LocalDateTime StorageManagerBase::LastInterstitialTimeStamp() {
    return ReadTimeStamp(LastInterstitialTimeStampString());
}
void StorageManagerBase::SetLastInterstitialTimeStamp(engine::LocalDateTime value) {
    SetLastInterstitialTimeStampString(engine::FormatTimeStamp(value));
}

// The result is at least 1, even within the same second or when the clock was set back behind the
// stamp.
int StorageManagerBase::TimeFromLastRewardVideo() {
    m_DummyTimeInt = SecondsSince(LastRewardVideoTimeStamp());
    return m_DummyTimeInt <= 1 ? 1 : m_DummyTimeInt;
}

// Here an elapsed time of 0 or less becomes the largest int, so it reads as very long ago, where
// the video counterpart gives 1. Callers cannot treat the two alike.
int StorageManagerBase::TimeFromLastInterstitial() {
    m_DummyTimeInt = SecondsSince(LastInterstitialTimeStamp());
    return m_DummyTimeInt <= 0 ? std::numeric_limits<int>::max() : m_DummyTimeInt;
}

// Members are not touched: the current level, score and session attempts keep their values, while
// the stored getters fall back to their defaults.
void StorageManagerBase::ClearPrefs() {
    Prefs::DeleteAll();
}

void StorageManagerBase::OpenPersistentPath() {
    engine::World& world = GetWorld();
    const std::string url = "file://" + world.App().PersistentDataPath().string();
    if (!engine::UrlOpenerOf(world).Open(url))
        world.GetLog().Error("OpenPersistentPath: could not open " + url);
}

// The file's one source of the current time, taken from the world's clock service, so stamps and
// differences agree with each other.
engine::LocalDateTime StorageManagerBase::Now() const {
    return engine::WallClockOf(GetWorld()).Now();
}

// Unreadable text yields the minimum date instead of an error, so a damaged stamp looks like a
// very old one.
engine::LocalDateTime StorageManagerBase::ReadTimeStamp(const std::string& text) {
    m_DummyDateTime = engine::ParseTimeStamp(text).value_or(engine::MinLocalDateTime());
    return m_DummyDateTime;
}

int StorageManagerBase::SecondsSince(engine::LocalDateTime since) const {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(Now() - since).count();
    // Bounded before the narrowing cast, since an int holds only about 68 years of seconds. The
    // epoch stamp left by a daily reset reaches that limit in 2038 and stays at the maximum from
    // then on.
    if (seconds > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (seconds < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(seconds);
}

}  // namespace ZantrelSDKSlim
