#pragma once
// Entry: one simulated thing as Bullet holds it: a Rigidbody with the colliders that belong to it,
// or the static colliders of one object. Private to engine/physics.
//
// - An entry has up to two Bullet objects (parts): its solid colliders in one compound, its
//   triggers in another; a body's solid part is its btRigidBody. Every Bullet object points back
//   to its part (user pointer), and every part to its entry.
// - A part's children are its colliders in the compound's child order, so a child index that
//   Bullet reports names the collider.
// - Serials count up from 1 over the world's lifetime: the registration of each collider and the
//   making of each entry. They name pairs and order them (Contacts.h).
// - An entry watches the nodes its Bullet objects depend on (its object's, and those from each
//   collider up to it) and its colliders and body point to it, so that a write to any of them
//   queues it for the next sync (Bodies::Queue).

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/physics/Shapes.h"

namespace engine {

class Collider;
class Rigidbody;
class SceneObject;

namespace physics_detail {

class Bodies;
struct Entry;

struct Member {
    uint64_t serial = 0;  // of the collider's registration
    Ref<Collider> collider;
};

/// What a Rigidbody asks of its Bullet body; equal configurations need no rebuild.
struct Config {
    bool kinematic = false;
    float mass = 1;
    bool useGravity = true;
    int constraints = 0;
    bool automaticCenter = true;
    Vec3 center{0, 0, 0};
    friend bool operator==(const Config&, const Config&) = default;
};

/// One Bullet object of an entry: its solid colliders or its triggers.
struct Part {
    Entry* entry = nullptr;
    bool trigger = false;
    btCollisionObject* object = nullptr;
    std::unique_ptr<btCollisionObject> owned;  // all but a body's solid part
    std::unique_ptr<btCompoundShape> compound;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<Member> children;  // by child index
    bool inWorld = false;

    /// The child a contact or hit names by `index`; a part of one child may be named by any
    /// index (Bullet gives -1 for a shape that is not a compound's child). -1 when none.
    int ChildAt(int index) const {
        if (index >= 0 && static_cast<size_t>(index) < children.size()) return index;
        return children.size() == 1 ? 0 : -1;
    }
};

/// A body, or the static colliders of one object.
struct Entry final : NodeWatcher {
    Bodies* bodies = nullptr;  // that holds it
    size_t index = 0;          // in the entries' order
    uint64_t serial = 0;
    uint64_t owner = 0;  // instance id of the Rigidbody, or of the static object
    Ref<Rigidbody> body;
    Ref<SceneObject> object;
    std::vector<Member> members;
    std::vector<ChildDesc> built;
    // What `built` was described from: the revisions of each member and of the nodes between
    // it and the entry's object, and that object's world scale (see Bodies::Update).
    std::vector<uint64_t> seen;
    Vec3 seenScale{0, 0, 0};
    bool seenValid = false;
    Config config;
    // The free position and rotation axes of `config` (1 free, 0 frozen).
    Vec3 freeAxes{1, 1, 1}, freeSpin{1, 1, 1};
    bool isBuilt = false;
    Vec3 center{0, 0, 0};
    std::unique_ptr<btEmptyShape> empty;
    std::unique_ptr<btRigidBody> rigid;
    Part solid, trigger;
    std::vector<Ref<Transform>> watched;
    bool queued = false;  // to be brought up to date at the next sync
    bool inWalk = false;  // a dynamic body stepped one by one (Bodies::Walk)
    int writeRank = 0;    // in the order of writing poses back, parents first
    bool posed = false;
    // The step for which Pose last moved the Bullet objects, and the step whose start follows
    // the last step in which one of the entry's objects had a contact point (Bodies::StepNumber):
    // the entry was reposed for, and touched before, the step of that number.
    uint64_t reposedFor = 0;
    uint64_t touchedBefore = 0;
    btTransform stepStart = btTransform::getIdentity();  // pose at the start of the last step
    // Steps in a row that left a dynamic body exactly where it was, at rest (see Sleep.h).
    int stillSteps = 0;
    // The last step left the body's pose exactly as it was (at rest or not; see Sleep.h).
    bool poseStill = false;
    bool asleep = false;
    bool coasting = false;  // asleep with a velocity too small to move it (see Sleep.h)
    btVector3 coastVelocity{0, 0, 0}, coastSpin{0, 0, 0};
    // The pose and step the coasting check last found the body coasting at, with the velocities
    // above.
    btTransform coastPose = btTransform::getIdentity();
    float coastStep = 0;
    Vec3 lastPosition{0, 0, 0};
    Quat lastRotation{1, 0, 0, 0};

    bool Dynamic() const { return rigid && !config.kinematic; }
    bool Reposed(uint64_t step) const { return reposedFor == step; }
    bool Touched(uint64_t step) const { return touchedBefore == step; }

    /// Queues the entry (Bodies.cpp).
    void NodeMoved(Transform& node) override;
};

}  // namespace physics_detail
}  // namespace engine
