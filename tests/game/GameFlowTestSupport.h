#pragma once
// The game's level session in a world built in code: the lifecycle rig of the kit suite with the
// game's GameManager, the real content folder behind a scene loader, and recording stand-ins for
// the disc pair, the themed renderers and images, and the two level labels.

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/scene/JsonFields.h"
#include "engine/scene/SceneLoader.h"
#include "game/GameTypes.h"
#include "game/flow/GameManager.h"
#include "game/flow/ThemeTargets.h"
#include "game/gameplay/eventHandler.h"
#include "tests/kit/game_manager/LifecycleTestSupport.h"

namespace flow_test {

using lifecycle_test::Lines;
using ZantrelSDKSlim::GameManager;

/// Counts the entrances it is asked for.
class RecordingPair : public eventHandler {
    DW_COMPONENT(RecordingPair, "Test.RecordingPair")

public:
    int Resets = 0;
    void ResetVariables() override { ++Resets; }
};

class RecordingColor : public IColorTarget {
    DW_COMPONENT(RecordingColor, "Test.RecordingColor")

public:
    engine::Color Color = engine::Color::Clear();
    void SetColor(engine::Color i_Color) override { Color = i_Color; }
};

class RecordingLabel : public ITextLabel {
    DW_COMPONENT(RecordingLabel, "Test.RecordingLabel")

public:
    engine::Color Color = engine::Color::Clear();
    std::string Text;
    /// Runs on every text write, after it.
    std::function<void()> OnText;
    void SetColor(engine::Color i_Color) override { Color = i_Color; }
    void SetText(std::string i_Text) override {
        Text = std::move(i_Text);
        if (OnText) OnText();
    }
};

/// A started game scene at a chosen stored level and scene theme.
class GameFlowWorld : public lifecycle_test::LifecycleWorld<GameManager> {
public:
    static constexpr int kImages = 2;

    GameFlowWorld() : m_Loader(world, DW_CONTENT_DIR) {
        RegisterGameTypes(world.Types());
        pair = lifecycle_test::Place<RecordingPair>(world.CreateObject("DiscPair"));
        game->EventHandlerSC = pair;
        for (int i = 0; i < GameManager::k_ThemeCount; ++i) {
            environments.push_back(world.CreateObject("Environment_" + std::to_string(i)));
            game->Environments.push_back(environments.back());
        }
        nlohmann::json fields = {{"m_PlayerRenderers", nlohmann::json::array()},
                                 {"m_ActiveColorImages", nlohmann::json::array()},
                                 {"m_NextColorImages", nlohmann::json::array()}};
        for (const char* disc : {"Disc_1", "Disc_2"})
            renderers.push_back(Color(disc, fields["m_PlayerRenderers"]));
        for (int i = 0; i < kImages; ++i) {
            activeImages.push_back(
                Color("ActiveImage_" + std::to_string(i), fields["m_ActiveColorImages"]));
            nextImages.push_back(
                Color("NextImage_" + std::to_string(i), fields["m_NextColorImages"]));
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
    std::vector<RecordingColor*> renderers, activeImages, nextImages;
    RecordingLabel* currentText = nullptr;
    RecordingLabel* nextText = nullptr;

private:
    RecordingColor* Color(const std::string& name, nlohmann::json& list) {
        engine::SceneObject* object = world.CreateObject(name);
        m_Ids[name] = object;
        list.push_back({{"ref", name}});
        return lifecycle_test::Place<RecordingColor>(object);
    }
    RecordingLabel* Label(const std::string& name, nlohmann::json& fields) {
        engine::SceneObject* object = world.CreateObject(name);
        m_Ids[name] = object;
        fields["m_" + name] = {{"ref", name}};
        return lifecycle_test::Place<RecordingLabel>(object);
    }

    std::map<std::string, engine::SceneObject*> m_Ids;
    engine::SceneLoader m_Loader;
};

}  // namespace flow_test
