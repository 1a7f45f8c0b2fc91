#pragma once
// This folder's component and asset types, registered for the scene loader: the remote settings.
// Only the kit's hub (KitTypes.cpp) includes this header, since it needs each type complete.

#include "_ZantrelSDK_Slim/remote_settings/RemoteSettingsManager.h"
#include "engine/core/TypeRegistry.h"

namespace ZantrelSDKSlim {

inline void RegisterRemoteSettingsTypes(engine::TypeRegistry& types) {
    types.RegisterComponent<RemoteSettingsManager>();
}

}  // namespace ZantrelSDKSlim
