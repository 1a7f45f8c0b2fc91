#pragma once
// This folder's component and asset types, registered for the scene loader: the loading scene. Only
// the game's hub (GameTypes.cpp) includes this header, since it needs each type complete.

#include "engine/core/TypeRegistry.h"
#include "game/loader/Loader.h"

inline void RegisterLoaderTypes(engine::TypeRegistry& types) {
    types.RegisterComponent<Loader>();
}
