/*
 * Reduces each collider to a circle seen from above plus a height span, and compares these to find
 * colliders that crowd each other, the discs' start or the discs' height. DiscFootprintRadius
 * gives the radius that callers pass to CheckCourseColliders, so courses are measured against the
 * real discs. Birds are judged differently: CheckBirds sends a straight path from each possible
 * start and asks PathMeets whether it runs into the end marker. Findings go to the Report, and the
 * world is only read.
 */
#include "app/validate/GeometryChecks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>
#include <vector>

#include "app/validate/Report.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/gameplay/CapsuleContoller.h"
#include "game/gameplay/FeverItemSpawner.h"
#include "game/gameplay/PigeonMovement.h"
#include "game/gameplay/PlayerHandler.h"
#include "game/gameplay/eventHandler.h"
#include "game/gameplay/levelCreate.h"

namespace {

/// Clearance kept between colliders that must not touch at the start.
constexpr float kClearance = 0.05f;

/// Whether a point that sets out from `origin` along `direction` passes through the collider:
/// boxes exactly (in the box's own axes), other shapes by the sphere round them.
bool PathMeets(const engine::Collider& c, engine::Vec3 origin, engine::Vec3 direction) {
    const engine::Transform* t = c.GetTransform();
    const engine::ColliderShape s = c.Shape(t->LossyScale());
    const engine::Vec3 centre = t->TransformPoint(c.Center());
    if (s.kind != engine::ColliderShape::Kind::Box) {
        const float reach = s.kind == engine::ColliderShape::Kind::Sphere
                                ? s.radius
                                : std::max(s.radius, s.height / 2);
        // Finds the point of the path closest to the centre and compares its distance with the
        // reach. From the origin along +z, a centre at (1, 0, 5) gives along = 5 and a distance of
        // 1, so a reach of 1 or more is a hit. `direction` must have unit length for this to hold.
        const engine::Vec3 to = centre - origin;
        // A centre behind the start would give a negative value; held at 0, the distance is then
        // measured from the start itself.
        const float along = std::max(0.0f, glm::dot(to, direction));
        return glm::length(to - direction * along) <= reach;
    }
    // From here the box lies along the axes and is centred on zero. The half extents were made
    // with the object's scale, so the path has to be turned into the box's axes without being
    // scaled again.
    const engine::Vec3 o = t->InverseTransformDirection(origin - centre);
    const engine::Vec3 d = t->InverseTransformDirection(direction);
    // The path is inside the box while it is between both faces on all three axes, so the latest
    // entry and the earliest exit are kept. Starting `enter` at 0 rules out a box that lies wholly
    // behind: its exit is negative and comes before the entry.
    float enter = 0, leave = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        const float h = s.halfExtents[axis];
        // A path parallel to these two faces never crosses them, and dividing by its near-zero
        // step would be useless. It is either between them all the way or misses the box.
        if (std::abs(d[axis]) < 1e-6f) {
            if (std::abs(o[axis]) > h) return false;
            continue;
        }
        // With h = 1, a start at -5 and a step of 1 the faces are crossed at 4 and 6. Coming from
        // 5 with a step of -1 they come out as 6 and 4, hence the swap.
        float a = (-h - o[axis]) / d[axis], b = (h - o[axis]) / d[axis];
        if (a > b) std::swap(a, b);
        enter = std::max(enter, a);
        leave = std::min(leave, b);
    }
    return enter <= leave;
}

}  // namespace

Horizontal Footprint(const engine::Collider& c) {
    const engine::Transform* t = c.GetTransform();
    engine::ColliderShape s = c.Shape(t->LossyScale());
    engine::Vec3 centre = t->TransformPoint(c.Center());
    // These values fit an upright capsule; the branches below replace them for the other shapes.
    float radius = s.radius, half = s.height / 2;
    using Kind = engine::ColliderShape::Kind;
    if (s.kind == Kind::Sphere) {
        half = s.radius;
    } else if (s.kind == Kind::Box) {
        // Half the diagonal, so the circle holds the corners however the box is turned about the
        // vertical: half extents of 3 and 4 give a radius of 5.
        radius = std::hypot(s.halfExtents.x, s.halfExtents.z);
        half = s.halfExtents.y;
    } else if (s.axis != 1) {
        // Axis 1 is the vertical one. A capsule of radius 0.5 and height 2 lying on its side gets
        // a radius of 1 and a half height of 0.5.
        radius = std::max(s.radius, s.height / 2);
        half = s.radius;
    }
    return {{centre.x, centre.z}, radius, centre.y - half, centre.y + half};
}

float DiscFootprintRadius(const eventHandler& pair) {
    float radius = 0;
    // A missing disc, or one without a collider, is passed over and leaves the radius as it was.
    for (engine::Transform* disc : {pair.FirstDisc(), pair.SecondDisc()})
        if (disc)
            if (auto* c = disc->GetSceneObject()->GetComponentInChildren<engine::Collider>())
                radius = std::max(radius, Footprint(*c).radius);
    return radius;
}

