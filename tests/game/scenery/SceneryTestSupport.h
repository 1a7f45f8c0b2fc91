#pragma once
// A bare world for the camera and scenery components: the game's types, a log capture, a
// GameConfig built in code (camera presets, bird speeds) and a fixed 1/60 s frame. Components
// whose fields are private are filled the way a scene file fills them.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/JsonFields.h"
#include "game/GameTypes.h"
#include "game/gameplay/GameConfig.h"

namespace scenery_test {

inline constexpr double kFrame = 1.0 / 60.0;

/// Angle in degrees between two directions.
inline float AngleBetween(engine::Vec3 a, engine::Vec3 b) {
    const float c = glm::dot(glm::normalize(a), glm::normalize(b));
    return std::acos(std::clamp(c, -1.0f, 1.0f)) * engine::math::kRadToDeg;
}

class SceneryWorld {
public:
    SceneryWorld() {
        world.GetLog().AddSink(log);
        RegisterGameTypes(world.Types());
        auto owned = std::make_unique<GameConfig>();
        config = owned.get();
        world.AddAsset(std::move(owned));
    }

    /// A component attached without its hooks; `Awaken` creates it once its fields are set.
    template <class T>
    T* Place(engine::SceneObject* object) {
        return static_cast<T*>(object->AttachComponent(std::make_unique<T>(), false));
    }
    engine::SceneObject* Object(const std::string& name, engine::Transform* parent = nullptr) {
        engine::SceneObject* o = world.CreateObject(name, parent);
        m_Ids[name] = o;
        return o;
    }
    /// Fills a component's fields from scene-file JSON; references name objects by name.
    void Fill(engine::Component& c, const nlohmann::json& fields) {
        engine::JsonFieldReader reader(fields, {&m_Ids, nullptr, false}, "test scene");
        c.Visit(reader);
        ASSERT_FALSE(reader.Error()) << *reader.Error();
        reader.CheckUnknownFields();
        ASSERT_FALSE(reader.Error()) << *reader.Error();
    }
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

    engine::World world;
    std::shared_ptr<engine::CaptureSink> log = std::make_shared<engine::CaptureSink>();
    GameConfig* config = nullptr;

private:
    engine::ObjectIds m_Ids;
};

}  // namespace scenery_test
