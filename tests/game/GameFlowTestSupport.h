#pragma once
// The level session on the shipped game scene, with this suite's own courses in place of the
// shipped level files (14 files named Level00 to Level13, course NN holding NN + 2 capsules that a
// level part counts in) and a stand-in for the disc pair that counts the entrances it is asked
// for instead of making them.

#include <string>
#include <vector>

#include "_ZantrelSDK_Slim/storage/StorageManager.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Graphics.h"
#include "game/flow/GameManager.h"
#include "game/gameplay/eventHandler.h"
#include "tests/support/game/GameWorld.h"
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

class GameFlowWorld : public test_support::GameWorld {
public:
    static constexpr int kImages = 2;

    GameFlowWorld();

    /// The theme the scene gives the game manager (its ThemeIndex field).
    void SetSceneTheme(int theme);
    /// A new player starts at 1; a returning one at the furthest level reached.
    void StoreHighScoreLevel(int level) { Prefs().SetInt("HighScoreLevel", level); }
    /// The scene started: the first level is built. The parts below are found.
    void Start();
    /// The instance of the level template now in the scene ("Level03(Clone)"), or "".
    std::string LevelInScene();
    /// The index of the only active scenery, -1 for none, -2 for several.
    int ActiveEnvironment() const;
    /// Log lines that start with "GameManager_".
    Lines LifecycleLines() const { return LinesStartingWith("GameManager_"); }
    /// The level ends and the pair controller reloads it, as 0.6 s after the end screen opens.
    void Win();
    void Lose();

    RecordingPair* pair = nullptr;
    std::vector<engine::MeshRenderer*> renderers;
    std::vector<engine::Image*> activeImages, nextImages;
    engine::Text* currentText = nullptr;
    engine::Text* nextText = nullptr;
};

}  // namespace flow_test
