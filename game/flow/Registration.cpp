/*
 * Hands the level session's component type to the registry it is given.
 */
#include "game/flow/Registration.h"

#include "game/flow/GameManager.h"

void RegisterFlowTypes(engine::TypeRegistry& types) {
    types.RegisterComponent<ZantrelSDKSlim::GameManager>();
}
