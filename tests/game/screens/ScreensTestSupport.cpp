/*
 * Builds the rig the screen tests drive: the game's world with a chosen transition duration, plus
 * two restart buttons on a canvas of their own. Start brings the world up and steps frames until
 * the splash is inactive; StartUnderTheSplash returns before that wait. Both fill the rig's
 * pointers through FindScreens, so a test calls one of them before using those. Short part names
 * are turned into scene paths by PathOf.
 */
#include "tests/game/screens/ScreensTestSupport.h"

#include <nlohmann/json.hpp>

#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"

namespace screens_test {

namespace {

/// Where a screen's parts are in the scene, by the screens' prefix and the parts' role.
std::string PathOf(const std::string& part) {
    const std::pair<const char*, const char*> screens[] = {
        {"Completed", "Menus/Screen_LevelCompleted"},
        {"Failed", "Menus/Screen_LevelFailed"},
        {"Welcome", "Menus/WelcomeReveal/Screen_Welcome"},
    };
    for (auto [prefix, path] : screens) {
        if (!part.starts_with(prefix)) continue;
        // "CompletedText" leaves the role "Text" and gives "Menus/Screen_LevelCompleted/Message";
        // "CompletedScreen" gives the screen's own path.
        const std::string role = part.substr(std::string(prefix).size());
        if (role == "Screen") return path;
        return std::string(path) + "/" + (role == "Text" ? "Message" : role);
    }
    // A name with none of the prefixes is taken as a scene path already.
    return part;
}

}  // namespace

ScreensRig::ScreensRig(float transitionSeconds) {
    Override("resources/GameConfig.json", "/fields/GamePlay/ScreenTransitionDuration",
             transitionSeconds);
}

void ScreensRig::StartUnderTheSplash() {
    GameWorld::Start();
    FindScreens();
}

void ScreensRig::Start() {
    StartUnderTheSplash();
    engine::SceneObject* splash = Find("Managers/SplashScreenManager/SplashCanvas");
    // A failed assertion here returns from Start only, so the calling test carries on.
    ASSERT_GT(FramesUntil([&] { return !splash->ActiveSelf(); }, test_support::FramesOf(10)), 0)
        << "the splash never went";
}

void ScreensRig::FindScreens() {
    menus = ZantrelSDKSlim::MenuManagerV1::MenuManagerBase::Instance();
    canvasObject = Find("Menus");
    welcome = Find<Screen_Welcome>(PathOf("WelcomeScreen"));
    completed = Find<Screen_LevelCompleted>(PathOf("CompletedScreen"));
    failed = Find<Screen_LevelFailed>(PathOf("FailedScreen"));
    tapToStart = Find<engine::Button>(PathOf("WelcomeScreen") + "/TapToStart");

    // Above the menus, as an end screen would show them.
    engine::SceneObject* canvas = world.CreateObject("RestartButtons");
    canvas->AddComponent<engine::Canvas>()->SetSortingOrder(40);
    nextLevelButton = RestartButton("NextLevelButton", kNextLevel, canvas);
    retryButton = RestartButton("RetryButton", kRetry, canvas);
    nextLevel = Place<NextLevelButtonHandler>(world.CreateObject("NextLevelHandler"));
    Fill(*nextLevel, {{"ButtonB", {{"ref", "NextLevelButton"}}}});
    retry = Place<FailedButtonHandler>(world.CreateObject("RetryHandler"));
    Fill(*retry, {{"ButtonB", {{"ref", "RetryButton"}}}});
    // The handlers are awakened last, when their ButtonB references are already filled.
    world.Awaken({nextLevel->GetSceneObject(), retry->GetSceneObject()});
}

engine::Button* ScreensRig::RestartButton(const std::string& name, engine::Vec2 at,
                                          engine::SceneObject* canvas) {
    // Qualified because ScreensRig::Object, which looks parts up, hides the base function that
    // creates them.
    engine::SceneObject* o = TestWorld::Object(name, canvas->GetTransform());
    auto* r = o->AddComponent<engine::UiRect>();
    // Both anchors sit on one corner, so the size delta is the button's full size.
    r->SetAnchors({0, 0}, {0, 0});
    r->SetPivot({0.5f, 0.5f});
    r->SetAnchoredPosition(at);
    r->SetSizeDelta({200, 100});
    o->AddComponent<engine::Image>();
    return o->AddComponent<engine::Button>();
}

engine::SceneObject* ScreensRig::Object(const std::string& part) {
    engine::SceneObject* o = Find(PathOf(part));
    // A missing part fails the test but still returns null to the caller.
    EXPECT_NE(o, nullptr) << "no part '" << part << "'";
    return o;
}

}  // namespace screens_test
