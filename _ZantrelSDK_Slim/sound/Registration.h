#pragma once
// Registers the component and asset types of sound and haptics for the scene loader; the kit's hub
// (KitTypes.h) calls it.

#include "engine/core/TypeRegistry.h"

namespace ZantrelSDKSlim {

void RegisterSoundTypes(engine::TypeRegistry& types);

}  // namespace ZantrelSDKSlim
