#pragma once
// Shared pieces of the kit suite: a world with a log capture and a content loader that serves
// scenes and resources built in code.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "_ZantrelSDK_Slim/core/KeepAcrossLoads.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace kit_test {

inline constexpr double kFrame60 = 1.0 / 60.0;

/// Scenes are builders run into the emptied active scene; resources are factories by type name.
class FakeContent final : public engine::ContentLoader {
public:
    using SceneBuilder = std::function<void(engine::World&)>;
    using ResourceFactory = std::function<std::vector<std::unique_ptr<engine::Asset>>()>;

    std::map<std::string, SceneBuilder> Scenes;
    std::map<std::string, ResourceFactory, std::less<>> Resources;
    std::map<std::string, int> SceneLoads;
    int ResourceLoads = 0;

    bool LoadScene(engine::World& world, const std::string& name) override {
        ++SceneLoads[name];
        auto it = Scenes.find(name);
        if (it == Scenes.end()) return false;
        it->second(world);
        return true;
    }

    std::vector<engine::Asset*> LoadResourcesOfType(engine::World& world,
                                                    std::string_view typeName) override {
        ++ResourceLoads;
        std::vector<engine::Asset*> out;
        auto it = Resources.find(typeName);
        if (it == Resources.end()) return out;
        for (auto& asset : it->second())
            out.push_back(world.AddAsset(std::move(asset)));
        return out;
    }
};

/// Attaches a component without running its hooks, as a scene load does before World::Awaken.
template <class T>
T* Place(engine::SceneObject* object) {
    return static_cast<T*>(object->AttachComponent(std::make_unique<T>(), false));
}

/// Every object of the active scene, parents before children, for World::Awaken.
inline std::vector<engine::SceneObject*> ActiveObjects(engine::World& world) {
    std::vector<engine::SceneObject*> out;
    world.ActiveScene().ForEachObject([&](engine::SceneObject& o) { out.push_back(&o); });
    return out;
}

inline std::vector<std::string> Texts(const engine::CaptureSink& sink) {
    std::vector<std::string> out;
    for (const auto& line : sink.Lines())
        out.push_back(line.text);
    return out;
}

class KitFixture : public ::testing::Test {
protected:
    KitFixture() {
        m_World.GetLog().AddSink(m_Sink);
        m_World.SetContentLoader(&m_Content);
    }
    // The kept-object keys are process-wide; the quit hook is what forgets them.
    ~KitFixture() override { m_World.NotifyQuit(); }

    void Awaken() { m_World.Awaken(ActiveObjects(m_World)); }
    void Frame() { m_World.StepSeconds(kFrame60); }

    FakeContent m_Content;
    engine::World m_World;
    std::shared_ptr<engine::CaptureSink> m_Sink = std::make_shared<engine::CaptureSink>();
};

}  // namespace kit_test
