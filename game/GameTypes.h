#pragma once
// Registers every component and asset type of the game and the kit, for the scene loader.

#include "engine/core/TypeRegistry.h"

void RegisterGameTypes(engine::TypeRegistry& types);
