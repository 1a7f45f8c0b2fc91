#pragma once

#include "engine/core/TypeRegistry.h"

namespace ZantrelSDKSlim {

/// Registers every component and asset type of the kit, so that scenes and resources can name
/// them.
void RegisterKitTypes(engine::TypeRegistry& types);

}  // namespace ZantrelSDKSlim
