#pragma once
// GameManagerBase: the kit's level lifecycle. A state value, a count of continues and ten static
// lifecycle events the rest of the system listens to.
//
// Each lifecycle operation moves the state, updates the progress store's session counters, tells
// analytics, raises its event and, with ShowLogs set, writes one line: each its own subset of
// these, always in that order. The game's GameManager overrides the level operations and calls
// the base first.
//
// - Kit code reaches the game manager as `Managers::Instance()->GameManager`; the concrete
//   GameManager lives in the game and is only declared here.
// - The events are static: they outlive any game manager. Each starts with one handler that does
//   nothing; listeners add themselves when they become active and remove themselves when they
//   become inactive. Raising calls the handlers in order of addition.
// - The start hook loads the first level (LevelLoaded); nobody else needs to.
// - While active it listens to the remote settings' update announcement
//   (OnFirebaseRemotConfigUpdated, empty here).

#include <string_view>

#include "_ZantrelSDK_Slim/core/EventAccess.h"
#include "_ZantrelSDK_Slim/core/ExecutionOrder.h"
#include "_ZantrelSDK_Slim/core/Singleton.h"
#include "_ZantrelSDK_Slim/game_manager/eGameState.h"
#include "engine/core/Delegate.h"
#include "engine/core/Event.h"

namespace ZantrelSDKSlim {

class GameManager;

namespace GameManagerV1 {

class GameManagerBase : public Singleton<GameManager> {
    DW_EXECUTION_ORDER(eExecutionOrder::GameManager)

public:
    /// Game-wide moments (reset, pause).
    using GameEvent = engine::Delegate<>;
    /// Moments of a level.
    using LevelEvent = engine::Delegate<>;

    eGameState GameState = eGameState::Idle;
    /// Continues used in the current level.
    int CurrContinueAmount = 0;
    /// Write the lifecycle log lines.
    bool ShowLogs = false;

    static EventAccess<> OnGameReset();
    static EventAccess<> OnGamePause();
    static EventAccess<> OnGameUnPause();
    static EventAccess<> OnLevelReset();
    static EventAccess<> OnLevelContinue();
    static EventAccess<> OnLevelStarted();
    static EventAccess<> OnLevelCompleted();
    static EventAccess<> OnLevelLoaded();
    static EventAccess<> OnLevelFailed();
    static EventAccess<> OnLevelFailedNoContinue();

    /// The remote value "MaxContinueAmount"; no copy is kept here. Reads 0 (no continues) while
    /// the hub has no remote settings manager.
    int MaxContinueAmount() const;
    void SetMaxContinueAmount(int value);

    void OnAwakeEvent() override;
    void OnStarted() override;
    void OnEnabled() override;
    void OnDisabled() override;

    /// Ends the level: LevelFailed while continues are left and none is refused, else
    /// LevelFailedNoContinue.
    virtual void GameOver(bool i_ForceNoContinue);
    virtual void ResetGame();
    virtual void ResetLevel();
    /// Pauses only from Playing; the event is raised in any state.
    virtual void PauseGame();
    /// Unpauses only from Paused; the event is raised in any state.
    virtual void UnPauseGame();
    virtual void LevelStarted();
    virtual void LevelCompleted();
    virtual void LevelContinue();

    /// Raise the event alone: no state, store, analytics or log.
    void RaiseOnLevelStarted();
    void RaiseOnLevelCompleted();
    void RaiseOnLevelContinue();

    void Visit(engine::FieldVisitor& v) override;

protected:
    /// The place for a game to react to new remote values; nothing here.
    virtual void OnFirebaseRemotConfigUpdated(bool i_IsUpdated);
    /// Reports the load and raises OnLevelLoaded; the state is not changed.
    virtual void LevelLoaded();
    virtual void LevelFailed();
    virtual void LevelFailedNoContinue();

private:
    using Event = engine::Event<>;
    static Event& OnGameResetList();
    static Event& OnGamePauseList();
    static Event& OnGameUnPauseList();
    static Event& OnLevelResetList();
    static Event& OnLevelContinueList();
    static Event& OnLevelStartedList();
    static Event& OnLevelCompletedList();
    static Event& OnLevelLoadedList();
    static Event& OnLevelFailedList();
    static Event& OnLevelFailedNoContinueList();
    static void Raise(const Event& event);

    /// The handler in the remote settings' update announcement while active.
    engine::EventToken m_RemoteConfigToken;

    /// Back to Idle with no continue used, no tween running and normal speed.
    void Reset();
    void StopAllTweens();
    /// Logs `text` when ShowLogs is set, "{0}" replaced by the store's current level.
    void LogLine(std::string_view text) const;
};

}  // namespace GameManagerV1
}  // namespace ZantrelSDKSlim
