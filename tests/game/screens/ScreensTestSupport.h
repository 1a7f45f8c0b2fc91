#pragma once
// The game's screens on the shipped game scene: the menu manager and the welcome, completed and
// failed screens as the scene lays them out, each test with its own transition time (the
// tuning's ScreenTransitionDuration, overridden). The restart buttons are no part of the scene:
// they are built in code with their handlers, on a canvas of their own above the menus.
// A part is named by its screen and its role: "CompletedScreen", "FailedPanelActive",
// "CompletedImage2", "FailedText" (the message), "CompletedConfetti".

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "_ZantrelSDK_Slim/menus/MenuManagerBase.h"
#include "_ZantrelSDK_Slim/storage/StorageManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiRect.h"
#include "game/flow/GameManager.h"
#include "game/screens/FailedButtonHandler.h"
#include "game/screens/NextLevelButtonHandler.h"
#include "game/screens/Screen_LevelCompleted.h"
#include "game/screens/Screen_LevelFailed.h"
#include "game/screens/Screen_Welcome.h"
#include "tests/support/game/GameWorld.h"

namespace screens_test {

using Lines = std::vector<std::string>;
using test_support::TestWorld;

/// The first frame at 60 fps whose time has reached `seconds` after the frame it is counted
/// from.
inline int FramesFor(double seconds) {
    // The small subtraction absorbs rounding before the ceil. A hold of 0.4f widens to slightly
    // more than 0.4, so times 60 it is about 24.0000004; without the subtraction that would round
    // up to 25 instead of 24.
    return static_cast<int>(std::ceil(seconds * 60 - 1e-6));
}

class ScreensRig : public test_support::GameWorld {
public:
    /// The welcome screen's button covers the screen; the restart buttons sit here, in pixels.
    static constexpr engine::Vec2 kTapToStart{540, 960};
    // The buttons are 100 pixels high and centred on these points, so this one spans y 550 to 650
    // and the retry button 850 to 950. Keep them apart, or one tap could land on two buttons.
    static constexpr engine::Vec2 kNextLevel{300, 600};
    static constexpr engine::Vec2 kRetry{300, 900};

    explicit ScreensRig(float transitionSeconds = 1.0f);

    /// The scene started and the splash that covers it at first gone, so that taps reach the
    /// screens; the welcome screen has been revealed by then.
    void Start();
    /// The scene started, its first frame only: the splash is up, the welcome screen not
    /// revealed yet.
    void StartUnderTheSplash();

    engine::SceneObject* Object(const std::string& part);
    engine::Transform* Node(const std::string& part) { return Object(part)->GetTransform(); }
    engine::Image* ImageOf(const std::string& part) {
        return Object(part)->GetComponent<engine::Image>();
    }
    bool Shown(const std::string& part) { return Object(part)->ActiveSelf(); }
    bool Shown(const engine::Component* c) { return c->GetSceneObject()->ActiveSelf(); }

    ZantrelSDKSlim::MenuManagerV1::MenuManagerBase* menus = nullptr;
    engine::SceneObject* canvasObject = nullptr;
    Screen_Welcome* welcome = nullptr;
    Screen_LevelCompleted* completed = nullptr;
    Screen_LevelFailed* failed = nullptr;
    engine::Button* tapToStart = nullptr;
    engine::Button* nextLevelButton = nullptr;
    engine::Button* retryButton = nullptr;
    NextLevelButtonHandler* nextLevel = nullptr;
    FailedButtonHandler* retry = nullptr;

private:
    void FindScreens();
    engine::Button* RestartButton(const std::string& name, engine::Vec2 at,
                                  engine::SceneObject* canvas);
};

}  // namespace screens_test
