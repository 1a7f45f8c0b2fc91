/*
 * Keeps a scene's objects in an unordered owning list and its root nodes in a separate ordered
 * list. Each object stores its own index in the owning list, so leaving it needs no search. Adopt
 * and Release keep that index right but leave the roots alone, so a caller that moves a root must
 * update both lists. Traversal follows child links down from the roots, while teardown works from
 * the owning list.
 */
#include "engine/core/Scene.h"

#include <algorithm>
#include <utility>

#include "engine/core/Assert.h"
#include "engine/core/SceneObject.h"

namespace engine {

Scene::~Scene() {
    // Children before parents, so no object outlives its parent's node. The list's order says
    // nothing (removals and re-parenting reorder it), so go by depth, deepest first.
    std::vector<std::pair<int, size_t>> byDepth;
    byDepth.reserve(m_Objects.size());
    for (size_t i = 0; i < m_Objects.size(); ++i) {
        int depth = 0;
        for (const Transform* t = m_Objects[i]->GetTransform()->Parent(); t; t = t->Parent())
            ++depth;
        byDepth.emplace_back(depth, i);
    }
    std::stable_sort(byDepth.begin(), byDepth.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    // The list moves to a local first, so the scene is already empty while objects die. Resetting
    // slots in place keeps the gathered indices valid.
    std::vector<std::unique_ptr<SceneObject>> objects = std::move(m_Objects);
    m_Objects.clear();
    m_Roots.clear();
    for (const auto& [depth, i] : byDepth)
        objects[i].reset();
}

static void VisitDepthFirst(const Transform* t, const std::function<void(SceneObject&)>& fn) {
    fn(*t->GetSceneObject());
    for (const Transform* c : t->Children())
        VisitDepthFirst(c, fn);
}

void Scene::ForEachObject(const std::function<void(SceneObject&)>& fn) const {
    for (const Transform* r : m_Roots)
        VisitDepthFirst(r, fn);
}

SceneObject& Scene::Adopt(std::unique_ptr<SceneObject> object) {
    object->m_Scene = this;
    object->m_SceneIndex = m_Objects.size();
    m_Objects.push_back(std::move(object));
    return *m_Objects.back();
}

std::unique_ptr<SceneObject> Scene::Release(SceneObject& object) {
    const size_t i = object.m_SceneIndex;
    const bool here = i < m_Objects.size() && m_Objects[i].get() == &object;
    DW_ASSERT(here, "Scene: releasing an object that is not in this scene (its index is stale)");
    if (!here) return nullptr;
    std::unique_ptr<SceneObject> out = std::move(m_Objects[i]);
    // The last object fills the gap: releasing index 1 of 4 moves object 3 to slot 1 and rewrites
    // its index. When the released object is the last, its slot is already null, so it is only
    // popped.
    if (i + 1 < m_Objects.size()) {
        m_Objects[i] = std::move(m_Objects.back());
        m_Objects[i]->m_SceneIndex = i;
    }
    m_Objects.pop_back();
    return out;
}

void Scene::InsertRoot(Transform* t, size_t index) {
    // An index past the end appends.
    index = std::min(index, m_Roots.size());
    m_Roots.insert(m_Roots.begin() + static_cast<ptrdiff_t>(index), t);
}

void Scene::RemoveRoot(Transform* t) {
    std::erase(m_Roots, t);
}

int Scene::RootIndex(const Transform* t) const {
    auto it = std::find(m_Roots.begin(), m_Roots.end(), t);
    return it == m_Roots.end() ? -1 : static_cast<int>(it - m_Roots.begin());
}

}  // namespace engine
