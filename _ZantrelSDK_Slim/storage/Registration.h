#pragma once
// Registers the component and asset types of the progress store for the scene loader; the kit's hub
// (KitTypes.h) calls it.

#include "engine/core/TypeRegistry.h"

namespace ZantrelSDKSlim {

void RegisterStorageTypes(engine::TypeRegistry& types);

}  // namespace ZantrelSDKSlim
