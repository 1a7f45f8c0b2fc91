// The shipped game played through the runner's parts: the bot's welcome tap, a missed tap and
// the replay that follows it.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>

#include "_ZantrelSDK_Slim/effects/ExplodingObjectBase.h"
#include "_ZantrelSDK_Slim/storage/StorageManager.h"
#include "app/AutoPlay.h"
#include "app/LevelTally.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PrefStore.h"
#include "game/flow/GameManager.h"
#include "game/gameplay/CapsuleContoller.h"
#include "game/gameplay/PigeonMovement.h"
#include "game/gameplay/PlayerHandler.h"
#include "game/gameplay/ProximityExplosion.h"
#include "game/gameplay/eventHandler.h"
#include "game/gameplay/levelCreate.h"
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

}  // namespace
