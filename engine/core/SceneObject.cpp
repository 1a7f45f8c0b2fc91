/*
 * Builds an object around its Transform and keeps its cached active state in step with the
 * hierarchy. The object's own flag combines with its parent's cached one, and a walk over the
 * Transform's children carries changes down. The world is called when the effective state flips or
 * a component is attached.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/World.h"

namespace engine {

SceneObject::SceneObject(World& world, Scene& scene, std::string name)
    : m_World(&world), m_Scene(&scene) {
    SetName(std::move(name));
    auto t = std::make_unique<Transform>();
    // The Transform is wired up by hand instead of through AttachComponent, so the world is not
    // told of it here.
    t->m_Object = this;
    m_Transform = t.get();
    m_Components.push_back(std::move(t));
}

SceneObject::~SceneObject() {
    // Components go in reverse order; the Transform last.
    while (!m_Components.empty())
        m_Components.pop_back();
}

void SceneObject::CollectSubtree(std::vector<SceneObject*>& out, SubtreeOrder order) {
    if (order == SubtreeOrder::ParentsFirst) out.push_back(this);
    for (Transform* c : m_Transform->Children())
        c->GetSceneObject()->CollectSubtree(out, order);
    if (order == SubtreeOrder::ChildrenFirst) out.push_back(this);
}

bool SceneObject::IsDestroyQueued() const {
    for (const Transform* t = m_Transform; t; t = t->Parent())
        if (t->GetSceneObject()->m_DestroyQueued) return true;
    return false;
}

void SceneObject::RefreshActiveInHierarchy() {
    const Transform* parent = m_Transform->Parent();
    m_ActiveInHierarchy =
        m_ActiveSelf && (!parent || parent->GetSceneObject()->m_ActiveInHierarchy);
    // This object's flag must be set before the descent, because each child reads it from its
    // parent.
    for (Transform* c : m_Transform->Children())
        c->GetSceneObject()->RefreshActiveInHierarchy();
}

void SceneObject::SetActive(bool active) {
    if (m_ActiveSelf == active) return;
    bool was = m_ActiveInHierarchy;
    m_ActiveSelf = active;
    RefreshActiveInHierarchy();
    // Under an inactive parent the effective state is false before and after, so the world hears
    // nothing.
    if (was != m_ActiveInHierarchy) m_World->SetSubtreeActive(*this, m_ActiveInHierarchy);
}

Component* SceneObject::AttachComponent(std::unique_ptr<Component> component, bool runHooks) {
    component->m_Object = this;
    Component* raw = component.get();
    m_Components.push_back(std::move(component));
    m_World->ComponentAttached(*this);
    if (runHooks && ActiveInHierarchy()) m_World->RunCreation(*raw);
    return raw;
}

}  // namespace engine
