#include "game/flow/GameManager.h"

#include <algorithm>
#include <string>

#include "_ZantrelSDK_Slim/menus/MenuManagerBase.h"
#include "_ZantrelSDK_Slim/storage/StorageManager.h"
#include "engine/core/World.h"
#include "engine/scene/SceneLoader.h"
#include "game/config/GameConfig.h"
#include "game/flow/CourseCamera.h"
#include "game/flow/LevelPair.h"

namespace ZantrelSDKSlim {

namespace {

int StoredCurrentLevel() {
    StorageManager* store = Singleton<StorageManager>::Instance();
    return store ? store->CurrentLevel() : 0;
}

}  // namespace

void GameManager::OnAwakeEvent() {
    GameManagerBase::OnAwakeEvent();
    if (StorageManager* store = Singleton<StorageManager>::Instance())
        store->SetCurrentLevel(ResumeLevel(store->HighScoreLevel(), store->DefaultStartlevel));
}

int GameManager::ResumeLevel(int i_Stored, int i_Default) {
    // A negative level would play no course at all and count as won.
    if (i_Stored >= 0 && i_Stored <= k_LastLevel) return i_Stored;
    const int level = i_Stored < 0 ? std::clamp(i_Default, 0, k_LastLevel) : k_LastLevel;
    GetWorld().GetLog().Warning("GameManager: the stored HighScoreLevel " +
                                std::to_string(i_Stored) + " is not a level; playing level " +
                                std::to_string(level));
    return level;
}

void GameManager::LevelLoaded() {
    GameManagerBase::LevelLoaded();
    const int level = StoredCurrentLevel();

    // A lost level is replayed in its own theme.
    if (LevelPair* pair = EventHandlerSC.As<LevelPair>(); !pair || !pair->IsLevelLost()) {
        const bool themeLevel = (level & (k_ThemeLevelStep - 1)) == 0;
        if (themeLevel) ++ThemeIndex;
        // Wraps from 2 to 0; a scene value outside the themes starts over at 0 too, so that it
        // never indexes past the theme lists.
        if (ThemeIndex < 0 || ThemeIndex >= k_ThemeCount) ThemeIndex = 0;
    }
    ApplyTheme();
    ShowLevelNumbers(level);

    // Every level after the first begins its entrance at once; the first waits for the tap. A
    // reload while the pair is playing (a debug key) puts it back at the start as well: left
    // settled, it would judge the new course by a capsule count its parts have not added yet,
    // and win it on the spot.
    LevelPair* pair = EventHandlerSC.As<LevelPair>();
    const bool startsByItself = pair && !m_IsFirstStart;
    if (startsByItself) pair->ResetVariables();

    CollectedFeverItemCount = 0;
    CapsuleCount = 0;
    IsFeverCollectModeStarted = false;
    ClearLevel();
    BuildLevel(level);

    // A level that begins by itself is under way from here, as the first is from the welcome
    // tap: the level-start listeners (the cross-promotion panel, which must never stay over a
    // level in play) hear of it. The state and analytics are not touched; the controller
    // reports the start to analytics itself.
    if (startsByItself) RaiseOnLevelStarted();
}

void GameManager::ResetGame() {
    // The reset hides every screen. Before the first start a welcome screen on show is the only
    // way into the level, so it is shown again; one not revealed yet is left to its reveal, and
    // after the first start the level is already under way.
    using MenuManagerV1::MenuManagerBase;
    MenuManagerV1::MenuScreenBase* welcome = nullptr;
    if (m_IsFirstStart && !Singleton<MenuManagerBase>::IsInstanceNull())
        welcome = Singleton<MenuManagerBase>::Instance()->FindScreen(k_WelcomeScreen);
    const bool welcomeShown = welcome && welcome->GetSceneObject()->ActiveInHierarchy();
    GameManagerBase::ResetGame();
    if (welcomeShown && m_IsFirstStart)
        Singleton<MenuManagerBase>::Instance()->OpenMenuScreen(k_WelcomeScreen);
}

void GameManager::LevelStarted() {
    GameManagerBase::LevelStarted();
    if (m_IsFirstStart) {
        m_IsFirstStart = false;
        if (LevelPair* pair = EventHandlerSC.As<LevelPair>()) pair->ResetVariables();
        if (auto* camera = GetWorld().FindObjectOfType<CourseCamera>())
            camera->FrameForWelcome(false);
    }
}

void GameManager::LevelCompleted() {
    GameManagerBase::LevelCompleted();
    StorageManager* store = Singleton<StorageManager>::Instance();
    if (!store) return;
    const int level = store->CurrentLevel();
    // Only a level that was really there can be won.
    if (!m_CurrentLevel) {
        GetWorld().GetLog().Error("GameManager: level " + std::to_string(level) +
                                  " was not built; its completion does not move the stored "
                                  "level on");
        return;
    }
    if (level >= k_LastLevel) {
        GetWorld().GetLog().Warning("GameManager: level " + std::to_string(level) +
                                    " is the last level; it is played again");
        return;
    }
    store->SetCurrentLevel(level + 1);
}

void GameManager::LevelFailed() {
    GameManagerBase::LevelFailed();
}

void GameManager::LevelFailedNoContinue() {
    GameManagerBase::LevelFailedNoContinue();
}

void GameManager::ApplyTheme() {
    for (size_t i = 0; i < Environments.size(); ++i)
        if (engine::SceneObject* environment = Environments[i].Get())
            environment->SetActive(static_cast<int>(i) == ThemeIndex);

    GameConfig* config = SingletonAsset<GameConfig>::Instance();
    if (!config) return;
    const engine::Color active = config->GamePlay.ThemeActiveColorAt(ThemeIndex);
    const engine::Color next = config->GamePlay.ThemeNextColorAt(ThemeIndex);

    for (const auto& renderer : m_PlayerRenderers)
        if (renderer) renderer->SetColor(next);
    for (size_t i = 0; i < m_ActiveColorImages.size(); ++i) {
        if (m_ActiveColorImages[i]) m_ActiveColorImages[i]->SetColor(active);
        if (i < m_NextColorImages.size()) {
            if (m_NextColorImages[i]) m_NextColorImages[i]->SetColor(next);
        } else if (i == m_NextColorImages.size()) {
            GetWorld().GetLog().Error("GameManager: m_NextColorImages holds " +
                                      std::to_string(m_NextColorImages.size()) +
                                      " images, fewer than m_ActiveColorImages (" +
                                      std::to_string(m_ActiveColorImages.size()) + ")");
        }
    }
    if (m_CurrentLevelText) m_CurrentLevelText->SetColor(active);
    if (m_NextLevelText) m_NextLevelText->SetColor(next);
}

void GameManager::ShowLevelNumbers(int i_CurrentLevel) {
    if (m_CurrentLevelText) m_CurrentLevelText->SetText(std::to_string(i_CurrentLevel));
    if (m_NextLevelText) m_NextLevelText->SetText(std::to_string(i_CurrentLevel + 1));
}

void GameManager::ClearLevel() {
    engine::World& world = GetWorld();
    if (!FeverItemList.empty()) {
        for (const auto& item : FeverItemList)
            if (engine::SceneObject* object = item.Get()) world.Destroy(object);
        FeverItemList.clear();
    }
    if (engine::SceneObject* level = m_CurrentLevel.Get()) world.Destroy(level);
    m_CurrentLevel.Reset();
}

void GameManager::BuildLevel(int i_CurrentLevel) {
    GameConfig* config = SingletonAsset<GameConfig>::Instance();
    if (engine::Template* level =
            config ? config->Levels.LevelAt(i_CurrentLevel % k_LevelCycle) : nullptr)
        m_CurrentLevel = engine::Instantiate(*level);
    if (!m_CurrentLevel)
        GetWorld().GetLog().Error("GameManager: level " + std::to_string(i_CurrentLevel) +
                                  " could not be built; it cannot be won");
    else if (auto* camera = GetWorld().FindObjectOfType<CourseCamera>()) {
        camera->FrameCourse(*m_CurrentLevel);
        camera->FrameForWelcome(m_IsFirstStart);
    }
    // The level after this one is read on a worker thread while this one is played, so that the
    // switch to it does not pay for reading its file (looked up quietly: a missing entry is
    // reported when it is built).
    const size_t next = static_cast<size_t>((i_CurrentLevel + 1) % k_LevelCycle);
    if (config && next < config->Levels.LevelList.size())
        if (engine::Template* level = config->Levels.LevelList[next].LevelGO.Get())
            level->ReadAhead();
}

void GameManager::Visit(engine::FieldVisitor& v) {
    GameManagerBase::Visit(v);
    engine::FieldByInterface<LevelPair>(v, "EventHandlerSC", EventHandlerSC);
    engine::Field(v, "m_IsFirstStart", m_IsFirstStart);
    engine::Field(v, "Environments", Environments);
    engine::Field(v, "CapsuleCount", CapsuleCount);
    engine::Field(v, "ThemeIndex", ThemeIndex);
    engine::Field(v, "CollectedFeverItemCount", CollectedFeverItemCount);
    engine::Field(v, "IsFeverCollectModeStarted", IsFeverCollectModeStarted);
    engine::Field(v, "FeverItemList", FeverItemList);
    engine::Field(v, "m_PlayerRenderers", m_PlayerRenderers);
    engine::Field(v, "m_PlayerInnerCircleRenderers", m_PlayerInnerCircleRenderers);
    engine::Field(v, "m_ActiveColorImages", m_ActiveColorImages);
    engine::Field(v, "m_NextColorImages", m_NextColorImages);
    engine::Field(v, "m_CurrentLevelText", m_CurrentLevelText);
    engine::Field(v, "m_NextLevelText", m_NextLevelText);
}

}  // namespace ZantrelSDKSlim
