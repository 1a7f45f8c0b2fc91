#pragma once
// This folder's component and asset types, registered for the scene loader: the game's tuning
// asset. Only the game's hub (GameTypes.cpp) includes this header, since it needs each type
// complete.

#include "engine/core/TypeRegistry.h"
#include "game/config/GameConfig.h"

inline void RegisterConfigTypes(engine::TypeRegistry& types) {
    types.RegisterAsset<GameConfig>();
}
