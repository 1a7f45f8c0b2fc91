#pragma once
// A world for the analytics, remote-settings and rate-us suites: the hub with the store, the
// remote settings and the analytics manager as a scene brings them, recording service clients,
// a remote-config client the test drives by hand, a fixed device, a recording URL opener and a
// private data folder.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "_ZantrelSDK_Slim/analytics/AnalyticsManager.h"
#include "_ZantrelSDK_Slim/core/InteractionManager.h"
#include "_ZantrelSDK_Slim/core/Managers.h"
#include "_ZantrelSDK_Slim/remote_settings/RemoteSettingsManager.h"
#include "_ZantrelSDK_Slim/settings/GameSettings.h"
#include "_ZantrelSDK_Slim/storage/StorageManager.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/platform/UrlOpener.h"
#include "engine/prefs/PrefStore.h"
#include "engine/services/AnalyticsClients.h"
#include "engine/services/RemoteConfigClient.h"
#include "tests/kit/KitTestSupport.h"
#include "tests/support/TempDir.h"

namespace analytics_test {

inline constexpr double kFrame = 1.0 / 60.0;
inline constexpr const char* kDeviceId = "00112233445566778899aabbccddeeff";

/// Ready and fetch results only when the test says so, handed over as the desktop client's are.
class ManualRemoteConfig final : public engine::services::RemoteConfigClient {
public:
    explicit ManualRemoteConfig(engine::Deliveries& deliveries) : m_Deliveries(deliveries) {}
    RequestId WhenReady(Ready ready) override {
        return m_Deliveries.Expect({"remote-config-ready", "test",
                                    [this](engine::Deliveries::Deadline) { return m_IsReady; },
                                    std::chrono::milliseconds(0),
                                    [ready = std::move(ready)](bool) { ready(); }});
    }
    RequestId Fetch(Done done) override {
        ++fetches;
        return m_Deliveries.Expect(
            {"remote-config", "test",
             [this](engine::Deliveries::Deadline) { return m_Result.has_value(); },
             std::chrono::milliseconds(0),
             [this, done = std::move(done)](bool onTime) {
                 done(onTime ? *m_Result
                             : engine::services::RemoteConfigResult{false, "late", {}, {}});
             }});
    }
    void Cancel(RequestId id) override { m_Deliveries.Cancel(id); }
    std::string Source() const override { return "test"; }

    /// The next hand-over signals ready.
    void BecomeReady() { m_IsReady = true; }
    /// The next hand-over completes the fetches out (and later ones, at the hand-over after
    /// they start).
    void Answer(engine::services::RemoteConfigResult result) { m_Result = std::move(result); }
    int fetches = 0;

private:
    engine::Deliveries& m_Deliveries;
    bool m_IsReady = false;
    std::optional<engine::services::RemoteConfigResult> m_Result;
};

using kit_test::Place;

class AnalyticsWorld {
public:
    explicit AnalyticsWorld(const std::filesystem::path& dataDir)
        : m_Prefs(dataDir, Captured(world, log)) {
        world.App().SetPersistentDataPath(dataDir);
        engine::ServiceRegistry& services = world.Services();
        services.Set<engine::PrefStore>(&m_Prefs);
        services.Set<engine::services::FacebookClient>(&facebook);
        services.Set<engine::services::GameAnalyticsClient>(&gameAnalytics);
        services.Set<engine::services::RemoteConfigClient>(&remoteConfig);
        services.Set<engine::UrlOpener>(&opener);
        device.UniqueIdentifier = kDeviceId;
        services.Set<engine::DeviceInfo>(&device);
        facebook.SetAppIds({"fb-app-1"});
        auto owned = std::make_unique<GameSettings>();
        settings = owned.get();
        settings->General.IsDebugEnabled = true;  // the hub switches the log from it
        world.AddAsset(std::move(owned));

        hub = Place<ZantrelSDKSlim::Managers>(world.CreateObject("Managers"));
        storage = Place<ZantrelSDKSlim::StorageManager>(Child("StorageManager"));
        remote = Place<ZantrelSDKSlim::RemoteSettingsManager>(Child("RemoteSettingsManager"));
        analytics = Place<ZantrelSDKSlim::AnalyticsManager>(Child("AnalyticsManager"));
        interaction = Place<ZantrelSDKSlim::InteractionManager>(Child("InteractionManager"));
        hub->Storage = storage;
        hub->RemoteSettings = remote;
        hub->Analytics = analytics;
        hub->InteractionManager = interaction;
    }
    // The managers go first, with their hooks, while the services they hold on to still live;
    // the rest of the world goes last and must find none of the services below.
    ~AnalyticsWorld() {
        world.DestroyImmediate(hub->GetSceneObject());
        world.Services().Clear();
    }
    AnalyticsWorld(const AnalyticsWorld&) = delete;
    AnalyticsWorld& operator=(const AnalyticsWorld&) = delete;

    engine::SceneObject* Child(const std::string& name) {
        return world.CreateObject(name, hub->GetTransform());
    }
    /// Creation hooks in execution order, as a scene load runs them.
    void Awaken() {
        std::vector<engine::SceneObject*> objects;
        world.ActiveScene().ForEachObject([&](engine::SceneObject& o) { objects.push_back(&o); });
        world.Awaken(objects);
    }
    void Frame() { world.StepSeconds(kFrame); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    /// Frames until the game clock has reached `seconds`.
    void RunUntil(double seconds) {
        while (world.GetTime().UnscaledTime() + 1e-6 < seconds)
            Frame();
    }
    /// Every call that reached either client, in order of arrival.
    std::vector<std::string> CallNames() const {
        std::vector<std::string> out;
        for (const auto& c : calls.Calls())
            out.push_back(c.service + "." + c.call);
        return out;
    }
    void ClearCalls() { calls.Clear(); }
    engine::PrefStore& Prefs() { return m_Prefs; }

private:
    static engine::Log& Captured(engine::World& w, const std::shared_ptr<engine::CaptureSink>& s) {
        w.GetLog().AddSink(s);
        return w.GetLog();
    }

public:
    engine::World world;
    std::shared_ptr<engine::CaptureSink> log = std::make_shared<engine::CaptureSink>();
    /// Both clients record into this one list, so the order between services shows.
    engine::services::RecordedServiceCalls calls;
    engine::services::LoggedFacebookClient facebook{calls};
    engine::services::LoggedGameAnalyticsClient gameAnalytics{calls};
    ManualRemoteConfig remoteConfig{world.Deliveries()};
    engine::RecordingUrlOpener opener;
    engine::DeviceInfo device;
    /// The kit's settings asset with its defaults.
    GameSettings* settings = nullptr;
    ZantrelSDKSlim::Managers* hub = nullptr;
    ZantrelSDKSlim::StorageManager* storage = nullptr;
    ZantrelSDKSlim::RemoteSettingsManager* remote = nullptr;
    ZantrelSDKSlim::AnalyticsManager* analytics = nullptr;
    ZantrelSDKSlim::InteractionManager* interaction = nullptr;

private:
    engine::PrefStore m_Prefs;
};

}  // namespace analytics_test
