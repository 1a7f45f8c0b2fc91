#pragma once
// The game's level session in a world built in code: the lifecycle rig of the kit suite with the
// game's GameManager, the suite's own content folder behind a scene loader (14 courses named
// Level00 to Level13, course NN holding NN + 2 capsules), a recording stand-in for the disc pair,
// and the themed renderers, images and level labels.

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/render/MeshRenderer.h"
#include "engine/scene/JsonFields.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Graphics.h"
#include "game/GameTypes.h"
#include "game/flow/GameManager.h"
#include "game/gameplay/eventHandler.h"
#include "tests/support/kit/KitHub.h"

namespace flow_test {

using Lines = std::vector<std::string>;
using ZantrelSDKSlim::GameManager;

/// Counts the entrances it is asked for.
class RecordingPair : public eventHandler {
    DW_COMPONENT(RecordingPair, "Test.RecordingPair")

public:
    int Resets = 0;
    void ResetVariables() override { ++Resets; }
};

/// A started game scene at a chosen stored level and scene theme.
class GameFlowWorld : public test_support::KitWorld<GameManager> {
public:
    static constexpr int kImages = 2;

    GameFlowWorld() : m_Loader(world, DW_FLOW_CONTENT_DIR) {
        RegisterGameTypes(world.Types());
        pair = TestWorld::Place<RecordingPair>(world.CreateObject("DiscPair"));
        game->EventHandlerSC = pair;
        for (int i = 0; i < GameManager::k_ThemeCount; ++i) {
            environments.push_back(world.CreateObject("Environment_" + std::to_string(i)));
            game->Environments.push_back(environments.back());
        }
        nlohmann::json fields = {{"m_PlayerRenderers", nlohmann::json::array()},
                                 {"m_ActiveColorImages", nlohmann::json::array()},
                                 {"m_NextColorImages", nlohmann::json::array()}};
        for (const char* disc : {"Disc_1", "Disc_2"})
            renderers.push_back(Listed<engine::MeshRenderer>(disc, fields["m_PlayerRenderers"]));
        for (int i = 0; i < kImages; ++i) {
            activeImages.push_back(Listed<engine::Image>("ActiveImage_" + std::to_string(i),
                                                         fields["m_ActiveColorImages"]));
            nextImages.push_back(Listed<engine::Image>("NextImage_" + std::to_string(i),
                                                       fields["m_NextColorImages"]));
        }
        currentText = Label("CurrentLevelText", fields);
        nextText = Label("NextLevelText", fields);
        // The private references, set the way a scene file sets them.
        engine::JsonFieldReader reader(fields, {&m_Ids, nullptr, false}, "test scene");
        game->Visit(reader);
        EXPECT_FALSE(reader.Error()) << *reader.Error();
    }

    /// A new player starts at 1; a returning one at the furthest level reached.
    void StoreHighScoreLevel(int level) { Prefs().SetInt("HighScoreLevel", level); }
    /// The instance of the level template now in the scene ("Level03(Clone)"), or "".
    std::string LevelInScene() {
        std::string found;
        world.ActiveScene().ForEachObject([&](engine::SceneObject& o) {
            if (o.Name().rfind("Level", 0) == 0 && !o.IsDestroyQueued()) found = o.Name();
        });
        return found;
    }
    int ActiveEnvironment() const {
        int active = -1;
        for (size_t i = 0; i < environments.size(); ++i)
            if (environments[i]->ActiveSelf()) active = active == -1 ? static_cast<int>(i) : -2;
        return active;
    }
    /// The level ends and the pair controller reloads it, as 0.6 s after the end screen opens.
    void Win() {
        game->LevelCompleted();
        game->ResetLevel();
        Frame();
    }
    void Lose() {
        pair->IsGameOver = true;
        game->GameOver(true);
        game->ResetLevel();
        Frame();
    }

    RecordingPair* pair = nullptr;
    std::vector<engine::SceneObject*> environments;
    std::vector<engine::MeshRenderer*> renderers;
    std::vector<engine::Image*> activeImages, nextImages;
    engine::Text* currentText = nullptr;
    engine::Text* nextText = nullptr;

private:
    template <class T>
    T* Listed(const std::string& name, nlohmann::json& list) {
        engine::SceneObject* object = world.CreateObject(name);
        m_Ids[name] = object;
        list.push_back({{"ref", name}});
        return TestWorld::Place<T>(object);
    }
    engine::Text* Label(const std::string& name, nlohmann::json& fields) {
        engine::SceneObject* object = world.CreateObject(name);
        m_Ids[name] = object;
        fields["m_" + name] = {{"ref", name}};
        return TestWorld::Place<engine::Text>(object);
    }

    engine::ObjectIds m_Ids;
    engine::SceneLoader m_Loader;
};

}  // namespace flow_test
