// The shipped game played through the runner's parts: the bot's welcome tap, a missed tap and
// the replay that follows it.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>

#include "_ZantrelSDK_Slim/effects/ExplodingObjectBase.h"
#include "_ZantrelSDK_Slim/menus/RateUsPopUp.h"
#include "_ZantrelSDK_Slim/storage/StorageManager.h"
#include "app/AutoPlay.h"
#include "app/LevelTally.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/UiRect.h"
#include "game/flow/GameManager.h"
#include "game/gameplay/CameraFollow.h"
#include "game/gameplay/CapsuleContoller.h"
#include "game/gameplay/PigeonMovement.h"
#include "game/gameplay/PlayerHandler.h"
#include "game/gameplay/ProximityExplosion.h"
#include "game/gameplay/eventHandler.h"
#include "game/gameplay/levelCreate.h"
#include "game/screens/PlayHint.h"
#include "tests/app/AppTestSupport.h"

namespace {

using ZantrelSDKSlim::GameManager;

class PlayTest : public ::testing::Test {
protected:
    void Start(int storedLevel) {
        rig.host->Prefs().SetInt("HighScoreLevel", storedLevel);
        ASSERT_TRUE(rig.host->LoadScene("Game"));
        // The level is built by the game manager's start hook, in the first frame.
        rig.host->Step(kFrame);
        game = rig.host->World().FindObjectOfType<GameManager>();
        ASSERT_NE(game, nullptr);
        pair = game->EventHandlerSC.Get();
        ASSERT_NE(pair, nullptr);
    }
    /// Frames, the bot looking before each when `bot` is set, until `done` holds; false after
    /// `limit` seconds.
    bool RunUntil(const std::function<bool()>& done, AutoPlay* bot, double limit = 120) {
        for (int i = 0; i < static_cast<int>(limit * 60); ++i) {
            if (done()) return true;
            if (bot) bot->BeforeFrame();
            rig.host->Step(kFrame);
        }
        return done();
    }
    std::string Course() {
        std::string name;
        for (levelCreate* c : rig.host->World().FindObjectsOfType<levelCreate>())
            name = c->GetSceneObject()->Name();
        return name;
    }
    int StoredLevel() {
        auto* store = rig.host->World().FindObjectOfType<ZantrelSDKSlim::StorageManager>();
        return store ? store->CurrentLevel() : -1;
    }

