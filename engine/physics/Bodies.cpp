// Bodies: registrations, grouping, posing and the per-step work of bodies (Bodies.h has the
// rules); building an entry's Bullet objects is in BodyBuild.cpp.

#include "engine/physics/Bodies.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Sleep.h"

namespace engine::physics_detail {

namespace {

Rigidbody* OwnerOf(const Collider& c) {
    for (Transform* t = c.GetTransform(); t; t = t->Parent())
        if (auto* body = t->GetSceneObject()->GetComponent<Rigidbody>()) return body;
    return nullptr;
}

int Depth(const SceneObject& o) {
    int d = 0;
    for (const Transform* t = o.GetTransform()->Parent(); t; t = t->Parent())
        ++d;
    return d;
}

}  // namespace

Bodies::Bodies(World& world, DynamicsWorld& dynamics) : m_World(world), m_Dynamics(dynamics) {
    m_Dynamics.setGravity(ToBt(m_Gravity));
}

Bodies::~Bodies() {
    for (auto& e : m_Entries)
        Release(*e);
    m_Entries.clear();
}

// Registration -----------------------------------------------------------------------------------

void Bodies::Add(Collider& c) {
    uint64_t id = c.InstanceId();
    for (auto& r : m_Colliders)
        if (r.id == id) return;
    m_Colliders.push_back({m_NextSerial++, id, Ref<Collider>(&c)});
    m_Dirty = true;
}

void Bodies::Remove(Collider& c) {
    uint64_t id = c.InstanceId();
    std::erase_if(m_Colliders, [id](const Registration& r) { return r.id == id; });
    m_Dirty = true;
}

void Bodies::Add(Rigidbody& b) {
    uint64_t id = b.InstanceId();
    for (auto& r : m_Bodies)
        if (r.id == id) return;
    m_Bodies.push_back({id, Ref<Rigidbody>(&b)});
    m_Dirty = true;
}

void Bodies::Remove(Rigidbody& b) {
    uint64_t id = b.InstanceId();
    std::erase_if(m_Bodies, [id](const BodyRegistration& r) { return r.id == id; });
    m_Dirty = true;
}

void Bodies::SetGravity(Vec3 gravity) {
    m_Gravity = gravity;
    m_Dynamics.setGravity(ToBt(gravity));
    for (auto& e : m_Entries)
        if (e->Dynamic() && e->config.useGravity) e->rigid->setGravity(ToBt(gravity));
}

// Grouping ---------------------------------------------------------------------------------------

void Bodies::Regroup() {
    m_Dirty = false;
    m_WriteOrderStale = true;
    m_SeenStructure = m_World.StructureVersion();
    std::erase_if(m_Colliders, [](const Registration& r) {
        return !r.collider || !r.collider->IsActiveAndEnabled();
    });
    std::erase_if(m_Bodies, [](const BodyRegistration& r) {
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
    wants.reserve(m_Bodies.size() + m_Colliders.size());
    index.reserve(m_Bodies.size() + m_Colliders.size());
    for (auto& r : m_Bodies) {
        index.emplace(r.id, wants.size());
        wants.push_back({r.id, r.body.Get(), r.body->GetSceneObject(), {}});
    }
    for (auto& r : m_Colliders) {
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
    for (auto& e : m_Entries) {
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
        e->serial = m_NextSerial++;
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
    m_Entries = std::move(kept);
}

void Bodies::RemovePart(Part& p) {
    if (!p.inWorld) return;
    if (auto* rigid = btRigidBody::upcast(p.object))
        m_Dynamics.removeRigidBody(rigid);
    else
        m_Dynamics.removeCollisionObject(p.object);
    p.inWorld = false;
}

/// Takes the entry out of Bullet; a body keeps its velocities for when it comes back.
void Bodies::Release(Entry& e) {
    RemovePart(e.solid);
    RemovePart(e.trigger);
    if (Rigidbody* rb = e.body.Get(); rb && e.rigid) {
        rb->m_Velocity = FromBt(e.rigid->getLinearVelocity());
        rb->m_AngularVelocity = FromBt(e.rigid->getAngularVelocity());
        rb->m_Body = nullptr;
    }
}

// Syncing and posing -----------------------------------------------------------------------------

void Bodies::Update(Entry& e) {
    if (!e.object || (e.rigid && !e.body)) return;
    Config cfg = e.rigid ? ConfigOf(*e.body) : Config{};
    // Describing the colliders again gives what was built unless a collider, a node between
    // one and the entry's object, or that object's world scale changed since.
    const bool same = e.isBuilt && e.seenValid && StampUnchanged(e);
    if (!same) Stamp(e, m_Stamp);
    const Vec3 scale = e.object->GetTransform()->LossyScale();
    if (!same || scale != e.seenScale) {
        Describe(e, m_Described);
        if (!e.isBuilt || m_Described != e.built || cfg != e.config)
            Rebuild(e, std::move(m_Described), cfg);
        if (!same) e.seen.swap(m_Stamp);
        e.seenScale = scale;
        e.seenValid = true;
    } else if (cfg != e.config) {
        Rebuild(e, e.built, cfg);
    }
    Pose(e);
}

/// Moves the entry's Bullet objects to its node when the node was written since.
void Bodies::Pose(Entry& e) {
    SceneObject* o = e.object.Get();
    Transform* t = o->GetTransform();
    bool sweep = false;
    if (Rigidbody* rb = e.body.Get(); rb && rb->m_HasMovePosition) {
        t->SetPosition(rb->m_MovePosition);
        rb->m_HasMovePosition = false;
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
            m_Dynamics.updateSingleAabb(p->object);
            p->object->setUserIndex2(m_Dynamics.syncTag);
        }
    e.lastPosition = position;
    e.lastRotation = rotation;
    e.posed = true;
    e.reposed = true;
    e.stillSteps = 0;
}

void Bodies::SyncAll() {
    // Regroup only when registrations or the scene's structure (a re-parenting) changed.
    if (m_Dirty || m_World.StructureVersion() != m_SeenStructure) Regroup();
    for (auto& e : m_Entries)
        Update(*e);
}

void Bodies::Prepare(Rigidbody& b) {
    if (m_Dirty) Regroup();
    for (auto& e : m_Entries)
        if (e->rigid && e->body.Get() == &b) {
            Update(*e);
            return;
        }
}

// Stepping ---------------------------------------------------------------------------------------

void Bodies::BeginStep(float dt) {
    m_Frozen.clear();
    for (auto& e : m_Entries) {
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
            m_Frozen.push_back({e.get(), b.getWorldTransform().getOrigin(), linear});
    }
    for (auto& e : m_Entries) {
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
}

void Bodies::PutBackFrozen() {
    for (const Frozen& f : m_Frozen) {
        if (Unmoved(*f.e, f.mask)) continue;
        btTransform pose = f.e->rigid->getWorldTransform();
        btVector3 o = pose.getOrigin();
        for (int i = 0; i < 3; ++i)
            if (f.mask[i] == 0) o[i] = f.origin[i];
        pose.setOrigin(o);
        f.e->rigid->setCenterOfMassTransform(pose);
        f.e->rigid->setLinearVelocity(f.e->rigid->getLinearVelocity() * ToBt(f.mask));
    }
}

void Bodies::WriteBack() {
    // Parents before children: the order changes only with the entries or the scene's
    // structure, both of which regroup.
    if (m_WriteOrderStale) {
        m_WriteOrder.clear();
        for (auto& e : m_Entries)
            if (e->Dynamic() && e->object) m_WriteOrder.emplace_back(Depth(*e->object), e.get());
        std::stable_sort(m_WriteOrder.begin(), m_WriteOrder.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        m_WriteOrderStale = false;
    }
    for (auto& [depth, e] : m_WriteOrder) {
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
            m_Dynamics.updateSingleAabb(e->trigger.object);
        }
    }
}

void Bodies::EndStep() {
    for (auto& e : m_Entries)
        e->reposed = false;
}

}  // namespace engine::physics_detail
