#pragma once
// Geometry checks: where colliders stand and where things move.
//
// Colliders are judged by their footprint: the smallest circle round the cross-section seen from
// above, and the height span (a capsule lying on its side reaches out by half its height).
// - A course (a level template's copy): its only colliders are the capsules' and the fever
//   spawner's; each capsule is a dynamic body with no gravity and its position frozen (it hovers
//   and may tip); no two footprints at overlapping heights come within 0.05 of each other, and
//   none within the discs' radius and 0.05 of the discs' start at the origin.
// - The game scene: no collider but the discs', the courses' and triggers reaches the discs'
//   height; every bird, from where it starts and from every point it may start over at, flies
//   into its end marker's collider (one that passes it by never comes back).

#include <string>

#include "engine/math/Math.h"

namespace engine {
class Collider;
class SceneObject;
class World;
}  // namespace engine
class eventHandler;
class Report;

/// A collider's footprint.
struct Horizontal {
    engine::Vec2 centre;
    float radius;  // the smallest circle around the cross-section
    float low, high;
};
Horizontal Footprint(const engine::Collider& c);
/// The larger footprint radius of the pair's two discs (0 for discs without colliders).
float DiscFootprintRadius(const eventHandler& pair);

/// `level` is the copy of the template at `rel`; `discRadius` the discs' footprint radius.
void CheckCourseColliders(engine::SceneObject& level, const std::string& rel, float discRadius,
                          Report& report);
/// Nothing of the scene but the courses stands in the way of the discs of `pair`.
void CheckDiscsHeightClear(engine::World& world, const eventHandler& pair, Report& report);
void CheckBirds(engine::World& world, Report& report);