    const engine::Ticks kFrame = engine::TicksFromSeconds(1.0 / 60);
    app_test::HostRig rig;
    LevelTally tally;
    GameManager* game = nullptr;
    eventHandler* pair = nullptr;
};

TEST_F(PlayTest, AMissedTapLosesTheLevelAndReplaysTheSameLevelInTheSameTheme) {
    Start(4);
    // Level 4 moves the scene's theme on by one.
    EXPECT_EQ(game->ThemeIndex, 1);
    const std::string course = Course();
    ASSERT_FALSE(course.empty());

    AutoPlay bot(*rig.host);
    ASSERT_TRUE(RunUntil([&] { return !game->m_IsFirstStart; }, &bot)) << "no welcome tap";
    // The second disc moves out from the first, with which it stood: once apart, and before it
    // swings onto the course, it touches nothing.
    auto* swinging = pair->SecondDisc()->GetSceneObject()->GetComponent<PlayerHandler>();
    ASSERT_TRUE(RunUntil(
        [&] {
            return pair->IsSettled && !swinging->IsInside &&
                   glm::length(pair->FirstDisc()->Position() - pair->SecondDisc()->Position()) >
                       0.6f;
        },
        nullptr));
    ASSERT_FALSE(pair->FirstRotating);
    rig.host->Input().Tap(rig.host->Input().ScreenSize() * 0.5f);
    ASSERT_TRUE(RunUntil([&] { return tally.Lost() == 1; }, nullptr, 5));
    EXPECT_EQ(tally.Won(), 0);

    // The same level comes back by itself, in the same theme, and plays out.
    ASSERT_TRUE(RunUntil([&] { return pair->IsSettled; }, nullptr, 5));
    EXPECT_EQ(StoredLevel(), 4);
    EXPECT_EQ(game->ThemeIndex, 1);
    EXPECT_EQ(Course(), course);
    ASSERT_TRUE(RunUntil([&] { return tally.Won() == 1; }, &bot));
    EXPECT_EQ(tally.Lost(), 1);
    ASSERT_TRUE(RunUntil([&] { return StoredLevel() == 5 && pair->IsSettled; }, nullptr, 5));
    EXPECT_EQ(game->ThemeIndex, 1) << "level 5 keeps level 4's theme";
    EXPECT_NE(Course(), course);
}

// A course the pair cannot walk (its first capsule taken away, still counted): after a minute of
// play without a capsule counted the bot starts the level over with the reload key, and plays
// the fresh copy of the same level to its end.
TEST_F(PlayTest, TheBotStartsAStuckLevelOverAfterAMinuteAndThenFinishesIt) {
    Start(3);
    rig.host->Step(kFrame);  // the course counts its capsules as it starts
    const std::string course = Course();
    const int capsules = game->CapsuleCount;
    ASSERT_GT(capsules, 1);
    rig.host->World().FindObjectsOfType<CapsuleContoller>().front()->GetSceneObject()->SetActive(
        false);
    AutoPlay bot(*rig.host);
    const engine::Clock& clock = rig.host->World().GetTime();
    ASSERT_TRUE(RunUntil([&] { return !game->m_IsFirstStart && pair->IsSettled; }, &bot));
    const double settled = clock.UnscaledTime();

    bool counted = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            counted = counted || (bot.Reloads() == 0 && game->CapsuleCount != capsules);
            return bot.Reloads() == 1;
        },
        &bot, 90));
    EXPECT_NEAR(clock.UnscaledTime() - settled, 60.0, 0.5);
    EXPECT_FALSE(counted);
    EXPECT_EQ(tally.Ended(), 0) << "a reload is not a level end";
    EXPECT_EQ(rig.log->Count("GameManager_OnLevel_Reset()"), 1);

    // The frames after: the same level, built again in full, is played and won.
    ASSERT_TRUE(RunUntil([&] { return game->CapsuleCount < capsules; }, &bot, 10));
    EXPECT_EQ(Course(), course);
    EXPECT_EQ(StoredLevel(), 3);
    ASSERT_TRUE(RunUntil([&] { return tally.Won() == 1; }, &bot));
    EXPECT_EQ(tally.Lost(), 0);
    EXPECT_EQ(bot.Reloads(), 1);
    EXPECT_EQ(StoredLevel(), 4);
}

// Half an hour of the bot's play: the birds of the theme on show keep flying their course, every
// one of them coming back from its end marker again and again, through the levels and the theme
// changes.
TEST_F(PlayTest, TheBirdsKeepFlyingForHalfAnHour) {
    Start(1);
    AutoPlay bot(*rig.host);
    std::map<const PigeonMovement*, engine::Vec3> last;
    std::map<const PigeonMovement*, int> comebacks;
    std::set<int> themes;
    const int steps = 30 * 60;
    for (int second = 1; second <= steps; ++second) {
        RunUntil([] { return false; }, &bot, 1.0);
        themes.insert(game->ThemeIndex);
        auto birds = rig.host->World().FindObjectsOfType<PigeonMovement>();
        ASSERT_FALSE(birds.empty()) << second;
        for (PigeonMovement* bird : birds) {
            const engine::Vec3 at = bird->GetTransform()->Position();
            const float end = bird->EndPoint()->Position().z;
            ASSERT_GT(at.z, end - 2.0f)
                << bird->GetSceneObject()->Name() << " is gone at " << second << " s";
            ASSERT_LT(at.z, PigeonMovement::k_RestartZ + 10.0f);
            auto seen = last.find(bird);
            if (seen != last.end()) {
                EXPECT_NE(at, seen->second) << "stopped at " << second << " s";
                if (at.z > seen->second.z) ++comebacks[bird];
            }
            last[bird] = at;
        }
    }
    EXPECT_EQ(themes.size(), 3u) << "every theme was on show";
    for (const auto& [bird, n] : comebacks)
        EXPECT_GT(n, 5) << bird->GetSceneObject()->Name();
}

