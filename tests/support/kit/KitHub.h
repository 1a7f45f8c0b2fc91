#pragma once
// KitHub: the kit's managers hub built in code in a TestWorld, as the game scene holds it: the
// object "Managers" with the storage and remote-settings managers under it, and whichever other
// managers a suite adds. The store is the world's (TestWorld::Prefs). Nothing is created before
// the world's Awaken or Start, so a test can change fields first.
//
// Recorders of the lifecycle, for the suites that check its order in the world's journal (whose
// lines the hub stamps with the stored level, "OnLevelLoaded@3"): RecordingAnalytics journals the
// five lifecycle reports instead of sending them; EventRecorder journals the ten lifecycle events
// while it lives. KitWorld puts the three together with a game manager of the suite's choice.

#include <string>
#include <utility>
#include <vector>

#include "_ZantrelSDK_Slim/analytics/AnalyticsManager.h"
#include "_ZantrelSDK_Slim/core/EventAccess.h"
#include "_ZantrelSDK_Slim/core/Managers.h"
#include "_ZantrelSDK_Slim/game_manager/GameManagerBase.h"
#include "_ZantrelSDK_Slim/remote_settings/RemoteSettingsManager.h"
#include "_ZantrelSDK_Slim/storage/StorageManager.h"
#include "engine/core/Event.h"
#include "engine/prefs/PrefStore.h"
#include "tests/support/TestWorld.h"

namespace test_support {

/// Ends every line of the journal in "@<the stored level>" ("@-1" while there is no store).
void StampWithStoredLevel(Journal& journal);

class KitHub {
public:
    explicit KitHub(TestWorld& world);

    /// A manager under the hub, placed without its hooks; the hub's reference of its kind
    /// (Analytics, GameManager, InteractionManager, ...) points at it.
    template <class T>
    T* Add(const std::string& name) {
        T* manager = TestWorld::Place<T>(
            m_World.world.CreateObject(name, hub->GetSceneObject()->GetTransform()));
        Link(*manager);
        return manager;
    }

    ZantrelSDKSlim::Managers* hub = nullptr;
    ZantrelSDKSlim::StorageManager* storage = nullptr;
    ZantrelSDKSlim::RemoteSettingsManager* remote = nullptr;

private:
    void Link(engine::Component& manager);
    TestWorld& m_World;
};

/// Journals each lifecycle report ("analytics.LevelStarted") instead of sending it.
class RecordingAnalytics : public ZantrelSDKSlim::AnalyticsManager {
    DW_COMPONENT(RecordingAnalytics, "Test.RecordingAnalytics")

public:
    Journal* journal = nullptr;
    void LevelLoaded() override { journal->Add("analytics.LevelLoaded"); }
    void LevelStarted() override { journal->Add("analytics.LevelStarted"); }
    void LevelCompleted() override { journal->Add("analytics.LevelCompleted"); }
    void LevelFailed() override { journal->Add("analytics.LevelFailed"); }
    void LevelContinued() override { journal->Add("analytics.LevelContinued"); }
};

/// The ten lifecycle events of the game manager, by name.
struct LifecycleEvent {
    const char* name;
    ZantrelSDKSlim::EventAccess<> (*access)();
};
const std::vector<LifecycleEvent>& LifecycleEvents();

/// Journals all ten lifecycle events by name for its lifetime, as a listener that is active.
class EventRecorder {
public:
    explicit EventRecorder(Journal& journal);
    ~EventRecorder();
    EventRecorder(const EventRecorder&) = delete;
    EventRecorder& operator=(const EventRecorder&) = delete;

private:
    std::vector<engine::EventToken> m_Tokens;
};

/// A TestWorld with the hub, a recording analytics manager and the game manager `GM`: the kit's
/// suites bring a stand-in, the game's suites the game's own. The first frame after Awaken runs
/// the start hooks, and with them the first level load.
template <class GM>
class KitWorld : public TestWorld {
public:
    explicit KitWorld(TestWorldOptions options = {}) : TestWorld(std::move(options)), kit(*this) {
        analytics = kit.Add<RecordingAnalytics>("AnalyticsManager");
        analytics->journal = &journal;
        game = kit.Add<GM>("GameManager");
        game->ShowLogs = true;
    }

    /// Log lines that start with "GameManager_".
    std::vector<std::string> LifecycleLines() const { return LinesStartingWith("GameManager_"); }
    /// An object under the hub.
    engine::SceneObject* Child(const std::string& name) {
        return world.CreateObject(name, hub->GetSceneObject()->GetTransform());
    }

    KitHub kit;
    ZantrelSDKSlim::Managers* hub = kit.hub;
    ZantrelSDKSlim::StorageManager* storage = kit.storage;
    ZantrelSDKSlim::RemoteSettingsManager* remote = kit.remote;
    RecordingAnalytics* analytics = nullptr;
    GM* game = nullptr;
};

}  // namespace test_support
