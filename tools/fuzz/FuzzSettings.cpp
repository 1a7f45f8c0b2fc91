// Settings assets from arbitrary bytes: the input stands in for the game's two settings files
// and is loaded the ways the game loads them (by type on first use, and by path).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "_ZantrelSDK_Slim/settings/DeliverySettings.h"
#include "_ZantrelSDK_Slim/settings/GameSettings.h"
#include "app/GameHost.h"
#include "engine/scene/SceneLoader.h"
#include "game/config/GameConfig.h"
#include "tools/fuzz/FuzzContent.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::ContentCopy& content = fuzz::ContentCopy::Get();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Half the inputs stand in for each file, so both loaders see every kind of damage.
    const bool config = size > 0 && (data[size - 1] & 1);
    content.Write(config ? "resources/GameConfig.json" : "resources/GameSettings.json", bytes);

    HostSettings settings;
    settings.contentDir = content.Root();
    settings.dataDir = content.Data();
    {
        GameHost host(settings);
        if (GameConfig* c = GameConfig::Instance()) (void)c->ShortLists();
        if (GameSettings* s = GameSettings::Instance()) (void)AnalyticsDeliveryProblems(*s);
        host.Loader().LoadAsset(config ? "resources/GameConfig.json"
                                       : "resources/GameSettings.json");
    }
    return 0;
}
