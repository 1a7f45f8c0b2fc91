#pragma once
// Colliders: the shapes of the physics world (PhysicsWorld.h has the rules of the simulation).
//
// - A collider belongs to the nearest Rigidbody on its object or an ancestor; all the colliders
//   of one body form one compound shape, moved as one. A collider with no Rigidbody above it is
//   static; the static colliders of one object form one static compound.
// - When the owning Rigidbody is disabled, its colliders leave the simulation with it.
// - Sizes are in the object's local units: the collider follows the world scale of its object
//   (box: per axis; sphere: the largest axis; capsule and cylinder: the radius by the larger of
//   the two cross axes, the height by the axis). `center` is a local point of the object.
// - A trigger (`isTrigger`) reports overlaps through OnTriggerBegin/Stay/End and never pushes or
//   is pushed; a body's triggers move with the body.
// - Changing a field or the scale takes effect at the next step (or query).

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

class Rigidbody;
namespace physics_detail {
class Bodies;
class Contacts;
struct Entry;
struct Part;
}  // namespace physics_detail

/// The resolved geometry of a collider, in world units.
struct ColliderShape {
    enum class Kind { Box, Sphere, Capsule, Cylinder };
    Kind kind = Kind::Box;
    Vec3 halfExtents{0.5f, 0.5f, 0.5f};  // box
    float radius = 0.5f;                 // sphere, capsule, cylinder
    float height = 1.0f;                 // capsule (caps included) and cylinder: full length
    int axis = 1;                        // capsule and cylinder: 0 x, 1 y, 2 z
    friend bool operator==(const ColliderShape&, const ColliderShape&) = default;
};

class Collider : public Component {
public:
    static constexpr std::string_view kTypeName = "Collider";

    bool IsTrigger() const { return m_IsTrigger; }
    void SetIsTrigger(bool trigger) {
        m_IsTrigger = trigger;
        Changed();
    }
    Vec3 Center() const { return m_Center; }
    void SetCenter(Vec3 center) {
        m_Center = center;
        Changed();
    }
    /// Rises with every setter and every visit of the fields (which may write them), so that the
    /// physics describes the collider again only after one.
    uint64_t Revision() const { return m_Revision; }

    /// The Rigidbody this collider belongs to (nearest on its object or an ancestor), or nullptr
    /// for a static collider.
    Rigidbody* AttachedRigidbody() const;

    /// The geometry for an object of world scale `scale`.
    virtual ColliderShape Shape(Vec3 scale) const = 0;

    void Visit(FieldVisitor& v) override;
    void OnEnabled() override;
    void OnDisabled() override;

protected:
    /// A field changed: the physics builds the collider again at the next step.
    void Changed();

private:
    friend class physics_detail::Bodies;
    friend class physics_detail::Contacts;

    bool m_IsTrigger = false;
    Vec3 m_Center{0, 0, 0};
    uint64_t m_Revision = 0;
    // Where the physics world holds the collider, while it does: the entry it belongs to, and
    // the part and child index it was built into.
    physics_detail::Entry* m_Entry = nullptr;
    physics_detail::Part* m_Part = nullptr;
    size_t m_Child = 0;
};

class BoxCollider final : public Collider {
    DW_COMPONENT(BoxCollider, "BoxCollider")

public:
    void SetSize(Vec3 size) {
        m_Size = size;
        Changed();
    }
    ColliderShape Shape(Vec3 scale) const override;
    void Visit(FieldVisitor& v) override;

private:
    Vec3 m_Size{1, 1, 1};
};

class SphereCollider final : public Collider {
    DW_COMPONENT(SphereCollider, "SphereCollider")

public:
    void SetRadius(float radius) {
        m_Radius = radius;
        Changed();
    }
    ColliderShape Shape(Vec3 scale) const override;
    void Visit(FieldVisitor& v) override;

private:
    float m_Radius = 0.5f;
};

/// A round shape along `direction` (0 x, 1 y, 2 z), `height` long: the base of the capsule and
/// the cylinder, which differ only in their ends.
class AxialCollider : public Collider {
public:
    void SetRadius(float radius) {
        m_Radius = radius;
        Changed();
    }
    void SetHeight(float height) {
        m_Height = height;
        Changed();
    }
    void SetDirection(int axis) {
        m_Direction = axis;
        Changed();
    }
    void Visit(FieldVisitor& v) override;

protected:
    ColliderShape AxialShape(ColliderShape::Kind kind, Vec3 scale) const;

private:
    float m_Radius = 0.5f;
    float m_Height = 2.0f;
    int m_Direction = 1;
};

/// A capsule; `height` counts the caps, and a height below the diameter gives a sphere.
class CapsuleCollider final : public AxialCollider {
    DW_COMPONENT(CapsuleCollider, "CapsuleCollider")

public:
    ColliderShape Shape(Vec3 scale) const override {
        return AxialShape(ColliderShape::Kind::Capsule, scale);
    }
};

/// A cylinder with flat ends.
class CylinderCollider final : public AxialCollider {
    DW_COMPONENT(CylinderCollider, "CylinderCollider")

public:
    ColliderShape Shape(Vec3 scale) const override {
        return AxialShape(ColliderShape::Kind::Cylinder, scale);
    }
};

}  // namespace engine
