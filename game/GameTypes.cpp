/*
 * Fills one type registry for the scene loader by handing it in turn to the kit's, the engine's
 * and each game folder's register function; it keeps no state of its own.
 */
#include "game/GameTypes.h"

#include "_ZantrelSDK_Slim/KitTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderTypes.h"
#include "game/config/Registration.h"
#include "game/flow/Registration.h"
#include "game/gameplay/Registration.h"
#include "game/loader/Registration.h"
#include "game/screens/Registration.h"

void RegisterGameTypes(engine::TypeRegistry& types) {
    // The same registry goes through each call by reference.
    ZantrelSDKSlim::RegisterKitTypes(types);
    // The scenery's materials, meshes and trigger volumes.
    engine::RegisterRenderTypes(types);
    engine::RegisterPhysicsTypes(types);
    RegisterConfigTypes(types);
    RegisterFlowTypes(types);
    RegisterGameplayTypes(types);
    RegisterScreensTypes(types);
    RegisterLoaderTypes(types);
}
