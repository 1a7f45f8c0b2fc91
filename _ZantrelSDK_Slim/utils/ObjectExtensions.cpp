/*
 * Writes a clone failure to the current world's log, or does nothing without a world.
 */
#include "_ZantrelSDK_Slim/utils/ObjectExtensions.h"

#include "engine/core/World.h"

namespace ZantrelSDKSlim {

void ObjectExtensions::ReportCloneError(const std::string& error) {
    if (engine::World* world = engine::World::Current())
        world->GetLog().Error("ObjectExtensions-Clone: " + error);
}

}  // namespace ZantrelSDKSlim
