/*
 * Builds a small managers hub without a scene file and supplies the journaling helpers that tests
 * of the lifecycle share. Each manager added to the hub goes through Link, which sets the matching
 * reference on it. The journal is stamped from the storage singleton, and EventRecorder walks the
 * table of lifecycle events both to subscribe and to unsubscribe.
 */
#include "tests/support/kit/KitHub.h"

#include "_ZantrelSDK_Slim/ads/AdsManager.h"
#include "_ZantrelSDK_Slim/game_manager/GameManagerBase.h"
#include "_ZantrelSDK_Slim/menus/SplashScreenManager.h"
#include "_ZantrelSDK_Slim/remote_settings/RemoteSettingsManager.h"
#include "_ZantrelSDK_Slim/sound/HapticManager.h"
#include "_ZantrelSDK_Slim/storage/StorageManager.h"

namespace test_support {

namespace {

/// Points the hub's reference of the manager's kind at it.
template <class T>
bool LinkAs(engine::Ref<T>& field, engine::Component& manager) {
    // The cast also accepts derived classes, so a RecordingAnalytics fills the hub's Analytics
    // reference.
    auto* typed = dynamic_cast<T*>(&manager);
    if (typed) field = typed;
    return typed != nullptr;
}

}  // namespace

KitHub::KitHub(TestWorld& world) : m_World(world) {
    // The store is made before any manager that may use it. The hub comes next, because Add
    // parents each manager to it and links it there.
    world.Prefs();
    hub = TestWorld::Place<ZantrelSDKSlim::Managers>(world.world.CreateObject("Managers"));
    storage = Add<ZantrelSDKSlim::StorageManager>("StorageManager");
    remote = Add<ZantrelSDKSlim::RemoteSettingsManager>("RemoteSettingsManager");
    StampWithStoredLevel(world.journal);
}

void StampWithStoredLevel(Journal& journal) {
    journal.stamp = [] {
        using Store = ZantrelSDKSlim::Singleton<ZantrelSDKSlim::StorageManager>;
        // The singleton is looked up at each call, so the stamp follows the current store and
        // level: "3" at level 3, "-1" without a store.
        return std::to_string(Store::IsInstanceNull() ? -1 : Store::Instance()->CurrentLevel());
    };
}

void KitHub::Link(engine::Component& manager) {
    // The chain stops at the first reference that fits, so a manager fills at most one. A manager
    // of another kind changes nothing and is not reported.
    LinkAs(hub->Storage, manager) || LinkAs(hub->RemoteSettings, manager) ||
        LinkAs(hub->Analytics, manager) || LinkAs(hub->GameManager, manager) ||
        LinkAs(hub->InteractionManager, manager) || LinkAs(hub->Ads, manager) ||
        LinkAs(hub->HapticManager, manager) || LinkAs(hub->SplashScreen, manager);
}

const std::vector<LifecycleEvent>& LifecycleEvents() {
    using ZantrelSDKSlim::GameManagerV1::GameManagerBase;
    static const std::vector<LifecycleEvent> all = {
        {"OnGameReset", &GameManagerBase::OnGameReset},
        {"OnGamePause", &GameManagerBase::OnGamePause},
        {"OnGameUnPause", &GameManagerBase::OnGameUnPause},
        {"OnLevelReset", &GameManagerBase::OnLevelReset},
        {"OnLevelContinue", &GameManagerBase::OnLevelContinue},
        {"OnLevelStarted", &GameManagerBase::OnLevelStarted},
        {"OnLevelCompleted", &GameManagerBase::OnLevelCompleted},
        {"OnLevelLoaded", &GameManagerBase::OnLevelLoaded},
        {"OnLevelFailed", &GameManagerBase::OnLevelFailed},
        {"OnLevelFailedNoContinue", &GameManagerBase::OnLevelFailedNoContinue},
    };
    return all;
}

EventRecorder::EventRecorder(Journal& journal) {
    // Tokens are stored in table order, so token i belongs to event i, which the destructor relies
    // on. The callbacks hold the journal by reference, so it must outlive the recorder.
    for (const LifecycleEvent& e : LifecycleEvents())
        m_Tokens.push_back(
            e.access().AddCallback([&journal, name = std::string(e.name)] { journal.Add(name); }));
}

EventRecorder::~EventRecorder() {
    for (size_t i = 0; i < m_Tokens.size(); ++i)
        LifecycleEvents()[i].access().Remove(m_Tokens[i]);
}

}  // namespace test_support
