/*
 * Adds the progress store's component type to the registry the caller passes in.
 */
#include "_ZantrelSDK_Slim/storage/Registration.h"

#include "_ZantrelSDK_Slim/storage/StorageManager.h"

namespace ZantrelSDKSlim {

void RegisterStorageTypes(engine::TypeRegistry& types) {
    types.RegisterComponent<StorageManager>();
}

}  // namespace ZantrelSDKSlim
