// Queries: rays and sphere overlaps against the colliders as they are now (PhysicsWorld.h).
//
// - A query brings the simulation up to date with the scene first, so it sees every write made
//   since the last step.
// - A hit names the collider by the compound child Bullet reports; triggers take part only when
//   asked for.

#include <algorithm>
#include <map>

#include "engine/core/SceneObject.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsImpl.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

using physics_detail::FromBt;
using physics_detail::Part;
using physics_detail::ToBt;

namespace {

// A ray this long stands in for an unbounded one.
constexpr float kLongRay = 1e6f;

// Decides by the Part behind a Bullet object, so a compound is taken or refused as a whole. An
// object without a Part, or with no children left, can't name a collider and is refused.
bool Wanted(const btCollisionObject* o, QueryTriggers triggers) {
    auto* p = static_cast<const Part*>(o->getUserPointer());
    return p && !p->children.empty() && (triggers == QueryTriggers::Collide || !p->trigger);
}

}  // namespace

// Gathers the nearest hit through a Bullet callback, then turns the reported child index back into
// a collider through the Part's children. The direction may have any length; it is normalised, so
// distances come out in world units.
std::optional<RaycastHit> PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                                QueryTriggers triggers) {
    float length = glm::length(direction);
    // Written as negated comparisons so that NaN is refused too. A zero direction leaves here,
    // before the division by its length.
    if (!(length > 0) || !(maxDistance > 0)) return std::nullopt;
    SyncTransforms();
    Vec3 dir = direction / length;
    // Bullet needs a finite end point, so the default infinite distance is cut to kLongRay. Larger
    // finite distances are cut as well.
    float reach = std::min(maxDistance, kLongRay);

    struct Nearest final : btCollisionWorld::RayResultCallback {
        QueryTriggers triggers = QueryTriggers::Ignore;
        const btCollisionObject* object = nullptr;
        int child = -1;
        btVector3 normal{0, 0, 0};
        // Filtering here, before the shape test, keeps an ignored trigger from shortening the ray
        // and hiding a solid collider behind it.
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return RayResultCallback::needsCollision(proxy) &&
                   Wanted(static_cast<btCollisionObject*>(proxy->m_clientObject), triggers);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
            // The fraction starts at 1 and only shrinks, so a farther hit that is reported later
            // is dropped, and of two equal hits the first one stays.
            if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
            m_closestHitFraction = r.m_hitFraction;
            m_collisionObject = object = r.m_collisionObject;
            // For a compound, Bullet passes the child's index in m_triangleIndex.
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
    auto* part = static_cast<Part*>(nearest.object->getUserPointer());
    int child = part->ChildAt(nearest.child);
    if (child < 0) return std::nullopt;
    RaycastHit hit;
    hit.collider = part->children[static_cast<size_t>(child)].collider;
    if (Collider* c = hit.collider.Get()) hit.object = Ref<SceneObject>(c->GetSceneObject());
    if (part->entry->rigid) hit.body = part->entry->body;
    // The fraction is a share of the shortened ray, not of maxDistance: 0.25 with a reach of 40
    // gives 10.
    hit.distance = nearest.m_closestHitFraction * reach;
    hit.point = origin + dir * hit.distance;
    hit.normal = glm::normalize(FromBt(nearest.normal));
    return hit;
}

// Tests a temporary sphere against the world without adding it, and collects each collider once. A
// radius of zero, below zero or NaN gives an empty list.
std::vector<Ref<Collider>> PhysicsWorld::OverlapSphere(Vec3 center, float radius,
                                                       QueryTriggers triggers) {
    std::vector<Ref<Collider>> out;
    if (!(radius > 0)) return out;
    SyncTransforms();
    // The probe keeps a plain pointer to the sphere, so the sphere must outlive the contact test.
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
                   Wanted(static_cast<btCollisionObject*>(proxy->m_clientObject), triggers);
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int,
                                 int index0, const btCollisionObjectWrapper* w1, int,
                                 int index1) override {
            // Bullet also reports points of shapes that are close but still apart. A distance of
            // exactly 0 counts as overlapping.
            if (cp.getDistance() > 0) return 0;
            // Bullet may pass the probe on either side, so the other side's object and index have
            // to be picked together.
            bool firstIsProbe = w0->getCollisionObject() == probe;
            const btCollisionObject* o =
                firstIsProbe ? w1->getCollisionObject() : w0->getCollisionObject();
            auto* part = static_cast<Part*>(o->getUserPointer());
            if (!part) return 0;
            int child = part->ChildAt(firstIsProbe ? index1 : index0);
            if (child < 0) return 0;
            const auto& m = part->children[static_cast<size_t>(child)];
            // A collider can give several points; emplace keeps the first entry for its serial and
            // ignores the rest.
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

}  // namespace engine
