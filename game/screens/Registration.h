#pragma once
// Registers the component and asset types of the screens, buttons, input and HUD for the scene
// loader; the game's hub (GameTypes.h) calls it.

#include "engine/core/TypeRegistry.h"

void RegisterScreensTypes(engine::TypeRegistry& types);