void CheckCourseColliders(engine::SceneObject& level, const std::string& rel, float discRadius,
                          Report& report) {
    std::vector<std::pair<std::string, Horizontal>> feet;
    for (engine::Collider* c : level.GetComponentsInChildren<engine::Collider>(true)) {
        // Both look up the hierarchy, so the collider may sit on a child of the capsule or spawner
        // object.
        const bool capsule = c->GetSceneObject()->GetComponentInParent<CapsuleContoller>();
        const bool spawner = c->GetSceneObject()->GetComponentInParent<FeverItemSpawner>();
        if (!capsule && !spawner) {
            report.Problem(rel + ": collider on '" + ObjectPath(*c->GetSceneObject()) +
                           "' is neither a capsule nor the fever spawner");
            // A stray collider stays out of `feet`, so it is reported once and not again for its
            // spacing.
            continue;
        }
        if (capsule) {
            auto* body = c->AttachedRigidbody();
            // Comparing with the whole mask demands that every position axis is frozen; a bare
            // non-zero test would accept a single one.
            if (!body || body->IsKinematic() || body->UseGravity() ||
                (body->Constraints() & engine::RigidbodyConstraints::FreezePosition) !=
                    engine::RigidbodyConstraints::FreezePosition)
                report.Problem(rel + ": capsule '" + ObjectPath(*c->GetSceneObject()) +
                               "' must be a dynamic body with no gravity and its position frozen");
        }
        feet.push_back({ObjectPath(*c->GetSceneObject()), Footprint(*c)});
    }
    // Nothing touches at the start, and nothing stands where the first disc lands.
    for (size_t i = 0; i < feet.size(); ++i) {
        const Horizontal& a = feet[i].second;
        // Measured from the origin in plan, whatever the height: with a capsule radius of 0.5 and
        // a disc radius of 1, the centre must be at least 1.55 away.
        if (glm::length(a.centre) < a.radius + discRadius + kClearance)
            report.Problem(rel + ": '" + feet[i].first + "' stands on the discs' start point");
        // Starting after i visits each pair once and never compares a footprint with itself.
        for (size_t j = i + 1; j < feet.size(); ++j) {
            const Horizontal& b = feet[j].second;
            // Spans that only meet end to end, such as 0 to 1 and 1 to 2, do not count as
            // overlapping.
            bool levels = a.low < b.high && b.low < a.high;
            if (levels && glm::length(a.centre - b.centre) < a.radius + b.radius + kClearance)
                report.Problem(rel + ": '" + feet[i].first + "' and '" + feet[j].first +
                               "' are too close");
        }
    }
}

void CheckDiscsHeightClear(engine::World& world, const eventHandler& pair, Report& report) {
    if (!pair.FirstDisc()) return;
    auto* c = pair.FirstDisc()->GetSceneObject()->GetComponentInChildren<engine::Collider>();
    if (!c) return;
    // The first disc's height span stands for the pair. Without that disc or its collider there is
    // no height to compare, and the check ends above.
    const Horizontal disc = Footprint(*c);
    for (engine::Collider* other : world.FindObjectsOfType<engine::Collider>(true)) {
        engine::SceneObject* o = other->GetSceneObject();
        if (other->IsTrigger() || o->GetComponentInParent<PlayerHandler>() ||
            o->GetComponentInParent<levelCreate>())
            continue;
        const Horizontal f = Footprint(*other);
        if (f.low < disc.high && disc.low < f.high)
            report.Problem("Game scene: collider on '" + ObjectPath(*o) +
                           "' is at the discs' height but not part of a course");
    }
}

void CheckBirds(engine::World& world, Report& report) {
    for (PigeonMovement* bird : world.FindObjectsOfType<PigeonMovement>(true)) {
        const std::string name = ObjectPath(*bird->GetSceneObject());
        engine::Transform* end = bird->EndPoint();
        if (!end) continue;  // reported with the other references
        auto* marker = end->GetSceneObject()->GetComponent<engine::Collider>();
        if (!marker) {
            report.Problem("Game scene: bird '" + name + "': its end marker has no collider");
            continue;
        }
        const engine::Vec3 heading = bird->GetTransform()->Forward();
        std::vector<engine::Vec3> starts{bird->GetTransform()->Position()};
        // The four corners are enough for the whole restart rectangle. The heading is the same for
        // all starts and the tested shapes are convex, so if the paths from the corners hit, those
        // from every point between them do too.
        for (float x : {PigeonMovement::k_RestartMinX, PigeonMovement::k_RestartMaxX})
            for (float y : {PigeonMovement::k_RestartMinY, PigeonMovement::k_RestartMaxY})
                starts.push_back({x, y, PigeonMovement::k_RestartZ});
        for (const engine::Vec3& from : starts)
            if (!PathMeets(*marker, from, heading)) {
                char at[64];
                std::snprintf(at, sizeof at, "(%.2f, %.2f, %.2f)", from.x, from.y, from.z);
                report.Problem("Game scene: bird '" + name + "' starting at " + at +
                               " flies past its end marker '" + ObjectPath(*end->GetSceneObject()) +
                               "'");
            }
    }
}
