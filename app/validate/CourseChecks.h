#pragma once
// Course checks: one level template, copied alone into a fresh world (a template that does not
// load is reported by the load checks).
//
// Refused, as "<template path>: <what>": a Count (summed over its levelCreate components) other
// than the number of capsules it holds; no capsules; more than one fever spawner; a spawner
// without an item template; an item template that holds a fever spawner itself or whose root is
// not tagged "FeverItem"; colliders out of place (GeometryChecks.h); any error line logged, such
// as an item template that cannot be read.

#include <string>

namespace engine {
class SceneObject;
}
struct ValidationOptions;
class Report;

/// `discRadius` is the discs' footprint radius, which the course keeps clear at its start.
void CheckCourse(const std::string& rel, float discRadius, const ValidationOptions& options,
                 Report& report);
/// The same checks on a copy of the template at `rel` made elsewhere (an edited course checked
/// in the running game, its copy inactive); the caller reports what its log took.
void CheckCourseCopy(engine::SceneObject& level, const std::string& rel, float discRadius,
                     Report& report);
