#pragma once
// Registers the component and asset types of the level session for the scene loader; the game's
// hub (GameTypes.h) calls it.

#include "engine/core/TypeRegistry.h"

void RegisterFlowTypes(engine::TypeRegistry& types);
