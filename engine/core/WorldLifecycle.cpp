// Creation and activation hooks: when OnCreated, OnEnabled and OnDisabled run.
//
// - OnCreated runs once, for a component on an object active in the hierarchy, enabled or not;
//   OnEnabled follows when the component is enabled. Objects built in bulk (Awaken) get them only
//   once every object of the build exists, sorted by (execution order, hierarchy order).
// - Activating a subtree creates what was never created and enables the rest, in the same order;
//   deactivating it stops its routines and runs OnDisabled for every component that had
//   OnEnabled.
// - A hook that throws is logged as an error naming the type, the hook and the object, and the
//   caller goes on.
#include <algorithm>

#include "engine/core/World.h"

namespace engine {

void World::ReportHookError(Component& c, const char* hook, const char* what) {
    m_Log.Error(std::string(c.TypeName()) + "." + hook + " on '" + c.Name() + "' threw" +
                (what ? std::string(": ") + what : std::string(" an unknown error")));
}

void World::RunCreation(Component& c) {
    if (c.m_Created || c.IsDestroyed()) return;
    ++m_Enablings;
    Ref<Component> ref(&c);
    c.m_Created = true;
    Guard(c, "OnCreated", [&c] { c.OnCreated(); });
    if (!ref) return;
    if (c.IsActiveAndEnabled() && !c.m_EnabledCalled && !c.m_Object->IsDestroyQueued()) {
        c.m_EnabledCalled = true;
        Guard(c, "OnEnabled", [&c] { c.OnEnabled(); });
    }
}

std::vector<World::Ordered> World::ByOrder(const std::vector<SceneObject*>& objects,
                                           bool uncreatedOnly) {
    std::vector<Ordered> out;
    for (SceneObject* o : objects) {
        if (!o->ActiveInHierarchy()) continue;
        for (auto& c : o->m_Components)
            if (!uncreatedOnly || !c->m_Created)
                out.push_back({Ref<Component>(c.get()), c->ExecutionOrder()});
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const Ordered& a, const Ordered& b) { return a.order < b.order; });
    return out;
}

void World::Awaken(const std::vector<SceneObject*>& objects) {
    for (const Ordered& p : ByOrder(objects, /*uncreatedOnly=*/true)) {
        Component* c = p.ref.Get();
        if (!c || c->m_Created || !c->m_Object->ActiveInHierarchy() ||
            c->m_Object->IsDestroyQueued() || c->m_DestroyQueued)
            continue;
        RunCreation(*c);
    }
}

void World::SetSubtreeActive(SceneObject& root, bool active) {
    ++m_Enablings;
    std::vector<SceneObject*> subtree;
    root.CollectSubtree(subtree, SceneObject::SubtreeOrder::ParentsFirst);
    if (active) {
        for (const Ordered& p : ByOrder(subtree, /*uncreatedOnly=*/false)) {
            Component* c = p.ref.Get();
            if (!c || !c->m_Object->ActiveInHierarchy() || c->m_Object->IsDestroyQueued()) continue;
            if (!c->m_Created) {
                RunCreation(*c);
            } else if (c->m_Enabled && !c->m_EnabledCalled) {
                c->m_EnabledCalled = true;
                Guard(*c, "OnEnabled", [c] { c->OnEnabled(); });
            }
        }
    } else {
        std::vector<Ref<Component>> comps;
        for (SceneObject* o : subtree)
            for (auto& c : o->m_Components)
                comps.emplace_back(c.get());
        for (auto& r : comps) {
            Component* c = r.Get();
            if (!c) continue;
            StopRoutinesOf(*c);
            if (c->m_EnabledCalled && !c->m_Object->ActiveInHierarchy()) {
                c->m_EnabledCalled = false;
                Guard(*c, "OnDisabled", [c] { c->OnDisabled(); });
            }
        }
    }
}

void World::ComponentEnabledChanged(Component& c) {
    ++m_Enablings;
    if (!c.m_Object->ActiveInHierarchy()) return;
    if (c.m_Enabled) {
        if (!c.m_Created) {
            RunCreation(c);
        } else if (!c.m_EnabledCalled) {
            c.m_EnabledCalled = true;
            Guard(c, "OnEnabled", [&c] { c.OnEnabled(); });
        }
    } else if (c.m_EnabledCalled) {
        c.m_EnabledCalled = false;
        Guard(c, "OnDisabled", [&c] { c.OnDisabled(); });
    }
}

}  // namespace engine
