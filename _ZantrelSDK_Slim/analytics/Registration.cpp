/*
 * Enters the analytics component in the caller's type registry and keeps no state itself.
 */
#include "_ZantrelSDK_Slim/analytics/Registration.h"

#include "_ZantrelSDK_Slim/analytics/AnalyticsManager.h"

namespace ZantrelSDKSlim {

void RegisterAnalyticsTypes(engine::TypeRegistry& types) {
    types.RegisterComponent<AnalyticsManager>();
}

}  // namespace ZantrelSDKSlim
