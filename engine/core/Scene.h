#pragma once
// Scene: owns its objects and keeps the ordered list of its root objects.
//
// The world has two scenes at a time: the active scene, replaced on every scene load, and the
// kept scene, which holds the root objects marked to survive loads. "The loaded scenes" are both.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class SceneObject;
class Transform;

class Scene {
public:
    explicit Scene(std::string name) : m_Name(std::move(name)) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }
    const std::vector<Transform*>& Roots() const { return m_Roots; }
    size_t ObjectCount() const { return m_Objects.size(); }

    /// Visits every object depth-first in hierarchy order (roots in order, parents before
    /// children). `fn` must not add or remove objects.
    void ForEachObject(const std::function<void(SceneObject&)>& fn) const;

private:
    friend class World;
    friend class SceneObject;
    friend class Transform;

    SceneObject& Adopt(std::unique_ptr<SceneObject> object);
    std::unique_ptr<SceneObject> Release(SceneObject& object);
    void InsertRoot(Transform* t, size_t index);
    void RemoveRoot(Transform* t);
    int RootIndex(const Transform* t) const;

    std::string m_Name;
    std::vector<std::unique_ptr<SceneObject>> m_Objects;
    std::vector<Transform*> m_Roots;
};

}  // namespace engine
