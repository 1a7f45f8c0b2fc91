#pragma once
// Registers the component and asset types of the gameplay: the disc pair, capsules, fever, camera
// and scenery movers for the scene loader; the game's hub (GameTypes.h) calls it.

#include "engine/core/TypeRegistry.h"

void RegisterGameplayTypes(engine::TypeRegistry& types);
