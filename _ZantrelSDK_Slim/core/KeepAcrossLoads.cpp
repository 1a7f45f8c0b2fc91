/*
 * Names a whole family of siblings before the first of them moves, then lets each object claim its
 * key or, finding it taken, destroy itself.
 */
#include "_ZantrelSDK_Slim/core/KeepAcrossLoads.h"

#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace ZantrelSDKSlim {

void KeepAcrossLoads::NameSiblings() {
    engine::Transform* parent = GetTransform()->Parent();
    const std::vector<engine::Transform*>& siblings =
        parent ? parent->Children() : GetSceneObject()->GetScene()->Roots();
    for (size_t i = 0; i < siblings.size(); ++i) {
        engine::SceneObject* sibling = siblings[i]->GetSceneObject();
        for (KeepAcrossLoads* keep : sibling->GetComponents<KeepAcrossLoads>())
            if (keep->m_Key.empty()) keep->m_Key = sibling->Name() + "_" + std::to_string(i);
    }
}

void KeepAcrossLoads::OnCreated() {
    engine::SceneObject* object = GetSceneObject();
    // Two siblings named Lamp get Lamp_0 and Lamp_1 together; named only after the first had moved
    // out, the second would also become Lamp_0 and be destroyed.
    if (m_Key.empty()) NameSiblings();
    if (PersistentObjects.contains(m_Key)) {
        GetWorld().Destroy(object);
        return;
    }
    PersistentObjects.insert(m_Key);
    GetWorld().KeepAcrossLoads(object);
}

void KeepAcrossLoads::OnApplicationQuit() {
    // The set is static, so it outlives the components that filled it.
    PersistentObjects.clear();
}

}  // namespace ZantrelSDKSlim
