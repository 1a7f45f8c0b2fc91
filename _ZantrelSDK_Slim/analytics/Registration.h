#pragma once
// Registers the component and asset types of analytics for the scene loader; the kit's hub
// (KitTypes.h) calls it.

#include "engine/core/TypeRegistry.h"

namespace ZantrelSDKSlim {

void RegisterAnalyticsTypes(engine::TypeRegistry& types);

}  // namespace ZantrelSDKSlim
