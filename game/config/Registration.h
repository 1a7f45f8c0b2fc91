#pragma once
// Registers the component and asset types of the game's tuning asset for the scene loader; the
// game's hub (GameTypes.h) calls it.

#include "engine/core/TypeRegistry.h"

void RegisterConfigTypes(engine::TypeRegistry& types);
