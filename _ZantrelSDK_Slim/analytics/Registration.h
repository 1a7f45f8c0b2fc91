#pragma once
// This folder's component and asset types, registered for the scene loader: analytics. Only the
// kit's hub (KitTypes.cpp) includes this header, since it needs each type complete.

#include "_ZantrelSDK_Slim/analytics/AnalyticsManager.h"
#include "engine/core/TypeRegistry.h"

namespace ZantrelSDKSlim {

inline void RegisterAnalyticsTypes(engine::TypeRegistry& types) {
    types.RegisterComponent<AnalyticsManager>();
}

}  // namespace ZantrelSDKSlim
