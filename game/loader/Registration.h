#pragma once
// Registers the component and asset types of the loading scene for the scene loader; the game's
// hub (GameTypes.h) calls it.

#include "engine/core/TypeRegistry.h"

void RegisterLoaderTypes(engine::TypeRegistry& types);