// Course 10's crate stands intact until the bot's discs come by, then bursts once: its pieces fly
// apart and keep their places apart while the bot plays the course out to a win.
TEST_F(PlayTest, TheCrateOnCourseTenBurstsWhenTheDiscsComeByAndTheCourseIsStillWon) {
    Start(10);
    auto crates = rig.host->World().FindObjectsOfType<ProximityExplosion>();
    ASSERT_EQ(crates.size(), 1u) << "course " << Course();
    ProximityExplosion* trigger = crates.front();
    auto* crate = trigger->GetComponent<ZantrelSDKSlim::ExplodingObjectBase>();
    ASSERT_NE(crate, nullptr);
    ASSERT_FALSE(crate->ExplodedModelPieces.empty());
    EXPECT_TRUE(crate->Model->ActiveSelf());
    EXPECT_FALSE(crate->ExplodedModel->ActiveSelf());

    AutoPlay bot(*rig.host);
    ASSERT_TRUE(RunUntil([&] { return trigger->HasExploded; }, &bot)) << "the crate never burst";
    EXPECT_EQ(tally.Won() + tally.Lost(), 0) << "it bursts while the course is played";
    EXPECT_FALSE(crate->Model->ActiveSelf());
    EXPECT_TRUE(crate->ExplodedModel->ActiveSelf());

    ASSERT_TRUE(RunUntil([&] { return tally.Won() == 1; }, &bot));
    EXPECT_EQ(tally.Lost(), 0);
    for (size_t i = 0; i < crate->ExplodedModelPieces.size(); ++i) {
        engine::Rigidbody* piece = crate->ExplodedModelPieces[i].Get();
        ASSERT_NE(piece, nullptr);
        EXPECT_GT(
            glm::length(piece->GetTransform()->LocalPosition() - crate->ExplodedModelPiecesPos[i]),
            0.3f)
            << "piece " << i << " is still at rest";
    }
    EXPECT_EQ(rig.log->Count(engine::LogLevel::Error), 0);
}

// The completed screen throws its confetti over itself: from the frame it opens, the screen's
// particle system (inside the menus' canvas, so drawn with it and over its backdrop) has particles
// in every frame until the screen hides it, in more than one colour.
TEST_F(PlayTest, TheCompletedScreenThrowsConfettiOverItself) {
    Start(1);
    AutoPlay bot(*rig.host);
    engine::ParticleSystem* confetti = nullptr;
    for (auto* ps : rig.host->World().FindObjectsOfType<engine::ParticleSystem>(true))
        if (ps->GetSceneObject()->GetComponentInParent<engine::Canvas>()) confetti = ps;
    ASSERT_NE(confetti, nullptr);
    ASSERT_TRUE(RunUntil([&] { return confetti->GetSceneObject()->ActiveInHierarchy(); }, &bot));
    int frames = 0;
    std::set<uint32_t> colours;
    while (confetti->GetSceneObject()->ActiveInHierarchy() && frames < 600) {
        ++frames;
        EXPECT_FALSE(confetti->Particles().empty()) << "frame " << frames;
        for (const engine::Particle& p : confetti->Particles())
            colours.insert(uint32_t(p.color.r * 255) << 16 | uint32_t(p.color.g * 255) << 8 |
                           uint32_t(p.color.b * 255));
        rig.host->Step(kFrame);
    }
    EXPECT_GE(frames, 50) << "shown for the screen's hold (0.8 s) and a little more";
    EXPECT_GE(colours.size(), 4u);
}

