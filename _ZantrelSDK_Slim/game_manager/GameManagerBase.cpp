/*
 * Moves a game through its level lifecycle and announces each move. Waking puts the manager in the
 * idle state and starting announces the first level; after that, callers drive it through the
 * public operations. Each operation sets its state and counters before it calls analytics or
 * raises its event, so whoever is told already reads the new values. Storage, analytics and remote
 * settings are looked up again at each use, and a missing one costs only its own step. The event
 * lists are shared statics, not owned by a manager object.
 */
#include "_ZantrelSDK_Slim/game_manager/GameManagerBase.h"

#include <string>

#include "_ZantrelSDK_Slim/core/Managers.h"
#include "_ZantrelSDK_Slim/game_manager/LevelAnalytics.h"
#include "_ZantrelSDK_Slim/remote_settings/RemoteSettingsManager.h"
#include "_ZantrelSDK_Slim/storage/StorageManager.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"

namespace ZantrelSDKSlim::GameManagerV1 {

namespace {

void DoNothing() {}

// Built on first use, so a listener that registers early never meets an unbuilt list.
class LifecycleEvent : public engine::Event<> {
public:
    LifecycleEvent() { Add(&DoNothing); }
};

// The hub's references are required by the scene; a missing one skips its step rather than
// crash the operation.
StorageManager* Store() {
    Managers* hub = Managers::Instance();
    return hub ? hub->Storage.Get() : nullptr;
}

// The hub's reference is viewed as the LevelAnalytics interface, so this code needs no concrete
// analytics type. Callers test the result for null before reporting.
LevelAnalytics* Analytics() {
    Managers* hub = Managers::Instance();
    return hub ? hub->Analytics.As<LevelAnalytics>() : nullptr;
}

}  // namespace

// Defines two functions per event: the private list, which this class raises, and the public
// EventAccess wrapper handed to listeners. The function-local static is built on the first call to
// either one, whatever the initialisation order of other code.
#define ZANTREL_LIFECYCLE_EVENT(Name)                \
    engine::Event<>& GameManagerBase::Name##List() { \
        static LifecycleEvent event;                 \
        return event;                                \
    }                                                \
    EventAccess<> GameManagerBase::Name() {          \
        return EventAccess<>(Name##List());          \
    }

ZANTREL_LIFECYCLE_EVENT(OnGameReset)
ZANTREL_LIFECYCLE_EVENT(OnGamePause)
ZANTREL_LIFECYCLE_EVENT(OnGameUnPause)
ZANTREL_LIFECYCLE_EVENT(OnLevelReset)
ZANTREL_LIFECYCLE_EVENT(OnLevelContinue)
ZANTREL_LIFECYCLE_EVENT(OnLevelStarted)
ZANTREL_LIFECYCLE_EVENT(OnLevelCompleted)
ZANTREL_LIFECYCLE_EVENT(OnLevelLoaded)
ZANTREL_LIFECYCLE_EVENT(OnLevelFailed)
ZANTREL_LIFECYCLE_EVENT(OnLevelFailedNoContinue)

#undef ZANTREL_LIFECYCLE_EVENT

void GameManagerBase::Raise(const Event& event) {
    if (!event.IsEmpty()) event.Raise();
}

int GameManagerBase::MaxContinueAmount() const {
    Managers* hub = Managers::Instance();
    // With 0 as the limit, GameOver finds 0 < 0 false at a fresh count and goes straight to the
    // final failure.
    if (!hub || !hub->RemoteSettings) return 0;
    return hub->RemoteSettings->FirebaseRemoteConfig.MaxContinueAmount.Value();
}

void GameManagerBase::SetMaxContinueAmount(int value) {
    Managers* hub = Managers::Instance();
    if (!hub || !hub->RemoteSettings) return;
    hub->RemoteSettings->FirebaseRemoteConfig.MaxContinueAmount.SetValue(value);
}

void GameManagerBase::OnAwakeEvent() {
    Singleton<GameManager>::OnAwakeEvent();
    GetWorld().App().SetTargetFrameRate(60);
    // The session counters restart whenever a manager wakes, so they count from that moment on.
    if (StorageManager* store = Singleton<StorageManager>::Instance()) {
        store->SetGameOverSessionAttempts(0);
        store->SetGameWonSessionAttempts(0);
    }
    // Runs silently: no reset event is raised on waking. The first announcement comes from
    // LevelLoaded at start.
    Reset();
}

void GameManagerBase::OnStarted() {
    Singleton<GameManager>::OnStarted();
    LevelLoaded();
}

void GameManagerBase::OnEnabled() {
    Singleton<GameManager>::OnEnabled();
    m_RemoteConfigToken = RemoteSettingsManager::OnFirebaseRemotConfigUpdated().AddWhileAlive(
        this, &GameManagerBase::OnFirebaseRemotConfigUpdated);
}

void GameManagerBase::OnDisabled() {
    Singleton<GameManager>::OnDisabled();
    // The token kept from OnEnabled identifies the handler to take out; without this step,
    // enabling again would add a second one.
    RemoteSettingsManager::OnFirebaseRemotConfigUpdated().Remove(m_RemoteConfigToken);
}

void GameManagerBase::OnFirebaseRemotConfigUpdated(bool /*i_IsUpdated*/) {}

// The count is compared before it grows. With a limit of 2, failures at counts 0 and 1 may be
// continued, and one at count 2 is final. Forcing makes it final at any count.
void GameManagerBase::GameOver(bool i_ForceNoContinue) {
    if (CurrContinueAmount < MaxContinueAmount() && !i_ForceNoContinue)
        LevelFailed();
    else
        LevelFailedNoContinue();
}

void GameManagerBase::ResetGame() {
    // Must come before the event: tweens that listeners start in their handlers would otherwise be
    // killed at once.
    Reset();
    Raise(OnGameResetList());
    LogLine("GameManager_OnGame_Reset()");
    LevelLoaded();
}

void GameManagerBase::ResetLevel() {
    Reset();
    Raise(OnLevelResetList());
    LogLine("GameManager_OnLevel_Reset() {0}");
    LevelLoaded();
}

void GameManagerBase::PauseGame() {
    // The guard keeps a pause in Idle from turning into Playing on the next unpause. Neither
    // operation touches the time scale.
    if (GameState == eGameState::Playing) GameState = eGameState::Paused;
    Raise(OnGamePauseList());
    LogLine("GameManager_PauseGame()");
}

void GameManagerBase::UnPauseGame() {
    if (GameState == eGameState::Paused) GameState = eGameState::Playing;
    Raise(OnGameUnPauseList());
    LogLine("GameManager_UnPauseGame()");
}

void GameManagerBase::LevelLoaded() {
    if (LevelAnalytics* analytics = Analytics()) analytics->LevelLoaded();
    Raise(OnLevelLoadedList());
    LogLine("GameManager_LevelLoaded() {0}");
}

void GameManagerBase::LevelStarted() {
    GameState = eGameState::Playing;
    CurrContinueAmount = 0;
    if (LevelAnalytics* analytics = Analytics()) analytics->LevelStarted();
    Raise(OnLevelStartedList());
    LogLine("GameManager_LevelStarted() {0}");
}

void GameManagerBase::LevelCompleted() {
    GameState = eGameState::Finished;
    // Counted before analytics and listeners are told, so both read a total that includes this
    // win.
    if (StorageManager* store = Store())
        store->SetGameWonSessionAttempts(store->GameWonSessionAttempts() + 1);
    if (LevelAnalytics* analytics = Analytics()) analytics->LevelCompleted();
    Raise(OnLevelCompletedList());
    LogLine("GameManager_LevelCompleted() {0}");
}

// Touches neither the store nor analytics, since a continue may still follow; the loss is counted
// in LevelFailedNoContinue.
void GameManagerBase::LevelFailed() {
    GameState = eGameState::GamePreOver;
    Raise(OnLevelFailedList());
    LogLine("GameManager_LevelFailed() {0}");
}

void GameManagerBase::LevelFailedNoContinue() {
    GameState = eGameState::GameOver;
    if (StorageManager* store = Store())
        store->SetGameOverSessionAttempts(store->GameOverSessionAttempts() + 1);
    if (LevelAnalytics* analytics = Analytics()) analytics->LevelFailed();
    Raise(OnLevelFailedNoContinueList());
    LogLine("GameManager_LevelFailedNoContinue() {0}");
}

void GameManagerBase::LevelContinue() {
    GameState = eGameState::Playing;
    // Counted before the event, so a listener reads the number including this continue.
    // LevelStarted and Reset set it back to 0.
    ++CurrContinueAmount;
    if (LevelAnalytics* analytics = Analytics()) analytics->LevelContinued();
    Raise(OnLevelContinueList());
    LogLine("GameManager_OnContinueLevel() {0}");
}

// Like the two after it, this bypasses the virtual operation, so a game's override does not run
// either.
void GameManagerBase::RaiseOnLevelStarted() {
    Raise(OnLevelStartedList());
}

void GameManagerBase::RaiseOnLevelCompleted() {
    Raise(OnLevelCompletedList());
}

void GameManagerBase::RaiseOnLevelContinue() {
    Raise(OnLevelContinueList());
}

void GameManagerBase::Reset() {
    GameState = eGameState::Idle;
    CurrContinueAmount = 0;
    StopAllTweens();
    // Undoes whatever time scale was left behind, so a reset made in slowed or frozen time runs at
    // normal speed again.
    GetWorld().GetTime().SetTimeScale(1);
}

void GameManagerBase::StopAllTweens() {
    // A world that never made a tween has nothing to stop; asking Tweens() would make a library.
    if (auto* tweens = GetWorld().Services().Get<engine::tween::TweenManager>())
        tweens->KillAll(false);
}

void GameManagerBase::LogLine(std::string_view text) const {
    if (!ShowLogs) return;
    std::string line(text);
    // Only the first marker is replaced, and its length is the 3 below. At level 7,
    // "GameManager_LevelStarted() {0}" is logged as "GameManager_LevelStarted() 7"; without a
    // store the number is 0. Text without the marker is logged as it stands.
    if (auto at = line.find("{0}"); at != std::string::npos) {
        StorageManager* store = Store();
        line.replace(at, 3, std::to_string(store ? store->CurrentLevel() : 0));
    }
    GetWorld().GetLog().Info(line);
}

// The continue limit is not among the fields, because it is read from the remote settings at each
// use.
void GameManagerBase::Visit(engine::FieldVisitor& v) {
    Singleton<GameManager>::Visit(v);
    engine::Field(v, "GameState", GameState);
    engine::Field(v, "CurrContinueAmount", CurrContinueAmount);
    engine::Field(v, "ShowLogs", ShowLogs);
}

}  // namespace ZantrelSDKSlim::GameManagerV1
