#pragma once
// The shipped game scene as the gameplay suites play it, with this suite's courses and the tuning
// its numbers rely on (90 degrees per second, a gap of 1, a fever run of 2 s, three splashes in
// the pool), all given as overrides of the shipped files:
//   level 1: "Arc", three capsules on the first swing of the second disc round the first;
//   level 5: "Fever", a fever spawner on that swing and one capsule far away;
//   every other level: "Far", one capsule far away, so the level never ends by itself.

#include <nlohmann/json.hpp>
#include <string>

#include "engine/prefs/PrefStore.h"
#include "engine/scene/Template.h"
#include "game/config/GameConfig.h"
#include "tests/support/game/GameWorld.h"

namespace play_test {

using test_support::FramesOf;

class PlayWorld : public test_support::GameWorld {
public:
    PlayWorld();
    /// The level `level` is played on this suite's course `name` ("Empty", "Arc", ...).
    void PlayCourse(int level, const std::string& name);
    /// This suite's course `name` as a template, for tests that copy one themselves.
    engine::Template* CourseTemplate(const std::string& name);
};

/// This suite's course `name`, as its file describes it.
nlohmann::json CourseFile(const std::string& name);

/// Signed turn from `a` to `b` about the pivot, seen from above (+x right, +z up the view):
/// positive is counter-clockwise.
float TurnSeenFromAbove(engine::Vec3 pivot, engine::Vec3 a, engine::Vec3 b);

}  // namespace play_test
