#pragma once
// This folder's component and asset types, registered for the scene loader: the settings assets.
// Only the kit's hub (KitTypes.cpp) includes this header, since it needs each type complete.

#include "_ZantrelSDK_Slim/settings/GameSettings.h"
#include "_ZantrelSDK_Slim/settings/PluginsVersion.h"
#include "_ZantrelSDK_Slim/settings/SDKVersions.h"
#include "engine/core/TypeRegistry.h"

namespace ZantrelSDKSlim {

inline void RegisterSettingsTypes(engine::TypeRegistry& types) {
    types.RegisterAsset<GameSettings>();
    types.RegisterAsset<PluginsVersion>();
    types.RegisterAsset<SDKVersions>();
}

}  // namespace ZantrelSDKSlim
