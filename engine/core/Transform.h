#pragma once
// Transform: the node of a scene object. Every object has exactly one, as its first component.
//
// - Local position / rotation / scale are relative to the parent; the world getters compose the
//   chain of parents. Setting a world value writes the local value that gives it.
// - World position, rotation and scale are cached per node and computed again only after the
//   node's or an ancestor's local pose or parent changed; a cached value is the very value the
//   composition gives, bit for bit.
// - Children are ordered; the sibling index of a root object is its index among its scene's roots.
// - Re-parenting keeps the world pose by default (`worldPositionStays`).
// - A node may have one watcher, told of the writes that may move it (SetWatcher), so that a
//   system holding copies of node poses looks again only at nodes that moved.

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

enum class Space { Self, World };

class Transform;

/// Hears the writes that may move a node it watches (Transform::SetWatcher).
class NodeWatcher {
public:
    /// `node`'s local pose or parent was just written, or an ancestor's was. Must not read or
    /// write any node: note the node, and look at it later.
    virtual void NodeMoved(Transform& node) = 0;

protected:
    ~NodeWatcher() = default;
};

class Transform final : public Component {
    DW_COMPONENT(Transform, "Transform")

public:
    Vec3 LocalPosition() const { return m_LocalPosition; }
    void SetLocalPosition(Vec3 p) {
        m_LocalPosition = p;
        Moved();
    }
    Quat LocalRotation() const { return m_LocalRotation; }
    /// Stored as given when already of unit length, so copies and dumps keep every bit.
    void SetLocalRotation(Quat q) {
        float len2 = glm::dot(q, q);
        m_LocalRotation = std::abs(len2 - 1.0f) < 1e-6f ? q : glm::normalize(q);
        Moved();
    }
    Vec3 LocalScale() const { return m_LocalScale; }
    void SetLocalScale(Vec3 s) {
        m_LocalScale = s;
        Moved();
    }
    Vec3 LocalEulerAngles() const { return math::EulerAngles(m_LocalRotation); }
    void SetLocalEulerAngles(Vec3 e) {
        m_LocalRotation = math::Euler(e);
        Moved();
    }

    Vec3 Position() const;
    void SetPosition(Vec3 p);
    Quat Rotation() const;
    void SetRotation(Quat q);
    Vec3 EulerAngles() const { return math::EulerAngles(Rotation()); }
    void SetEulerAngles(Vec3 e) { SetRotation(math::Euler(e)); }
    /// World scale, ignoring rotation-induced skew.
    Vec3 LossyScale() const;

    Vec3 Forward() const { return Rotation() * math::kForward; }
    Vec3 Right() const { return Rotation() * math::kRight; }
    Vec3 Up() const { return Rotation() * math::kUp; }

    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
    Vec3 InverseTransformDirection(Vec3 world) const { return glm::inverse(Rotation()) * world; }

    void Translate(Vec3 delta, Space space = Space::Self);
    void Rotate(Vec3 eulerDegrees, Space space = Space::Self);
    void Rotate(Vec3 axis, float degrees, Space space = Space::Self);
    /// Turns the object about `axis` through `point` by `degrees` (a positive turn about +y is
    /// clockwise seen from above), moving and rotating it.
    void RotateAround(Vec3 point, Vec3 axis, float degrees);
    void LookAt(Vec3 worldTarget, Vec3 worldUp = math::kUp);
    void LookAt(const Transform& target, Vec3 worldUp = math::kUp) {
        LookAt(target.Position(), worldUp);
    }

    /// Rises with every write of the local pose and every re-parenting, so that a reader can tell
    /// that nothing changed since it last looked.
    uint64_t Revision() const { return m_Revision; }

    /// The watcher hears every write of this node's local pose or parent, and every change of an
    /// ancestor's that follows a read of this node's world position, rotation or scale (a read
    /// keeps a cached value here, which such a change must drop). So a watcher that reads one
    /// of them after each call hears every move of the node. One watcher a node; nullptr: none.
    void SetWatcher(NodeWatcher* watcher) { m_Watcher = watcher; }
    NodeWatcher* Watcher() const { return m_Watcher; }

    Transform* Parent() const { return m_Parent; }
    /// Re-parents under `parent` (nullptr: the scene root), appended as the last child.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& Children() const { return m_Children; }
    int ChildCount() const { return static_cast<int>(m_Children.size()); }
    Transform* GetChild(int index) const;
    Transform* Find(std::string_view childName) const;
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    bool IsChildOf(const Transform* ancestor) const;
    Transform* Root();

    void Visit(FieldVisitor& v) override;

private:
    friend class SceneObject;
    friend class World;
    friend class Scene;
    enum : unsigned char { kPosition = 1, kRotation = 2, kScale = 4 };
    /// The local pose or the parent changed: drops the cached world values here and below.
    void Moved();
    /// Marks `value` cached here; the chain up to the root learns that it holds caches below.
    void Cached(unsigned char value) const;

    Vec3 m_LocalPosition{0, 0, 0};
    Quat m_LocalRotation{1, 0, 0, 0};
    Vec3 m_LocalScale{1, 1, 1};
    Transform* m_Parent = nullptr;
    std::vector<Transform*> m_Children;
    // The world values, valid for the bits in m_Cached. m_Holds: this node or one below it may
    // hold a cached value (false means none in the subtree does, so Moved can stop there).
    mutable Vec3 m_WorldPosition{0, 0, 0};
    mutable Quat m_WorldRotation{1, 0, 0, 0};
    mutable Vec3 m_WorldScale{1, 1, 1};
    mutable unsigned char m_Cached = 0;
    mutable bool m_Holds = false;
    uint64_t m_Revision = 0;
    NodeWatcher* m_Watcher = nullptr;
};

}  // namespace engine
