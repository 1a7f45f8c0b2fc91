#pragma once
// Registers the component and asset types of the settings assets for the scene loader; the kit's
// hub (KitTypes.h) calls it.

#include "engine/core/TypeRegistry.h"

namespace ZantrelSDKSlim {

void RegisterSettingsTypes(engine::TypeRegistry& types);

}  // namespace ZantrelSDKSlim
