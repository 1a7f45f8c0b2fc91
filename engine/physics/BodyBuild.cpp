// Building an entry's Bullet objects from its colliders and its body's fields (Bodies.h has the
// rules; Shapes.h the geometry and mass properties).
//
// - A rebuild takes the entry's objects out of Bullet, builds its compounds and its body's mass
//   properties again and puts them back; a body keeps its velocities through it.
// - Bullet's solver drops every contact whose bodies both have no linear give, so a frozen
//   position axis keeps a sliver of give (the body weighs a thousand times its mass along it),
//   and each step puts the frozen coordinates back exactly (Bodies::PutBackFrozen).

#include <algorithm>
#include <bit>
#include <cstdint>
#include <initializer_list>

#include "engine/core/SceneObject.h"
#include "engine/physics/Bodies.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine::physics_detail {

namespace {

// Give left along frozen axes, per unit of mass.
constexpr float kFrozenGive = 1e-3f;

/// Calls `f` with each revision that the description of `e` depends on, in member order, while
/// it returns true; false when it stopped.
template <class F>
bool ForEachRevision(const Entry& e, F&& f) {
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

}  // namespace

void Bodies::UnlinkChildren(Part& p) {
    for (const Member& m : p.children)
        if (Collider* c = m.collider.Get(); c && c->m_Part == &p) c->m_Part = nullptr;
}

namespace {

/// Bit for bit (0 and -0 differ, as they may in what is built from them).
bool SameBits(std::initializer_list<float> a, std::initializer_list<float> b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](float x, float y) {
        return std::bit_cast<uint32_t>(x) == std::bit_cast<uint32_t>(y);
    });
}

bool SameBits(Vec3 a, Vec3 b) {
    return SameBits({a.x, a.y, a.z}, {b.x, b.y, b.z});
}

/// The same child of a compound, whichever collider it stands for.
bool SameChild(const ChildDesc& a, const ChildDesc& b) {
    const ColliderShape &x = a.shape, &y = b.shape;
    return a.trigger == b.trigger && x.kind == y.kind && x.axis == y.axis &&
           SameBits(x.halfExtents, y.halfExtents) &&
           SameBits({x.radius, x.height}, {y.radius, y.height}) &&
           SameBits(a.position, b.position) &&
           SameBits({a.rotation.x, a.rotation.y, a.rotation.z, a.rotation.w},
                    {b.rotation.x, b.rotation.y, b.rotation.z, b.rotation.w});
}

}  // namespace

void Bodies::KeepSpare(const Entry& e, Part& p) {
    if (!p.compound || !e.isBuilt) return;
    Spare spare{p.trigger, e.center, {}, std::move(p.compound), std::move(p.shapes)};
    for (const ChildDesc& d : e.built)
        if (d.trigger == p.trigger) spare.children.push_back(d);
    m_Spares.push_back(std::move(spare));
}

bool Bodies::TakeSpare(Part& p, const std::vector<ChildDesc>& children, Vec3 center) {
    if (std::none_of(children.begin(), children.end(),
                     [&p](const ChildDesc& d) { return d.trigger == p.trigger; }))
        return false;
    for (auto s = m_Spares.begin(); s != m_Spares.end(); ++s) {
        if (s->trigger != p.trigger || !SameBits(s->center, center)) continue;
        auto d = children.begin();
        bool same = true;
        for (const ChildDesc& kept : s->children) {
            while (d != children.end() && d->trigger != p.trigger)
                ++d;
            if (d == children.end() || !SameChild(kept, *d++)) {
                same = false;
                break;
            }
        }
        while (same && d != children.end() && d->trigger != p.trigger)
            ++d;
        if (!same || d != children.end()) continue;
        p.compound = std::move(s->compound);
        p.shapes = std::move(s->shapes);
        // Spares of the same children are alike: which one goes where does not matter.
        if (s != m_Spares.end() - 1) *s = std::move(m_Spares.back());
        m_Spares.pop_back();
        return true;
    }
    return false;
}

