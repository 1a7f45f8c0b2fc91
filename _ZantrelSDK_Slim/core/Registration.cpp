/*
 * Enters three core components in the caller's type registry; Managers, though also declared in
 * this folder with DW_COMPONENT, is not registered here.
 */
#include "_ZantrelSDK_Slim/core/Registration.h"

#include "_ZantrelSDK_Slim/core/InteractionManager.h"
#include "_ZantrelSDK_Slim/core/KeepAcrossLoads.h"
#include "_ZantrelSDK_Slim/core/TestingButtons.h"

namespace ZantrelSDKSlim {

void RegisterCoreTypes(engine::TypeRegistry& types) {
    types.RegisterComponent<KeepAcrossLoads>();
    types.RegisterComponent<InteractionManager>();
    types.RegisterComponent<TestingButtons>();
}

}  // namespace ZantrelSDKSlim
