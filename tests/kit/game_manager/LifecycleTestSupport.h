#pragma once
// Shared by the game-manager suites of the kit and the game: a world built the way a scene load
// builds it (hub, store, remote settings, analytics, game manager), a journal of lifecycle
// events and analytics reports, and a private data folder per test.
//
// The game manager type is the suite's own: the kit suite declares a stand-in
// ZantrelSDKSlim::GameManager, the game suite uses the game's.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "_ZantrelSDK_Slim/analytics/AnalyticsManager.h"
#include "_ZantrelSDK_Slim/core/Managers.h"
#include "_ZantrelSDK_Slim/game_manager/GameManagerBase.h"
#include "_ZantrelSDK_Slim/remote_settings/RemoteSettingsManager.h"
#include "_ZantrelSDK_Slim/storage/StorageManager.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/PrefStore.h"
#include "tests/support/TempDir.h"

namespace lifecycle_test {

using Lines = std::vector<std::string>;

inline constexpr double kFrame60 = 1.0 / 60.0;

using TempDir = test_support::TempDir;

/// Ordered record of what happened, each entry "<what>@<store's current level>".
class Journal {
public:
    void Add(const std::string& what) {
        auto* store = ZantrelSDKSlim::Singleton<ZantrelSDKSlim::StorageManager>::Instance();
        m_Lines.push_back(what + "@" + std::to_string(store ? store->CurrentLevel() : -1));
    }
    Lines Take() { return std::exchange(m_Lines, {}); }

private:
    Lines m_Lines;
};

/// Records each lifecycle report instead of sending it.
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

/// Listens to all ten lifecycle events for its lifetime, as a listener that is active.
class EventRecorder {
public:
    using Access = ZantrelSDKSlim::EventAccess<> (*)();
    struct Named {
        const char* name;
        Access access;
    };

    static const std::vector<Named>& All() {
        using ZantrelSDKSlim::GameManagerV1::GameManagerBase;
        static const std::vector<Named> all = {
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

    explicit EventRecorder(Journal& journal) {
        for (const Named& e : All())
            m_Tokens.push_back(e.access().AddCallback(
                [&journal, name = std::string(e.name)] { journal.Add(name); }));
    }
    ~EventRecorder() {
        for (size_t i = 0; i < m_Tokens.size(); ++i)
            All()[i].access().Remove(m_Tokens[i]);
    }
    EventRecorder(const EventRecorder&) = delete;
    EventRecorder& operator=(const EventRecorder&) = delete;

private:
    std::vector<engine::EventToken> m_Tokens;
};

/// Attaches a component without running its hooks, as a scene load does before World::Awaken.
template <class T>
T* Place(engine::SceneObject* object) {
    return static_cast<T*>(object->AttachComponent(std::make_unique<T>(), false));
}

/// A world with a preference store in a private folder and a hub whose children are the store,
/// the remote settings, a recording analytics manager and the game manager `GM`. Nothing has
/// been created until Awaken(); the first Frame() runs the start hooks (the first level load).
template <class GM>
class LifecycleWorld {
public:
    LifecycleWorld() : m_Store(m_Dir.Path(), world.GetLog()) {
        world.GetLog().AddSink(log);
        world.Services().Set<engine::PrefStore>(&m_Store);
        engine::SceneObject* hubObject = world.CreateObject("Managers");
        hub = Place<ZantrelSDKSlim::Managers>(hubObject);
        storage = Place<ZantrelSDKSlim::StorageManager>(Child("StorageManager"));
        remote = Place<ZantrelSDKSlim::RemoteSettingsManager>(Child("RemoteSettingsManager"));
        analytics = Place<RecordingAnalytics>(Child("AnalyticsManager"));
        analytics->journal = &journal;
        game = Place<GM>(Child("GameManager"));
        game->ShowLogs = true;
        hub->Storage = storage;
        hub->RemoteSettings = remote;
        hub->Analytics = analytics;
        hub->GameManager = game;
    }
    ~LifecycleWorld() { world.Services().Set<engine::PrefStore>(nullptr); }
    LifecycleWorld(const LifecycleWorld&) = delete;
    LifecycleWorld& operator=(const LifecycleWorld&) = delete;

    /// Runs the creation hooks of every object, in execution order as a scene load does.
    void Awaken() {
        std::vector<engine::SceneObject*> objects;
        world.ActiveScene().ForEachObject([&](engine::SceneObject& o) { objects.push_back(&o); });
        world.Awaken(objects);
    }
    void Frame() { world.StepSeconds(kFrame60); }
    /// Awaken, then the first frame: the scene has started and the first level is loaded.
    void Start() {
        Awaken();
        Frame();
    }

    engine::PrefStore& Prefs() { return m_Store; }
    /// Log lines that start with "GameManager_".
    Lines LifecycleLines() const {
        Lines out;
        for (const auto& line : log->Lines())
            if (line.text.rfind("GameManager_", 0) == 0) out.push_back(line.text);
        return out;
    }
    engine::SceneObject* Child(const std::string& name) {
        return world.CreateObject(name, hub->GetTransform());
    }

private:
    TempDir m_Dir;

public:
    engine::World world;
    std::shared_ptr<engine::CaptureSink> log = std::make_shared<engine::CaptureSink>();
    Journal journal;
    ZantrelSDKSlim::Managers* hub = nullptr;
    ZantrelSDKSlim::StorageManager* storage = nullptr;
    ZantrelSDKSlim::RemoteSettingsManager* remote = nullptr;
    RecordingAnalytics* analytics = nullptr;
    GM* game = nullptr;

private:
    engine::PrefStore m_Store;
};

}  // namespace lifecycle_test
