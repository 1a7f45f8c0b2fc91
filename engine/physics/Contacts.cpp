// Contacts: gathering the touching pairs of a step and reporting them (Contacts.h has the rules).

#include "engine/physics/Contacts.h"

#include <btBulletDynamicsCommon.h>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <algorithm>
#include <cstddef>
#include <exception>
#include <iterator>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine::physics_detail {

namespace {

/// std::stable_sort's order, without the buffer it makes on every call, for the few elements a
/// step has here.
template <class It, class Less>
void StableSort(It first, It last, Less less) {
    // Up to 32 elements go through an insertion sort in place. upper_bound finds the spot after
    // every equal element, which keeps the sort stable: for 1, 3, 2 it finds the 3, and the rotate
    // moves the 2 in front of it.
    if (last - first > 32) {
        std::stable_sort(first, last, less);
        return;
    }
    for (It i = first; i != last; ++i)
        std::rotate(std::upper_bound(first, i, *i, less), i, std::next(i));
}

// Velocity of the entry's matter at a world point. An entry without a rigid body counts as
// standing still.
Vec3 VelocityAt(const Entry& e, Vec3 point) {
    if (!e.rigid) return Vec3(0, 0, 0);
    // Bullet wants the offset from the body's origin in world axes and adds spin x offset to the
    // linear velocity: linear (1,0,0), spin (0,0,2) and offset (0,1,0) give (-1,0,0).
    btVector3 rel = ToBt(point) - e.rigid->getWorldTransform().getOrigin();
    return FromBt(e.rigid->getVelocityInLocalPoint(rel));
}

}  // namespace

Contacts::Contacts(World& world, btCollisionDispatcher& dispatcher)
    : m_World(world), m_Dispatcher(dispatcher) {}

// Flattens the dispatcher's manifolds into m_Found, one element per point, turned to the pair's
// key and sorted so that Report can read each pair as one unbroken run.
void Contacts::Gather(uint64_t next) {
    m_Found.clear();
    int n = m_Dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = m_Dispatcher.getManifoldByIndexInternal(i);
        auto* p0 = static_cast<Part*>(m->getBody0()->getUserPointer());
        auto* p1 = static_cast<Part*>(m->getBody1()->getUserPointer());
        // The mark is set before any filter below, so a manifold with a point counts as touched
        // even when the pair is never reported or the point lies too far apart.
        if (m->getNumContacts() > 0)
            for (Part* p : {p0, p1})
                if (p) p->entry->touchedBefore = next;
        // Objects without a part have no collider to name, and the solid and trigger parts of one
        // entry don't report each other.
        if (!p0 || !p1 || p0->entry == p1->entry) continue;
        if (!p0->entry->rigid && !p1->entry->rigid) continue;
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            float distance = pt.getDistance();
            // This cut uses the wider question of keeping touch; Report then asks whether the
            // pair's nearest point is within kTouchDistance.
            if (distance > PhysicsWorld::kKeepTouchingDistance) continue;
            // Index -1 on a part with one child gives child 0; on a part with three children it
            // stays -1 and the point is dropped.
            int c0 = p0->ChildAt(pt.m_index0), c1 = p1->ChildAt(pt.m_index1);
            if (c0 < 0 || c1 < 0) continue;
            SideKey k0{p0->children[c0].serial, p0->entry->serial};
            SideKey k1{p1->children[c1].serial, p1->entry->serial};
            // Bullet's body order is not the key's order. With collider serials 7 for body 0 and 4
            // for body 1, flip is true: body 1 becomes side a, and the normal is negated so that
            // it still points towards side a.
            bool flip = k1 < k0;
            Vec3 normal = FromBt(pt.m_normalWorldOnB);  // from body 1 towards body 0
            Vec3 mid = (FromBt(pt.m_positionWorldOnA) + FromBt(pt.m_positionWorldOnB)) * 0.5f;
            m_Found.push_back({flip ? PairKey{k1, k0} : PairKey{k0, k1},
                               flip ? p1 : p0,
                               flip ? p0 : p1,
                               static_cast<size_t>(flip ? c1 : c0),
                               static_cast<size_t>(flip ? c0 : c1),
                               {mid, flip ? -normal : normal, distance},
                               pt.getAppliedImpulse()});
        }
    }
    // By pair, each pair's points in the order Bullet holds them.
    StableSort(m_Found.begin(), m_Found.end(),
               [](const Found& x, const Found& y) { return x.key < y.key; });
}

// Finds a remembered side again. A live collider is not enough: both serials must still match,
// since a new registration or a rebuilt entry makes a different pair. `out` is written only on
// success.
bool Contacts::Locate(const SideKey& key, const Ref<Collider>& collider, Located& out) {
    const Collider* c = collider.Get();
    if (!c || !c->m_Part) return false;
    Part* part = c->m_Part;
    if (!part->inWorld || part->entry->serial != key.entry ||
        part->children[c->m_Child].serial != key.collider)
        return false;
    out = {part, c->m_Child};
    return true;
}

