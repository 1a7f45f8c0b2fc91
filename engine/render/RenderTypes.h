#pragma once
// Registers the render components and assets for the scene loader.

#include "engine/core/TypeRegistry.h"

namespace engine {
void RegisterRenderTypes(TypeRegistry& types);
}
