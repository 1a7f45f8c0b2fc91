/*
 * Opens an SDK entry's URL through the current world, and compares the plug-in version found with
 * the expected one.
 */
#include "_ZantrelSDK_Slim/settings/SDKVersions.h"

#include <charconv>
#include <cmath>

#include "engine/core/World.h"
#include "engine/platform/UrlOpener.h"

namespace ZantrelSDKSlim {

namespace {

// Shortest text that reads back as the same float: 0.3f prints "0.3".
std::string ShortFloat(float value) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    // to_chars writes no terminating zero, so the string is built from the range up to end.
    return ec == std::errc() ? std::string(buffer, end) : std::to_string(value);
}

}  // namespace

void SDKVersionInfo::Open() const {
    engine::World* world = engine::World::Current();
    if (!world) return;
    if (!engine::UrlOpenerOf(*world).Open(URL))
        world->GetLog().Error("SDKVersionInfo: could not open " + URL);
}

bool SDKVersions::CheckPluginsFolder(float presentVersion, engine::Log& log) const {
    // With 0.3 expected, 0.31 passes quietly, while 0.1 differs by about 0.2 and warns.
    if (std::fabs(PluginsVersion - presentVersion) <= 0.02f) return false;
    log.Warning("Plugins folder is outdated, make sure to copy from SDK ver " +
                ShortFloat(PluginsVersion) + " found: " + ShortFloat(presentVersion));
    return true;
}

}  // namespace ZantrelSDKSlim