/// The distance between two colliders at the start of the last step, with its point (normal
/// towards `a`).
bool Contacts::Measure(const Located& a, const Located& b, ContactPoint& out) {
    // The child's world pose at the step's start. The cast requires every child shape of a
    // compound to be a btConvexShape.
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
    // The simplex solver serves shapes that are apart; the penetration solver takes over when they
    // overlap, where the distance comes out negative.
    btGjkPairDetector gjk(sa, sb, &simplex, &depth);
    btPointCollector found;
    gjk.getClosestPoints(input, found, nullptr);
    if (!found.m_hasResult) return false;
    Vec3 normal = FromBt(found.m_normalOnBInWorld);
    out.separation = found.m_distance;
    out.normal = normal;
    // Bullet gives the point on b's surface. Half the distance along the normal brings it to the
    // middle of the gap, the same convention as Gather's midpoint.
    out.point = FromBt(found.m_pointInWorld) + normal * (found.m_distance * 0.5f);
    return true;
}

// Records a side as it is now, so that the end report can still use it later. For static colliders
// body and bodyObject stay empty.
Contacts::Side Contacts::SideOf(const Part& p, size_t child) {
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

// Binary search, so m_Pairs must be sorted by key and must still hold the previous step's pairs:
// Report swaps it only after the last call to Touching.
bool Contacts::WasTouching(const PairKey& key) const {
    auto it = std::lower_bound(m_Pairs.begin(), m_Pairs.end(), key,
                               [](const Pair& p, const PairKey& k) { return p.key < k; });
    return it != m_Pairs.end() && it->key == key;
}

// Adds one begin or stay event and carries the pair over into m_Next. `points` must not be empty,
// as the first one is read below; it is reordered in place.
void Contacts::Touching(const PairKey& key, const Located& a, const Located& b,
                        std::vector<ContactPoint>& points, float impulse,
                        std::vector<Event>& events) {
    PairState state{SideOf(*a.part, a.child), SideOf(*b.part, b.child),
                    a.part->trigger || b.part->trigger};
    Event r{WasTouching(key) ? Phase::Stay : Phase::Begin, key, state};
    // Smallest separation first, so the cap at kMaxPoints drops the farthest points and both
    // velocities are taken at the deepest one.
    StableSort(points.begin(), points.end(), [](const ContactPoint& x, const ContactPoint& y) {
        return x.separation < y.separation;
    });
    r.pointCount = static_cast<int>(std::min<size_t>(points.size(), Contact::kMaxPoints));
    std::copy_n(points.begin(), r.pointCount, r.points.begin());
    Vec3 at = r.points[0].point;
    r.velocityA = VelocityAt(*a.part->entry, at);
    r.velocityB = VelocityAt(*b.part->entry, at);
    r.impulse = state.trigger ? 0 : impulse;
    events.push_back(std::move(r));
    m_Next.push_back({key, std::move(state)});
}

// Runs in a fixed order: gather, decide pairs from points, measure the remaining old pairs, store
// the new set, then call hooks. Hooks come last because they may step the world again and
// overwrite the scratch members.
void Contacts::Report(uint64_t next) {
    Gather(next);
    std::vector<Event> events;
    events.swap(m_Events);  // a hook that steps the world again reports with a buffer of its own
    events.clear();
    m_Next.clear();
    // Narrow-phase points decide begins, and stays that still overlap.
    for (size_t i = 0; i < m_Found.size();) {
        const Found& first = m_Found[i];
        size_t end = i;
        float nearest = first.point.separation;
        for (; end < m_Found.size() && m_Found[end].key == first.key; ++end)
            nearest = std::min(nearest, m_Found[end].point.separation);
        // A pair whose points all fail this test is not ended here. If it touched before, the loop
        // over m_Pairs below measures it.
        if (nearest <= PhysicsWorld::kTouchDistance) {
            m_Points.clear();
            float impulse = 0;
            for (size_t k = i; k < end; ++k) {
                m_Points.push_back(m_Found[k].point);
                // The sum takes in every gathered point of the pair, including those Touching cuts
                // from the report.
                impulse += m_Found[k].impulse;
            }
            Touching(first.key, {first.a, first.childA}, {first.b, first.childB}, m_Points, impulse,
                     events);
        }
        i = end;
    }
    // A touching pair that no longer overlaps is measured: it may have drifted just apart.
    const size_t overlapping = m_Next.size();  // by key, as the points were
    for (const Pair& p : m_Pairs) {
        // Touching appends to m_Next during this loop, so only the first `overlapping` elements
        // are known to be sorted, and begin() is taken afresh because the buffer may have moved.
        if (std::binary_search(m_Next.begin(),
                               m_Next.begin() + static_cast<std::ptrdiff_t>(overlapping), p,
                               [](const Pair& x, const Pair& y) { return x.key < y.key; }))
            continue;
        Located a, b;
        ContactPoint point;
        if (Locate(p.key.a, p.state.a.collider, a) && Locate(p.key.b, p.state.b.collider, b) &&
            Measure(a, b, point) && point.separation <= PhysicsWorld::kKeepTouchingDistance) {
            m_Points.assign(1, point);
            // The key is still in m_Pairs, so this comes out as a stay. A measured point has no
            // solver impulse, hence 0.
            Touching(p.key, a, b, m_Points, 0, events);
        } else {
            // The end carries the state stored at the last touching step, with no points and zero
            // velocities.
            events.push_back({Phase::End, p.key, p.state});
        }
    }
    // Measured pairs were appended behind the overlapping ones; the next step's searches need one
    // order over both.
    std::sort(m_Next.begin(), m_Next.end(),
              [](const Pair& x, const Pair& y) { return x.key < y.key; });
    // Swapped before any hook runs, so a hook that asks for the pair count or steps again finds
    // the finished set of this step.
    m_Pairs.swap(m_Next);
    // Keep the fixed order of pairs, begins and stays first.
    std::sort(events.begin(), events.end(), [](const Event& x, const Event& y) {
        // A stay with key 9 goes before an end with key 2. Each key has at most one event, so an
        // unstable sort still gives one fixed order.
        bool xe = x.phase == Phase::End, ye = y.phase == Phase::End;
        return xe != ye ? ye : x.key < y.key;
    });
    for (const Event& r : events) {
        Deliver(r, r.pair.a, r.pair.b, false);
        Deliver(r, r.pair.b, r.pair.a, true);
    }
    m_Events.swap(events);
}

// Turns an event to the view of `self`: normals point towards it, and velocity is that of the
// other side relative to it.
void Contacts::Deliver(const Event& r, const Side& self, const Side& other, bool flip) {
    Contact c;
    c.other = other.object;
    SceneObject* otherObject = other.object.Get();
    // The other object's current tag wins while it exists; the recorded one stands in once it is
    // gone.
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
    // With A moving at (3,0,0) and B at rest, side a is told (-3,0,0) and side b (3,0,0).
    c.relativeVelocity = flip ? r.velocityA - r.velocityB : r.velocityB - r.velocityA;
    c.impulse = r.impulse;
    CallHooks(self.object, r.phase, c);
    // A collider on a child object reports to that object and then to the body's object; when both
    // are the same, it is called once.
    if (self.bodyObject != self.object && self.bodyObject) CallHooks(self.bodyObject, r.phase, c);
}

void Contacts::CallHooks(const Ref<SceneObject>& target, Phase phase, const Contact& contact) {
    SceneObject* o = target.Get();
    if (!o || !o->ActiveInHierarchy()) return;
    // The list's buffer is kept from call to call (a hook that steps the world again gets a
    // new one).
    std::vector<std::pair<int, Ref<Component>>> components;
    components.swap(m_HookOrder);
    components.clear();
    // The destructor hands the buffer back on every way out of the function, including an
    // exception.
    struct KeepBuffer {
        std::vector<std::pair<int, Ref<Component>>>& from;
        std::vector<std::pair<int, Ref<Component>>>& to;
        ~KeepBuffer() { to.swap(from); }
    } keep{components, m_HookOrder};
    // Hooks may add or remove components, so the loop runs over a copied list of references
    // instead of the object's own.
    for (auto& c : o->Components())
        components.emplace_back(c->ExecutionOrder(), Ref<Component>(c.get()));
    StableSort(components.begin(), components.end(),
               [](const auto& a, const auto& b) { return a.first < b.first; });
    static constexpr const char* kContactHooks[] = {"OnContactBegin", "OnContactStay",
                                                    "OnContactEnd"};
    static constexpr const char* kTriggerHooks[] = {"OnTriggerBegin", "OnTriggerStay",
                                                    "OnTriggerEnd"};
    // Indexed by Phase, so both name tables must keep the order Begin, Stay, End. The name is used
    // only in log messages.
    const char* name = (contact.isTrigger ? kTriggerHooks : kContactHooks)[static_cast<int>(phase)];
    for (auto& [order, ref] : components) {
        Component* c = ref.Get();
        // Checked again right before each call, because an earlier hook in this list may have
        // destroyed or disabled the component.
        if (!c || !c->IsCreated() || !c->IsActiveAndEnabled()) continue;
        // Caught per component: a throwing hook is logged and the remaining components still get
        // their call.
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
            m_World.GetLog().Error(std::string(c->TypeName()) + "." + name + " on '" + c->Name() +
                                   "' threw: " + e.what());
        } catch (...) {
            m_World.GetLog().Error(std::string(c->TypeName()) + "." + name + " on '" + c->Name() +
                                   "' threw an unknown error");
        }
    }
}

}  // namespace engine::physics_detail
