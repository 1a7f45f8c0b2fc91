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

void Bodies::Queue(Entry& e) {
    if (e.queued) return;
    e.queued = true;
    if (m_InSync && e.index > m_SyncIndex) {
        // Moved by an entry before it in the sync under way (a MovePosition moves what hangs
        // below): it is brought up to date in this sync, in its place.
        auto at = std::upper_bound(m_Syncing.begin(), m_Syncing.end(), e.index,
                                   [](size_t index, const Entry* x) { return index < x->index; });
        m_Syncing.insert(at, &e);
    } else {
        m_Queue.push_back(&e);
    }
}

void Entry::NodeMoved(Transform&) {
    // A body's write of its own pose leaves it where the step put it.
    if (bodies->WritingBack() != this) bodies->Queue(*this);
}

void Bodies::SetGravity(Vec3 gravity) {
    m_Gravity = gravity;
    m_Dynamics.setGravity(ToBt(gravity));
    for (auto& e : m_Entries)
        if (e->Dynamic()) {
            if (e->config.useGravity) e->rigid->setGravity(ToBt(gravity));
            Queue(*e);  // a resting body may be pulled now
        }
}

// Grouping ---------------------------------------------------------------------------------------

void Bodies::Regroup() {
    m_Dirty = false;
    m_RanksStale = true;
    m_SeenStructure = m_World.StructureVersion();
    std::erase_if(m_Colliders, [](const Registration& r) {
        return !r.collider || !r.collider->IsActiveAndEnabled();
    });
    std::erase_if(m_Bodies, [](const BodyRegistration& r) {
        return !r.body || !r.body->IsActiveAndEnabled();
    });
    // The owners found last time still hold unless the hierarchy above the colliders changed.
    bool ownersHold = m_SeenParenting == m_World.ParentingVersion();
    for (const auto& r : m_Bodies)
        if (!r.grouped && r.body->GetSceneObject()->InstanceId() < m_FirstNewObject)
            ownersHold = false;
    m_SeenParenting = m_World.ParentingVersion();
    m_FirstNewObject = Object::NextInstanceId();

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
        r.grouped = true;
        index.emplace(r.id, wants.size());
        wants.push_back({r.id, r.body.Get(), r.body->GetSceneObject(), {}});
    }
    for (auto& r : m_Colliders) {
        Collider* c = r.collider.Get();
        // A body owner must still be registered; else the collider is looked at again.
        if (!r.grouped || !ownersHold || (!r.ownerStatic && !index.contains(r.owner))) {
            Rigidbody* owner = OwnerOf(*c);
            r.ownerStatic = !owner;
            r.owner = owner ? owner->InstanceId() : c->GetSceneObject()->InstanceId();
            r.grouped = true;
        }
        size_t at;
        if (!r.ownerStatic) {
            auto it = index.find(r.owner);
            if (it == index.end()) continue;  // its body is out of the simulation
            at = it->second;
        } else {
            SceneObject* o = c->GetSceneObject();
            auto [it, added] = index.emplace(r.owner, wants.size());
            if (added) wants.push_back({r.owner, nullptr, o, {}});
            at = it->second;
        }
        wants[at].members.push_back({r.serial, r.collider});
    }

    // An entry that keeps its owner and its colliders stays as it stands: its links, its place
    // in the queue and in the walk. The others are looked at again, as are the new ones.
    auto sameMembers = [](const std::vector<Member>& a, const std::vector<Member>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](const Member& x, const Member& y) { return x.serial == y.serial; });
    };
    std::vector<std::unique_ptr<Entry>> kept;
    std::vector<Entry*> changed;
    kept.reserve(wants.size());
    bool released = false;
    for (auto& e : m_Entries) {
        auto it = index.find(e->owner);
        if (it == index.end() || !e->object) {
            Release(*e);
            KeepSpare(*e, e->solid);
            KeepSpare(*e, e->trigger);
            e->queued = e->inWalk = false;
            released = true;
            continue;
        }
        Want& w = wants[it->second];
        w.taken = true;
        if (!sameMembers(e->members, w.members)) {
            Unlink(*e);
            e->members = std::move(w.members);
            e->seenValid = false;  // other members may hold the same revisions
            changed.push_back(e.get());
        }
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
            w.body->m_Entry = e.get();
        }
        changed.push_back(e.get());
        kept.push_back(std::move(e));
    }
    if (released) {
        // The queue and the walk lose the entries that went, before those are freed.
        std::erase_if(m_Queue, [](const Entry* e) { return !e->queued; });
        std::erase_if(m_Walk, [](const Entry* e) { return !e->inWalk; });
    }
    m_Entries = std::move(kept);
    for (size_t i = 0; i < m_Entries.size(); ++i) {
        Entry& e = *m_Entries[i];
        e.bodies = this;
        e.index = i;
    }
    for (Entry* e : changed) {
        Link(*e);
        if (!e->queued) {
            e->queued = true;
            m_Queue.push_back(e);
        }
    }
}

