#pragma once
// A TestWorld for the analytics, remote-settings and rate-us suites: the kit's hub with the
// analytics and interaction managers as a scene brings them, and the recording service clients
// (a remote-config client the test drives by hand, a fixed device, a recording URL opener).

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
#include "tests/support/RecordingServices.h"
#include "tests/support/TempDir.h"
#include "tests/support/kit/KitHub.h"

namespace analytics_test {

inline constexpr double kFrame = 1.0 / 60.0;
using test_support::kDeviceId;
using test_support::ManualRemoteConfig;
using test_support::TestWorld;

/// The hub with the store, the remote settings, the analytics and the interaction managers, the
/// recording service clients and the kit's settings asset with its defaults (the log on).
class AnalyticsWorld : public TestWorld {
public:
    explicit AnalyticsWorld(const std::filesystem::path& dataDir)
        : TestWorld({.dataDir = dataDir}), services(Recording()), kit(*this) {
        auto owned = std::make_unique<GameSettings>();
        settings = owned.get();
        settings->General.IsDebugEnabled = true;  // the hub switches the log from it
        world.AddAsset(std::move(owned));
        analytics = kit.Add<ZantrelSDKSlim::AnalyticsManager>("AnalyticsManager");
        interaction = kit.Add<ZantrelSDKSlim::InteractionManager>("InteractionManager");
    }
    /// Every call that reached either client, in order of arrival.
    std::vector<std::string> CallNames() const { return services.CallNames(); }
    void ClearCalls() { calls.Clear(); }

    test_support::RecordingServices& services;
    engine::services::RecordedServiceCalls& calls = services.calls;
    engine::services::LoggedFacebookClient& facebook = services.facebook;
    engine::services::LoggedGameAnalyticsClient& gameAnalytics = services.gameAnalytics;
    ManualRemoteConfig& remoteConfig = services.remoteConfig;
    engine::RecordingUrlOpener& opener = services.opener;
    engine::DeviceInfo& device = services.device;
    test_support::KitHub kit;
    GameSettings* settings = nullptr;
    ZantrelSDKSlim::Managers* hub = kit.hub;
    ZantrelSDKSlim::StorageManager* storage = kit.storage;
    ZantrelSDKSlim::RemoteSettingsManager* remote = kit.remote;
    ZantrelSDKSlim::AnalyticsManager* analytics = nullptr;
    ZantrelSDKSlim::InteractionManager* interaction = nullptr;
};

}  // namespace analytics_test
