#pragma once
// The kit's hub: registers every component and asset type of the kit, folder by folder, so that
// scenes and resources can name them. Each folder lists its own types in its Registration.h;
// a type is registered beside the folder that defines it, never here.

#include "engine/core/TypeRegistry.h"

namespace ZantrelSDKSlim {

void RegisterKitTypes(engine::TypeRegistry& types);

}  // namespace ZantrelSDKSlim