// The rate-us popup on completing level 6 comes up over the completed screen: none of its answers
// lies under the spots the game asks the player to tap (the play's tap at the screen centre, the
// welcome screen's prompt), so a stray tap there answers nothing; the completed screen's message
// is hidden behind the panel; and Later still answers it.
TEST_F(PlayTest, TheRateUsAnswersKeepClearOfTheTapSpots) {
    Start(5);
    engine::World& world = rig.host->World();
    auto* popup = world.FindObjectOfType<ZantrelSDKSlim::RateUsPopUp>(true);
    ASSERT_NE(popup, nullptr);
    AutoPlay bot(*rig.host);
    // The bot plays up to the frame the popup comes up (it would answer it on the next).
    ASSERT_TRUE(RunUntil([&] { return popup->IsShown(); }, &bot));

    engine::Input& input = rig.host->Input();
    const engine::Vec2 screen = input.ScreenSize();
    auto rectOf = [&](engine::SceneObject* o) {
        return o->GetComponent<engine::UiRect>()->ScreenRect(screen);
    };
    engine::SceneObject* prompt = nullptr;
    engine::SceneObject* message = nullptr;
    for (auto* r : world.FindObjectsOfType<engine::UiRect>(true)) {
        const std::string path =
            r->GetSceneObject()->GetTransform()->Parent()
                ? r->GetSceneObject()->GetTransform()->Parent()->GetSceneObject()->Name() + "/" +
                      r->GetSceneObject()->Name()
                : r->GetSceneObject()->Name();
        if (path == "Screen_Welcome/Prompt") prompt = r->GetSceneObject();
        if (path == "Screen_LevelCompleted/Message") message = r->GetSceneObject();
    }
    ASSERT_TRUE(prompt && message);
    const engine::Vec2 spots[] = {screen * 0.5f, rectOf(prompt).Center()};
    for (const engine::Ref<engine::Button>& answer :
         {popup->ButtonYes, popup->ButtonNo, popup->ButtonLater}) {
        const engine::Rect r = rectOf(answer->GetSceneObject());
        for (engine::Vec2 spot : spots)
            EXPECT_FALSE(r.Contains(spot)) << answer->GetSceneObject()->Name();
    }
    const engine::Rect panel =
        rectOf(popup->ButtonYes->GetSceneObject()->GetTransform()->Parent()->GetSceneObject());
    const engine::Rect text = rectOf(message);
    EXPECT_TRUE(panel.Contains({text.x, text.y}) && panel.Contains({text.XMax(), text.YMax()}))
        << "the completed screen's message sticks out of the panel";

    // A tap on either spot, and the frames after it: the popup stays up, nothing is answered.
    for (engine::Vec2 spot : spots) {
        input.Tap(spot);
        for (int i = 0; i < 10; ++i)
            rig.host->Step(kFrame);
        EXPECT_TRUE(popup->IsShown());
    }
    EXPECT_FALSE(rig.log->Contains("RateUsPopUp: Player clicked"));
    input.Tap(rectOf(popup->ButtonLater->GetSceneObject()).Center());
    rig.host->Step(kFrame);
    rig.host->Step(kFrame);
    EXPECT_FALSE(popup->IsShown());
    EXPECT_TRUE(rig.log->Contains("RateUsPopUp: Player clicked on Later"));
}

// The rule's hint of a first launch: up from the welcome tap, gone from the frame of the second
// swap and for the rest of the launch (the next level included); a second launch never shows it.
TEST_F(PlayTest, TheFirstLaunchHintGoesAfterTwoSwaps) {
    for (int launchesBefore : {0, 1}) {
        SCOPED_TRACE("launches before: " + std::to_string(launchesBefore));
        app_test::HostRig launch;
        if (launchesBefore) launch.host->Prefs().SetInt("GameLaunchCount", launchesBefore);
        ASSERT_TRUE(launch.host->LoadScene("Game"));
        auto* hint = launch.host->World().FindObjectOfType<PlayHint>();
        ASSERT_NE(hint, nullptr);
        auto* pairHere = hint->m_Pair.Get();
        auto* gameHere = launch.host->World().FindObjectOfType<GameManager>();
        AutoPlay bot(*launch.host);
        LevelTally levels;
        int shownBeforeTap = 0, shownBeforeSecondSwap = 0, shownAfter = 0, framesBeforeSecond = 0;
        for (int i = 0; i < 60 * 60 && levels.Ended() < 2; ++i) {
            bot.BeforeFrame();
            launch.host->Step(kFrame);
            const bool shown = hint->m_Hint->ActiveInHierarchy();
            if (gameHere->m_IsFirstStart) {
                shownBeforeTap += shown;
            } else if (pairHere->SwapCount() < PlayHint::k_SwapsToLearn) {
                ++framesBeforeSecond;
                shownBeforeSecondSwap += shown;
            } else {
                shownAfter += shown;
            }
        }
        ASSERT_EQ(levels.Won(), 2);
        EXPECT_EQ(shownBeforeTap, 0);
        EXPECT_GT(framesBeforeSecond, 60);
        EXPECT_EQ(shownBeforeSecondSwap, launchesBefore ? 0 : framesBeforeSecond);
        EXPECT_EQ(shownAfter, 0);
    }
}

