#pragma once
// Contact: what the physics layer (engine/physics) hands to a component's contact and trigger
// hooks (Component::OnContactBegin/Stay/End, OnTriggerBegin/Stay/End).
//
// A contact is seen from the receiving side: `collider` and `body` are on the receiver's side,
// `other...` on the side it touches. The receiver is the object of `collider` and, when the
// collider belongs to a body on an ancestor, that body's object as well.
//
// Refs read null once their target is gone. An end reported because the other side was destroyed
// or disabled still carries `otherTag` as it was at the pair's last report, and has no points.
// engine/physics/PhysicsWorld.h states when two colliders count as touching.

#include <array>
#include <string>
#include <string_view>

#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {

class SceneObject;
class Collider;
class Rigidbody;

struct ContactPoint {
    Vec3 point{0, 0, 0};   // world, midway between the two surfaces
    Vec3 normal{0, 0, 1};  // world, unit, from the other collider towards this one
    float separation = 0;  // distance between the surfaces; negative while they overlap
};

struct Contact {
    static constexpr int kMaxPoints = 4;

    Ref<SceneObject> other;  // the object of the other collider
    std::string otherTag;    // its tag
    Ref<Collider> otherCollider;
    Ref<Rigidbody> otherBody;  // null for a static collider
    Ref<Collider> collider;    // this side's collider
    Ref<Rigidbody> body;       // this side's body, null for a static collider
    bool isTrigger = false;    // at least one of the two colliders is a trigger

    /// Deepest first; none on an end.
    std::array<ContactPoint, kMaxPoints> points{};
    int pointCount = 0;
    /// Velocity of the other side minus this side's, at the deepest point (world units/s).
    Vec3 relativeVelocity{0, 0, 0};
    /// Sum of the normal impulses the solver applied between the two in the step (0 for triggers).
    float impulse = 0;

    /// The deepest point and its normal, or zeros when there is none.
    Vec3 Point() const { return pointCount ? points[0].point : Vec3(0, 0, 0); }
    Vec3 Normal() const { return pointCount ? points[0].normal : Vec3(0, 0, 0); }
    bool CompareOtherTag(std::string_view tag) const { return otherTag == tag; }
};

}  // namespace engine
