// The types the shipped content names, against the ones the executable registers. Each folder of
// the kit and the game registers its own types; one it leaves out would only show as a load
// error of the scene that names it, at run time.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "app/GameHost.h"
#include "tests/app/AppTestSupport.h"

namespace {

struct NamedTypes {
    std::set<std::string> components;
    std::set<std::string> assets;
};

// Components are listed by the objects of scenes and templates, children included; an asset
// file names its own type at its top.
void CollectComponents(const nlohmann::json& objects, NamedTypes& named) {
    if (!objects.is_array()) return;
    for (const nlohmann::json& object : objects) {
        if (!object.is_object()) continue;
        if (auto components = object.find("components"); components != object.end())
            for (const nlohmann::json& component : *components)
                named.components.insert(component.at("type").get<std::string>());
        if (auto children = object.find("children"); children != object.end())
            CollectComponents(*children, named);
    }
}

NamedTypes TypesNamedBy(const std::filesystem::path& content) {
    NamedTypes named;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(content)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        const nlohmann::json file = nlohmann::json::parse(in);
        if (auto type = file.find("type"); type != file.end())
            named.assets.insert(type->get<std::string>());
        if (auto objects = file.find("objects"); objects != file.end())
            CollectComponents(*objects, named);
    }
    return named;
}

TEST(ContentTypes, EveryTypeTheShippedContentNamesIsRegistered) {
    app_test::TempDir data;
    GameHost host({.contentDir = DW_CONTENT_DIR, .dataDir = data.Path()});
    const engine::TypeRegistry& types = host.World().Types();

    const NamedTypes named = TypesNamedBy(DW_CONTENT_DIR);
    // The walk finds the kit's, the game's and the engine's types of every kind of file.
    for (const char* component : {"ZantrelSDKSlim.Managers", "ZantrelSDKSlim.GameManager",
                                  "eventHandler", "Loader", "MeshRenderer", "Canvas"})
        EXPECT_TRUE(named.components.contains(component)) << component;
    for (const char* asset : {"GameSettings", "GameConfig", "Material", "AudioClip"})
        EXPECT_TRUE(named.assets.contains(asset)) << asset;

    // The registry makes exactly the types registered with it, so making one is the lookup.
    for (const std::string& component : named.components)
        EXPECT_NE(types.CreateComponent(component), nullptr)
            << "component type not registered: " << component;
    for (const std::string& asset : named.assets)
        EXPECT_NE(types.CreateAsset(asset), nullptr) << "asset type not registered: " << asset;
}

}  // namespace
