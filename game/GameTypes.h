#pragma once
// The game's hub: registers every component and asset type of the game and the kit, and the
// engine's that the game's content uses, for the scene loader. Each folder lists its own types
// in its Registration.h; a type is registered beside the folder that defines it, never here.

#include "engine/core/TypeRegistry.h"

void RegisterGameTypes(engine::TypeRegistry& types);