void Bodies::Link(Entry& e) {
    // A node belongs to one entry at most: a node between a collider and its entry's object
    // has no body and no collider of another entry above that collider.
    auto watch = [&](Transform* t) {
        if (t->Watcher() == &e) return;
        t->SetWatcher(&e);
        e.watched.emplace_back(t);
    };
    const SceneObject* root = e.object.Get();
    watch(root->GetTransform());
    for (const Member& m : e.members) {
        Collider* c = m.collider.Get();
        if (!c) continue;
        c->m_Entry = &e;
        for (Transform* x = c->GetTransform(); x && x->GetSceneObject() != root; x = x->Parent())
            watch(x);
    }
}

void Bodies::Unlink(Entry& e) {
    for (const Ref<Transform>& ref : e.watched)
        if (Transform* t = ref.Get(); t && t->Watcher() == &e) t->SetWatcher(nullptr);
    e.watched.clear();
    for (const Member& m : e.members)
        if (Collider* c = m.collider.Get(); c && c->m_Entry == &e) c->m_Entry = nullptr;
}

void Bodies::RemovePart(Part& p) {
    if (!p.inWorld) return;
    if (auto* rigid = btRigidBody::upcast(p.object))
        m_Dynamics.removeRigidBody(rigid);
    else
        m_Dynamics.removeCollisionObject(p.object);
    p.inWorld = false;
}

