#pragma once
// This folder's component and asset types, registered for the scene loader: the core. Only the
// kit's hub (KitTypes.cpp) includes this header, since it needs each type complete.

#include "_ZantrelSDK_Slim/core/InteractionManager.h"
#include "_ZantrelSDK_Slim/core/KeepAcrossLoads.h"
#include "_ZantrelSDK_Slim/core/TestingButtons.h"
#include "engine/core/TypeRegistry.h"

namespace ZantrelSDKSlim {

inline void RegisterCoreTypes(engine::TypeRegistry& types) {
    types.RegisterComponent<KeepAcrossLoads>();
    types.RegisterComponent<InteractionManager>();
    types.RegisterComponent<TestingButtons>();
}

}  // namespace ZantrelSDKSlim
