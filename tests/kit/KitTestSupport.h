#pragma once
// Shared pieces of the kit suite: a TestWorld whose content loader serves scenes and resources
// built in code.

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
#include "tests/support/TestWorld.h"

namespace kit_test {

using test_support::kFrame60;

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

using test_support::TestWorld;
using test_support::Texts;

/// Every object of the active scene, parents before children, for World::Awaken inside a scene
/// builder.
inline std::vector<engine::SceneObject*> ActiveObjects(engine::World& world) {
    std::vector<engine::SceneObject*> out;
    world.ActiveScene().ForEachObject([&](engine::SceneObject& o) { out.push_back(&o); });
    return out;
}

class KitFixture : public ::testing::Test {
protected:
    KitFixture() { m_World.SetContentLoader(&m_Content); }

    void Awaken() { rig.Awaken(); }
    void Frame() { rig.Frame(); }

    FakeContent m_Content;  // before the world, which reads through it to its end
    TestWorld rig;
    engine::World& m_World = rig.world;
    std::shared_ptr<engine::CaptureSink>& m_Sink = rig.log;
};

}  // namespace kit_test
