#pragma once
// GameManager: this game's level session on top of the kit's lifecycle. It resumes at the
// furthest level reached, builds every level on load (theme, labels, leftovers cleared, the
// level's template instantiated), lets the pair make its first entrance on the first start,
// and advances the stored level on completion. It also holds the per-level counters that the
// gameplay objects share.
//
// Reached as Singleton<GameManager>::Instance() from the game, as Managers::Instance()->GameManager
// from the kit.

#include <limits>
#include <vector>

#include "_ZantrelSDK_Slim/game_manager/GameManagerBase.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Graphics.h"

class eventHandler;

namespace ZantrelSDKSlim {

class GameManager : public GameManagerV1::GameManagerBase {
    DW_COMPONENT(GameManager, "ZantrelSDKSlim.GameManager")

public:
    /// Themes cycle through 0, 1, 2.
    static constexpr int k_ThemeCount = 3;
    /// The theme moves on at levels that are multiples of this.
    static constexpr int k_ThemeLevelStep = 4;
    /// Level templates repeat in a cycle of this many.
    static constexpr int k_LevelCycle = 14;
    /// The furthest level there is: one below the largest int, so that the next level's label
    /// still fits. Winning it plays it again.
    static constexpr int k_LastLevel = std::numeric_limits<int>::max() - 1;

    /// The disc pair controller; set in the scene. The session reaches it as a LevelPair.
    engine::Ref<eventHandler> EventHandlerSC;
    /// True until the first LevelStarted of the process.
    bool m_IsFirstStart = true;
    /// One scenery root per theme; only the one at ThemeIndex is active.
    std::vector<engine::Ref<engine::SceneObject>> Environments;
    /// Capsules of the current level not yet touched: 0 before a level is built, raised by its
    /// parts when they start, lowered by each capsule touched.
    int CapsuleCount = 0;
    /// The current colour theme, 0 to 2; the initial value comes from the scene.
    int ThemeIndex = 0;
    int CollectedFeverItemCount = 0;
    /// Fever items are out or the fever run is on.
    bool IsFeverCollectModeStarted = false;
    /// The fever items spawned in the current level.
    std::vector<engine::Ref<engine::SceneObject>> FeverItemList;

    /// The screen that leads into the first level.
    static constexpr const char* k_WelcomeScreen = "Screen_Welcome";

    void OnAwakeEvent() override;
    void ResetGame() override;
    void LevelStarted() override;
    void LevelCompleted() override;

    /// Dresses the scenery, the pair and the HUD's themed images and level labels in the theme
    /// at ThemeIndex. Every level load runs it; the content validator runs it to judge each
    /// theme.
    void ApplyTheme();

    void Visit(engine::FieldVisitor& v) override;

protected:
    void LevelLoaded() override;
    void LevelFailed() override;
    void LevelFailedNoContinue() override;

private:
    void ShowLevelNumbers(int i_CurrentLevel);
    void ClearLevel();
    void BuildLevel(int i_CurrentLevel);
    /// The stored level to resume at, brought into 0..k_LastLevel with a warning if it was not.
    int ResumeLevel(int i_Stored, int i_Default);

    std::vector<engine::Ref<engine::MeshRenderer>> m_PlayerRenderers;
    /// Not read by the game.
    std::vector<engine::Ref<engine::MeshRenderer>> m_PlayerInnerCircleRenderers;
    std::vector<engine::Ref<engine::Image>> m_ActiveColorImages;
    /// Paired by index with m_ActiveColorImages.
    std::vector<engine::Ref<engine::Image>> m_NextColorImages;
    engine::Ref<engine::Text> m_CurrentLevelText;
    engine::Ref<engine::Text> m_NextLevelText;
    /// The instance of the current level's template.
    engine::Ref<engine::SceneObject> m_CurrentLevel;
};

}  // namespace ZantrelSDKSlim
