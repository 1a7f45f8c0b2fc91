#pragma once
// Registers the component and asset types of the core for the scene loader; the kit's hub
// (KitTypes.h) calls it.

#include "engine/core/TypeRegistry.h"

namespace ZantrelSDKSlim {

void RegisterCoreTypes(engine::TypeRegistry& types);

}  // namespace ZantrelSDKSlim
