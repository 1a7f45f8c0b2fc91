/*
 * Registers the tuning asset's type with the registry passed in.
 */
#include "game/config/Registration.h"

#include "game/config/GameConfig.h"

void RegisterConfigTypes(engine::TypeRegistry& types) {
    types.RegisterAsset<GameConfig>();
}
