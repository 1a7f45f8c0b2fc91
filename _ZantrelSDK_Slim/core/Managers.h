#pragma once
// The managers hub: the one scene object under which the kit's managers sit as children. It
// hands out typed references to them (`Managers::Instance()->Storage`), switches the log on or
// off from the settings asset when it starts, and carries debug operations.
//
// The reference fields are set in the scene; Reset() fills the ones left none from the hub's
// own object and its descendants.
//
// Every folder of the kit reaches the others through this declaration, so it sits in the core
// and names the managers only by declaration. Its body names every manager and is the kit's hub
// target (_ZantrelSDK_Slim/Managers.cpp), which every program of the kit links whole.

#include <vector>

#include "_ZantrelSDK_Slim/core/InteractionManager.h"
#include "_ZantrelSDK_Slim/core/Singleton.h"
#include "engine/core/Asset.h"
#include "engine/core/Ref.h"

namespace ZantrelSDKSlim {

class SplashScreenManager;
class AdsManager;
class AnalyticsManager;
class RemoteSettingsManager;
class StorageManager;
class HapticManager;
namespace GameManagerV1 {
class GameManagerBase;
}
class Managers;

class ManagersBase : public Singleton<Managers> {
public:
    /// Vibration feedback allowed; every haptic call checks it.
    bool IsHapticEnabled = false;
    engine::Ref<SplashScreenManager> SplashScreen;
    engine::Ref<AdsManager> Ads;
    engine::Ref<AnalyticsManager> Analytics;
    engine::Ref<RemoteSettingsManager> RemoteSettings;
    engine::Ref<StorageManager> Storage;
    // The game's concrete GameManager lives in the game layer; the kit holds it by its base.
    engine::Ref<GameManagerV1::GameManagerBase> GameManager;
    engine::Ref<ZantrelSDKSlim::HapticManager> HapticManager;
    engine::Ref<ZantrelSDKSlim::InteractionManager> InteractionManager;
    /// Settings assets the scene references, so that SingletonAsset<T> finds them in memory.
    /// Nothing reads the list.
    std::vector<engine::Ref<engine::Asset>> DummyReferences;

    void OnAwakeEvent() override;
    /// Fills each reference that is none with the first active component of its type on the
    /// hub's object or, failing that, among its descendants; set references stay.
    virtual void Reset();
    /// Loads the active scene again; objects kept across loads stay.
    void ReloadScene();
    /// Ends the level without the chance to continue.
    void SimulateLevelFailed();
    /// Completes the level, then resets it.
    void SimulateLevelCompleted();
    /// Editor only.
    void SelectGameSettings() {}

    void Visit(engine::FieldVisitor& v) override;

protected:
    template <class T>
    void FillIfNone(engine::Ref<T>& field);
};

template <class T>
void ManagersBase::FillIfNone(engine::Ref<T>& field) {
    if (field) return;
    // Own object first, then descendants depth-first.
    for (T* candidate : GetSceneObject()->GetComponentsInChildren<T>())
        if (candidate->IsActiveAndEnabled()) {
            field = candidate;
            return;
        }
}

class Managers : public ManagersBase {
    DW_COMPONENT(Managers, "ZantrelSDKSlim.Managers")
};

}  // namespace ZantrelSDKSlim
