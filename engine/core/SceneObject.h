#pragma once
// SceneObject: a named, tagged node in a scene with an ordered list of components.
//
// - Created through World::CreateObject (or by the scene loader / Instantiate); owned by its
//   scene. Hold it through Ref<SceneObject>.
// - The Transform is always component 0 and cannot be removed.
// - An object is active in the hierarchy when it and all its ancestors are active. Hooks run only
//   for components of objects active in the hierarchy.

#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;
class World;

class SceneObject final : public Object {
public:
    static constexpr std::string_view kTypeName = "SceneObject";
    std::string_view KindName() const override { return kTypeName; }

    ~SceneObject() override;

    Transform* GetTransform() const { return m_Transform; }
    Scene* GetScene() const { return m_Scene; }
    World& GetWorld() const { return *m_World; }

    const std::string& Tag() const { return m_Tag; }
    void SetTag(std::string tag) { m_Tag = std::move(tag); }
    int Layer() const { return m_Layer; }
    void SetLayer(int layer) { m_Layer = layer; }

    bool ActiveSelf() const { return m_ActiveSelf; }
    bool ActiveInHierarchy() const { return m_ActiveInHierarchy; }
    /// True while this object or an ancestor waits in the destroy queue.
    bool IsDestroyQueued() const;
    /// Activation runs creation (first time) and OnEnabled for the subtree; deactivation runs
    /// OnDisabled and stops the subtree's routines.
    void SetActive(bool active);

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        AttachComponent(std::move(c));
        return raw;
    }
    /// Takes a component built elsewhere (the scene loader) and runs its creation hooks when the
    /// object is active.
    Component* AttachComponent(std::unique_ptr<Component> component, bool runHooks = true);
    /// Makes room for `count` more components (a loader that knows how many it will attach).
    void ReserveComponents(size_t count) { m_Components.reserve(m_Components.size() + count); }

    const std::vector<std::unique_ptr<Component>>& Components() const { return m_Components; }

    /// Appends this object and its descendants to `out`, parents before children (hierarchy
    /// order) or children before parents (the order things are torn down in).
    enum class SubtreeOrder { ParentsFirst, ChildrenFirst };
    void CollectSubtree(std::vector<SceneObject*>& out, SubtreeOrder order);

    template <class T>
    T* GetComponent() const {
        for (auto& c : m_Components)
            if (auto* t = As<T>(c.get()); t && !c->IsDestroyed()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : m_Components)
            if (auto* t = As<T>(c.get())) out.push_back(t);
        return out;
    }
    /// Depth-first, this object first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (includeInactive || ActiveInHierarchy())
            if (auto* t = GetComponent<T>()) return t;
        for (Transform* child : m_Transform->Children())
            if (auto* t = child->GetSceneObject()->GetComponentInChildren<T>(includeInactive))
                return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = m_Transform; t; t = t->Parent())
            if (auto* c = t->GetSceneObject()->GetComponent<T>()) return c;
        return nullptr;
    }

private:
    friend class World;
    friend class Scene;
    friend class Transform;
    SceneObject(World& world, Scene& scene, std::string name);

    /// `c` as a T, or null. A final component type is matched by its type id alone: a failed
    /// dynamic cast walks the class tree, and most lookups fail.
    template <class T>
    static T* As(Component* c) {
        if constexpr (std::is_final_v<T> && std::is_base_of_v<Component, T>)
            return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
        else
            return dynamic_cast<T*>(c);
    }

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !ActiveInHierarchy()) return;
        for (auto& c : m_Components)
            if (auto* t = As<T>(c.get())) out.push_back(t);
        for (Transform* child : m_Transform->Children())
            child->GetSceneObject()->CollectInChildren(out, includeInactive);
    }

    World* m_World;
    Scene* m_Scene;
    size_t m_SceneIndex = 0;  // in its scene's list of objects, so that leaving it costs no search
    Transform* m_Transform = nullptr;
    std::vector<std::unique_ptr<Component>> m_Components;
    std::string m_Tag = "Untagged";
    int m_Layer = 0;
    bool m_ActiveSelf = true;
    bool m_ActiveInHierarchy = true;  // cached; refreshed on activation and re-parenting
    bool m_DestroyQueued = false;
    bool m_Listed = false;  // its components are in the world's execution order

    /// Recomputes the cached flag for this object and its subtree.
    void RefreshActiveInHierarchy();
};

template <class T>
T* Component::GetComponent() const {
    return m_Object->GetComponent<T>();
}

}  // namespace engine
