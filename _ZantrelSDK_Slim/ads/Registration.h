#pragma once
// Registers the component and asset types of ads and cross-promotion for the scene loader; the
// kit's hub (KitTypes.h) calls it.

#include "engine/core/TypeRegistry.h"

namespace ZantrelSDKSlim {

void RegisterAdsTypes(engine::TypeRegistry& types);

}  // namespace ZantrelSDKSlim
