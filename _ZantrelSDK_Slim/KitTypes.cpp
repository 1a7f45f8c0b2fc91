/*
 * Fills the engine's type registry with the kit's types by handing the same registry to each
 * folder's registration in turn. It keeps no state of its own, so the registry it is given holds
 * the whole result.
 */
#include "_ZantrelSDK_Slim/KitTypes.h"

#include "_ZantrelSDK_Slim/ads/Registration.h"
#include "_ZantrelSDK_Slim/analytics/Registration.h"
#include "_ZantrelSDK_Slim/core/Managers.h"
#include "_ZantrelSDK_Slim/core/Registration.h"
#include "_ZantrelSDK_Slim/effects/Registration.h"
#include "_ZantrelSDK_Slim/menus/Registration.h"
#include "_ZantrelSDK_Slim/remote_settings/Registration.h"
#include "_ZantrelSDK_Slim/settings/Registration.h"
#include "_ZantrelSDK_Slim/sound/Registration.h"
#include "_ZantrelSDK_Slim/storage/Registration.h"

namespace ZantrelSDKSlim {

void RegisterKitTypes(engine::TypeRegistry& types) {
    RegisterCoreTypes(types);
    // The hub itself: its body is this target's (Managers.cpp).
    types.RegisterComponent<Managers>();
    RegisterStorageTypes(types);
    RegisterRemoteSettingsTypes(types);
    RegisterSettingsTypes(types);
    RegisterAnalyticsTypes(types);
    RegisterMenusTypes(types);
    RegisterSoundTypes(types);
    RegisterEffectsTypes(types);
    // Also brings in the engine's video types, so they need no call of their own here.
    RegisterAdsTypes(types);
}

}  // namespace ZantrelSDKSlim
