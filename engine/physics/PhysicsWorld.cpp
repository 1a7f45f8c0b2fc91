#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <exception>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include "engine/core/Contact.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

using physics_detail::FromBt;
using physics_detail::ToBt;

namespace {

// Bodies pair with everything; static colliders only with bodies, so static pairs never reach
// the narrow phase. Bullet's own defaults would also drop kinematic-static and
// kinematic-kinematic pairs, which must report.
constexpr int kBodyGroup = 1;
constexpr int kStaticGroup = 2;
constexpr int kAllGroups = kBodyGroup | kStaticGroup;

// Shapes thinner than this would make the narrow phase misbehave.
constexpr float kMinSize = 1e-4f;
// Give left along frozen axes, per unit of mass (see Rebuild).
constexpr float kFrozenGive = 1e-3f;
// A ray this long stands in for an unbounded one.
constexpr float kLongRay = 1e6f;

float Volume(const ColliderShape& s) {
    constexpr float pi = math::kPi;
    switch (s.kind) {
        case ColliderShape::Kind::Box:
            return 8 * s.halfExtents.x * s.halfExtents.y * s.halfExtents.z;
        case ColliderShape::Kind::Sphere:
            return 4.0f / 3.0f * pi * s.radius * s.radius * s.radius;
        case ColliderShape::Kind::Capsule: {
            float cyl = std::max(0.0f, s.height - 2 * s.radius);
            return pi * s.radius * s.radius * cyl +
                   4.0f / 3.0f * pi * s.radius * s.radius * s.radius;
        }
        case ColliderShape::Kind::Cylinder:
            return pi * s.radius * s.radius * s.height;
    }
    return 0;
}

// Principal moments of a solid shape of mass m about its own centre, in its own axes.
Vec3 Moments(const ColliderShape& s, float m) {
    auto alongAxis = [&](float axial, float cross) {
        Vec3 out(cross);
        out[s.axis] = axial;
        return out;
    };
    float r2 = s.radius * s.radius;
    switch (s.kind) {
        case ColliderShape::Kind::Box: {
            Vec3 d = s.halfExtents * 2.0f;
            return Vec3(d.y * d.y + d.z * d.z, d.x * d.x + d.z * d.z, d.x * d.x + d.y * d.y) *
                   (m / 12);
        }
        case ColliderShape::Kind::Sphere:
            return Vec3(0.4f * m * r2);
        case ColliderShape::Kind::Cylinder:
            return alongAxis(0.5f * m * r2, m * (3 * r2 + s.height * s.height) / 12);
        case ColliderShape::Kind::Capsule: {
            float h = std::max(0.0f, s.height - 2 * s.radius);
            float vc = h * r2, vh = 2.0f / 3.0f * s.radius * r2;  // cylinder, one cap (over pi)
            float total = vc + 2 * vh;
            float mc = total > 0 ? m * vc / total : 0, mh = total > 0 ? m * vh / total : 0;
            float axial = mc * r2 / 2 + 2 * mh * 0.4f * r2;
            float cross = mc * (h * h / 12 + r2 / 4) +
                          2 * mh * (0.4f * r2 + h * h / 4 + 3 * h * s.radius / 8);
            return alongAxis(axial, cross);
        }
    }
    return Vec3(m);
}

std::unique_ptr<btCollisionShape> MakeShape(const ColliderShape& s) {
    float r = std::max(s.radius, kMinSize);
    float h = std::max(s.height, kMinSize);
    switch (s.kind) {
        case ColliderShape::Kind::Box:
            return std::make_unique<btBoxShape>(ToBt(glm::max(s.halfExtents, Vec3(kMinSize))));
        case ColliderShape::Kind::Sphere:
            return std::make_unique<btSphereShape>(r);
        case ColliderShape::Kind::Capsule: {
            float cyl = std::max(0.0f, s.height - 2 * r);
            if (s.axis == 0) return std::make_unique<btCapsuleShapeX>(r, cyl);
            if (s.axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cyl);
            return std::make_unique<btCapsuleShape>(r, cyl);
        }
        case ColliderShape::Kind::Cylinder: {
            if (s.axis == 0) return std::make_unique<btCylinderShapeX>(btVector3(h / 2, r, r));
            if (s.axis == 2) return std::make_unique<btCylinderShapeZ>(btVector3(r, r, h / 2));
            return std::make_unique<btCylinderShape>(btVector3(r, h / 2, r));
        }
    }
    return std::make_unique<btSphereShape>(r);
}

Vec3 Mask(int constraints, int firstBit) {
    auto free = [&](int bit) { return (constraints & (firstBit << bit)) ? 0.0f : 1.0f; };
    return {free(0), free(1), free(2)};
}

int Depth(const SceneObject& o) {
    int d = 0;
    for (const Transform* t = o.GetTransform()->Parent(); t; t = t->Parent())
        ++d;
    return d;
}

/// Bullet's world, with the motion prediction of the step skipping sleeping bodies as the rest of
/// the step does: a sleeping body rests where the last step left it, so its prediction is the
/// pose it has (PhysicsImpl::Settle).
class DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    /// The step under way. A static or kinematic object whose bounds the step's sync brought up
    /// to date carries it as its second user index (PhysicsImpl::Pose).
    int syncTag = 0;

protected:
    /// Bullet's bounds update, less the static and kinematic objects that the sync of this step
    /// updated already: nothing moves them in between, so Bullet would set the very bounds again,
    /// inside the box it keeps (no pair changes) and in the same stage.
    void updateAabbs() override {
        for (int i = 0; i < m_collisionObjects.size(); i++) {
            btCollisionObject* o = m_collisionObjects[i];
            if (!m_forceUpdateAllAabbs && !o->isActive()) continue;
            if (o->isStaticOrKinematicObject() && o->getUserIndex2() == syncTag) continue;
            updateSingleAabb(o);
        }
    }

    void predictUnconstraintMotion(btScalar timeStep) override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); i++) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (body->isStaticOrKinematicObject() || body->getActivationState() == ISLAND_SLEEPING)
                continue;
            body->applyDamping(timeStep);
            body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
        }
    }
};

}  // namespace

// ------------------------------------------------------------------------------------------------

struct PhysicsImpl {
    struct Entry;

    struct Member {
        uint64_t serial = 0;  // of the collider's registration
        Ref<Collider> collider;
    };

    // One collider as the entry's compound holds it, in the entry's frame (before the centre of
    // mass is taken off); equal descriptions need no rebuild.
    struct ChildDesc {
        uint64_t serial = 0;
        bool trigger = false;
        ColliderShape shape;
        Vec3 position{0, 0, 0};
        Quat rotation{1, 0, 0, 0};
        friend bool operator==(const ChildDesc&, const ChildDesc&) = default;
    };

    struct Config {
        bool kinematic = false;
        float mass = 1;
        bool useGravity = true;
        int constraints = 0;
        bool automaticCenter = true;
        Vec3 center{0, 0, 0};
        friend bool operator==(const Config&, const Config&) = default;
    };

