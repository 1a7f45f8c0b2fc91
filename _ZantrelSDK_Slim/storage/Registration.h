#pragma once
// This folder's component and asset types, registered for the scene loader: the progress store.
// Only the kit's hub (KitTypes.cpp) includes this header, since it needs each type complete.

#include "_ZantrelSDK_Slim/storage/StorageManager.h"
#include "engine/core/TypeRegistry.h"

namespace ZantrelSDKSlim {

inline void RegisterStorageTypes(engine::TypeRegistry& types) {
    types.RegisterComponent<StorageManager>();
}

}  // namespace ZantrelSDKSlim
