/*
 * Sets up the game scene for the gameplay suites by overriding tuning values and replacing level
 * files with small courses read from the suite's own content directory.
 */
#include "tests/game/gameplay/PlayTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "engine/scene/ContentFile.h"

namespace play_test {

nlohmann::json CourseFile(const std::string& name) {
    std::string error;
    auto doc =
        engine::ReadJsonFile(std::string(DW_PLAY_CONTENT_DIR "/levels/") + name + ".json", error);
    EXPECT_TRUE(doc) << name << ": " << error;
    // A failed read has already failed the test; the empty object lets the caller continue.
    return doc ? *doc : nlohmann::json::object();
}

PlayWorld::PlayWorld() {
    const std::string tuning = "resources/GameConfig.json";
    Override(tuning, "/fields/GamePlay/RotateSpeed", 90);
    Override(tuning, "/fields/GamePlay/DiscDistance", 1.0);
    Override(tuning, "/fields/GamePlay/FeverModeDuration", 2.0);
    Override(tuning, "/fields/GamePlay/FeverItemRotationSpeed", 90.0);
    OverrideField("scenes/Game.json", "pooler", "ObjectPooler", "pool/size", 3);
    for (int level = 0; level < 14; ++level)
        PlayCourse(level, level == 1 ? "Arc" : level == 5 ? "Fever" : "Far");
}

void PlayWorld::PlayCourse(int level, const std::string& name) {
    char path[32];
    // Level numbers wrap onto 14 files: 15 and 1 both name Level01.json.
    std::snprintf(path, sizeof path, "levels/Level%02d.json", level % 14);
    ReplaceFile(path, CourseFile(name));
}

engine::Template* PlayWorld::CourseTemplate(const std::string& name) {
    const std::string path = "levels/" + name + ".json";
    // A template already known under this path is reused, so repeated calls do not add it twice.
    if (auto* known = dynamic_cast<engine::Template*>(world.FindAssetByPath(path))) return known;
    return AddTemplate(CourseFile(name)["objects"][0], path);
}

float TurnSeenFromAbove(engine::Vec3 pivot, engine::Vec3 a, engine::Vec3 b) {
    // For u = (1, 0, 0) and w = (0, 0, 1) the result is +1. In general it is both lengths times
    // the sine of the angle.
    const engine::Vec3 u = a - pivot, w = b - pivot;
    return u.x * w.z - u.z * w.x;
}

}  // namespace play_test