    // One Bullet object of an entry: its solid colliders or its triggers.
    struct Part {
        Entry* entry = nullptr;
        bool trigger = false;
        btCollisionObject* object = nullptr;
        std::unique_ptr<btCollisionObject> owned;  // all but a body's solid part
        std::unique_ptr<btCompoundShape> compound;
        std::vector<std::unique_ptr<btCollisionShape>> shapes;
        std::vector<Member> children;  // by child index
        bool inWorld = false;
    };

    // A body, or the static colliders of one object.
    struct Entry {
        uint64_t serial = 0;
        uint64_t owner = 0;  // instance id of the Rigidbody, or of the static object
        Ref<Rigidbody> body;
        Ref<SceneObject> object;
        std::vector<Member> members;
        std::vector<ChildDesc> built;
        // What `built` was described from: the revisions of each member and of the nodes between
        // it and the entry's object, and that object's world scale (see Update).
        std::vector<uint64_t> seen;
        Vec3 seenScale{0, 0, 0};
        bool seenValid = false;
        Config config;
        bool isBuilt = false;
        Vec3 center{0, 0, 0};
        std::unique_ptr<btEmptyShape> empty;
        std::unique_ptr<btRigidBody> rigid;
        Part solid, trigger;
        bool posed = false;
        bool reposed = false;  // Pose moved the Bullet objects since the last step
        btTransform stepStart = btTransform::getIdentity();  // pose at the start of the last step
        // Steps in a row that left a dynamic body exactly where it was, at rest (see Settle).
        int stillSteps = 0;
        // The last step left the body's pose exactly as it was (at rest or not), and none of its
        // objects had a contact point in it (see Coasts).
        bool poseStill = false;
        bool touched = false;
        bool asleep = false;
        bool coasting = false;  // asleep with a velocity too small to move it (see Coasts)
        btVector3 coastVelocity{0, 0, 0}, coastSpin{0, 0, 0};
        // The pose and step Coasts last found the body coasting at, with the velocities above.
        btTransform coastPose = btTransform::getIdentity();
        float coastStep = 0;
        Vec3 lastPosition{0, 0, 0};
        Quat lastRotation{1, 0, 0, 0};
        bool Dynamic() const { return rigid && !config.kinematic; }
    };

    struct SideKey {
        uint64_t collider = 0;
        uint64_t entry = 0;
        auto operator<=>(const SideKey&) const = default;
    };
    struct PairKey {
        SideKey a, b;
        auto operator<=>(const PairKey&) const = default;
    };
    struct Side {
        Ref<Collider> collider;
        Ref<SceneObject> object;
        Ref<SceneObject> bodyObject;
        Ref<Rigidbody> body;
        std::string tag;
    };
    struct PairState {
        Side a, b;
        bool trigger = false;
    };
    enum class Phase { Begin, Stay, End };
    struct Event {
        Phase phase;
        PairKey key;
        PairState pair;
        std::array<ContactPoint, Contact::kMaxPoints> points{};  // normals towards side a
        int pointCount = 0;
        Vec3 velocityA{0, 0, 0}, velocityB{0, 0, 0};
        float impulse = 0;
    };

    struct Registration {
        uint64_t serial;
        uint64_t id;
        Ref<Collider> collider;
    };
    struct BodyRegistration {
        uint64_t id;
        Ref<Rigidbody> body;
    };

