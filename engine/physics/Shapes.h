#pragma once
// Shapes: a collider's resolved geometry as Bullet's convex shape, and the mass properties of
// solid shapes. Private to engine/physics.
//
// - Every shape is convex and at least kMinSize across, so that the narrow phase behaves.
// - Mass properties are those of uniform density: a body's mass is shared out among its solid
//   colliders by volume; the centre of mass is their volume-weighted centre; the inertia is the
//   diagonal of their combined tensor about a given centre (products ignored). Triggers weigh
//   nothing.
// - The same descriptions always give the same shapes and numbers, bit for bit.

#include <memory>
#include <vector>

#include "engine/math/Math.h"
#include "engine/physics/Collider.h"

class btCollisionShape;

namespace engine::physics_detail {

/// Shapes thinner than this would make the narrow phase misbehave.
inline constexpr float kMinSize = 1e-4f;

/// One collider as its entry's compound holds it, in the entry's frame (before the centre of
/// mass is taken off); equal descriptions need no rebuild.
struct ChildDesc {
    uint64_t serial = 0;  // of the collider's registration
    bool trigger = false;
    ColliderShape shape;
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    friend bool operator==(const ChildDesc&, const ChildDesc&) = default;
};

float Volume(const ColliderShape& s);
/// Principal moments of a solid shape of mass `m` about its own centre, in its own axes.
Vec3 Moments(const ColliderShape& s, float m);
std::unique_ptr<btCollisionShape> MakeShape(const ColliderShape& s);

/// The volume-weighted centre of the solid children; the origin when there is none.
Vec3 SolidCenter(const std::vector<ChildDesc>& children);
/// The principal moments of the solid children of total `mass` about `center` (a unit cube's
/// when there is no solid child).
Vec3 Inertia(const std::vector<ChildDesc>& children, float mass, Vec3 center);

}  // namespace engine::physics_detail
