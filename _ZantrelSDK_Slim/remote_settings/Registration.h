#pragma once
// Registers the component and asset types of the remote settings for the scene loader; the kit's
// hub (KitTypes.h) calls it.

#include "engine/core/TypeRegistry.h"

namespace ZantrelSDKSlim {

void RegisterRemoteSettingsTypes(engine::TypeRegistry& types);

}  // namespace ZantrelSDKSlim