void Bodies::BuildPart(Part& p, const std::vector<ChildDesc>& children,
                       const std::vector<Member>& members, Vec3 center) {
    UnlinkChildren(p);
    p.compound.reset();
    p.shapes.clear();
    p.children.clear();
    const bool spare = TakeSpare(p, children, center);
    for (const ChildDesc& d : children) {
        if (d.trigger != p.trigger) continue;
        if (!spare) {
            if (!p.compound) p.compound = std::make_unique<btCompoundShape>();
            auto shape = MakeShape(d.shape);
            p.compound->addChildShape(btTransform(ToBt(d.rotation), ToBt(d.position - center)),
                                      shape.get());
            p.shapes.push_back(std::move(shape));
        }
        for (const Member& m : members)
            if (m.serial == d.serial) {
                if (Collider* c = m.collider.Get()) {
                    c->m_Part = &p;
                    c->m_Child = p.children.size();
                }
                p.children.push_back(m);
            }
    }
}

void Bodies::Describe(const Entry& e, std::vector<ChildDesc>& out) const {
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

Config Bodies::ConfigOf(const Rigidbody& b) {
    return {b.m_IsKinematic,           b.m_Mass,        b.m_UseGravity, b.m_Constraints,
            b.m_AutomaticCenterOfMass, b.m_CenterOfMass};
}

void Bodies::AddPart(Part& p, int group, int mask, int flags) {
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
    m_Dynamics.addCollisionObject(p.object, group, mask);
    p.object->forceActivationState(DISABLE_DEACTIVATION);
    p.inWorld = true;
}

void Bodies::Rebuild(Entry& e, std::vector<ChildDesc> children, const Config& cfg) {
    bool first = !e.isBuilt;
    m_RanksStale = true;  // the body may have turned kinematic or dynamic
    RemovePart(e.solid);
    RemovePart(e.trigger);

    Vec3 center(0, 0, 0);
    if (e.rigid) {
        center = cfg.automaticCenter ? SolidCenter(children) : cfg.center;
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
        Rigidbody& rb = *e.body;
        btRigidBody& b = *e.rigid;
        btVector3 v = first ? ToBt(rb.m_Velocity) : b.getLinearVelocity();
        btVector3 w = first ? ToBt(rb.m_AngularVelocity) : b.getAngularVelocity();
        b.setCollisionShape(e.solid.compound
                                ? static_cast<btCollisionShape*>(e.solid.compound.get())
                                : e.empty.get());
        int flags = b.getCollisionFlags() &
                    ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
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
        e.freeAxes = rb.AxisMask();
        e.freeSpin = rb.SpinMask();
        Vec3 free = e.freeAxes;
        float sliver = std::min(1.0f, kFrozenGive * std::max(cfg.mass, 1e-6f));
        b.setLinearFactor(ToBt(glm::mix(Vec3(sliver), Vec3(1), free)));
        b.setAngularFactor(ToBt(e.freeSpin));
        b.setFlags(BT_DISABLE_WORLD_GRAVITY);  // no gyroscopic term: frozen axes stay frozen
        b.setGravity(cfg.useGravity ? ToBt(m_Gravity) : btVector3(0, 0, 0));
        b.setDamping(0, 0);
        b.setLinearVelocity(v * ToBt(free));
        b.setAngularVelocity(w * b.getAngularFactor());
        m_Dynamics.addRigidBody(&b, kBodyGroup, e.solid.compound ? kAllGroups : 0);
        b.forceActivationState(DISABLE_DEACTIVATION);
        e.solid.inWorld = true;
        AddPart(e.trigger, kBodyGroup, kAllGroups,
                btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        if (e.trigger.object) {
            b.setIgnoreCollisionCheck(e.trigger.object, true);
            e.trigger.object->setIgnoreCollisionCheck(&b, true);
        }
    } else {
        AddPart(e.solid, kStaticGroup, kBodyGroup, btCollisionObject::CF_STATIC_OBJECT);
        AddPart(e.trigger, kStaticGroup, kBodyGroup,
                btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    }
    e.built = std::move(children);
    e.config = cfg;
    e.isBuilt = true;
    e.posed = false;
    e.stillSteps = 0;
    e.poseStill = false;
}

void Bodies::Stamp(const Entry& e, std::vector<uint64_t>& out) {
    out.clear();
    ForEachRevision(e, [&](uint64_t revision) {
        out.push_back(revision);
        return true;
    });
}

bool Bodies::StampUnchanged(const Entry& e) {
    const uint64_t* seen = e.seen.data();
    const uint64_t* end = seen + e.seen.size();
    return ForEachRevision(e,
                           [&](uint64_t revision) { return seen != end && *seen++ == revision; }) &&
           seen == end;
}

}  // namespace engine::physics_detail
