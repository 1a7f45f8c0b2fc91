/*
 * Enters the three settings asset types in the registry the caller passes in; it keeps no state
 * and creates no asset itself.
 */
#include "_ZantrelSDK_Slim/settings/Registration.h"

#include "_ZantrelSDK_Slim/settings/GameSettings.h"
#include "_ZantrelSDK_Slim/settings/PluginsVersion.h"
#include "_ZantrelSDK_Slim/settings/SDKVersions.h"

namespace ZantrelSDKSlim {

void RegisterSettingsTypes(engine::TypeRegistry& types) {
    types.RegisterAsset<GameSettings>();
    types.RegisterAsset<PluginsVersion>();
    types.RegisterAsset<SDKVersions>();
}

}  // namespace ZantrelSDKSlim
