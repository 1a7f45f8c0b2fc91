#include "_ZantrelSDK_Slim/core/KeepAcrossLoads.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace ZantrelSDKSlim {

void KeepAcrossLoads::OnCreated() {
    engine::SceneObject* object = GetSceneObject();
    m_Key = object->Name() + "_" + std::to_string(GetTransform()->SiblingIndex());
    if (PersistentObjects.contains(m_Key)) {
        GetWorld().Destroy(object);
        return;
    }
    PersistentObjects.insert(m_Key);
    GetWorld().KeepAcrossLoads(object);
}

void KeepAcrossLoads::OnApplicationQuit() {
    PersistentObjects.clear();
}

}  // namespace ZantrelSDKSlim
