/*
 * Makes the loading scene's one component type known to the type registry.
 */
#include "game/loader/Registration.h"

#include "game/loader/Loader.h"

void RegisterLoaderTypes(engine::TypeRegistry& types) {
    types.RegisterComponent<Loader>();
}
