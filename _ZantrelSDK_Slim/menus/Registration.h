#pragma once
// Registers the component and asset types of the menus, screens and widgets for the scene loader;
// the kit's hub (KitTypes.h) calls it.

#include "engine/core/TypeRegistry.h"

namespace ZantrelSDKSlim {

void RegisterMenusTypes(engine::TypeRegistry& types);

}  // namespace ZantrelSDKSlim
