#include "game/flow/GameManager.h"

#include <gtest/gtest.h>

#include <string>

#include "game/config/GameConfig.h"
#include "tests/game/GameFlowTestSupport.h"

namespace flow_test {
namespace {

using ZantrelSDKSlim::eGameState;
using ZantrelSDKSlim::GameManagerV1::GameManagerBase;

TEST(GameSession, ANewPlayerStartsAtLevelOneAndTheFirstLevelWaitsForTheTap) {
    GameFlowWorld rig;
    rig.SetSceneTheme(1);
    rig.Start();

    EXPECT_EQ(rig.storage->CurrentLevel(), 1);
    EXPECT_EQ(rig.LevelInScene(), "Level01(Clone)");
    EXPECT_EQ(rig.currentText->GetText(), "1");
    EXPECT_EQ(rig.nextText->GetText(), "2");
    EXPECT_EQ(rig.game->ThemeIndex, 1);
    EXPECT_EQ(rig.pair->Resets, 0) << "the first entrance waits for LevelStarted";
    EXPECT_EQ(rig.game->CapsuleCount, 0) << "the capsules count themselves in when they start";
    rig.Frame();
    EXPECT_EQ(rig.game->CapsuleCount, 3) << "Level01 holds three capsules";

    rig.game->LevelStarted();
    EXPECT_EQ(rig.pair->Resets, 1);
    EXPECT_FALSE(rig.game->m_IsFirstStart);
    rig.game->LevelStarted();
    EXPECT_EQ(rig.pair->Resets, 1) << "only the first start calls the entrance";
}

// The test writes only the HighScoreLevel preference; the current level, the course and both
// labels all have to follow from it.
TEST(GameSession, AReturningPlayerResumesAtTheFurthestLevel) {
    GameFlowWorld rig;
    rig.StoreHighScoreLevel(6);
    rig.Start();
    EXPECT_EQ(rig.storage->CurrentLevel(), 6);
    EXPECT_EQ(rig.LevelInScene(), "Level06(Clone)");
    EXPECT_EQ(rig.currentText->GetText(), "6");
    EXPECT_EQ(rig.nextText->GetText(), "7");
}

// Templates repeat every 14 levels.
TEST(GameSession, TheLevelNumberPicksItsTemplateModulo14) {
    // The rows sit on both sides of each wrap: 13 % 14 is 13, 14 % 14 is 0, 28 % 14 is 0 and 29 %
    // 14 is 1.
    const std::pair<int, const char*> cases[] = {
        {1, "Level01(Clone)"},  {13, "Level13(Clone)"}, {14, "Level00(Clone)"},
        {15, "Level01(Clone)"}, {28, "Level00(Clone)"}, {29, "Level01(Clone)"},
    };
    for (const auto& [level, instance] : cases) {
        SCOPED_TRACE(level);
        GameFlowWorld rig;
        rig.StoreHighScoreLevel(level);
        rig.Start();
        EXPECT_EQ(rig.LevelInScene(), instance);
    }
}

// The theme moves on when a level numbered 4, 8, 12, ... is loaded after a level that was not
// lost, and wraps from 2 to 0.
TEST(GameSession, TheThemeMovesOnAtEveryFourthLevelUnlessItIsReplayed) {
    enum class Then { Nothing, Win, Lose };
    struct Case {
        const char* what;
        int startLevel;
        int sceneTheme;
        Then then;
        int level;
        int theme;
    };
    const Case cases[] = {
        {"first launch keeps the scene's theme", 1, 1, Then::Nothing, 1, 1},
        {"a scene value of 3 becomes 0", 1, 3, Then::Nothing, 1, 0},
        {"a scene value of 3 at a fourth level becomes 0", 4, 3, Then::Nothing, 4, 0},
        {"starting at level 8 moves it", 8, 0, Then::Nothing, 8, 1},
        {"starting at level 9 keeps it", 9, 0, Then::Nothing, 9, 0},
        {"theme 2 moves on to 0", 4, 2, Then::Nothing, 4, 0},
        {"completing 3 loads 4 with the next theme", 3, 0, Then::Win, 4, 1},
        {"completing 4 loads 5 with the same theme", 4, 0, Then::Win, 5, 1},
        {"losing 4 replays it in its theme", 4, 0, Then::Lose, 4, 1},
        {"losing 3 keeps the theme too", 3, 2, Then::Lose, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameFlowWorld rig;
        rig.StoreHighScoreLevel(c.startLevel);
        rig.SetSceneTheme(c.sceneTheme);
        rig.Start();
        if (c.then == Then::Win) rig.Win();
        if (c.then == Then::Lose) rig.Lose();
        EXPECT_EQ(rig.storage->CurrentLevel(), c.level);
        EXPECT_EQ(rig.game->ThemeIndex, c.theme);
        EXPECT_EQ(rig.ActiveEnvironment(), c.theme) << "only the theme's scenery is active";
    }
}

TEST(GameSession, TheThemeColoursTheDiscsImagesAndLabels) {
    GameFlowWorld rig;
    rig.StoreHighScoreLevel(4);  // theme 0 moves on to 1
    rig.Start();
    const GamePlayVariablesEditor& play = GameConfig::Instance()->GamePlay;
    const engine::Color active = play.ThemeActiveColor.at(1), next = play.ThemeNextColor.at(1);
    // If the two colours were equal, a mix-up between active and next would pass unnoticed. The
    // discs take the next colour, not the active one.
    ASSERT_NE(active, next);
    for (engine::MeshRenderer* disc : rig.renderers)
        EXPECT_EQ(disc->GetColor(), next);
    for (int i = 0; i < GameFlowWorld::kImages; ++i) {
        EXPECT_EQ(rig.activeImages[i]->Color(), active);
        EXPECT_EQ(rig.nextImages[i]->Color(), next);
    }
    EXPECT_EQ(rig.currentText->Color(), active);
    EXPECT_EQ(rig.nextText->Color(), next);
}

// Completion advances the stored level only after the completion was reported, logged and
// announced with the number of the level just played.
TEST(GameSession, CompletionIsReportedForTheLevelPlayedThenAdvancesTheStoredLevel) {
    GameFlowWorld rig;
    rig.StoreHighScoreLevel(3);
    test_support::EventRecorder events(rig.journal);
    rig.Start();
    rig.game->LevelStarted();
    rig.journal.Take();
    rig.log->Clear();

    rig.game->LevelCompleted();
    EXPECT_EQ(rig.journal.Take(), (Lines{"analytics.LevelCompleted@3", "OnLevelCompleted@3"}));
    EXPECT_EQ(rig.LifecycleLines(), Lines{"GameManager_LevelCompleted() 3"});
    EXPECT_EQ(rig.storage->CurrentLevel(), 4);
    EXPECT_EQ(rig.storage->HighScoreLevel(), 4);
    EXPECT_EQ(rig.Prefs().GetInt("HighScoreLevel"), 4) << "the progress is stored at once";
    EXPECT_EQ(rig.game->GameState, eGameState::Finished);

    rig.game->ResetLevel();
    rig.Frame();
    EXPECT_EQ(rig.LevelInScene(), "Level04(Clone)");
    EXPECT_EQ(rig.currentText->GetText(), "4");
}

TEST(GameSession, TheHubsSimulatedCompletionMovesToTheNextLevel) {
    GameFlowWorld rig;
    rig.StoreHighScoreLevel(5);
    rig.Start();
    // No ResetLevel() call is needed from the test: the simulated completion brings in the next
    // course by itself.
    rig.hub->SimulateLevelCompleted();
    rig.Frame();
    EXPECT_EQ(rig.storage->CurrentLevel(), 6);
    EXPECT_EQ(rig.LevelInScene(), "Level06(Clone)");

    // A simulated failure ends the game but leaves the stored level alone.
    rig.hub->SimulateLevelFailed();
    EXPECT_EQ(rig.game->GameState, eGameState::GameOver);
    EXPECT_EQ(rig.storage->CurrentLevel(), 6);
}

// A stored level that is no level is brought back into range with a warning, and the last
// level is replayed instead of counting past the largest int.
TEST(GameSession, StoredLevelsOutOfRangeAreRepairedAndTheLastLevelIsReplayed) {
    constexpr int kLast = GameManager::k_LastLevel;
    struct Case {
        int stored, played;
        bool warned;
    };
    // The smallest int is written as a subtraction because 2147483648 does not fit an int, so its
    // negation would not be an int constant. The largest int is one above kLast and is brought
    // down to it. Level 0 is accepted without a warning, although a new player starts at 1.
    const Case cases[] = {{-5, 1, true},
                          {-2147483647 - 1, 1, true},
                          {2147483647, kLast, true},
                          {kLast, kLast, false},
                          {0, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        GameFlowWorld rig;
        rig.StoreHighScoreLevel(c.stored);
        rig.Start();
        EXPECT_EQ(rig.storage->CurrentLevel(), c.played);
        // Comparing with the flag checks both ways: the warning has to be there for repaired
        // values and absent for valid ones.
        EXPECT_EQ(
            rig.log->Contains("GameManager: the stored HighScoreLevel " + std::to_string(c.stored) +
                              " is not a level; playing level " + std::to_string(c.played)),
            c.warned);
        EXPECT_NE(rig.LevelInScene(), "") << "a course is played";
        EXPECT_GE(rig.storage->HighScoreLevel(), c.played);
    }

    // The last level is 2147483646, so its next label is the largest int and still does not
    // overflow. Each of the two wins keeps the level and logs one line, which gives the count of
    // 2.
    GameFlowWorld rig;
    rig.StoreHighScoreLevel(kLast);
    rig.Start();
    rig.game->LevelStarted();
    rig.Win();
    rig.Win();
    EXPECT_EQ(rig.storage->CurrentLevel(), kLast);
    EXPECT_EQ(rig.storage->HighScoreLevel(), kLast);
    EXPECT_EQ(rig.currentText->GetText(), "2147483646");
    EXPECT_EQ(rig.nextText->GetText(), "2147483647");
    EXPECT_EQ(rig.log->Count("is the last level; it is played again"), 2);
}

// A level whose template could not be built cannot be won: its completion leaves the stored
// level where it was.
TEST(GameSession, ALevelThatWasNotBuiltDoesNotMoveTheStoredLevelOn) {
    GameFlowWorld rig;
    rig.Override("resources/GameConfig.json", "/fields/Levels/LevelList/3/LevelGO", nullptr);
    // Each build of level 3 (the first, and the replay after the win) says the entry is empty
    // and the level cannot be won; the win says the stored level stays.
    rig.ExpectErrors(5);
    rig.StoreHighScoreLevel(3);
    rig.Start();
    EXPECT_TRUE(rig.log->Contains("GameManager: level 3 could not be built; it cannot be won"));
    rig.game->LevelStarted();
    rig.Win();
    EXPECT_EQ(rig.storage->CurrentLevel(), 3);
    EXPECT_EQ(rig.storage->HighScoreLevel(), 3);
    EXPECT_TRUE(rig.log->Contains(
        "GameManager: level 3 was not built; its completion does not move the stored level on"));
}

TEST(GameSession, LosingReplaysTheSameLevelAndCountsTheAttempt) {
    GameFlowWorld rig;
    rig.StoreHighScoreLevel(2);
    rig.Start();
    // Lose() also reloads, so the course found below is a fresh instance of level 2, where a win
    // would have stored 3.
    rig.Lose();
    EXPECT_EQ(rig.storage->CurrentLevel(), 2);
    EXPECT_EQ(rig.storage->CurrentLevelAttempts(), 1);
    EXPECT_EQ(rig.LevelInScene(), "Level02(Clone)");
}

// OnLevelLoaded listeners still see the level being left: its objects, counters and labels.
TEST(GameSession, OnLevelLoadedIsRaisedBeforeTheNewLevelIsBuilt) {
    GameFlowWorld rig;
    rig.StoreHighScoreLevel(3);
    rig.Start();
    // The capsules count themselves in during this frame; without it the count compared below
    // would be 0.
    rig.Frame();
    rig.game->LevelCompleted();
    const int capsulesOfLevel3 = rig.game->CapsuleCount;
    ASSERT_GT(capsulesOfLevel3, 0);

    std::string seenLevel, seenLabel;
    // No real count is -1, so a listener that was never called shows up in the comparison.
    int seenCapsules = -1;
    engine::EventToken token = GameManagerBase::OnLevelLoaded().AddCallback([&] {
        seenLevel = rig.LevelInScene();
        seenLabel = rig.currentText->GetText();
        seenCapsules = rig.game->CapsuleCount;
    });
    rig.game->ResetLevel();
    // The event is reached through the class and not through this rig. Left in place, the callback
    // could run on a later load with references to locals that are gone.
    GameManagerBase::OnLevelLoaded().Remove(token);

    EXPECT_EQ(seenLevel, "Level03(Clone)");
    EXPECT_EQ(seenLabel, "3");
    EXPECT_EQ(seenCapsules, capsulesOfLevel3);
    // No frame has passed, so the old course may still be waiting for destruction; LevelInScene()
    // skips objects queued for it.
    EXPECT_EQ(rig.LevelInScene(), "Level04(Clone)");
}

// Reads both level labels when a level template's copy is created.
class LabelProbe : public engine::Component {
    DW_COMPONENT(LabelProbe, "Test.LabelProbe")

public:
    // The probe is created from a type name inside a template, which leaves the test no instance
    // to hand pointers to, hence the static members. Both labels have to be set before the load,
    // as OnCreated() uses them unchecked.
    static inline std::vector<std::string> seen;
    static inline engine::Text* current = nullptr;
    static inline engine::Text* next = nullptr;
    void OnCreated() override {
        seen.push_back(current->GetText());
        seen.push_back(next->GetText());
    }
};

// The labels show the level about to be played before its template exists.
TEST(GameSession, TheLabelsAreWrittenBeforeTheTemplateIsInstantiated) {
    GameFlowWorld rig;
    rig.world.Types().RegisterComponent<LabelProbe>();
    rig.StoreHighScoreLevel(3);
    rig.Start();
    GameConfig::Instance()->Levels.LevelList.at(4).LevelGO =
        rig.AddTemplate({{"name", "Level04"}, {"components", {{{"type", "Test.LabelProbe"}}}}});
    LabelProbe::seen.clear();
    LabelProbe::current = rig.currentText;
    LabelProbe::next = rig.nextText;

    rig.game->LevelCompleted();
    rig.game->ResetLevel();
    EXPECT_EQ(LabelProbe::seen, (std::vector<std::string>{"4", "5"}));
    EXPECT_EQ(rig.LevelInScene(), "Level04(Clone)");
}

// Every load clears the fever items and the old level, and zeroes the counters before the new
// level's capsules count themselves in.
TEST(GameSession, EveryLoadClearsTheLeftoversAndRecountsTheCapsules) {
    GameFlowWorld rig;
    rig.StoreHighScoreLevel(1);
    rig.Start();
    // Such a reference turns false once its object is destroyed, which is how the checks below see
    // that something is gone.
    engine::Ref<engine::SceneObject> oldLevel = rig.world.FindObject("Level01(Clone)");
    ASSERT_TRUE(oldLevel);
    std::vector<engine::Ref<engine::SceneObject>> items;
    for (int i = 0; i < 3; ++i) {
        items.push_back(rig.world.CreateObject("FeverItem_" + std::to_string(i)));
        rig.game->FeverItemList.push_back(items.back());
    }
    // This leaves a dead reference in the fever list, and the next load has to cope with it while
    // clearing the rest.
    rig.world.Destroy(items[1].Get());  // one collected already
    rig.Frame();
    rig.game->CollectedFeverItemCount = 2;
    rig.game->IsFeverCollectModeStarted = true;
    rig.game->CapsuleCount = 1;

    // The win moves level 1 to 2 and the loss replays 2, so both passes end with the four capsules
    // of Level02. Without zeroing, the first pass would give 1 + 4 = 5 and the second 4 + 4 = 8.
    for (bool lose : {false, true}) {
        SCOPED_TRACE(lose ? "after a loss" : "after a win");
        lose ? rig.Lose() : rig.Win();
        for (const auto& item : items)
            EXPECT_FALSE(item);
        EXPECT_TRUE(rig.game->FeverItemList.empty());
        EXPECT_FALSE(oldLevel);
        EXPECT_EQ(rig.game->CollectedFeverItemCount, 0);
        EXPECT_FALSE(rig.game->IsFeverCollectModeStarted);
        EXPECT_EQ(rig.game->CapsuleCount, 4) << "Level02 holds four capsules";
        // The replay makes another instance with the same name, so the reference is moved to the
        // current one for the second pass to watch it disappear.
        oldLevel = rig.world.FindObject("Level02(Clone)");
        ASSERT_TRUE(oldLevel);
    }
}

// Before the first start a reload leaves the pair waiting for the tap; after it every load starts
// the entrance at once, also a reload while the pair is playing (it must not stay settled on a
// course whose capsules are not counted yet).
TEST(GameSession, LaterLevelsStartTheirEntranceAtOnceEvenWhileThePairIsSettled) {
    GameFlowWorld rig;
    rig.Start();
    rig.game->ResetLevel();
    EXPECT_EQ(rig.pair->Resets, 0);
    rig.game->LevelStarted();
    ASSERT_EQ(rig.pair->Resets, 1);

    rig.Win();
    EXPECT_EQ(rig.pair->Resets, 2);
    rig.pair->IsSettled = true;
    rig.game->ResetLevel();
    EXPECT_EQ(rig.pair->Resets, 3);
}

}  // namespace
}  // namespace flow_test
