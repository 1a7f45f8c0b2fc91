#pragma once
// This folder's component and asset types, registered for the scene loader: the level session. Only
// the game's hub (GameTypes.cpp) includes this header, since it needs each type complete.

#include "engine/core/TypeRegistry.h"
#include "game/flow/GameManager.h"

inline void RegisterFlowTypes(engine::TypeRegistry& types) {
    types.RegisterComponent<ZantrelSDKSlim::GameManager>();
}
