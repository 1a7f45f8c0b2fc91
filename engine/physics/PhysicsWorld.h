#pragma once
// PhysicsWorld: the rigid-body simulation of one engine::World (over Bullet, single precision).
//
// Reaching it: `PhysicsOf(world)` returns the world's physics, making it on first use as a service
// owned by the world (destroyed with it, after its scenes); colliders and bodies call it when they
// are enabled, so a scene with physics components needs nothing else. A caller may instead
// construct one itself before any collider exists and own it; there is one per world at a time.
//
// One fixed step (WorldSystem::FixedStep, after the physics-step hooks):
//   1. sync: bodies and colliders that came, went, changed or were re-parented are rebuilt;
//      every node written since the last step moves its body or static collider to match
//   2. drag, then one Bullet step of exactly dt (no sub-steps: the same scene gives the same
//      result, bit for bit)
//   3. dynamic bodies write their pose to their nodes (parents before children)
//   4. contact and trigger reports, to the components of both sides (Contact.h)
// A dynamic body that a step left exactly where it was, at rest and without pull, sleeps: the
// steps skip it until something touches it, its node is written or it is given a velocity. It
// still meets every awake collider in the narrow phase, so the contact that wakes it is reported
// by the rule below in the step it happens, and the body is solved in that step: a scene plays
// the same, bit for bit, as if it had stayed awake. A body spinning down whose velocity no longer
// moves it by a bit (the last step left it where it was, without a contact point, and Bullet's
// integration would leave it there again) sleeps too, coasting: its velocities are carried
// through the step as Bullet's step would carry them.
//
// Which pairs report: every pair of colliders of which at least one belongs to a Rigidbody,
// dynamic or kinematic, against any other collider, static ones included; colliders of one body
// never pair with each other. A pair with a trigger reports as a trigger, otherwise as a contact.
//
// The contact rule: two colliders touch when
// - they were not touching: Bullet's narrow phase holds a point between them with distance
//   <= kTouchDistance (0): they overlap or meet exactly;
// - they were touching: the same, or else their exact distance apart (measured by GJK between
//   the two shapes) is <= kKeepTouchingDistance (0.01 world units). The band keeps a grazing or
//   resting contact from flickering; moving 0.01 apart ends it.
// Both are checked once per step, on the poses the step started from (those the sync gave). A pair
// also stops touching when either collider or body is disabled, destroyed, moved to another body,
// or its object deactivated; that end is reported at the next step. Reports per step: begin on the
// step a pair starts touching, stay on every later step while it touches, end on the first step it
// does not. Pairs go in a fixed order (the order their colliders were enabled in); all begins and
// stays of a step come before its ends. Each report goes to the first collider's side, then the
// other's; on each side to the collider's object and, if the collider belongs to a body on an
// ancestor, to that object too; there to every enabled component in execution order. A hook that
// throws is logged and the reports go on.
//
// Queries sync first, so they see the scene as it is now.
//
// The work of a step follows what moves: colliders, bodies and nodes that nothing writes, and
// bodies at rest, cost it nothing (engine/physics/Bodies.h).

#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"

namespace engine {

class Collider;
class Rigidbody;
class TypeRegistry;
struct PhysicsImpl;

enum class QueryTriggers { Ignore, Collide };

struct RaycastHit {
    Ref<SceneObject> object;  // the collider's object
    Ref<Collider> collider;
    Ref<Rigidbody> body;  // null for a static collider
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 0, 0};  // of the surface hit, facing the ray
    float distance = 0;
};

class PhysicsWorld final : public WorldSystem {
public:
    static constexpr float kTouchDistance = 0.0f;
    static constexpr float kKeepTouchingDistance = 0.01f;

    /// Registers itself with `world` (systems and services) until destroyed.
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// (0, -9.81, 0) by default.
    void SetGravity(Vec3 gravity);

    void FixedStep(float dt) override;

    /// Brings the simulation up to date with the scene now (queries and steps do this anyway).
    void SyncTransforms();

    /// The nearest collider hit by the ray from `origin` along `direction` within `maxDistance`.
    /// A ray that starts inside a collider does not hit that collider.
    std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction,
                                      float maxDistance = std::numeric_limits<float>::infinity(),
                                      QueryTriggers triggers = QueryTriggers::Ignore);
    /// Every collider overlapping the sphere, in the order they were enabled.
    std::vector<Ref<Collider>> OverlapSphere(Vec3 center, float radius,
                                             QueryTriggers triggers = QueryTriggers::Ignore);

    /// Pairs touching after the last step (contacts and triggers).
    size_t TouchingPairCount() const;

    /// Steps look only at what changed: a sync at the colliders and bodies whose nodes or fields
    /// were written, a step at the bodies that move. Exhaustive, every sync looks at every
    /// collider and body and every step at every dynamic body, as if all had changed. The
    /// result is the same, bit for bit, only slower: tests compare the two.
    void SetExhaustive(bool exhaustive);

private:
    friend class Collider;
    friend class Rigidbody;
    void Add(Collider& c);
    void Remove(Collider& c);
    void Add(Rigidbody& b);
    void Remove(Rigidbody& b);
    /// Brings one body up to date (structure, pose) before code uses it.
    void Prepare(Rigidbody& b);

    std::unique_ptr<PhysicsImpl> m_Impl;
};

/// The physics world of `world`, made on first use and owned by the world from then on.
PhysicsWorld& PhysicsOf(World& world);
/// The physics world of `world` if it has one.
PhysicsWorld* FindPhysics(World& world);

/// Rigidbody, BoxCollider, SphereCollider, CapsuleCollider, CylinderCollider.
void RegisterPhysicsTypes(TypeRegistry& types);

}  // namespace engine
