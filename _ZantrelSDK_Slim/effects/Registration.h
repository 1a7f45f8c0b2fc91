#pragma once
// This folder's component and asset types, registered for the scene loader: the effects. Only the
// kit's hub (KitTypes.cpp) includes this header, since it needs each type complete.

#include "_ZantrelSDK_Slim/effects/ExplodingObjectBase.h"
#include "_ZantrelSDK_Slim/effects/FixedTimeParticleSystem.h"
#include "_ZantrelSDK_Slim/effects/PoolManagerBase.h"
#include "_ZantrelSDK_Slim/effects/SimpleRotator.h"
#include "_ZantrelSDK_Slim/effects/TriggerCheckBase.h"
#include "_ZantrelSDK_Slim/effects/UVPanner.h"
#include "engine/core/TypeRegistry.h"

namespace ZantrelSDKSlim {

inline void RegisterEffectsTypes(engine::TypeRegistry& types) {
    types.RegisterComponent<ExplodingObjectBase>();
    types.RegisterComponent<TriggerCheckBase>();
    types.RegisterComponent<UVPanner>();
    types.RegisterComponent<SimpleRotator>();
    types.RegisterComponent<FixedTimeParticleSystem>();
    types.RegisterComponent<PoolManager>();
}

}  // namespace ZantrelSDKSlim