// While the welcome screen waits for the first tap, the pair is framed above its prompt (the
// button covers the low part of the screen, where play frames the pair); from the tap on, the
// view glides down to play's framing and stays there, the pair below the prompt's top.
TEST_F(PlayTest, TheWelcomePromptNeverCoversThePairAndPlayFramesItLow) {
    Start(1);
    engine::World& world = rig.host->World();
    auto* follow = world.FindObjectOfType<CameraFollow>();
    ASSERT_NE(follow, nullptr);
    auto* camera = follow->GetSceneObject()->GetComponent<engine::Camera>();
    ASSERT_NE(camera, nullptr);
    engine::UiRect* prompt = nullptr;
    for (auto* r : world.FindObjectsOfType<engine::UiRect>(true))
        if (r->GetSceneObject()->Name() == "Prompt" && r->GetTransform()->Parent() &&
            r->GetTransform()->Parent()->GetSceneObject()->Name() == "Screen_Welcome")
            prompt = r;
    ASSERT_NE(prompt, nullptr);
    const engine::Vec2 screen = rig.host->Input().ScreenSize();
    auto pivotHeight = [&] { return camera->WorldToScreenPoint(follow->Target()).y; };

    for (int i = 0; i < 180; ++i) {
        rig.host->Step(kFrame);
        if (i >= 60) {
            EXPECT_GT(pivotHeight(), prompt->ScreenRect(screen).YMax()) << "welcome frame " << i;
        }
    }
    AutoPlay bot(*rig.host);
    ASSERT_TRUE(RunUntil([&] { return !game->m_IsFirstStart; }, &bot)) << "no welcome tap";
    ASSERT_TRUE(RunUntil([&] { return pair->IsSettled; }, &bot, 5));
    for (int i = 0; i < 180; ++i) {
        bot.BeforeFrame();
        rig.host->Step(kFrame);
        if (i >= 60) {
            EXPECT_LT(pivotHeight(), screen.y * 0.3f) << "play frame " << i;
        }
    }
}

// Once a course is built the camera frames it: in the frames after the build it heads for the
// pivot plus the preset's offset plus a shift along the ground, and that shift moves the view
// (back for a course that starts towards the camera, on otherwise).
TEST_F(PlayTest, EachCourseIsFramedFromTheFramesAfterItIsBuilt) {
    for (int level : {1, 5, 14}) {
        SCOPED_TRACE("level " + std::to_string(level));
        app_test::HostRig here;
        here.host->Prefs().SetInt("HighScoreLevel", level);
        ASSERT_TRUE(here.host->LoadScene("Game"));
        auto* camera = here.host->World().FindObjectOfType<CameraFollow>();
        ASSERT_NE(camera, nullptr);
        for (int i = 0; i < 30; ++i) {
            here.host->Step(kFrame);
            const engine::Vec3 shift = camera->CourseShift();
            EXPECT_EQ(shift.y, 0) << "frame " << i;
            EXPECT_GT(glm::length(shift), 1.0f) << "frame " << i;
            const engine::Vec3 expected = camera->Target() + camera->Offset() + shift;
            EXPECT_NEAR(glm::length(camera->DesiredPos() - expected), 0, 1e-4f) << "frame " << i;
        }
    }
}

}  // namespace
