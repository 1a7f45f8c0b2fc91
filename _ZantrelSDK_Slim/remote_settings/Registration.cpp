/*
 * Adds the remote settings manager to the type registry as a component for the scene loader.
 */
#include "_ZantrelSDK_Slim/remote_settings/Registration.h"

#include "_ZantrelSDK_Slim/remote_settings/RemoteSettingsManager.h"

namespace ZantrelSDKSlim {

void RegisterRemoteSettingsTypes(engine::TypeRegistry& types) {
    types.RegisterComponent<RemoteSettingsManager>();
}

}  // namespace ZantrelSDKSlim
