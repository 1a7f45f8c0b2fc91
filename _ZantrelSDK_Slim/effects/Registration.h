#pragma once
// Registers the component and asset types of the effects for the scene loader; the kit's hub
// (KitTypes.h) calls it.

#include "engine/core/TypeRegistry.h"

namespace ZantrelSDKSlim {

void RegisterEffectsTypes(engine::TypeRegistry& types);

}  // namespace ZantrelSDKSlim
