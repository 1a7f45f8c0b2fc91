// Contacts: gathering the touching pairs of a step and reporting them (Contacts.h has the rules).

#include "engine/physics/Contacts.h"

#include <btBulletDynamicsCommon.h>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <algorithm>
#include <exception>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine::physics_detail {

namespace {

Vec3 VelocityAt(const Entry& e, Vec3 point) {
    if (!e.rigid) return Vec3(0, 0, 0);
    btVector3 rel = ToBt(point) - e.rigid->getWorldTransform().getOrigin();
    return FromBt(e.rigid->getVelocityInLocalPoint(rel));
}

}  // namespace

Contacts::Contacts(World& world, btCollisionDispatcher& dispatcher)
    : m_World(world), m_Dispatcher(dispatcher) {}

std::map<Contacts::PairKey, Contacts::Candidate> Contacts::Gather(
    const std::vector<std::unique_ptr<Entry>>& entries) {
    std::map<PairKey, Candidate> found;
    for (auto& e : entries)
        e->touched = false;
    int n = m_Dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = m_Dispatcher.getManifoldByIndexInternal(i);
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
            int c0 = p0->ChildAt(pt.m_index0), c1 = p1->ChildAt(pt.m_index1);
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

std::unordered_map<uint64_t, Contacts::Located> Contacts::Locate(
    const std::vector<std::unique_ptr<Entry>>& entries) {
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
bool Contacts::Measure(const SideKey& ka, const SideKey& kb,
                       const std::unordered_map<uint64_t, Located>& where, ContactPoint& out) {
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

void Contacts::Report(const std::vector<std::unique_ptr<Entry>>& entries) {
    std::map<PairKey, Candidate> found = Gather(entries);
    std::vector<Event> events;
    std::map<PairKey, PairState> next;
    auto touching = [&](const PairKey& key, Candidate& c) {
        PairState state{SideOf(*c.a, c.childA), SideOf(*c.b, c.childB),
                        c.a->trigger || c.b->trigger};
        Event r{m_Pairs.contains(key) ? Phase::Stay : Phase::Begin, key, state};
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
    for (auto& [key, state] : m_Pairs) {
        if (next.contains(key)) continue;
        if (where.empty()) where = Locate(entries);
        ContactPoint p;
        if (!Measure(key.a, key.b, where, p) || p.separation > PhysicsWorld::kKeepTouchingDistance)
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
    for (auto& [key, state] : m_Pairs)
        if (!next.contains(key)) events.push_back({Phase::End, key, state});
    m_Pairs = std::move(next);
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

void Contacts::Deliver(const Event& r, const Side& self, const Side& other, bool flip) {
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
    struct KeepBuffer {
        std::vector<std::pair<int, Ref<Component>>>& from;
        std::vector<std::pair<int, Ref<Component>>>& to;
        ~KeepBuffer() { to.swap(from); }
    } keep{components, m_HookOrder};
    for (auto& c : o->Components())
        components.emplace_back(c->ExecutionOrder(), Ref<Component>(c.get()));
    std::stable_sort(components.begin(), components.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    static constexpr const char* kContactHooks[] = {"OnContactBegin", "OnContactStay",
                                                    "OnContactEnd"};
    static constexpr const char* kTriggerHooks[] = {"OnTriggerBegin", "OnTriggerStay",
                                                    "OnTriggerEnd"};
    const char* name = (contact.isTrigger ? kTriggerHooks : kContactHooks)[static_cast<int>(phase)];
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
            m_World.GetLog().Error(std::string(c->TypeName()) + "." + name + " on '" + c->Name() +
                                   "' threw: " + e.what());
        } catch (...) {
            m_World.GetLog().Error(std::string(c->TypeName()) + "." + name + " on '" + c->Name() +
                                   "' threw an unknown error");
        }
    }
}

}  // namespace engine::physics_detail
