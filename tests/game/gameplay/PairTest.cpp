#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "_ZantrelSDK_Slim/storage/StorageManager.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Controls.h"
#include "game/flow/GameManager.h"
#include "game/gameplay/PlayerHandler.h"
#include "game/gameplay/eventHandler.h"
#include "tests/game/gameplay/PlayTestSupport.h"
#include "tests/support/kit/KitHub.h"

namespace play_test {
namespace {

using State = eventHandler::eStates;
using ZantrelSDKSlim::eGameState;

constexpr float kEps = 1e-3f;

void ExpectNear(engine::Vec3 a, engine::Vec3 b, float eps = kEps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Entrance until 1 s, the second disc out over 0.5 s with the swing already on, the bar fitted
// at 1.5 s; nothing that comes earlier counts as a tap.
TEST(DiscPair, EntranceThenSecondDiscOutThenBarFitted) {
    PlayWorld rig;
    rig.Prefs().SetInt("HighScoreLevel", 2);
    rig.Start();
    rig.Frames(3);
    EXPECT_FALSE(rig.pair->IsSettled) << "the first level waits for the welcome tap";

    rig.game->LevelStarted();  // t = 0
    EXPECT_EQ(rig.pair->State(), State::levelStart);
    ExpectNear(rig.group->Position(), {0, 1, 0});
    ExpectNear(rig.first->LocalPosition(), {0, 0, 0});
    ExpectNear(rig.second->LocalPosition(), {0, 0, 0});
    const engine::Vec3 barScale = rig.bar->LocalScale();

    rig.Frames(FramesOf(1.0) - 1);
    rig.pair->SwitchDestination();
    EXPECT_FALSE(rig.pair->IsSettled);
    EXPECT_FALSE(rig.pair->IsGameOver) << "a tap during the entrance is ignored";

    rig.Frame();  // t = 1
    EXPECT_TRUE(rig.pair->IsSettled);
    EXPECT_FALSE(rig.pair->FirstRotating) << "the second disc swings first";
    ExpectNear(rig.group->Position(), {0, 0.1f, 0});
    EXPECT_EQ(rig.pair->StartCapsuleCount(), 1);
    EXPECT_EQ(rig.slider->MaxValue(), 1.0f);
    EXPECT_LT(rig.Gap(), 0.5f) << "the second disc has only begun to move out";

    rig.Frames(FramesOf(0.5) - 1);
    EXPECT_NEAR(rig.Gap(), 1.0f, kEps) << "the suite's DiscDistance";
    EXPECT_EQ(rig.bar->LocalScale(), barScale) << "the bar waits for 1.5 s";

    rig.Frame();  // t = 1.5
    const float bar = 1.0f - 0.4f;
    ExpectNear(rig.bar->LocalScale(), {0.1f, 0.1f, bar});
    EXPECT_NEAR(rig.pair->Distance(), bar, kEps);
    ExpectNear(rig.bar->Position(), (rig.first->Position() + rig.second->Position()) / 2.0f);
    ExpectNear(rig.bar->Forward(), glm::normalize(rig.first->Position() - rig.second->Position()));
}

// A positive turn about +y is clockwise seen from above: the second disc turns about -y
// (counter-clockwise), the first about +y (clockwise), at RotateSpeed degrees per second.
TEST(DiscPair, EachDiscSwingsInItsOwnSenseRoundThePivot) {
    PlayWorld rig;
    rig.StartPlaying();
    // From the pair laid along +x with the first disc as pivot, the second leaves +x towards +z.
    EXPECT_GT(rig.second->Position().z, rig.first->Position().z);
    EXPECT_LT(rig.second->Position().x, rig.first->Position().x + 1.0f);

    const float step = glm::radians(90.0f / 60.0f);  // the suite's 90 degrees a second
    struct Case {
        const char* what;
        bool firstRotating;
        float sense;
    };
    const Case cases[] = {{"the second disc turns counter-clockwise", false, +1},
                          {"the first disc turns clockwise", true, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (rig.pair->FirstRotating != c.firstRotating) {
            // A tap while the swinging disc touches something swaps the roles; nothing moves.
            (c.firstRotating ? rig.secondHandler : rig.firstHandler)->IsInside = true;
            const engine::Vec3 a = rig.first->Position(), b = rig.second->Position();
            rig.pair->SwitchDestination();
            ASSERT_EQ(rig.pair->FirstRotating, c.firstRotating);
            EXPECT_FALSE(rig.pair->IsGameOver);
            ExpectNear(rig.first->Position(), a);
            ExpectNear(rig.second->Position(), b);
        }
        engine::Transform* swinging = rig.pair->SwingingDisc();
        engine::Transform* pivot = rig.pair->PivotDisc();
        const engine::Vec3 pivotAt = pivot->Position(), before = swinging->Position();
        const float gap = rig.Gap();
        rig.Frame();
        ExpectNear(pivot->Position(), pivotAt);
        EXPECT_NEAR(rig.Gap(), gap, kEps) << "the gap stays what it was";
        EXPECT_NEAR(TurnSeenFromAbove(pivotAt, before, swinging->Position()),
                    c.sense * gap * gap * std::sin(step), 1e-4f);
        // The line is drawn after the swing, from the discs where they now stand.
        ExpectNear(rig.line->GetPosition(0), rig.first->Position());
        ExpectNear(rig.line->GetPosition(1), rig.second->Position());
        EXPECT_TRUE(rig.line->UseWorldSpace);
    }
}

// Taps are ignored while the pair is not playing; each case leaves the pair as it was.
TEST(DiscPair, TapsOutsidePlayChangeNothing) {
    struct Case {
        const char* what;
        std::function<void(PlayWorld&)> arrange;
    };
    const Case cases[] = {
        {"during the entrance",
         [](PlayWorld& rig) {
             rig.Prefs().SetInt("HighScoreLevel", 2);
             rig.Start();
             rig.game->LevelStarted();
             rig.Frames(30);
         }},
        {"after the level was lost",
         [](PlayWorld& rig) {
             rig.StartPlaying();
             rig.pair->SwitchDestination();
             rig.Frames(30);
             rig.pair->IsGameOver = false;  // only IsSettled stands in the way now
         }},
        {"after the level was completed",
         [](PlayWorld& rig) {
             rig.StartPlaying();
             rig.game->CapsuleCount = 0;
             rig.Frames(FramesOf(1.5));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayWorld rig;
        c.arrange(rig);
        const bool rotating = rig.pair->FirstRotating, over = rig.pair->IsGameOver;
        const State state = rig.pair->State();
        rig.pair->SwitchDestination();
        EXPECT_EQ(rig.pair->FirstRotating, rotating);
        EXPECT_EQ(rig.pair->IsGameOver, over);
        EXPECT_EQ(rig.pair->State(), state);
    }
}

// A tap with the swinging disc touching nothing loses: the camera shakes, the pivot slides onto
// the disc that missed, and one second later the failure is reported; 0.6 s after that the same
// level is loaded in the same theme and its entrance begins at once.
TEST(DiscPair, AMissedTapLosesAndReplaysTheSameLevelInItsTheme) {
    PlayWorld rig;
    rig.OverrideSceneField("game", "ZantrelSDKSlim.GameManager", "ThemeIndex", 0);
    rig.StartPlaying(4);
    ASSERT_EQ(rig.game->ThemeIndex, 1) << "level 4 moves the theme on when it is first loaded";
    test_support::EventRecorder events(rig.journal);
    rig.journal.Take();

    const engine::Vec3 missed = rig.second->Position();
    rig.pair->SwitchDestination();  // T
    EXPECT_TRUE(rig.pair->IsGameOver);
    EXPECT_FALSE(rig.pair->IsSettled);
    EXPECT_EQ(rig.pair->State(), State::levelFail);
    EXPECT_TRUE(rig.Tweens().IsTweeningTarget(rig.camera->GetTransform()));
    EXPECT_TRUE(rig.endParticle->ActiveSelf());
    ExpectNear(rig.endParticle->GetTransform()->Position(), missed);
    EXPECT_FALSE(rig.confetti->ActiveSelf());
    EXPECT_NEAR(rig.bar->Position().y, 5.0f, kEps) << "the bar is lifted out of sight";

    rig.Frames(FramesOf(0.3));
    ExpectNear(rig.first->Position(), missed);
    rig.Frames(FramesOf(1.0) - FramesOf(0.3) - 1);
    EXPECT_EQ(rig.journal.Take(), std::vector<std::string>{});
    rig.Frame();  // T + 1
    EXPECT_EQ(rig.journal.Take(),
              (std::vector<std::string>{"Screen_LevelFailed@4", "analytics.LevelFailed@4",
                                        "OnLevelFailedNoContinue@4"}));
    EXPECT_EQ(rig.game->GameState, eGameState::GameOver);

    rig.Frames(FramesOf(0.6) - 1);
    EXPECT_EQ(rig.journal.Take(), std::vector<std::string>{});
    rig.Frame();  // T + 1.6
    EXPECT_EQ(
        rig.journal.Take(),
        (std::vector<std::string>{"OnLevelReset@4", "analytics.LevelLoaded@4", "OnLevelLoaded@4",
                                  "OnLevelStarted@4", "analytics.LevelStarted@4"}));
    EXPECT_EQ(rig.storage->CurrentLevel(), 4);
    EXPECT_EQ(rig.game->ThemeIndex, 1) << "a lost level is replayed in its own theme";
    EXPECT_EQ(rig.CourseInScene(), "Far(Clone)");
    EXPECT_FALSE(rig.pair->IsGameOver);
    EXPECT_FALSE(rig.endParticle->ActiveSelf());

    rig.Frames(FramesOf(1.0));
    EXPECT_TRUE(rig.pair->IsSettled) << "the next entrance needs no welcome tap";
}

// The course of level 1 lies on the first swing: the level ends without a tap once the third
// capsule is touched. The HUD counts down to 0, the bar reads 0 of 3 when the pair settles and 3
// of 3 at the end; one second later the level is completed, 0.6 s after that the next is loaded.
TEST(DiscPair, TouchingEveryCapsuleWinsWithoutATap) {
    PlayWorld rig;
    rig.Start();
    ASSERT_EQ(rig.CourseInScene(), "Arc(Clone)");
    test_support::EventRecorder events(rig.journal);
    rig.game->LevelStarted();
    rig.journal.Take();

    std::vector<std::string> counts;
    float settledValue = -1;
    engine::Vec3 swingingBefore{};
    const int frames = rig.FramesUntil([&] {
        if (counts.empty() || counts.back() != rig.count->GetText())
            counts.push_back(rig.count->GetText());
        EXPECT_EQ(rig.countShadow->GetText(), rig.count->GetText());
        if (settledValue < 0 && rig.pair->IsSettled) settledValue = rig.slider->Value();
        if (rig.pair->State() == State::levelComplete) return true;
        swingingBefore = rig.second->Position();
        return false;
    });
    ASSERT_GT(frames, 0) << "the swing never reached the last capsule";
    EXPECT_EQ(counts, (std::vector<std::string>{"3", "2", "1", "0"}));
    EXPECT_EQ(settledValue, 0.0f);
    EXPECT_EQ(rig.slider->Value(), 3.0f);
    EXPECT_EQ(rig.slider->MaxValue(), 3.0f);
    EXPECT_FALSE(rig.pair->IsSettled);
    EXPECT_FALSE(rig.pair->IsGameOver);
    // The success check comes before the swing: the disc that touched the last capsule stays.
    ExpectNear(rig.second->Position(), swingingBefore);
    EXPECT_TRUE(rig.confetti->ActiveSelf());
    EXPECT_TRUE(rig.endParticle->ActiveSelf());
    EXPECT_TRUE(rig.endParticle->GetComponent<engine::ParticleSystem>()->IsPlaying());
    ExpectNear(rig.endParticle->GetTransform()->Position(), rig.second->Position());

    rig.Frames(FramesOf(1.0) - 1);
    ExpectNear(rig.first->Position(), rig.second->Position());  // the pivot jumped onto it
    EXPECT_EQ(rig.journal.Take(), std::vector<std::string>{});
    rig.Frame();  // T + 1
    EXPECT_EQ(rig.journal.Take(),
              (std::vector<std::string>{"Screen_LevelCompleted@1", "analytics.LevelCompleted@1",
                                        "OnLevelCompleted@1"}));
    EXPECT_EQ(rig.storage->CurrentLevel(), 2);

    rig.Frames(FramesOf(0.6) - 1);
    EXPECT_EQ(rig.journal.Take(), std::vector<std::string>{});
    rig.Frame();
    EXPECT_EQ(
        rig.journal.Take(),
        (std::vector<std::string>{"OnLevelReset@2", "analytics.LevelLoaded@2", "OnLevelLoaded@2",
                                  "OnLevelStarted@2", "analytics.LevelStarted@2"}));
    EXPECT_EQ(rig.CourseInScene(), "Far(Clone)");
    rig.Frame();
    EXPECT_EQ(rig.count->GetText(), "1");
}

// The discs overlap while the second one moves out at the start: touching each other is not
// standing on anything, so a tap then loses like any tap over empty ground. A disc on a capsule
// still counts.
TEST(DiscPair, TheOtherDiscIsNothingToStandOn) {
    for (int level : {3, 1}) {
        SCOPED_TRACE(level == 3 ? "nothing near: only the other disc" : "the first capsule");
        PlayWorld rig;
        rig.Prefs().SetInt("HighScoreLevel", level);
        rig.Start();
        rig.game->LevelStarted();
        ASSERT_EQ(rig.FramesUntil([&] { return rig.pair->IsSettled; }), FramesOf(1));
        if (level == 3) {
            rig.Frames(2);
            ASSERT_LT(rig.Gap(), 2 * 0.25f) << "the discs still overlap";
            EXPECT_FALSE(rig.secondHandler->IsInside);
            EXPECT_FALSE(rig.firstHandler->IsInside);
            rig.pair->SwitchDestination();
            EXPECT_TRUE(rig.pair->IsGameOver);
        } else {
            ASSERT_GT(rig.FramesUntil([&] { return rig.secondHandler->IsInside; }), 0);
            rig.pair->SwitchDestination();
            EXPECT_FALSE(rig.pair->IsGameOver);
            EXPECT_TRUE(rig.pair->FirstRotating);
        }
    }
}

// From each end of a level to the next entrance the bar is out of sight: hidden, not only
// lifted. The next reset shows it again.
TEST(DiscPair, TheBarIsHiddenFromTheEndToTheNextEntrance) {
    for (bool win : {true, false}) {
        SCOPED_TRACE(win ? "won" : "lost");
        PlayWorld rig;
        rig.StartPlaying(win ? 1 : 3);
        if (win) {
            ASSERT_GT(rig.FramesUntil([&] { return rig.pair->State() == State::levelComplete; }),
                      0);
        } else {
            rig.pair->SwitchDestination();
        }
        for (int frame = 0; frame < FramesOf(1.6) - 1; ++frame) {
            EXPECT_FALSE(rig.bar->GetSceneObject()->ActiveInHierarchy()) << frame;
            rig.Frame();
        }
        rig.Frame();  // the level is loaded again and the entrance begins
        EXPECT_EQ(rig.pair->State(), State::levelStart);
        EXPECT_TRUE(rig.bar->GetSceneObject()->ActiveInHierarchy());
    }
}

// A game reset during an ending (a debug key) drops the ending's pending wait: the new entrance
// settles one second after the reset, not when the old wait runs out, and the old ending never
// opens its screen.
TEST(DiscPair, AResetDropsTheWaitOfTheLevelItLeaves) {
    PlayWorld rig;
    rig.StartPlaying(3);
    test_support::EventRecorder events(rig.journal);
    rig.pair->SwitchDestination();
    ASSERT_TRUE(rig.pair->IsGameOver);
    rig.Frames(FramesOf(0.5));
    rig.journal.Take();

    rig.Input().TapKey(engine::Key::R);
    rig.Frame();
    rig.Input().ReleaseAll();
    EXPECT_EQ(rig.pair->State(), State::levelStart);
    const int settled = rig.FramesUntil([&] { return rig.pair->IsSettled; });
    EXPECT_EQ(settled, FramesOf(1));
    EXPECT_EQ(rig.pair->StartCapsuleCount(), 1);
    rig.Frames(FramesOf(2));
    EXPECT_TRUE(rig.pair->IsSettled);
    EXPECT_FALSE(rig.pair->IsGameOver);
    for (const std::string& line : rig.journal.Take())
        EXPECT_EQ(line.find("Screen_Level"), std::string::npos) << line;
}

// The confetti of the last win is still shown when the next level is won: it plays again.
TEST(DiscPair, EveryWinPlaysTheEffectsAgain) {
    PlayWorld rig;
    rig.Prefs().SetInt("HighScoreLevel", 1);
    rig.Start();
    rig.confetti->SetActive(true);  // left on by an earlier win
    auto* confetti = rig.confetti->GetComponent<engine::ParticleSystem>();
    ASSERT_GT(rig.FramesUntil([&] { return !confetti->IsPlaying(); }), 0)
        << "the earlier burst plays out";
    rig.TapToStart();
    ASSERT_GT(rig.FramesUntil([&] { return rig.pair->State() == State::levelComplete; }), 0);
    EXPECT_TRUE(confetti->IsPlaying());
    rig.Frame();
    EXPECT_TRUE(confetti->IsPlaying());
    EXPECT_TRUE(rig.endParticle->GetComponent<engine::ParticleSystem>()->IsPlaying());
}

// A course without capsules has nothing left to touch from the start: standing on it wins
// nothing, and a level is only ever won by touching its capsules.
TEST(DiscPair, ACourseWithoutCapsulesIsNeverWon) {
    PlayWorld rig;
    rig.PlayCourse(3, "Empty");
    rig.StartPlaying(3);
    rig.ExpectErrors(1);
    EXPECT_TRUE(rig.log->Contains("eventHandler: the level has no capsules to touch"));

    const int frames =
        rig.FramesUntil([&] { return rig.pair->State() == State::levelComplete; }, FramesOf(5.0));
    EXPECT_EQ(frames, -1);
    EXPECT_TRUE(rig.pair->IsSettled) << "still swinging: a tap decides the level";
    EXPECT_EQ(rig.storage->CurrentLevel(), 3);
    EXPECT_EQ(rig.storage->HighScoreLevel(), 3);
}

}  // namespace
}  // namespace play_test
