/*
 * Implements the hub component that holds references to the kit's managers, with helpers for
 * reloading the scene and simulating a level's end. On waking it runs the singleton base's step
 * and then switches the world's log from the settings asset. The simulators go through the current
 * hub instance to its game manager, while the reload acts on the world directly.
 */
#include "_ZantrelSDK_Slim/core/Managers.h"

#include "_ZantrelSDK_Slim/ads/AdsManager.h"
#include "_ZantrelSDK_Slim/analytics/AnalyticsManager.h"
#include "_ZantrelSDK_Slim/game_manager/GameManagerBase.h"
#include "_ZantrelSDK_Slim/menus/SplashScreenManager.h"
#include "_ZantrelSDK_Slim/remote_settings/RemoteSettingsManager.h"
#include "_ZantrelSDK_Slim/settings/GameSettings.h"
#include "_ZantrelSDK_Slim/sound/HapticManager.h"
#include "_ZantrelSDK_Slim/storage/StorageManager.h"
#include "engine/core/World.h"

namespace ZantrelSDKSlim {

void ManagersBase::OnAwakeEvent() {
    Singleton<Managers>::OnAwakeEvent();
    // Without the asset the log stays as it is: a missing settings file must stay readable.
    if (GameSettings* settings = SingletonAsset<GameSettings>::Instance())
        GetWorld().GetLog().SetEnabled(settings->General.IsDebugEnabled);
}

void ManagersBase::Reset() {
    // In this order: SplashScreen, Ads, Analytics, RemoteSettings, Storage, GameManager,
    // HapticManager, InteractionManager.
    FillIfNone(SplashScreen);
    FillIfNone(Ads);
    FillIfNone(Analytics);
    FillIfNone(RemoteSettings);
    FillIfNone(Storage);
    FillIfNone(GameManager);
    FillIfNone(HapticManager);
    FillIfNone(InteractionManager);
}

void ManagersBase::ReloadScene() {
    engine::World& world = GetWorld();
    // The active scene is loaded again by its own name, so the name must be one that LoadScene
    // accepts.
    world.LoadScene(world.ActiveScene().Name());
}

void ManagersBase::SimulateLevelFailed() {
    // Acts on the hub that Instance returns, not on this object; without a hub or a game manager
    // the call does nothing.
    Managers* hub = Managers::Instance();
    if (!hub || !hub->GameManager) return;
    hub->GameManager->GameOver(true);
}

void ManagersBase::SimulateLevelCompleted() {
    Managers* hub = Managers::Instance();
    if (!hub || !hub->GameManager) return;
    hub->GameManager->LevelCompleted();
    // Completion is reported before the reset; swapped, it would run on a level already reset.
    hub->GameManager->ResetLevel();
}

// The quoted names are the keys content uses for these fields, so renaming one means changing the
// content too.
void ManagersBase::Visit(engine::FieldVisitor& v) {
    Singleton<Managers>::Visit(v);
    engine::Field(v, "IsHapticEnabled", IsHapticEnabled);
    engine::Field(v, "SplashScreen", SplashScreen);
    engine::Field(v, "Ads", Ads);
    engine::Field(v, "Analytics", Analytics);
    engine::Field(v, "RemoteSettings", RemoteSettings);
    engine::Field(v, "Storage", Storage);
    engine::Field(v, "GameManager", GameManager);
    engine::Field(v, "HapticManager", HapticManager);
    engine::Field(v, "InteractionManager", InteractionManager);
    engine::Field(v, "DummyReferences", DummyReferences);
}

}  // namespace ZantrelSDKSlim
