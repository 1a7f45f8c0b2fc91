#pragma once
// A TestWorld for the camera and scenery components: the game's types and a GameConfig built in
// code (camera presets, bird speeds). Components whose fields are private are filled the way a
// scene file fills them (TestWorld::Object, Fill).

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/GameTypes.h"
#include "game/config/GameConfig.h"
#include "tests/support/TestWorld.h"

namespace scenery_test {

inline constexpr double kFrame = 1.0 / 60.0;

/// Angle in degrees between two directions.
inline float AngleBetween(engine::Vec3 a, engine::Vec3 b) {
    const float c = glm::dot(glm::normalize(a), glm::normalize(b));
    return std::acos(std::clamp(c, -1.0f, 1.0f)) * engine::math::kRadToDeg;
}

class SceneryWorld : public test_support::TestWorld {
public:
    SceneryWorld() {
        RegisterGameTypes(world.Types());
        auto owned = std::make_unique<GameConfig>();
        config = owned.get();
        world.AddAsset(std::move(owned));
    }

    using TestWorld::Awaken;
    /// Creation hooks of these objects, once their fields are set.
    void Awaken(const std::vector<engine::SceneObject*>& objects) { world.Awaken(objects); }
    void Frame(double seconds = kFrame) { world.StepSeconds(seconds); }
    void Frames(int n, double seconds = kFrame) {
        for (int i = 0; i < n; ++i)
            Frame(seconds);
    }
    std::vector<std::string> Problems() const {
        std::vector<std::string> out;
        for (const auto& line : log->Lines())
            if (line.level != engine::LogLevel::Info) out.push_back(line.text);
        return out;
    }

    GameConfig* config = nullptr;
};

}  // namespace scenery_test
