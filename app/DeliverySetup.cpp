/*
 * Builds the delivery configuration from the game settings and the running machine. The data
 * folder is set in every case, each service only if its settings pass the checks, and the device
 * description only once a service is configured.
 */
#include "app/DeliverySetup.h"

#include <sys/utsname.h>

#include <cctype>

#include "_ZantrelSDK_Slim/settings/GameSettings.h"
#include "engine/core/World.h"
#include "engine/platform/DeviceInfo.h"

// Keeps at most two leading numbers of the kernel release: "6.8.0-45-generic" gives "linux 6.8",
// "6-rc1" gives "linux 6.0", and text without a leading number gives "linux 0.0".
std::string LinuxVersion(const std::string& release) {
    std::string version;
    int parts = 0;
    size_t i = 0;
    while (parts < 2) {
        const size_t start = i;
        while (i < release.size() && std::isdigit(static_cast<unsigned char>(release[i])))
            ++i;
        // A part with no digits or more than five ends the scan, so "6.123456" becomes "linux
        // 6.0".
        if (i == start || i - start > 5) break;
        version += (parts++ ? "." : "") + release.substr(start, i - start);
        if (i >= release.size() || release[i] != '.') break;
        ++i;
    }
    if (parts == 0) return "linux 0.0";
    return "linux " + version + (parts == 1 ? ".0" : "");
}

engine::services::DeliveryConfig DeliveryConfigFor(const GameSettings& settings,
                                                   engine::World& world) {
    engine::services::DeliveryConfig config;
    config.dataDir = world.App().PersistentDataPath();
    const AnalyticsEditor& a = settings.Analytics;
    if (a.DeliversToGameAnalytics() && !a.GameAnalyticsUrl.empty())
        config.gameAnalytics = {a.GameAnalyticsUrl, a.GameAnalyticsGameKey,
                                a.GameAnalyticsSecretKey};
    if (!settings.General.FacebookAppId.empty() && !a.FacebookClientToken.empty() &&
        !a.FacebookUrl.empty())
        config.facebook = {a.FacebookUrl, settings.General.FacebookAppId, a.FacebookClientToken};
    // With neither service set, the device is never queried.
    if (!config.gameAnalytics && !config.facebook) return config;

    const engine::DeviceInfo& device = engine::DeviceInfoOf(world);
    config.device.userId = device.UniqueIdentifier;
    utsname names{};
    // If uname fails, osVersion keeps its default.
    if (uname(&names) == 0) config.device.osVersion = LinuxVersion(names.release);
    config.device.manufacturer = device.Manufacturer;
    config.device.device = device.Model;
    config.device.build = settings.General.BuildVersion;
    return config;
}
