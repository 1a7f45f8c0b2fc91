/*
 * Prepares the game scene with a recording pair and the suite's own courses, then plays levels
 * through the game manager. The constructor and SetSceneTheme() change content that Start() reads,
 * so they come first; Win() and Lose() need the objects Start() finds.
 */
#include "tests/game/GameFlowTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "engine/scene/ContentFile.h"
#include "engine/ui/Controls.h"

namespace flow_test {

GameFlowWorld::GameFlowWorld() {
    world.Types().RegisterComponent<RecordingPair>();
    OverrideType("scenes/Game.json", "pair", "eventHandler", "Test.RecordingPair");
    for (int level = 0; level < 14; ++level) {
        char name[24];  // room for any int: no truncation to prove at any optimisation level
        std::snprintf(name, sizeof name, "Level%02d", level);
        std::string error;
        auto course = engine::ReadJsonFile(
            std::string(DW_FLOW_CONTENT_DIR "/levels/") + name + ".json", error);
        EXPECT_TRUE(course) << error;
        // An unreadable course has already failed the test above; the check keeps its empty result
        // from being dereferenced.
        if (course) ReplaceFile(std::string("levels/") + name + ".json", *course);
    }
}

void GameFlowWorld::SetSceneTheme(int theme) {
    OverrideSceneField("game", "ZantrelSDKSlim.GameManager", "ThemeIndex", theme);
}

void GameFlowWorld::Start() {
    GameWorld::Start();
    pair = dynamic_cast<RecordingPair*>(GameWorld::pair);
    // Null means the scene's pair was not swapped. The assertion leaves only Start(), so the
    // members below stay unset.
    ASSERT_NE(pair, nullptr);
    renderers = {Find<engine::MeshRenderer>("Discs/Disc_1/Body"),
                 Find<engine::MeshRenderer>("Discs/Disc_2/Body")};
    activeImages = {Find<engine::Image>("HUD/TopBar/LevelProgress/FillArea/Fill"),
                    Find<engine::Image>("HUD/TopBar/CurrentLevel/Ring")};
    nextImages = {Find<engine::Image>("HUD/TopBar/LevelProgress/Background"),
                  Find<engine::Image>("HUD/TopBar/NextLevel/Ring")};
    currentText = Find<engine::Text>("HUD/TopBar/CurrentLevel/Number");
    nextText = Find<engine::Text>("HUD/TopBar/NextLevel/Number");
}

std::string GameFlowWorld::LevelInScene() {
    std::string found;
    // After a reload the old level can still be in the scene, queued for destruction, so it is
    // skipped.
    world.ActiveScene().ForEachObject([&](engine::SceneObject& o) {
        if (o.Name().starts_with("Level") && o.Name().ends_with("(Clone)") && !o.IsDestroyQueued())
            found = o.Name();
    });
    return found;
}

int GameFlowWorld::ActiveEnvironment() const {
    int active = -1;
    // With entries 1 and 2 active the result goes from 1 to -2, and a third leaves it at -2.
    for (size_t i = 0; i < game->Environments.size(); ++i)
        if (game->Environments[i]->ActiveSelf()) active = active == -1 ? static_cast<int>(i) : -2;
    return active;
}

void GameFlowWorld::Win() {
    game->LevelCompleted();
    game->ResetLevel();
    // The new level's capsules count themselves in when they start, which takes this frame.
    Frame();
}

void GameFlowWorld::Lose() {
    pair->IsGameOver = true;
    game->GameOver(true);
    game->ResetLevel();
    Frame();
}

}  // namespace flow_test
