#pragma once
// ComponentList<T>: the components of type T in a world's loaded scenes, in hierarchy order
// (active scene first), for code that looks them up every frame or every tap. The scan with
// type tests runs again only when the scene's structure changed (World::StructureVersion:
// objects or components added, removed, re-parented or reordered); between changes a lookup
// walks the T's alone.

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/World.h"

namespace engine {

template <class T>
class ComponentList {
public:
    explicit ComponentList(World& world) : m_World(world) {}

    /// Those active in the hierarchy and enabled, as FindObjectsOfType<T>() gives them.
    const std::vector<T*>& Active() {
        Refresh();
        m_Active.clear();
        for (const Ref<T>& r : m_All)
            if (T* t = r.Get(); t && t->IsActiveAndEnabled()) m_Active.push_back(t);
        return m_Active;
    }

private:
    void Refresh() {
        if (m_Version == m_World.StructureVersion()) return;
        m_Version = m_World.StructureVersion();
        m_All.clear();
        for (T* t : m_World.FindObjectsOfType<T>(true))
            m_All.emplace_back(t);
    }

    World& m_World;
    uint64_t m_Version = std::numeric_limits<uint64_t>::max();
    std::vector<Ref<T>> m_All;
    std::vector<T*> m_Active;
};

}  // namespace engine
