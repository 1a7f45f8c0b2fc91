/*
 * Searches a node's descendants by name, checking all direct children before descending into any
 * of them.
 */
#include "_ZantrelSDK_Slim/utils/TransformExtensions.h"

#include "engine/core/SceneObject.h"

namespace ZantrelSDKSlim {

engine::Transform* FindDeepChild(engine::Transform& parent, std::string_view name) {
    for (engine::Transform* child : parent.Children())
        if (child->GetSceneObject()->Name() == name) return child;
    // Recursion ends at childless nodes, whose loops never run.
    for (engine::Transform* child : parent.Children())
        if (engine::Transform* found = FindDeepChild(*child, name)) return found;
    return nullptr;
}

}  // namespace ZantrelSDKSlim
