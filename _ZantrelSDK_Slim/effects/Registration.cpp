/*
 * Makes the six effect components known to the type registry it is handed, one call for each
 * concrete class.
 */
#include "_ZantrelSDK_Slim/effects/Registration.h"

#include "_ZantrelSDK_Slim/effects/ExplodingObjectBase.h"
#include "_ZantrelSDK_Slim/effects/FixedTimeParticleSystem.h"
#include "_ZantrelSDK_Slim/effects/PoolManagerBase.h"
#include "_ZantrelSDK_Slim/effects/SimpleRotator.h"
#include "_ZantrelSDK_Slim/effects/TriggerCheckBase.h"
#include "_ZantrelSDK_Slim/effects/UVPanner.h"

namespace ZantrelSDKSlim {

void RegisterEffectsTypes(engine::TypeRegistry& types) {
    types.RegisterComponent<ExplodingObjectBase>();
    types.RegisterComponent<TriggerCheckBase>();
    types.RegisterComponent<UVPanner>();
    types.RegisterComponent<SimpleRotator>();
    types.RegisterComponent<FixedTimeParticleSystem>();
    // The derived class is registered because it carries the DW_COMPONENT name; PoolManagerBase,
    // which holds the behaviour, declares none.
    types.RegisterComponent<PoolManager>();
}

}  // namespace ZantrelSDKSlim