    explicit PhysicsImpl(World& w) : world(w) {
        // Bullet's default pools (4,096 manifolds and algorithms) cost megabytes and a
        // millisecond at start; a course needs far fewer, and past the pool Bullet allocates.
        btDefaultCollisionConstructionInfo pools;
        pools.m_defaultMaxPersistentManifoldPoolSize = 256;
        pools.m_defaultMaxCollisionAlgorithmPoolSize = 256;
        config = std::make_unique<btDefaultCollisionConfiguration>(pools);
        dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
        // One breaking distance for every pair, whatever the size of the shapes: the contact
        // rule is stated in world units.
        dispatcher->setDispatcherFlags(
            dispatcher->getDispatcherFlags() &
            ~btCollisionDispatcher::CD_USE_RELATIVE_CONTACT_BREAKING_THRESHOLD);
        broadphase = std::make_unique<btDbvtBroadphase>();
        solver = std::make_unique<btSequentialImpulseConstraintSolver>();
        dynamics = std::make_unique<DynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                   config.get());
        dynamics->setGravity(ToBt(gravity));
        // Sleeping bodies keep their bounds (they do not move); everything awake is updated.
        dynamics->setForceUpdateAllAabbs(false);
    }

    ~PhysicsImpl() {
        for (auto& e : entries)
            Release(*e);
        entries.clear();
    }

    World& world;
    Vec3 gravity{0, -9.81f, 0};
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<DynamicsWorld> dynamics;

    std::vector<Registration> colliders;  // in the order they were enabled
    std::vector<BodyRegistration> bodies;
    uint64_t nextSerial = 1;
    bool dirty = true;
    uint64_t seenStructure = 0;
    std::vector<std::unique_ptr<Entry>> entries;  // in the order they were made
    std::map<PairKey, PairState> pairs;
    std::vector<ChildDesc> described;  // Update's scratch, reused from step to step
    std::vector<uint64_t> stamp;       // the same
    std::vector<std::pair<int, Ref<Component>>> hookOrder;  // CallHooks' scratch
    std::vector<std::pair<int, Entry*>> writeOrder;         // dynamic entries by depth
    bool writeOrderStale = true;
    // Dynamic bodies with frozen position axes: where the step started and which axes are free.
    struct Frozen {
        Entry* e;
        btVector3 origin;
        Vec3 mask;
    };
    std::vector<Frozen> frozen;  // Step's scratch

    // Registration ---------------------------------------------------------------------------

    void Add(Collider& c) {
        uint64_t id = c.InstanceId();
        for (auto& r : colliders)
            if (r.id == id) return;
        colliders.push_back({nextSerial++, id, Ref<Collider>(&c)});
        dirty = true;
    }
    void Remove(Collider& c) {
        uint64_t id = c.InstanceId();
        std::erase_if(colliders, [id](const Registration& r) { return r.id == id; });
        dirty = true;
    }
    void Add(Rigidbody& b) {
        uint64_t id = b.InstanceId();
        for (auto& r : bodies)
            if (r.id == id) return;
        bodies.push_back({id, Ref<Rigidbody>(&b)});
        dirty = true;
    }
    void Remove(Rigidbody& b) {
        uint64_t id = b.InstanceId();
        std::erase_if(bodies, [id](const BodyRegistration& r) { return r.id == id; });
        dirty = true;
    }

    // Structure --------------------------------------------------------------------------------

    static Rigidbody* OwnerOf(const Collider& c) {
        for (Transform* t = c.GetTransform(); t; t = t->Parent())
            if (auto* body = t->GetSceneObject()->GetComponent<Rigidbody>()) return body;
        return nullptr;
    }

    /// Matches the entries to the registered bodies and colliders.
    void Regroup() {
        dirty = false;
        writeOrderStale = true;
        seenStructure = world.StructureVersion();
        std::erase_if(colliders, [](const Registration& r) {
            return !r.collider || !r.collider->IsActiveAndEnabled();
        });
        std::erase_if(bodies, [](const BodyRegistration& r) {
            return !r.body || !r.body->IsActiveAndEnabled();
        });

        struct Want {
            uint64_t owner;
            Rigidbody* body;
            SceneObject* object;
            std::vector<Member> members;
            bool taken = false;
        };
        std::vector<Want> wants;
        std::unordered_map<uint64_t, size_t> index;
        wants.reserve(bodies.size() + colliders.size());
        index.reserve(bodies.size() + colliders.size());
        for (auto& r : bodies) {
            index.emplace(r.id, wants.size());
            wants.push_back({r.id, r.body.Get(), r.body->GetSceneObject(), {}});
        }
        for (auto& r : colliders) {
            Collider* c = r.collider.Get();
            Rigidbody* owner = OwnerOf(*c);
            size_t at;
            if (owner) {
                auto it = index.find(owner->InstanceId());
                if (it == index.end()) continue;  // its body is out of the simulation
                at = it->second;
            } else {
                SceneObject* o = c->GetSceneObject();
                auto [it, added] = index.emplace(o->InstanceId(), wants.size());
                if (added) wants.push_back({o->InstanceId(), nullptr, o, {}});
                at = it->second;
            }
            wants[at].members.push_back({r.serial, r.collider});
        }

        std::vector<std::unique_ptr<Entry>> kept;
        kept.reserve(wants.size());
        for (auto& e : entries) {
            auto it = index.find(e->owner);
            if (it == index.end() || !e->object) {
                Release(*e);
                continue;
            }
            wants[it->second].taken = true;
            e->members = std::move(wants[it->second].members);
            e->seenValid = false;  // other members may hold the same revisions
            kept.push_back(std::move(e));
        }
        for (auto& w : wants) {
            if (w.taken) continue;
            auto e = std::make_unique<Entry>();
            e->serial = nextSerial++;
            e->owner = w.owner;
            e->object = Ref<SceneObject>(w.object);
            e->members = std::move(w.members);
            e->solid.entry = e.get();
            e->trigger.entry = e.get();
            e->trigger.trigger = true;
            if (w.body) {
                e->body = Ref<Rigidbody>(w.body);
                e->empty = std::make_unique<btEmptyShape>();
                btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, e->empty.get(),
                                                              btVector3(1, 1, 1));
                e->rigid = std::make_unique<btRigidBody>(info);
                e->rigid->setUserPointer(&e->solid);
                e->solid.object = e->rigid.get();
                w.body->m_Body = e->rigid.get();
            }
            kept.push_back(std::move(e));
        }
        entries = std::move(kept);
    }

    void RemovePart(Part& p) {
        if (!p.inWorld) return;
        if (auto* rigid = btRigidBody::upcast(p.object))
            dynamics->removeRigidBody(rigid);
        else
            dynamics->removeCollisionObject(p.object);
        p.inWorld = false;
    }

    /// Takes the entry out of Bullet; a body keeps its velocities for when it comes back.
    void Release(Entry& e) {
        RemovePart(e.solid);
        RemovePart(e.trigger);
        if (Rigidbody* rb = e.body.Get(); rb && e.rigid) {
            rb->m_Velocity = FromBt(e.rigid->getLinearVelocity());
            rb->m_AngularVelocity = FromBt(e.rigid->getAngularVelocity());
            rb->m_Body = nullptr;
        }
    }

    void Describe(const Entry& e, std::vector<ChildDesc>& out) const {
        out.clear();
        const SceneObject* root = e.object.Get();
        Vec3 rootScale = root->GetTransform()->LossyScale();
        for (const Member& m : e.members) {
            const Collider* c = m.collider.Get();
            if (!c) continue;
            ChildDesc d;
            d.serial = m.serial;
            d.trigger = c->IsTrigger();
            Transform* t = c->GetTransform();
            d.shape = c->Shape(t->LossyScale());
            // Up the local chain to the entry's object, so the result does not depend on where
            // the body is.
            Vec3 p = c->Center();
            Quat q(1, 0, 0, 0);
            const Transform* x = t;
            for (; x && x->GetSceneObject() != root; x = x->Parent()) {
                p = x->LocalRotation() * (x->LocalScale() * p) + x->LocalPosition();
                q = x->LocalRotation() * q;
            }
            if (!x) continue;  // moved out from under the body since the last regroup
            d.position = p * rootScale;
            d.rotation = glm::normalize(q);
            out.push_back(d);
        }
    }

    static Config ConfigOf(const Rigidbody& b) {
        return {b.m_IsKinematic,           b.m_Mass,        b.m_UseGravity, b.m_Constraints,
                b.m_AutomaticCenterOfMass, b.m_CenterOfMass};
    }

    void BuildPart(Part& p, const std::vector<ChildDesc>& children,
                   const std::vector<Member>& members, Vec3 center) {
        p.compound.reset();
        p.shapes.clear();
        p.children.clear();
        for (const ChildDesc& d : children) {
            if (d.trigger != p.trigger) continue;
            if (!p.compound) p.compound = std::make_unique<btCompoundShape>();
            auto shape = MakeShape(d.shape);
            p.compound->addChildShape(btTransform(ToBt(d.rotation), ToBt(d.position - center)),
                                      shape.get());
            p.shapes.push_back(std::move(shape));
            for (const Member& m : members)
                if (m.serial == d.serial) p.children.push_back(m);
        }
    }

    void AddPart(Part& p, int group, int mask, int flags) {
        if (!p.compound) {
            p.owned.reset();
            p.object = nullptr;
            return;
        }
        if (!p.owned) p.owned = std::make_unique<btCollisionObject>();
        p.object = p.owned.get();
        p.object->setCollisionShape(p.compound.get());
        p.object->setCollisionFlags(flags);
        p.object->setUserPointer(&p);
        dynamics->addCollisionObject(p.object, group, mask);
        p.object->forceActivationState(DISABLE_DEACTIVATION);
        p.inWorld = true;
    }

    Vec3 Inertia(const std::vector<ChildDesc>& children, float mass, Vec3 center) const {
        float total = 0;
        int solid = 0;
        for (const ChildDesc& d : children)
            if (!d.trigger) {
                total += Volume(d.shape);
                ++solid;
            }
        if (solid == 0) return Vec3(mass / 6);  // a unit cube
        glm::mat3 tensor(0.0f);
        for (const ChildDesc& d : children) {
            if (d.trigger) continue;
            float m = total > 0 ? mass * Volume(d.shape) / total : mass / static_cast<float>(solid);
            glm::mat3 r = glm::mat3_cast(d.rotation);
            Vec3 moments = Moments(d.shape, m);
            glm::mat3 local = r *
                              glm::mat3(glm::vec3(moments.x, 0, 0), glm::vec3(0, moments.y, 0),
                                        glm::vec3(0, 0, moments.z)) *
                              glm::transpose(r);
            Vec3 o = d.position - center;
            local += m * (glm::dot(o, o) * glm::mat3(1.0f) - glm::outerProduct(o, o));
            tensor += local;
        }
        return glm::max(Vec3(tensor[0][0], tensor[1][1], tensor[2][2]), Vec3(1e-9f));
    }

    void Rebuild(Entry& e, std::vector<ChildDesc> children, const Config& cfg) {
        bool first = !e.isBuilt;
        writeOrderStale = true;  // the body may have turned kinematic or dynamic
        RemovePart(e.solid);
        RemovePart(e.trigger);

        Vec3 center(0, 0, 0);
        if (e.rigid) {
            if (cfg.automaticCenter) {
                float total = 0;
                Vec3 sum(0, 0, 0);
                for (const ChildDesc& d : children)
                    if (!d.trigger) {
                        float v = std::max(Volume(d.shape), 1e-12f);
                        sum += d.position * v;
                        total += v;
                    }
                if (total > 0) center = sum / total;
            } else {
                center = cfg.center;
            }
            e.body->m_ResolvedCenterOfMass = center;
        }
        e.center = center;

        BuildPart(e.solid, children, e.members, center);
        BuildPart(e.trigger, children, e.members, center);

        if (e.rigid && e.trigger.owned) {
            // Bullet keeps these as raw pointers; the trigger object may be replaced or freed.
            e.rigid->setIgnoreCollisionCheck(e.trigger.owned.get(), false);
            e.trigger.owned->setIgnoreCollisionCheck(e.rigid.get(), false);
        }
        if (e.rigid) {
            btRigidBody& b = *e.rigid;
            btVector3 v = first ? ToBt(e.body->m_Velocity) : b.getLinearVelocity();
            btVector3 w = first ? ToBt(e.body->m_AngularVelocity) : b.getAngularVelocity();
            b.setCollisionShape(e.solid.compound
                                    ? static_cast<btCollisionShape*>(e.solid.compound.get())
                                    : e.empty.get());
            int flags = b.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT |
                                                  btCollisionObject::CF_KINEMATIC_OBJECT);
            if (cfg.kinematic) {
                b.setMassProps(0, btVector3(0, 0, 0));
                flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
            } else {
                float mass = std::max(cfg.mass, 1e-6f);
                b.setMassProps(mass, ToBt(Inertia(children, mass, center)));
            }
            // setMassProps marks a massless body static; a kinematic one must not be.
            b.setCollisionFlags(flags);
            b.updateInertiaTensor();
            // Bullet's solver drops every contact whose bodies both have no linear give, so a body
            // with a frozen position would never feel a kinematic or static collider. A frozen
            // axis therefore keeps a sliver of give (the body weighs a thousand times its mass
            // along it), and each step puts the frozen coordinates back exactly.
            Vec3 free = Mask(cfg.constraints, RigidbodyConstraints::FreezePositionX);
            float sliver = std::min(1.0f, kFrozenGive * std::max(cfg.mass, 1e-6f));
            b.setLinearFactor(ToBt(glm::mix(Vec3(sliver), Vec3(1), free)));
            b.setAngularFactor(ToBt(Mask(cfg.constraints, RigidbodyConstraints::FreezeRotationX)));
            b.setFlags(BT_DISABLE_WORLD_GRAVITY);  // no gyroscopic term: frozen axes stay frozen
            b.setGravity(cfg.useGravity ? ToBt(gravity) : btVector3(0, 0, 0));
            b.setDamping(0, 0);
            b.setLinearVelocity(v * ToBt(free));
            b.setAngularVelocity(w * b.getAngularFactor());
            dynamics->addRigidBody(&b, kBodyGroup, e.solid.compound ? kAllGroups : 0);
            b.forceActivationState(DISABLE_DEACTIVATION);
            e.solid.inWorld = true;
            AddPart(
                e.trigger, kBodyGroup, kAllGroups,
                btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            if (e.trigger.object) {
                b.setIgnoreCollisionCheck(e.trigger.object, true);
                e.trigger.object->setIgnoreCollisionCheck(&b, true);
            }
        } else {
            AddPart(e.solid, kStaticGroup, kBodyGroup, btCollisionObject::CF_STATIC_OBJECT);
            AddPart(
                e.trigger, kStaticGroup, kBodyGroup,
                btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        }
        e.built = std::move(children);
        e.config = cfg;
        e.isBuilt = true;
        e.posed = false;
        e.stillSteps = 0;
        e.poseStill = false;
    }

    /// Moves the entry's Bullet objects to its node when the node was written since.
    void Pose(Entry& e) {
        SceneObject* o = e.object.Get();
        Transform* t = o->GetTransform();
        bool sweep = false;
        if (Rigidbody* rb = e.body.Get(); rb && (rb->m_HasMovePosition || rb->m_HasMoveRotation)) {
            if (rb->m_HasMovePosition) t->SetPosition(rb->m_MovePosition);
            if (rb->m_HasMoveRotation) t->SetRotation(rb->m_MoveRotation);
            rb->m_HasMovePosition = rb->m_HasMoveRotation = false;
            sweep = e.config.kinematic;
        }
        Vec3 position = t->Position();
        Quat rotation = t->Rotation();
        if (e.posed && !sweep && position == e.lastPosition && rotation == e.lastRotation) return;
        btTransform pose(ToBt(rotation), ToBt(position + rotation * e.center));
        if (e.rigid) {
            // A kinematic body keeps its previous pose as the start of the step when it sweeps,
            // which gives it the velocity of the move; otherwise it jumps.
            e.rigid->setCenterOfMassTransform(pose);
            if (!sweep) e.rigid->setInterpolationWorldTransform(pose);
        } else if (e.solid.object) {
            e.solid.object->setWorldTransform(pose);
        }
        if (e.trigger.object) e.trigger.object->setWorldTransform(pose);
        for (Part* p : {&e.solid, &e.trigger})
            if (p->inWorld) {
                dynamics->updateSingleAabb(p->object);
                p->object->setUserIndex2(dynamics->syncTag);
            }
        e.lastPosition = position;
        e.lastRotation = rotation;
        e.posed = true;
        e.reposed = true;
        e.stillSteps = 0;
    }

    /// Calls `f` with each revision that the description of `e` depends on, in member order, while
    /// it returns true; false when it stopped.
    template <class F>
    static bool ForEachRevision(const Entry& e, F&& f) {
        constexpr uint64_t kNone = ~uint64_t{0};
        const SceneObject* root = e.object.Get();
        for (const Member& m : e.members) {
            const Collider* c = m.collider.Get();
            if (!c) {
                if (!f(kNone)) return false;
                continue;
            }
            if (!f(c->Revision())) return false;
            const Transform* x = c->GetTransform();
            for (; x && x->GetSceneObject() != root; x = x->Parent())
                if (!f(x->Revision())) return false;
            if (!x && !f(kNone)) return false;
        }
        return true;
    }

    /// The revisions the description of `e` depends on.
    static void Stamp(const Entry& e, std::vector<uint64_t>& out) {
        out.clear();
        ForEachRevision(e, [&](uint64_t revision) {
            out.push_back(revision);
            return true;
        });
    }

    /// Stamp would give what `e.seen` holds (checked in place: most steps nothing changed).
    static bool StampUnchanged(const Entry& e) {
        const uint64_t* seen = e.seen.data();
        const uint64_t* end = seen + e.seen.size();
        return ForEachRevision(
                   e, [&](uint64_t revision) { return seen != end && *seen++ == revision; }) &&
               seen == end;
    }

    void Update(Entry& e) {
        if (!e.object || (e.rigid && !e.body)) return;
        Config cfg = e.rigid ? ConfigOf(*e.body) : Config{};
        // Describing the colliders again gives what was built unless a collider, a node between
        // one and the entry's object, or that object's world scale changed since.
        const bool same = e.isBuilt && e.seenValid && StampUnchanged(e);
        if (!same) Stamp(e, stamp);
        const Vec3 scale = e.object->GetTransform()->LossyScale();
        if (!same || scale != e.seenScale) {
            Describe(e, described);
            if (!e.isBuilt || described != e.built || cfg != e.config)
                Rebuild(e, std::move(described), cfg);
            if (!same) e.seen.swap(stamp);
            e.seenScale = scale;
            e.seenValid = true;
        } else if (cfg != e.config) {
            Rebuild(e, e.built, cfg);
        }
        Pose(e);
    }

    void SyncAll() {
        // Regroup only when registrations or the scene's structure (a re-parenting) changed.
        if (dirty || world.StructureVersion() != seenStructure) Regroup();
        for (auto& e : entries)
            Update(*e);
    }

    void Prepare(Rigidbody& b) {
        if (dirty) Regroup();
        for (auto& e : entries)
            if (e->rigid && e->body.Get() == &b) {
                Update(*e);
                return;
            }
    }

    // Stepping ---------------------------------------------------------------------------------

    void Step(float dt) {
        dynamics->syncTag =
            dynamics->syncTag == std::numeric_limits<int>::max() ? 0 : dynamics->syncTag + 1;
        SyncAll();
        frozen.clear();
        for (auto& e : entries) {
            if (!e->Dynamic()) continue;
            Rigidbody* rb = e->body.Get();
            btRigidBody& b = *e->rigid;
            Vec3 linear = rb->AxisMask(), angular = rb->SpinMask();
            Vec3 v = (FromBt(b.getLinearVelocity()) + rb->m_PendingAcceleration * dt * linear) /
                     (1 + rb->m_Drag * dt);
            Vec3 w =
                (FromBt(b.getAngularVelocity()) + rb->m_PendingAngularAcceleration * dt * angular) /
                (1 + rb->m_AngularDrag * dt);
            b.setLinearVelocity(ToBt(v));
            b.setAngularVelocity(ToBt(w));
            if (linear != Vec3(1, 1, 1))
                frozen.push_back({e.get(), b.getWorldTransform().getOrigin(), linear});
        }
        for (auto& e : entries) {
            if (Rigidbody* rb = e->body.Get()) {
                rb->m_PendingAcceleration = Vec3(0, 0, 0);
                rb->m_PendingAngularAcceleration = Vec3(0, 0, 0);
            }
            if (e->rigid)
                e->stepStart = e->rigid->getWorldTransform();
            else if (e->solid.object)
                e->stepStart = e->solid.object->getWorldTransform();
            else if (e->trigger.object)
                e->stepStart = e->trigger.object->getWorldTransform();
        }

        Settle(dt);
        dynamics->stepSimulation(dt, 0, dt);
        // A coasting body that nothing woke gets what Bullet's integration gives a body that it
        // leaves where it is.
        for (auto& e : entries)
            if (e->coasting && e->rigid->getActivationState() == ISLAND_SLEEPING) {
                // Bullet zeroes the velocities of the bodies it leaves asleep.
                btRigidBody& b = *e->rigid;
                b.setLinearVelocity(e->coastVelocity);
                b.setAngularVelocity(e->coastSpin);
                b.setInterpolationWorldTransform(b.getWorldTransform());
                b.setInterpolationLinearVelocity(e->coastVelocity);
                b.setInterpolationAngularVelocity(e->coastSpin);
            }

        for (const Frozen& f : frozen) {
            if (Unmoved(*f.e, f.mask)) continue;
            btTransform pose = f.e->rigid->getWorldTransform();
            btVector3 o = pose.getOrigin();
            for (int i = 0; i < 3; ++i)
                if (f.mask[i] == 0) o[i] = f.origin[i];
            pose.setOrigin(o);
            f.e->rigid->setCenterOfMassTransform(pose);
            f.e->rigid->setLinearVelocity(f.e->rigid->getLinearVelocity() * ToBt(f.mask));
        }
        for (auto& e : entries)
            if (e->Dynamic()) {
                e->poseStill = SameBits(e->rigid->getWorldTransform(), e->stepStart);
                e->stillSteps = e->poseStill && AtRest(*e) ? e->stillSteps + 1 : 0;
            }
        WriteBack();
        for (auto& e : entries)
            e->reposed = false;
        Report(Gather());
    }

    static bool SameBits(const btTransform& a, const btTransform& b) {
        return std::memcmp(&a, &b, sizeof(btTransform)) == 0;
    }
    static bool SameBits(const btVector3& a, const btVector3& b) {
        return std::memcmp(a.m_floats, b.m_floats, 3 * sizeof(btScalar)) == 0;
    }

    /// Putting back the frozen coordinates would change nothing: the body slept where the step
    /// started, and its interpolation and velocities already read as that would write them.
    static bool Unmoved(const Entry& e, Vec3 mask) {
        const btRigidBody& b = *e.rigid;
        const btTransform& pose = b.getWorldTransform();
        return b.getActivationState() == ISLAND_SLEEPING && SameBits(pose, e.stepStart) &&
               SameBits(pose, b.getInterpolationWorldTransform()) &&
               SameBits(b.getLinearVelocity(), b.getInterpolationLinearVelocity()) &&
               SameBits(b.getAngularVelocity(), b.getInterpolationAngularVelocity()) &&
               SameBits(b.getLinearVelocity() * ToBt(mask), b.getLinearVelocity());
    }

    bool AtRest(const Entry& e) const {
        const btRigidBody& b = *e.rigid;
        const btVector3 zero(0, 0, 0);
        return b.getLinearVelocity() == zero && b.getAngularVelocity() == zero && Unpulled(e);
    }

    /// No force, torque or gravity acts on the body.
    static bool Unpulled(const Entry& e) {
        const btRigidBody& b = *e.rigid;
        const btVector3 zero(0, 0, 0);
        return b.getTotalForce() == zero && b.getTotalTorque() == zero &&
               (!e.config.useGravity || b.getLinearFactor() * b.getGravity() == zero);
    }

    /// Coasting: a body spinning down under its drag keeps a velocity long after the velocity is
    /// too small to move it by a bit. When the last step left it exactly where it was without a
    /// contact point, nothing moved it since and nothing pulls it, Bullet's step would do no more
    /// than integrate its velocity: its solver adds zero impulses (which turns a -0 velocity
    /// component into +0, done here) and its integration, asked here with Bullet's own call,
    /// gives the pose it has. Such a body sleeps through the step with those velocities, as if it
    /// had been stepped; a contact in the step wakes it and Bullet steps it after all.
    bool Coasts(Entry& e, float dt) {
        if (!e.poseStill || e.touched || e.reposed || !Unpulled(e)) return false;
        btRigidBody& b = *e.rigid;
        const btVector3 v = b.getLinearVelocity(), w = b.getAngularVelocity();
        // The integration depends on nothing but the pose, the velocities and the step: the same
        // bits as when it last left the body where it was give the same answer.
        if (e.coasting && dt == e.coastStep && SameBits(b.getWorldTransform(), e.coastPose) &&
            SameBits(v, e.coastVelocity) && SameBits(w, e.coastSpin))
            return true;
        const btVector3 zero(0, 0, 0);
        b.setLinearVelocity(v + zero);
        b.setAngularVelocity(w + zero);
        btTransform predicted;
        b.predictIntegratedTransform(dt, predicted);
        if (SameBits(predicted, b.getWorldTransform())) {
            e.coastVelocity = b.getLinearVelocity();
            e.coastSpin = b.getAngularVelocity();
            e.coastPose = b.getWorldTransform();
            e.coastStep = dt;
            return true;
        }
        b.setLinearVelocity(v);
        b.setAngularVelocity(w);
        return false;
    }

    /// Sleeping: a dynamic body that the last step left exactly where it was, without velocity
    /// or pull, and that nothing moved since, would be left there again by this step: Bullet
    /// skips it (no integration, no solver, no bounds update) until a contact wakes it. Bullet
    /// still runs the narrow phase of a sleeping body against every awake one, so the contact
    /// that wakes it is found and reported as ever, and a body woken in a step is solved in that
    /// step. Bodies never fall asleep by Bullet's own timers, which would zero slow velocities.
    void Settle(float dt) {
        for (auto& e : entries) {
            if (!e->Dynamic()) continue;
            bool sleep = e->stillSteps > 0 && !e->reposed && AtRest(*e);
            e->coasting = !sleep && Coasts(*e, dt);
            sleep = sleep || e->coasting;
            if (sleep == e->asleep &&
                e->rigid->getActivationState() == (sleep ? ISLAND_SLEEPING : DISABLE_DEACTIVATION))
                continue;
            e->asleep = sleep;
            e->rigid->forceActivationState(sleep ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
        }
    }

    void WriteBack() {
        // Parents before children: the order changes only with the entries or the scene's
        // structure, both of which regroup.
        if (writeOrderStale) {
            writeOrder.clear();
            for (auto& e : entries)
                if (e->Dynamic() && e->object) writeOrder.emplace_back(Depth(*e->object), e.get());
            std::stable_sort(writeOrder.begin(), writeOrder.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            writeOrderStale = false;
        }
        for (auto& [depth, e] : writeOrder) {
            if (!e->object) continue;
            // A body that slept through the step, and whose node nobody wrote, holds what the
            // last write gave it.
            if (e->asleep && !e->reposed && e->posed &&
                e->rigid->getActivationState() == ISLAND_SLEEPING)
                continue;
            const btTransform& pose = e->rigid->getWorldTransform();
            Quat rotation = FromBt(pose.getRotation());
            Transform* t = e->object->GetTransform();
            t->SetRotation(rotation);
            t->SetPosition(FromBt(pose.getOrigin()) - glm::normalize(rotation) * e->center);
            e->lastPosition = t->Position();
            e->lastRotation = t->Rotation();
            if (e->trigger.object) {
                e->trigger.object->setWorldTransform(pose);
                dynamics->updateSingleAabb(e->trigger.object);
            }
        }
    }

    // Contacts ---------------------------------------------------------------------------------

    struct Candidate {
        Part* a = nullptr;
        Part* b = nullptr;
        size_t childA = 0, childB = 0;
        float nearest = 0;
        std::vector<ContactPoint> points;  // normals towards side a
        float impulse = 0;
    };

    static int ChildIndex(const Part& p, int index) {
        if (index >= 0 && static_cast<size_t>(index) < p.children.size()) return index;
        return p.children.size() == 1 ? 0 : -1;
    }

    std::map<PairKey, Candidate> Gather() {
        std::map<PairKey, Candidate> found;
        for (auto& e : entries)
            e->touched = false;
        int n = dispatcher->getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
            auto* p0 = static_cast<Part*>(m->getBody0()->getUserPointer());
            auto* p1 = static_cast<Part*>(m->getBody1()->getUserPointer());
            if (m->getNumContacts() > 0)
                for (Part* p : {p0, p1})
                    if (p) p->entry->touched = true;
            if (!p0 || !p1 || p0->entry == p1->entry) continue;
            if (!p0->entry->rigid && !p1->entry->rigid) continue;
            for (int j = 0; j < m->getNumContacts(); ++j) {
                const btManifoldPoint& pt = m->getContactPoint(j);
                float distance = pt.getDistance();
                if (distance > PhysicsWorld::kKeepTouchingDistance) continue;
                int c0 = ChildIndex(*p0, pt.m_index0), c1 = ChildIndex(*p1, pt.m_index1);
                if (c0 < 0 || c1 < 0) continue;
                SideKey k0{p0->children[c0].serial, p0->entry->serial};
                SideKey k1{p1->children[c1].serial, p1->entry->serial};
                bool flip = k1 < k0;
                PairKey key = flip ? PairKey{k1, k0} : PairKey{k0, k1};
                auto [it, added] = found.try_emplace(key);
                Candidate& c = it->second;
                if (added) {
                    c.a = flip ? p1 : p0;
                    c.b = flip ? p0 : p1;
                    c.childA = static_cast<size_t>(flip ? c1 : c0);
                    c.childB = static_cast<size_t>(flip ? c0 : c1);
                    c.nearest = distance;
                }
                c.nearest = std::min(c.nearest, distance);
                Vec3 normal = FromBt(pt.m_normalWorldOnB);  // from body 1 towards body 0
                Vec3 mid = (FromBt(pt.m_positionWorldOnA) + FromBt(pt.m_positionWorldOnB)) * 0.5f;
                c.points.push_back({mid, flip ? -normal : normal, distance});
                c.impulse += pt.getAppliedImpulse();
            }
        }
        return found;
    }

    struct Located {
        Part* part = nullptr;
        size_t child = 0;
    };

    std::unordered_map<uint64_t, Located> Locate() {
        std::unordered_map<uint64_t, Located> out;
        for (auto& e : entries)
            for (Part* p : {&e->solid, &e->trigger})
                if (p->inWorld)
                    for (size_t i = 0; i < p->children.size(); ++i)
                        out[p->children[i].serial] = {p, i};
        return out;
    }

    /// The distance between two colliders at the start of the last step, with its point (normal
    /// towards `a`); false when either is no longer where the key says.
    bool Measure(const SideKey& ka, const SideKey& kb,
                 const std::unordered_map<uint64_t, Located>& where, ContactPoint& out) const {
        auto ia = where.find(ka.collider), ib = where.find(kb.collider);
        if (ia == where.end() || ib == where.end()) return false;
        const Located& a = ia->second;
        const Located& b = ib->second;
        if (a.part->entry->serial != ka.entry || b.part->entry->serial != kb.entry) return false;
        auto child = [](const Located& l, btTransform& pose) {
            const btCompoundShape& c = *l.part->compound;
            int i = static_cast<int>(l.child);
            pose = l.part->entry->stepStart * c.getChildTransform(i);
            return static_cast<const btConvexShape*>(c.getChildShape(i));
        };
        btGjkPairDetector::ClosestPointInput input;
        const btConvexShape* sa = child(a, input.m_transformA);
        const btConvexShape* sb = child(b, input.m_transformB);
        btVoronoiSimplexSolver simplex;
        btGjkEpaPenetrationDepthSolver depth;
        btGjkPairDetector gjk(sa, sb, &simplex, &depth);
        btPointCollector found;
        gjk.getClosestPoints(input, found, nullptr);
        if (!found.m_hasResult) return false;
        Vec3 normal = FromBt(found.m_normalOnBInWorld);
        out.separation = found.m_distance;
        out.normal = normal;
        out.point = FromBt(found.m_pointInWorld) + normal * (found.m_distance * 0.5f);
        return true;
    }

    static Side SideOf(const Part& p, size_t child) {
        Side s;
        s.collider = p.children[child].collider;
        Collider* c = s.collider.Get();
        s.object = Ref<SceneObject>(c ? c->GetSceneObject() : nullptr);
        if (p.entry->rigid) {
            s.body = p.entry->body;
            s.bodyObject = p.entry->object;
        }
        if (SceneObject* o = s.object.Get()) s.tag = o->Tag();
        return s;
    }

    static Vec3 VelocityAt(const Entry& e, Vec3 point) {
        if (!e.rigid) return Vec3(0, 0, 0);
        btVector3 rel = ToBt(point) - e.rigid->getWorldTransform().getOrigin();
        return FromBt(e.rigid->getVelocityInLocalPoint(rel));
    }

    void Report(std::map<PairKey, Candidate> found) {
        std::vector<Event> events;
        std::map<PairKey, PairState> next;
        auto touching = [&](const PairKey& key, Candidate& c) {
            PairState state{SideOf(*c.a, c.childA), SideOf(*c.b, c.childB),
                            c.a->trigger || c.b->trigger};
            Event r{pairs.contains(key) ? Phase::Stay : Phase::Begin, key, state};
            std::stable_sort(c.points.begin(), c.points.end(),
                             [](const ContactPoint& x, const ContactPoint& y) {
                                 return x.separation < y.separation;
                             });
            r.pointCount = static_cast<int>(std::min<size_t>(c.points.size(), Contact::kMaxPoints));
            std::copy_n(c.points.begin(), r.pointCount, r.points.begin());
            Vec3 at = r.points[0].point;
            r.velocityA = VelocityAt(*c.a->entry, at);
            r.velocityB = VelocityAt(*c.b->entry, at);
            r.impulse = state.trigger ? 0 : c.impulse;
            events.push_back(std::move(r));
            next.emplace(key, std::move(state));
        };
        // Narrow-phase points decide begins, and stays that still overlap.
        for (auto& [key, c] : found)
            if (c.nearest <= PhysicsWorld::kTouchDistance) touching(key, c);
        // A touching pair that no longer overlaps is measured: it may have drifted just apart.
        std::unordered_map<uint64_t, Located> where;
        for (auto& [key, state] : pairs) {
            if (next.contains(key)) continue;
            if (where.empty()) where = Locate();
            ContactPoint p;
            if (!Measure(key.a, key.b, where, p) ||
                p.separation > PhysicsWorld::kKeepTouchingDistance)
                continue;
            Candidate c;
            const Located& a = where.at(key.a.collider);
            const Located& b = where.at(key.b.collider);
            c.a = a.part;
            c.childA = a.child;
            c.b = b.part;
            c.childB = b.child;
            c.nearest = p.separation;
            c.points.push_back(p);
            touching(key, c);
        }
        for (auto& [key, state] : pairs)
            if (!next.contains(key)) events.push_back({Phase::End, key, state});
        pairs = std::move(next);
        // Keep the fixed order of pairs, begins and stays first.
        std::sort(events.begin(), events.end(), [](const Event& x, const Event& y) {
            bool xe = x.phase == Phase::End, ye = y.phase == Phase::End;
            return xe != ye ? ye : x.key < y.key;
        });
        for (const Event& r : events) {
            Deliver(r, r.pair.a, r.pair.b, false);
            Deliver(r, r.pair.b, r.pair.a, true);
        }
    }

    void Deliver(const Event& r, const Side& self, const Side& other, bool flip) {
        Contact c;
        c.other = other.object;
        SceneObject* otherObject = other.object.Get();
        c.otherTag = otherObject ? otherObject->Tag() : other.tag;
        c.otherCollider = other.collider;
        c.otherBody = other.body;
        c.collider = self.collider;
        c.body = self.body;
        c.isTrigger = r.pair.trigger;
        c.pointCount = r.pointCount;
        for (int i = 0; i < r.pointCount; ++i) {
            c.points[i] = r.points[i];
            if (flip) c.points[i].normal = -c.points[i].normal;
        }
        c.relativeVelocity = flip ? r.velocityA - r.velocityB : r.velocityB - r.velocityA;
        c.impulse = r.impulse;
        CallHooks(self.object, r.phase, c);
        if (self.bodyObject != self.object && self.bodyObject)
            CallHooks(self.bodyObject, r.phase, c);
    }

    void CallHooks(const Ref<SceneObject>& target, Phase phase, const Contact& contact) {
        SceneObject* o = target.Get();
        if (!o || !o->ActiveInHierarchy()) return;
        // The list's buffer is kept from call to call (a hook that steps the world again gets a
        // new one).
        std::vector<std::pair<int, Ref<Component>>> components;
        components.swap(hookOrder);
        components.clear();
        struct KeepBuffer {
            std::vector<std::pair<int, Ref<Component>>>& from;
            std::vector<std::pair<int, Ref<Component>>>& to;
            ~KeepBuffer() { to.swap(from); }
        } keep{components, hookOrder};
        for (auto& c : o->Components())
            components.emplace_back(c->ExecutionOrder(), Ref<Component>(c.get()));
        std::stable_sort(components.begin(), components.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        static constexpr const char* kContactHooks[] = {"OnContactBegin", "OnContactStay",
                                                        "OnContactEnd"};
        static constexpr const char* kTriggerHooks[] = {"OnTriggerBegin", "OnTriggerStay",
                                                        "OnTriggerEnd"};
        const char* name =
            (contact.isTrigger ? kTriggerHooks : kContactHooks)[static_cast<int>(phase)];
        for (auto& [order, ref] : components) {
            Component* c = ref.Get();
            if (!c || !c->IsCreated() || !c->IsActiveAndEnabled()) continue;
            try {
                switch (phase) {
                    case Phase::Begin:
                        contact.isTrigger ? c->OnTriggerBegin(contact) : c->OnContactBegin(contact);
                        break;
                    case Phase::Stay:
                        contact.isTrigger ? c->OnTriggerStay(contact) : c->OnContactStay(contact);
                        break;
                    case Phase::End:
                        contact.isTrigger ? c->OnTriggerEnd(contact) : c->OnContactEnd(contact);
                        break;
                }
            } catch (const std::exception& e) {
                world.GetLog().Error(std::string(c->TypeName()) + "." + name + " on '" + c->Name() +
                                     "' threw: " + e.what());
            } catch (...) {
                world.GetLog().Error(std::string(c->TypeName()) + "." + name + " on '" + c->Name() +
                                     "' threw an unknown error");
            }
        }
    }

    // Queries ----------------------------------------------------------------------------------

    static bool Wanted(const btCollisionObject* o, QueryTriggers triggers) {
        auto* p = static_cast<const Part*>(o->getUserPointer());
        return p && !p->children.empty() && (triggers == QueryTriggers::Collide || !p->trigger);
    }
};

// ------------------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(World& world) : m_Impl(std::make_unique<PhysicsImpl>(world)) {
    world.AddSystem(this);
    world.Services().Set<PhysicsWorld>(this);
}

PhysicsWorld::~PhysicsWorld() {
    World& world = m_Impl->world;
    m_Impl.reset();
    world.RemoveSystem(this);
    world.Services().Remove<PhysicsWorld>(this);
}

World& PhysicsWorld::GetWorld() const {
    return m_Impl->world;
}

Vec3 PhysicsWorld::Gravity() const {
    return m_Impl->gravity;
}

void PhysicsWorld::SetGravity(Vec3 gravity) {
    m_Impl->gravity = gravity;
    m_Impl->dynamics->setGravity(ToBt(gravity));
    for (auto& e : m_Impl->entries)
        if (e->Dynamic() && e->config.useGravity) e->rigid->setGravity(ToBt(gravity));
}

void PhysicsWorld::FixedStep(float dt) {
    if (dt > 0) m_Impl->Step(dt);
}

void PhysicsWorld::SyncTransforms() {
    m_Impl->SyncAll();
}

size_t PhysicsWorld::TouchingPairCount() const {
    return m_Impl->pairs.size();
}

std::optional<RaycastHit> PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                                QueryTriggers triggers) {
    float length = glm::length(direction);
    if (!(length > 0) || !(maxDistance > 0)) return std::nullopt;
    SyncTransforms();
    Vec3 dir = direction / length;
    float reach = std::min(maxDistance, kLongRay);

    struct Nearest final : btCollisionWorld::RayResultCallback {
        QueryTriggers triggers = QueryTriggers::Ignore;
        const btCollisionObject* object = nullptr;
        int child = -1;
        btVector3 normal{0, 0, 0};
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return RayResultCallback::needsCollision(proxy) &&
                   PhysicsImpl::Wanted(static_cast<btCollisionObject*>(proxy->m_clientObject),
                                       triggers);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
            if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
            m_closestHitFraction = r.m_hitFraction;
            m_collisionObject = object = r.m_collisionObject;
            child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            normal = normalInWorld ? r.m_hitNormalLocal
                                   : object->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            return r.m_hitFraction;
        }
    } nearest;
    nearest.triggers = triggers;
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * reach);
    m_Impl->dynamics->rayTest(from, to, nearest);
    if (!nearest.object) return std::nullopt;
    auto* part = static_cast<PhysicsImpl::Part*>(nearest.object->getUserPointer());
    int child = PhysicsImpl::ChildIndex(*part, nearest.child);
    if (child < 0) return std::nullopt;
    RaycastHit hit;
    hit.collider = part->children[static_cast<size_t>(child)].collider;
    if (Collider* c = hit.collider.Get()) hit.object = Ref<SceneObject>(c->GetSceneObject());
    if (part->entry->rigid) hit.body = part->entry->body;
    hit.distance = nearest.m_closestHitFraction * reach;
    hit.point = origin + dir * hit.distance;
    hit.normal = glm::normalize(FromBt(nearest.normal));
    return hit;
}

