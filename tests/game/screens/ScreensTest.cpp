#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "_ZantrelSDK_Slim/game_manager/eGameState.h"
#include "game/screens/ThemeColor.h"
#include "tests/game/screens/ScreensTestSupport.h"

namespace screens_test {
namespace {

using engine::Vec3;
using ZantrelSDKSlim::eGameState;

constexpr float kTolerance = 1e-3f;

void ExpectScale(engine::Transform* node, Vec3 expected, const char* what) {
    Vec3 s = node->LocalScale();
    EXPECT_NEAR(s.x, expected.x, kTolerance) << what;
    EXPECT_NEAR(s.y, expected.y, kTolerance) << what;
    EXPECT_NEAR(s.z, expected.z, kTolerance) << what;
}

/// One transition screen as the tests drive it.
struct Transition {
    const char* screen;   // the registered name
    const char* prefix;   // of its parts in the rig
    double afterHold;     // seconds from the end of the hold to the close
    double hidesMessage;  // seconds from the end of the hold to the message going
    bool confetti;
};
const Transition kCompleted{"Screen_LevelCompleted", "Completed", 0.75, 0.1, true};
const Transition kFailed{"Screen_LevelFailed", "Failed", 1.15, 0.5, false};

// From the open, frame by frame: the opening's ends, the hold, the closing, the self-close at
// ScreenTransitionDuration + 0.75 s (completed) or + 1.15 s (failed).
TEST(TransitionScreens, EachPlaysItsTimelineAndClosesItselfOnTime) {
    struct Case {
        Transition t;
        float hold;
    };
    const Case cases[] = {{kCompleted, 1.0f},
                          {kCompleted, 2.0f},
                          {kCompleted, 0.4f},
                          {kFailed, 1.0f},
                          {kFailed, 0.4f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.t.screen) + " holding " + std::to_string(c.hold));
        ScreensRig rig(c.hold);
        rig.Start();
        const std::string p = c.t.prefix;
        const int closeAt = FramesFor(c.hold) + FramesFor(c.t.hidesMessage) +
                            FramesFor(c.t.afterHold - c.t.hidesMessage);
        ASSERT_EQ(closeAt, FramesFor(c.hold + c.t.afterHold));

        rig.menus->OpenMenuScreen(c.t.screen);
        EXPECT_TRUE(rig.menus->IsScreenOpened(c.t.screen));
        EXPECT_TRUE(rig.Shown(p + "Text"));
        if (c.t.confetti) {
            EXPECT_TRUE(rig.Shown(p + "Confetti"));
        }
        int frame = 0;
        auto playTo = [&](int f) {
            rig.Frames(f - frame);
            frame = f;
        };
        if (c.hold >= 0.75f) {
            playTo(FramesFor(0.5));
            ExpectScale(rig.Node(p + "PanelPrevious"), {80, 80, 80}, "previous panel out");
            EXPECT_EQ(rig.ImageOf(p + "Image")->Alpha(), 1.0f);
            EXPECT_EQ(rig.ImageOf(p + "Image2")->Alpha(), 1.0f);
            ExpectScale(rig.Node(p + "Text"), {1, 1, 1}, "the shake ends where it began");
            playTo(FramesFor(0.75));
            ExpectScale(rig.Node(p + "PanelActive"), {80, 80, 75}, "active panel out");
        }
        playTo(FramesFor(c.hold) + FramesFor(c.t.hidesMessage) - 1);
        EXPECT_TRUE(rig.Shown(p + "Text"));
        if (c.t.confetti) {
            EXPECT_TRUE(rig.Shown(p + "Confetti"));
        }
        playTo(FramesFor(c.hold) + FramesFor(c.t.hidesMessage));
        EXPECT_FALSE(rig.Shown(p + "Text"));
        if (c.t.confetti) {
            EXPECT_FALSE(rig.Shown(p + "Confetti"));
        }

        playTo(closeAt - 1);
        EXPECT_TRUE(rig.Shown(p + "Screen"));
        playTo(closeAt);
        EXPECT_FALSE(rig.Shown(p + "Screen"));
        EXPECT_FALSE(rig.menus->IsScreenOpened(c.t.screen));
        if (c.hold >= 0.75f) {
            ExpectScale(rig.Node(p + "PanelPrevious"), {1, 1, 1}, "previous panel back");
            ExpectScale(rig.Node(p + "PanelActive"), {1, 1, 1}, "active panel back");
            EXPECT_EQ(rig.ImageOf(p + "Image")->Alpha(), 0.0f);
        }
    }
}

// The level reset 0.6 s after the open stops every tween: the 0.75 s expansion stays where it
// stood (with a short hold the closing tweens too), and the screen still closes on time.
TEST(TransitionScreens, TheLevelResetAtSixTenthsCutsTheTweensWhereTheyStand) {
    for (const Transition& t : {kCompleted, kFailed}) {
        for (float hold : {1.0f, 0.4f}) {
            SCOPED_TRACE(std::string(t.screen) + " holding " + std::to_string(hold));
            ScreensRig rig(hold);
            rig.Start();
            const std::string p = t.prefix;
            engine::Transform* active = rig.Node(p + "PanelActive");
            int frame = 0;
            auto playTo = [&](int f) {
                rig.Frames(f - frame);
                frame = f;
            };
            const int closeAt = FramesFor(hold + t.afterHold);
            rig.menus->OpenMenuScreen(t.screen);
            playTo(FramesFor(0.6));
            rig.game->ResetLevel();
            const Vec3 cut = active->LocalScale();
            if (hold >= 0.6f) {
                // 0.6 of 0.75 s, out-quad: 1 - 0.2^2 of the way from 1 to (80, 80, 75).
                ExpectScale(active, {1 + 79 * 0.96f, 1 + 79 * 0.96f, 1 + 74 * 0.96f}, "cut");
                playTo(FramesFor(hold) - 1);
                ExpectScale(active, cut, "held until the closing");
            }
            playTo(closeAt - 1);
            EXPECT_TRUE(rig.Shown(p + "Screen"));
            if (hold < 0.6f) ExpectScale(active, cut, "the closing was cut as well");
            playTo(closeAt);
            EXPECT_FALSE(rig.Shown(p + "Screen"));
            if (hold >= 0.6f) ExpectScale(active, {1, 1, 1}, "the closing ran in full");
        }
    }
}

// Opening a visible screen again changes nothing on screen but adds a record, which its own
// close leaves behind.
TEST(TransitionScreens, ReopeningAVisibleScreenDoesNotRestartItsAnimation) {
    ScreensRig rig(1.0f);
    rig.Start();
    rig.menus->OpenMenuScreen("Screen_LevelCompleted");
    rig.Frames(20);
    const Vec3 before = rig.Node("CompletedPanelActive")->LocalScale();
    rig.menus->OpenMenuScreen("Screen_LevelCompleted");
    EXPECT_EQ(rig.Node("CompletedPanelActive")->LocalScale(), before);
    rig.Frame();
    EXPECT_GT(rig.Node("CompletedPanelActive")->LocalScale().x, before.x);

    rig.Frames(FramesFor(1.75) - 21);
    EXPECT_FALSE(rig.Shown("CompletedScreen")) << "closed on the first open's time";
    EXPECT_EQ(rig.menus->OpenedScreens, Lines{"Screen_LevelCompleted"});
}

// Two taps in one frame: the first click starts the level and hides the screen inside the
// click; the second finds nothing under the pointer, and the button's listeners are gone.
TEST(WelcomeScreen, ATapStartsTheLevelOnceAndHidesTheScreenAtOnce) {
    ScreensRig rig;
    rig.Start();
    rig.menus->OpenMenuScreen("Screen_Welcome");
    EXPECT_EQ(rig.tapToStart->ClickEvent().Count(), 1u);
    rig.journal.Take();

    rig.Input().Tap(ScreensRig::kTapToStart);
    rig.Input().Tap(ScreensRig::kTapToStart);
    rig.Frame();
    EXPECT_EQ(rig.LinesStartingWith("GameManager_LevelStarted()"),
              Lines{"GameManager_LevelStarted() 1"});
    EXPECT_EQ(rig.journal.Take(), Lines{"analytics.LevelStarted@1"});
    EXPECT_EQ(rig.game->GameState, eGameState::Playing);
    EXPECT_FALSE(rig.Shown(rig.welcome));
    EXPECT_FALSE(rig.menus->IsScreenOpened("Screen_Welcome"));
    EXPECT_EQ(rig.tapToStart->ClickEvent().Count(), 0u);

    // The button's own click API, twice in a row, on the screen opened again.
    rig.menus->OpenMenuScreen("Screen_Welcome");
    rig.tapToStart->OnPointerClick({});
    rig.tapToStart->OnPointerClick({});
    EXPECT_EQ(rig.LinesStartingWith("GameManager_LevelStarted()").size(), 2u);
    EXPECT_FALSE(rig.Shown(rig.welcome));
}

// Each restart button reloads the level through ResetLevel, once per click however often its
// handler was switched on; switched off, the handler leaves the button without listeners.
TEST(RestartButtons, AClickReloadsTheLevelOnceAndListenersNeverPileUp) {
    struct Case {
        const char* name;
        std::function<engine::Component*(ScreensRig&)> handler;
        engine::Vec2 at;
        engine::Button* ScreensRig::*button;
    };
    const Case cases[] = {
        {"next level", [](ScreensRig& r) -> engine::Component* { return r.nextLevel; },
         ScreensRig::kNextLevel, &ScreensRig::nextLevelButton},
        {"retry", [](ScreensRig& r) -> engine::Component* { return r.retry; }, ScreensRig::kRetry,
         &ScreensRig::retryButton},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreensRig rig;
        rig.Start();
        engine::SceneObject* handler = c.handler(rig)->GetSceneObject();
        for (int i = 0; i < 3; ++i) {
            handler->SetActive(false);
            handler->SetActive(true);
        }
        EXPECT_EQ((rig.*c.button)->ClickEvent().Count(), 1u);

        rig.Input().Tap(c.at);
        rig.Frame();
        EXPECT_EQ(rig.LinesStartingWith("GameManager_OnLevel_Reset()"),
                  Lines{"GameManager_OnLevel_Reset() 1"});
        EXPECT_EQ(rig.storage->CurrentLevel(), 1) << "only a completion moves the level on";

        handler->SetActive(false);
        EXPECT_EQ((rig.*c.button)->ClickEvent().Count(), 0u);
        rig.Input().Tap(c.at);
        rig.Frame();
        EXPECT_EQ(rig.LinesStartingWith("GameManager_OnLevel_Reset()").size(), 1u);
    }
}

// A game reset hides the screens and forgets their opens; a level reset leaves a transition
// screen playing on.
TEST(TransitionScreens, AGameResetHidesThemAndALevelResetDoesNot) {
    ScreensRig rig(1.0f);
    rig.Start();
    rig.game->LevelStarted();  // past the first start, nothing brings the welcome screen back
    rig.menus->OpenMenuScreen("Screen_LevelFailed");
    rig.menus->OpenMenuScreen("Screen_Welcome");
    rig.Frames(10);
    rig.game->ResetLevel();
    EXPECT_TRUE(rig.Shown(rig.failed));
    EXPECT_EQ(rig.menus->OpenedScreens, (Lines{"Screen_LevelFailed", "Screen_Welcome"}));

    rig.game->ResetGame();
    EXPECT_FALSE(rig.Shown(rig.failed));
    EXPECT_FALSE(rig.Shown(rig.welcome));
    EXPECT_TRUE(rig.menus->OpenedScreens.empty());
    rig.Frames(FramesFor(3));
    EXPECT_FALSE(rig.Shown(rig.failed)) << "its routine went with it";
    EXPECT_EQ(rig.tapToStart->ClickEvent().Count(), 0u);
}

// A game reset (R, E or Q) before the first tap hides every screen; the welcome screen on show is
// the only way into the level then, so it is back at once and its tap still starts the level, also
// after several resets.
TEST(WelcomeScreen, AGameResetBeforeTheFirstStartBringsItBack) {
    for (int resets : {1, 3}) {
        SCOPED_TRACE(resets);
        ScreensRig rig;
        rig.Start();
        rig.menus->OpenMenuScreen("Screen_Welcome");
        rig.Frames(5);
        for (int i = 0; i < resets; ++i) {
            rig.game->ResetGame();
            EXPECT_TRUE(rig.Shown(rig.welcome));
            rig.Frames(5);
        }
        EXPECT_TRUE(rig.Shown(rig.welcome));
        EXPECT_EQ(rig.tapToStart->ClickEvent().Count(), 1u);
        EXPECT_TRUE(rig.game->m_IsFirstStart);

        rig.Input().Tap(ScreensRig::kTapToStart);
        rig.Frame();
        EXPECT_EQ(rig.LinesStartingWith("GameManager_LevelStarted()"),
                  Lines{"GameManager_LevelStarted() 1"});
        EXPECT_FALSE(rig.game->m_IsFirstStart);
        EXPECT_FALSE(rig.Shown(rig.welcome));
        rig.Frames(5);
        EXPECT_FALSE(rig.Shown(rig.welcome));
    }

    // A welcome screen not revealed yet is left to its reveal.
    ScreensRig rig;
    rig.StartUnderTheSplash();
    rig.game->ResetGame();
    EXPECT_FALSE(rig.Shown(rig.welcome));
}

// A themed text of the interface follows the theme as it changes, keeping its own alpha; a theme
// past the list takes the last entry.
TEST(ThemeColors, FollowTheThemeAndKeepTheAlpha) {
    ScreensRig rig;
    rig.Start();
    engine::SceneObject* o = rig.world.CreateObject("Counter", rig.canvasObject->GetTransform());
    o->AddComponent<engine::UiRect>();
    auto* text = o->AddComponent<engine::Text>();
    text->SetColor({1, 1, 1, 0.5f});
    auto* themed = o->AddComponent<ThemeColor>();
    const engine::Color light = engine::Color::White(), dark{0.1f, 0.1f, 0.2f, 1};
    themed->m_Colors = {light, dark};
    themed->m_OutlineColors = {dark, light};
    for (int theme : {1, 0, 2, 1}) {
        SCOPED_TRACE(theme);
        rig.game->ThemeIndex = theme;
        rig.Frame();
        const engine::Color want = theme == 0 ? light : dark;
        EXPECT_EQ(text->Color(), (engine::Color{want.r, want.g, want.b, 0.5f}));
        EXPECT_EQ(text->OutlineColor(), theme == 0 ? dark : light);
    }
}

}  // namespace
}  // namespace screens_test