/// Takes the entry out of Bullet and out of the scene's reach; a body keeps its velocities for
/// when it comes back.
void Bodies::Release(Entry& e) {
    Unlink(e);
    UnlinkChildren(e.solid);
    UnlinkChildren(e.trigger);
    RemovePart(e.solid);
    RemovePart(e.trigger);
    if (Rigidbody* rb = e.body.Get(); rb && e.rigid) {
        rb->m_Velocity = FromBt(e.rigid->getLinearVelocity());
        rb->m_AngularVelocity = FromBt(e.rigid->getAngularVelocity());
        rb->m_Body = nullptr;
        rb->m_Entry = nullptr;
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

/// Moves the entry's Bullet objects to its node when the node was written since. Reads the
/// node's world pose either way, so that its watch hears the next move (Transform::SetWatcher).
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
    // Nothing else moves a static or kinematic entry's objects: the pose they start the next
    // step from is this one (a walked body notes it again at the step's start).
    if (e.rigid)
        e.stepStart = e.rigid->getWorldTransform();
    else if (e.solid.object)
        e.stepStart = e.solid.object->getWorldTransform();
    else if (e.trigger.object)
        e.stepStart = e.trigger.object->getWorldTransform();
    e.lastPosition = position;
    e.lastRotation = rotation;
    e.posed = true;
    e.reposedFor = m_Step;
    e.stillSteps = 0;
}

void Bodies::SyncAll() {
    // Regroup only when registrations or the scene's structure (a re-parenting) changed.
    if (m_Dirty || m_World.StructureVersion() != m_SeenStructure) Regroup();
    if (m_Exhaustive)
        for (auto& e : m_Entries)
            Queue(*e);
    if (m_Queue.empty()) {
        m_Spares.clear();
        return;
    }
    // In the entries' order, as Bullet must be told.
    m_Syncing.swap(m_Queue);
    std::sort(m_Syncing.begin(), m_Syncing.end(),
              [](const Entry* a, const Entry* b) { return a->index < b->index; });
    m_InSync = true;
    for (size_t i = 0; i < m_Syncing.size(); ++i) {
        Entry& e = *m_Syncing[i];
        m_SyncIndex = e.index;
        e.queued = false;
        Update(e);
        if (Rigidbody* rb = e.body.Get()) {
            if (e.Dynamic()) {
                Join(e);
            } else {
                // Pushes pending from while it was dynamic do not outlive its turn kinematic.
                rb->m_PendingAcceleration = Vec3(0, 0, 0);
                rb->m_PendingAngularAcceleration = Vec3(0, 0, 0);
            }
        }
    }
    m_InSync = false;
    m_Syncing.clear();
    m_Spares.clear();
}

void Bodies::Prepare(Rigidbody& b) {
    if (m_Dirty) Regroup();
    if (Entry* e = b.m_Entry) Update(*e);
}

// The walk
// -----------------------------------------------------------------------------------------

void Bodies::Join(Entry& e) {
    if (e.inWalk) return;
    e.inWalk = true;
    m_Walk.push_back(&e);
    m_WalkSorted = false;
}

void Bodies::NoteFrozen(Entry& e) {
    Vec3 linear = e.freeAxes;
    if (linear != Vec3(1, 1, 1)) m_Frozen.push_back({&e, e.stepStart.getOrigin(), linear});
}

void Bodies::BeginStep(float dt) {
    m_Frozen.clear();
    for (Entry* e : m_Walk) {
        if (!e->Dynamic()) continue;
        Rigidbody* rb = e->body.Get();
        btRigidBody& b = *e->rigid;
        // The body's constraints as its last rebuild took them, which is at the latest this
        // step's sync.
        Vec3 linear = e->freeAxes, angular = e->freeSpin;
        Vec3 v = (FromBt(b.getLinearVelocity()) + rb->m_PendingAcceleration * dt * linear) /
                 (1 + rb->m_Drag * dt);
        Vec3 w =
            (FromBt(b.getAngularVelocity()) + rb->m_PendingAngularAcceleration * dt * angular) /
            (1 + rb->m_AngularDrag * dt);
        b.setLinearVelocity(ToBt(v));
        b.setAngularVelocity(ToBt(w));
        rb->m_PendingAcceleration = Vec3(0, 0, 0);
        rb->m_PendingAngularAcceleration = Vec3(0, 0, 0);
        e->stepStart = b.getWorldTransform();
        NoteFrozen(*e);
    }
}

void Bodies::JoinWoken() {
    // Bullet wakes a sleeping body only through an object it overlaps: one awake in its island,
    // or a kinematic one it has a manifold with. Either is a pair of the broadphase.
    btOverlappingPairCache* cache = m_Dynamics.getPairCache();
    const int n = cache->getNumOverlappingPairs();
    const btBroadphasePair* pairs = cache->getOverlappingPairArrayPtr();
    for (int i = 0; i < n; ++i)
        for (const btBroadphaseProxy* proxy : {pairs[i].m_pProxy0, pairs[i].m_pProxy1}) {
            const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            auto* p = static_cast<Part*>(o->getUserPointer());
            if (!p) continue;
            Entry& e = *p->entry;
            if (e.inWalk || !e.Dynamic() || e.rigid->getActivationState() == ISLAND_SLEEPING)
                continue;
            // It rested where the step started, so its start is the pose it last noted.
            Join(e);
            NoteFrozen(e);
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

void Bodies::SortWalk() {
    // Parents before children: the order changes only with the entries, the scene's structure
    // or a body's kind, all of which regroup or rebuild.
    if (m_RanksStale) {
        m_Ranking.clear();
        for (auto& e : m_Entries)
            if (e->Dynamic() && e->object) m_Ranking.emplace_back(Depth(*e->object), e.get());
        std::stable_sort(m_Ranking.begin(), m_Ranking.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 0; i < m_Ranking.size(); ++i)
            m_Ranking[i].second->writeRank = static_cast<int>(i);
        m_RanksStale = false;
        m_WalkSorted = false;
    }
    if (!m_WalkSorted) {
        std::sort(m_Walk.begin(), m_Walk.end(),
                  [](const Entry* a, const Entry* b) { return a->writeRank < b->writeRank; });
        m_WalkSorted = true;
    }
}

void Bodies::WriteBack() {
    SortWalk();
    for (Entry* e : m_Walk) {
        if (!e->Dynamic() || !e->object) continue;
        // A body that slept through the step, and whose node nobody wrote, holds what the
        // last write gave it.
        if (e->asleep && !e->Reposed(m_Step) && e->posed &&
            e->rigid->getActivationState() == ISLAND_SLEEPING)
            continue;
        const btTransform& pose = e->rigid->getWorldTransform();
        Quat rotation = FromBt(pose.getRotation());
        Transform* t = e->object->GetTransform();
        m_WritingBack = e;
        t->SetRotation(rotation);
        t->SetPosition(FromBt(pose.getOrigin()) - glm::normalize(rotation) * e->center);
        m_WritingBack = nullptr;
        e->lastPosition = t->Position();
        e->lastRotation = t->Rotation();
        if (e->trigger.object) {
            e->trigger.object->setWorldTransform(pose);
            m_Dynamics.updateSingleAabb(e->trigger.object);
        }
    }
}

void Bodies::EndStep() {
    // Keeps the walk's order.
    std::erase_if(m_Walk, [](Entry* e) {
        const Rigidbody* rb = e->body.Get();
        bool leaves = !e->Dynamic() || !rb ||
                      (rb->m_PendingAcceleration == Vec3(0, 0, 0) &&
                       rb->m_PendingAngularAcceleration == Vec3(0, 0, 0) && Rests(*e, e->freeAxes));
        if (leaves) e->inWalk = false;
        return leaves;
    });
    ++m_Step;
}

}  // namespace engine::physics_detail
