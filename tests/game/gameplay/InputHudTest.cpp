/*
 * Drives the HUD's input button and the debug keys with simulated touches and key presses, then
 * checks the pair, the stored level and the event journal. Input is always given before the
 * Frame() that acts on it. The tests that tap set IsInside on the disc handlers by hand, so that a
 * tap swaps the pivot instead of losing the level.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "_ZantrelSDK_Slim/menus/ExtendedButton.h"
#include "_ZantrelSDK_Slim/storage/StorageManager.h"
#include "engine/input/Input.h"
#include "game/flow/GameManager.h"
#include "game/gameplay/PlayerHandler.h"
#include "game/gameplay/eventHandler.h"
#include "game/screens/HUDManager.h"
#include "game/screens/InputManager.h"
#include "tests/game/gameplay/PlayTestSupport.h"
#include "tests/support/kit/KitHub.h"

namespace play_test {
namespace {

using engine::Key;

constexpr engine::Vec2 kScreenMiddle{540, 960};

// The tap acts when the finger touches the HUD's input button; lifting it does nothing.
TEST(HudTap, ATouchOnTheInputButtonSwapsThePivotOnTouchDown) {
    PlayWorld rig;
    rig.StartPlaying();
    // Play starts with the second disc swinging, so its handler decides whether the tap swaps or
    // loses.
    rig.secondHandler->IsInside = true;
    rig.Input().TouchBegin(1, kScreenMiddle);
    rig.Frame();
    EXPECT_TRUE(rig.pair->FirstRotating);

    // The finger stays down for some frames before lifting, so a button that repeated while held
    // would also show up as a second tap.
    rig.Frames(5);
    rig.Input().TouchEnd(1, kScreenMiddle);
    rig.Frame();
    EXPECT_TRUE(rig.pair->FirstRotating);
    EXPECT_FALSE(rig.pair->IsGameOver) << "the first disc touches nothing: a second tap would lose";
}

// The HUD listens while it is active, once.
TEST(HudTap, ListensOnlyWhileActive) {
    PlayWorld rig;
    rig.StartPlaying();
    // With both handlers inside, no tap can lose. A HUD that listened twice would swap twice for
    // one tap and leave FirstRotating false.
    rig.firstHandler->IsInside = rig.secondHandler->IsInside = true;
    auto tap = [&] {
        rig.Input().Tap(kScreenMiddle);
        rig.Frame();
    };
    rig.hud->SetEnabled(false);
    tap();
    EXPECT_FALSE(rig.pair->FirstRotating);
    rig.hud->SetEnabled(true);
    tap();
    EXPECT_TRUE(rig.pair->FirstRotating) << "one swap per tap";
}

TEST(HudTap, SetRefsFindsTheInputButtonBelowTheHud) {
    PlayWorld rig;
    rig.Load();
    // Cleared first, so that the pointer compared below can only come from SetRefs.
    rig.hud->InputButton = nullptr;
    rig.hud->SetRefs();
    EXPECT_EQ(rig.hud->InputButton, rig.inputButton);

    // Deeper down: the first match in the children's subtrees, in order.
    engine::SceneObject* other = rig.world.CreateObject("OtherHud");
    engine::SceneObject* panel = rig.world.CreateObject("Panel", other->GetTransform());
    // Two levels below the HUD's object, where a search of its direct children alone would miss
    // it.
    engine::SceneObject* input = rig.world.CreateObject("Input", panel->GetTransform());
    auto* button = test_support::TestWorld::Place<ZantrelSDKSlim::ExtendedButton>(input);
    auto* second = test_support::TestWorld::Place<ZantrelSDKSlim::HUDManager>(other);
    second->SetRefs();
    EXPECT_EQ(second->InputButton, button);
}

// The debug keys of the input manager, on a level being played.
TEST(DebugKeys, ReloadResetAndStepTheStoredLevel) {
    struct Case {
        const char* what;
        int startLevel;
        std::vector<std::vector<Key>> frames;  // keys pressed in each frame
        int level;
        // Reset lines in journal order, each ending in the level current at that moment.
        std::vector<std::string> resets;
    };
    // Q twice from level 1 stores 0 both times, yet each press reports a reset. E with Q goes 3,
    // 4, 3, so only the two reset lines show that both ran.
    const Case cases[] = {
        {"Left Shift + R reloads the level", 3, {{Key::LeftShift, Key::R}}, 3, {"OnLevelReset@3"}},
        {"Left Shift + R reloads the first level",
         1,
         {{Key::LeftShift, Key::R}},
         1,
         {"OnLevelReset@1"}},
        {"R resets the game", 3, {{Key::R}}, 3, {"OnGameReset@3"}},
        {"E steps the level up", 3, {{Key::E}}, 4, {"OnGameReset@4"}},
        {"Q steps it down", 3, {{Key::Q}}, 2, {"OnGameReset@2"}},
        {"Q stops at 0", 1, {{Key::Q}, {Key::Q}}, 0, {"OnGameReset@0", "OnGameReset@0"}},
        {"E and Q in one frame both run, E first",
         3,
         {{Key::E, Key::Q}},
         3,
         {"OnGameReset@4", "OnGameReset@3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayWorld rig;
        rig.StartPlaying(c.startLevel);
        test_support::EventRecorder events(rig.journal);
        // Empties the journal, so that what is read later was caused by the keys.
        rig.journal.Take();
        for (const auto& keys : c.frames) {
            // Shift is held rather than tapped, so that it is down when R arrives in the same
            // frame.
            for (Key key : keys)
                if (key == Key::LeftShift)
                    rig.Input().PressKey(key);
                else
                    rig.Input().TapKey(key);
            rig.Frame();
            rig.Input().ReleaseAll();
        }
        std::vector<std::string> resets;
        // Keeps only lines that begin with a reset event; rfind from position 0 tests the prefix.
        for (const std::string& line : rig.journal.Take())
            if (line.rfind("OnGameReset", 0) == 0 || line.rfind("OnLevelReset", 0) == 0)
                resets.push_back(line);
        EXPECT_EQ(resets, c.resets);
        EXPECT_EQ(rig.storage->CurrentLevel(), c.level);

        // The frames after: the pair makes its entrance again and settles on the new course,
        // counted; nothing ends the level while its capsules are still being added.
        EXPECT_FALSE(rig.pair->IsSettled);
        const int settled = rig.FramesUntil([&] { return rig.pair->IsSettled; });
        EXPECT_EQ(settled, FramesOf(1));
        // No capsule has been touched yet, so both counts agree: 3 on level 1, 1 on the other
        // levels used here.
        EXPECT_EQ(rig.pair->StartCapsuleCount(), rig.game->CapsuleCount);
        EXPECT_GT(rig.game->CapsuleCount, 0);
        EXPECT_EQ(rig.storage->CurrentLevel(), c.level);
        // The earlier Take() emptied the journal, so this covers only the frames since then.
        for (const std::string& line : rig.journal.Take())
            EXPECT_EQ(line.find("Screen_Level"), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace play_test
