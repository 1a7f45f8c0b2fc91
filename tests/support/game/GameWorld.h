#pragma once
// GameWorld: the shipped game scene ("Game") in a TestWorld, set up as the game runs it: every
// type its content uses, the store in the data folder, input, the pointer dispatch, physics,
// tweens, recording service clients (the remote values answered at once, empty),
// deliveries (background loads, remote answers) waited for at the frame they are due.
// Overrides (TestWorld::OverrideField, ReplaceFile, ...) go before Load; the shipped tuning
// (resources/GameConfig.json) is overridden as any other file.
//
// Two stand-ins journal, in TestWorld::journal (stamped with the stored level), what the
// lifecycle tests check in order: the analytics manager journals the lifecycle reports instead
// of sending them ("analytics.LevelFailed@4", RecordingAnalytics), and the menu manager journals
// each screen that begins to open ("Screen_LevelFailed@4").
//
// After Load the scene's parts are at hand below, found by their place in the scene.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/TestWorld.h"

namespace engine {
class Button;
class Camera;
class LineRenderer;
class Slider;
class Text;
namespace tween {
class TweenManager;
}
}  // namespace engine
namespace ZantrelSDKSlim {
class ExtendedButton;
class GameManager;
class HUDManager;
class InputManager;
class Managers;
class StorageManager;
}  // namespace ZantrelSDKSlim
class GameConfig;
class ObjectPooler;
class PlayerHandler;
class eventHandler;

namespace test_support {

class RecordingAnalytics;

class GameWorld : public TestWorld {
public:
    explicit GameWorld(TestWorldOptions options = {});

    /// A field of an object of the game scene, by the object's id in the scene file.
    void OverrideSceneField(const std::string& id, const std::string& type,
                            const std::string& field, const nlohmann::json& value);
    /// Loads the scene at once: its objects are created, nothing has started. Fails the test and
    /// returns false when the scene does not load.
    bool Load();
    /// Load unless done already, then the first frame: the first level is built from the stored
    /// progress.
    void Start();
    /// Waits for the welcome screen to take taps (the splash gone, the screen shown), then taps
    /// the middle of the screen as a player does and runs that frame: the level starts and the
    /// welcome screen closes.
    void TapToStart();
    /// A started scene at a stored level, the welcome tap given and the pair settled (1.5 s
    /// after the tap): the second disc out at the full gap and the bar fitted.
    void StartPlaying(int level = 2);

    GameConfig& Config();
    engine::tween::TweenManager& Tweens();
    /// The distance between the two discs.
    float Gap() const;
    /// The level template's copy now in the scene ("Level03(Clone)"), or "".
    std::string CourseInScene();

    ZantrelSDKSlim::Managers* hub = nullptr;
    ZantrelSDKSlim::StorageManager* storage = nullptr;
    ZantrelSDKSlim::GameManager* game = nullptr;
    RecordingAnalytics* analytics = nullptr;
    ZantrelSDKSlim::InputManager* inputManager = nullptr;

    eventHandler* pair = nullptr;
    engine::Transform* group = nullptr;
    engine::Transform* first = nullptr;
    engine::Transform* second = nullptr;
    PlayerHandler* firstHandler = nullptr;
    PlayerHandler* secondHandler = nullptr;
    engine::Transform* bar = nullptr;
    engine::LineRenderer* line = nullptr;
    engine::Camera* camera = nullptr;
    engine::SceneObject* endParticle = nullptr;
    engine::SceneObject* confetti = nullptr;
    ObjectPooler* pooler = nullptr;

    ZantrelSDKSlim::HUDManager* hud = nullptr;
    ZantrelSDKSlim::ExtendedButton* inputButton = nullptr;
    engine::Slider* slider = nullptr;
    engine::Text* count = nullptr;
    engine::Text* countShadow = nullptr;
    engine::SceneObject* feverPanel = nullptr;
    std::vector<engine::Button*> feverButtons;
    engine::Text* feverText = nullptr;

private:
    bool m_Loaded = false;
};

}  // namespace test_support