std::vector<Ref<Collider>> PhysicsWorld::OverlapSphere(Vec3 center, float radius,
                                                       QueryTriggers triggers) {
    std::vector<Ref<Collider>> out;
    if (!(radius > 0)) return out;
    SyncTransforms();
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));

    struct Overlaps final : btCollisionWorld::ContactResultCallback {
        QueryTriggers triggers = QueryTriggers::Ignore;
        const btCollisionObject* probe = nullptr;
        std::map<uint64_t, Ref<Collider>> found;  // by registration, so in enabling order
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return ContactResultCallback::needsCollision(proxy) &&
                   PhysicsImpl::Wanted(static_cast<btCollisionObject*>(proxy->m_clientObject),
                                       triggers);
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int,
                                 int index0, const btCollisionObjectWrapper* w1, int,
                                 int index1) override {
            if (cp.getDistance() > 0) return 0;
            bool firstIsProbe = w0->getCollisionObject() == probe;
            const btCollisionObject* o =
                firstIsProbe ? w1->getCollisionObject() : w0->getCollisionObject();
            auto* part = static_cast<PhysicsImpl::Part*>(o->getUserPointer());
            if (!part) return 0;
            int child = PhysicsImpl::ChildIndex(*part, firstIsProbe ? index1 : index0);
            if (child < 0) return 0;
            const auto& m = part->children[static_cast<size_t>(child)];
            found.emplace(m.serial, m.collider);
            return 0;
        }
    } overlaps;
    overlaps.triggers = triggers;
    overlaps.probe = &probe;
    m_Impl->dynamics->contactTest(&probe, overlaps);
    for (auto& [serial, ref] : overlaps.found)
        if (ref) out.push_back(ref);
    return out;
}

void PhysicsWorld::Add(Collider& c) {
    m_Impl->Add(c);
}
void PhysicsWorld::Remove(Collider& c) {
    m_Impl->Remove(c);
}
void PhysicsWorld::Add(Rigidbody& b) {
    m_Impl->Add(b);
}
void PhysicsWorld::Remove(Rigidbody& b) {
    m_Impl->Remove(b);
}
void PhysicsWorld::Prepare(Rigidbody& b) {
    m_Impl->Prepare(b);
}

PhysicsWorld* FindPhysics(World& world) {
    return world.Services().Get<PhysicsWorld>();
}

PhysicsWorld& PhysicsOf(World& world) {
    if (PhysicsWorld* physics = FindPhysics(world)) return *physics;
    // The world's own services go after its scenes, so every collider's teardown still finds it.
    return world.Services().Emplace<PhysicsWorld>(world);
}

void RegisterPhysicsTypes(TypeRegistry& types) {
    types.RegisterComponent<Rigidbody>();
    types.RegisterComponent<BoxCollider>();
    types.RegisterComponent<SphereCollider>();
    types.RegisterComponent<CapsuleCollider>();
    types.RegisterComponent<CylinderCollider>();
}

}  // namespace engine
