/*
 * Drives a concrete game manager through its level operations and checks four results of each: the
 * game state, the order of analytics calls, events and overrides, the lines logged, and the
 * counters in the store. The overrides, the analytics and the event recorder write into one
 * journal, so a single list comparison proves the order between them. Each journal line ends in
 * the level, 7 in these tests. Reading the journal with Take() also empties it, so a test drops
 * the lines of its setup before it runs the operation it checks. The events are static and outlive
 * any one world, so a test that adds its own listener has to remove it again.
 */
#include "_ZantrelSDK_Slim/game_manager/GameManagerBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/kit/KitHub.h"

// The kit cannot see the game; this suite brings its own concrete game manager, whose level
// overrides only note that they ran.
namespace ZantrelSDKSlim {
// Each override calls the base first and notes itself second, so its line comes after whatever the
// base step has written. Swapping the two would break the journal order the tests expect.
class GameManager : public GameManagerV1::GameManagerBase {
    DW_COMPONENT(GameManager, "ZantrelSDKSlim.GameManager")

public:
    // Not owned. It stays null until a test sets it, and the overrides then write nothing; the
    // event test further down runs its manager that way.
    test_support::Journal* journal = nullptr;

protected:
    void LevelLoaded() override {
        GameManagerBase::LevelLoaded();
        if (journal) journal->Add("override.LevelLoaded");
    }
    void LevelFailed() override {
        GameManagerBase::LevelFailed();
        if (journal) journal->Add("override.LevelFailed");
    }
    void LevelFailedNoContinue() override {
        GameManagerBase::LevelFailedNoContinue();
        if (journal) journal->Add("override.LevelFailedNoContinue");
    }
};
}  // namespace ZantrelSDKSlim

namespace lifecycle_test {
namespace {

using Lines = std::vector<std::string>;
using test_support::EventRecorder;
using test_support::LifecycleEvent;
using test_support::LifecycleEvents;
using ZantrelSDKSlim::eGameState;
using ZantrelSDKSlim::GameManager;
template <class GM>
using LifecycleWorld = test_support::KitWorld<GM>;
using ZantrelSDKSlim::GameManagerV1::GameManagerBase;

class GameManagerBaseTest : public ::testing::Test {
protected:
    // The rig has already created the manager but not started it, so the journal and level 7 are
    // in place before the first load and show up in its lines.
    GameManagerBaseTest() {
        rig.game->journal = &rig.journal;
        rig.storage->SetCurrentLevel(7);
    }
    /// Scene started, first level loaded, journal and log emptied.
    void Start() {
        rig.Start();
        // The first load writes journal lines of its own; dropping them leaves a test with nothing
        // but the lines of its own operations.
        rig.journal.Take();
        rig.log->Clear();
    }

    LifecycleWorld<GameManager> rig;
    // Declared after the rig because it is built on the rig's journal: members are constructed in
    // this order and destroyed in reverse, so the journal outlives its recorder.
    EventRecorder events{rig.journal};
};

TEST_F(GameManagerBaseTest, CreationAsksFor60FpsZeroesTheSessionCountersAndLoadsAtStart) {
    // Every value set here differs from the one expected after creation, so the checks below
    // cannot pass on values that merely were there before.
    rig.storage->SetGameOverSessionAttempts(2);
    rig.storage->SetGameWonSessionAttempts(3);
    rig.world.GetTime().SetTimeScale(0.25f);
    rig.game->GameState = eGameState::Finished;
    rig.game->CurrContinueAmount = 2;

    // Runs the creation step alone. The level load belongs to the start step, which comes with the
    // first frame, so the journal must still be empty after this.
    rig.Awaken();
    EXPECT_EQ(rig.world.App().TargetFrameRate(), 60);
    EXPECT_EQ(rig.storage->GameOverSessionAttempts(), 0);
    EXPECT_EQ(rig.storage->GameWonSessionAttempts(), 0);
    EXPECT_EQ(rig.game->GameState, eGameState::Idle);
    EXPECT_EQ(rig.game->CurrContinueAmount, 0);
    EXPECT_EQ(rig.world.GetTime().TimeScale(), 1.0f);
    EXPECT_EQ(rig.journal.Take(), Lines{}) << "nothing is loaded before the scene starts";

    rig.Frame();
    EXPECT_EQ(rig.journal.Take(),
              (Lines{"analytics.LevelLoaded@7", "OnLevelLoaded@7", "override.LevelLoaded@7"}));
    EXPECT_EQ(rig.LifecycleLines(), Lines{"GameManager_LevelLoaded() 7"});
    EXPECT_EQ(rig.game->GameState, eGameState::Idle);
    rig.Frame();
    EXPECT_EQ(rig.journal.Take(), Lines{}) << "the start hook runs once";
}

// Each operation's steps, in order, with the line it logs.
TEST(GameManagerOperations, EachRunsItsStepsInOrderAndLogsItsLine) {
    // One row of the table: the operation, then the state, journal and log it must leave, starting
    // from a freshly loaded level in Idle.
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; the manager is
        // passed in, as every case builds a new one.
        void (*run)(GameManager&);
        eGameState state;
        Lines journal;
        Lines log;
    };
    // The expected states follow from starting in Idle. Pausing stays in Idle, since it moves only
    // from Playing; GameOver(false) stops at GamePreOver, since one continue is allowed and none
    // is used; both resets load the level again and so end in Idle. The two Raise operations fire
    // their event alone, with no state change, analytics or log line.
    const Case cases[] = {
        {"LevelStarted",
         [](GameManager& g) { g.LevelStarted(); },
         eGameState::Playing,
         {"analytics.LevelStarted@7", "OnLevelStarted@7"},
         {"GameManager_LevelStarted() 7"}},
        {"LevelCompleted",
         [](GameManager& g) { g.LevelCompleted(); },
         eGameState::Finished,
         {"analytics.LevelCompleted@7", "OnLevelCompleted@7"},
         {"GameManager_LevelCompleted() 7"}},
        {"LevelContinue",
         [](GameManager& g) { g.LevelContinue(); },
         eGameState::Playing,
         {"analytics.LevelContinued@7", "OnLevelContinue@7"},
         {"GameManager_OnContinueLevel() 7"}},
        {"GameOver(false)",
         [](GameManager& g) { g.GameOver(false); },
         eGameState::GamePreOver,
         {"OnLevelFailed@7", "override.LevelFailed@7"},
         {"GameManager_LevelFailed() 7"}},
        {"GameOver(true)",
         [](GameManager& g) { g.GameOver(true); },
         eGameState::GameOver,
         {"analytics.LevelFailed@7", "OnLevelFailedNoContinue@7",
          "override.LevelFailedNoContinue@7"},
         {"GameManager_LevelFailedNoContinue() 7"}},
        {"ResetGame",
         [](GameManager& g) { g.ResetGame(); },
         eGameState::Idle,
         {"OnGameReset@7", "analytics.LevelLoaded@7", "OnLevelLoaded@7", "override.LevelLoaded@7"},
         {"GameManager_OnGame_Reset()", "GameManager_LevelLoaded() 7"}},
        {"ResetLevel",
         [](GameManager& g) { g.ResetLevel(); },
         eGameState::Idle,
         {"OnLevelReset@7", "analytics.LevelLoaded@7", "OnLevelLoaded@7", "override.LevelLoaded@7"},
         {"GameManager_OnLevel_Reset() 7", "GameManager_LevelLoaded() 7"}},
        {"PauseGame",
         [](GameManager& g) { g.PauseGame(); },
         eGameState::Idle,
         {"OnGamePause@7"},
         {"GameManager_PauseGame()"}},
        {"UnPauseGame",
         [](GameManager& g) { g.UnPauseGame(); },
         eGameState::Idle,
         {"OnGameUnPause@7"},
         {"GameManager_UnPauseGame()"}},
        {"RaiseOnLevelCompleted",
         [](GameManager& g) { g.RaiseOnLevelCompleted(); },
         eGameState::Idle,
         {"OnLevelCompleted@7"},
         {}},
        {"RaiseOnLevelContinue",
         [](GameManager& g) { g.RaiseOnLevelContinue(); },
         eGameState::Idle,
         {"OnLevelContinue@7"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world per case keeps the state, used continues and store counters of one operation
        // from leaking into the next.
        LifecycleWorld<GameManager> fresh;
        fresh.game->journal = &fresh.journal;
        fresh.storage->SetCurrentLevel(7);
        EventRecorder listening(fresh.journal);
        fresh.Start();
        fresh.journal.Take();
        fresh.log->Clear();

        c.run(*fresh.game);
        EXPECT_EQ(fresh.game->GameState, c.state);
        EXPECT_EQ(fresh.journal.Take(), c.journal);
        EXPECT_EQ(fresh.LifecycleLines(), c.log);
    }
}

TEST_F(GameManagerBaseTest, WithShowLogsOffNoLifecycleLineIsWritten) {
    // Switched off before the start. Start() empties the log anyway, so the level-loaded line is
    // covered here by the two resets, which load the level again.
    rig.game->ShowLogs = false;
    Start();
    rig.game->LevelStarted();
    rig.game->PauseGame();
    rig.game->UnPauseGame();
    rig.game->LevelContinue();
    rig.game->GameOver(false);
    rig.game->GameOver(true);
    rig.game->LevelCompleted();
    rig.game->ResetLevel();
    rig.game->ResetGame();
    EXPECT_EQ(rig.LifecycleLines(), Lines{});
}

// The line shows the store's level when it is written, not when the operation began.
TEST_F(GameManagerBaseTest, TheLoggedLevelIsReadWhenTheLineIsWritten) {
    Start();
    // The callback moves the store to level 8 while the event is being raised. The line then shows
    // 8, which proves it is written after the listeners have run. The callback uses this fixture's
    // rig, so it has to be removed by its token before the fixture goes away.
    engine::EventToken token =
        GameManagerBase::OnLevelCompleted().AddCallback([&] { rig.storage->SetCurrentLevel(8); });
    rig.game->LevelCompleted();
    GameManagerBase::OnLevelCompleted().Remove(token);
    EXPECT_EQ(rig.LifecycleLines(), Lines{"GameManager_LevelCompleted() 8"});
}

// A failure can be continued when it is not forced and fewer continues are used than the maximum.
// With a maximum of 3 and 2 used, 2 < 3 gives GamePreOver; with 1 and 1, 1 < 1 fails and the state
// is GameOver. A maximum of 0 makes the first failure final.
TEST_F(GameManagerBaseTest, TheContinueRuleFollowsMaxContinueAmount) {
    struct Case {
        int maxContinues;
        int continuesUsed;
        bool forceNoContinue;
        eGameState state;
        const char* raised;
    };
    const Case cases[] = {
        {1, 0, false, eGameState::GamePreOver, "OnLevelFailed@7"},
        {1, 1, false, eGameState::GameOver, "OnLevelFailedNoContinue@7"},
        {0, 0, false, eGameState::GameOver, "OnLevelFailedNoContinue@7"},
        {1, 0, true, eGameState::GameOver, "OnLevelFailedNoContinue@7"},
        {3, 2, false, eGameState::GamePreOver, "OnLevelFailed@7"},
        {3, 0, true, eGameState::GameOver, "OnLevelFailedNoContinue@7"},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "max " << c.maxContinues << ", used "
                                          << c.continuesUsed << ", forced " << c.forceNoContinue);
        rig.game->SetMaxContinueAmount(c.maxContinues);
        // Sets the used continues back to 0, so the cases can share one world; the loop below then
        // counts up to the number the case asks for.
        rig.game->LevelStarted();
        for (int i = 0; i < c.continuesUsed; ++i)
            rig.game->LevelContinue();
        rig.journal.Take();

        rig.game->GameOver(c.forceNoContinue);
        EXPECT_EQ(rig.game->GameState, c.state);
        Lines raised;
        // Matching "On" at position 0 is a starts-with test: it keeps the event lines and drops
        // those of analytics and the overrides.
        for (const std::string& line : rig.journal.Take())
            if (line.rfind("On", 0) == 0) raised.push_back(line);
        EXPECT_EQ(raised, Lines{c.raised});
    }
}

// Follows one count through a level: the first failure finds 0 < 1 and can be continued, the
// continue raises the count to 1, and the second failure finds 1 < 1 false, so it is final without
// being forced.
TEST_F(GameManagerBaseTest, AContinueLeadsBackToPlayingAndTheNextFailureIsFinal) {
    Start();
    ASSERT_EQ(rig.game->MaxContinueAmount(), 1) << "the remote value's local default";
    rig.game->LevelStarted();

    rig.game->GameOver(false);
    EXPECT_EQ(rig.game->GameState, eGameState::GamePreOver);
    rig.game->LevelContinue();
    EXPECT_EQ(rig.game->GameState, eGameState::Playing);
    EXPECT_EQ(rig.game->CurrContinueAmount, 1);
    rig.game->GameOver(false);
    EXPECT_EQ(rig.game->GameState, eGameState::GameOver);

    rig.game->LevelStarted();
    EXPECT_EQ(rig.game->CurrContinueAmount, 0) << "a level start forgets the continues";
    EXPECT_EQ(rig.game->GameState, eGameState::Playing);
}

// Checks both directions: the setter writes through to the preferences, and the getter sees a
// value written there directly, so no copy kept in the manager may hide it. The fallback of -1
// tells a missing key from a stored 4.
TEST_F(GameManagerBaseTest, MaxContinueAmountIsTheStoredRemoteValue) {
    Start();
    rig.game->SetMaxContinueAmount(4);
    EXPECT_EQ(rig.Prefs().GetInt("MaxContinueAmount", -1), 4);
    rig.Prefs().SetInt("MaxContinueAmount", 2);
    EXPECT_EQ(rig.game->MaxContinueAmount(), 2);
}

// A failure that may still be continued touches neither the store nor analytics; the final one
// counts the attempt.
TEST_F(GameManagerBaseTest, OnlyTheFinalFailureAndTheWinCountInTheStore) {
    Start();
    rig.game->LevelStarted();
    rig.game->GameOver(false);
    EXPECT_EQ(rig.storage->GameOverSessionAttempts(), 0);
    EXPECT_EQ(rig.storage->TotalAttempts(), 0);

    // The manager is in GamePreOver at this point, so this is how a failure becomes final when the
    // continue is not taken.
    rig.game->GameOver(true);
    EXPECT_EQ(rig.storage->GameOverSessionAttempts(), 1);
    EXPECT_EQ(rig.storage->TotalAttempts(), 1);
    EXPECT_EQ(rig.storage->CurrentLevelAttempts(), 1);
    EXPECT_FALSE(rig.storage->IsFirstAttempt());

    rig.game->LevelCompleted();
    EXPECT_EQ(rig.storage->GameWonSessionAttempts(), 1);
    EXPECT_EQ(rig.storage->CurrentLevel(), 7) << "the kit does not advance the level";
}

TEST_F(GameManagerBaseTest, PauseAndUnPauseMoveOnlyFromTheirStateButAlwaysRaise) {
    struct Case {
        eGameState from;
        bool pause;
        eGameState to;
    };
    const Case cases[] = {
        {eGameState::Playing, true, eGameState::Paused},
        {eGameState::Idle, true, eGameState::Idle},
        {eGameState::Paused, true, eGameState::Paused},
        {eGameState::Paused, false, eGameState::Playing},
        {eGameState::Playing, false, eGameState::Playing},
        {eGameState::GameOver, false, eGameState::GameOver},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "from " << static_cast<int>(c.from) << (c.pause ? " pause" : " unpause"));
        // The state is set directly, so each row tests one transition whatever the row before it
        // left behind.
        rig.game->GameState = c.from;
        c.pause ? rig.game->PauseGame() : rig.game->UnPauseGame();
        EXPECT_EQ(rig.game->GameState, c.to);
        // The event is expected even in rows where the state stays the same, so a listener cannot
        // take it as proof that the state has changed.
        EXPECT_EQ(rig.journal.Take(), Lines{c.pause ? "OnGamePause@7" : "OnGameUnPause@7"});
    }
}

// Runs both resets on a level with one continue used and time slowed to 0.3, so the expected 0 and
// 1.0 have to come from the reset itself.
TEST_F(GameManagerBaseTest, ResetsStopTheSlowMotionAndForgetTheContinues) {
    Start();
    for (bool wholeGame : {false, true}) {
        rig.game->LevelStarted();
        rig.game->LevelContinue();
        rig.world.GetTime().SetTimeScale(0.3f);
        wholeGame ? rig.game->ResetGame() : rig.game->ResetLevel();
        EXPECT_EQ(rig.game->GameState, eGameState::Idle);
        EXPECT_EQ(rig.game->CurrContinueAmount, 0);
        EXPECT_EQ(rig.world.GetTime().TimeScale(), 1.0f);
    }
}

// Every event holds its do-nothing handler, so raising one nobody listens to is safe, and the
// listeners come after it in order of addition.
TEST(GameManagerEvents, EachEventStartsWithOneHandlerAndCallsListenersInOrder) {
    // Checked before this test adds anything. Because the events are static, a listener left
    // behind by an earlier test in the same process would also push a count above 1.
    for (const LifecycleEvent& e : LifecycleEvents()) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.access().Count(), 1u);
    }
    // No recorder is attached and the manager has no journal, so the calls below reach just the
    // built-in handlers. They have no checks of their own: getting through them is the test.
    LifecycleWorld<GameManager> rig;
    rig.Start();
    rig.game->PauseGame();
    rig.game->UnPauseGame();
    rig.game->ResetGame();
    rig.game->ResetLevel();
    rig.game->LevelStarted();
    rig.game->LevelContinue();
    rig.game->LevelCompleted();
    rig.game->GameOver(false);
    rig.game->GameOver(true);
    rig.game->RaiseOnLevelCompleted();
    rig.game->RaiseOnLevelContinue();

    std::vector<int> calls;
    // Listeners are removed by the same object and method they were added with. These two are
    // locals, so both must be gone from the static event before the test returns.
    struct Listener {
        std::vector<int>* calls;
        int id;
        void On() { calls->push_back(id); }
    } first{&calls, 1}, second{&calls, 2};
    GameManagerBase::OnLevelStarted().Add(&first, &Listener::On);
    GameManagerBase::OnLevelStarted().Add(&second, &Listener::On);
    rig.game->LevelStarted();
    EXPECT_TRUE(GameManagerBase::OnLevelStarted().Remove(&first, &Listener::On));
    rig.game->LevelStarted();
    EXPECT_TRUE(GameManagerBase::OnLevelStarted().Remove(&second, &Listener::On));
    // The first start calls 1 and then 2; with the first listener removed, the second start calls
    // 2 alone, giving 1, 2, 2.
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 2}));
    EXPECT_EQ(GameManagerBase::OnLevelStarted().Count(), 1u);
}

// The hub's debug operations end the level through the game manager it holds.
TEST_F(GameManagerBaseTest, HubSimulationsEndTheLevelThroughTheGameManager) {
    Start();
    rig.game->LevelStarted();
    // With no continue allowed every failure would be final, and the check below could not show
    // that the hub forces it.
    ASSERT_GT(rig.game->MaxContinueAmount(), 0);
    rig.journal.Take();

    rig.hub->SimulateLevelFailed();
    EXPECT_EQ(rig.game->GameState, eGameState::GameOver) << "no continue, though one is left";
    EXPECT_EQ(rig.journal.Take(), (Lines{"analytics.LevelFailed@7", "OnLevelFailedNoContinue@7",
                                         "override.LevelFailedNoContinue@7"}));

    // Completes the level and then resets it, as the journal shows, so the state ends in Idle and
    // not in Finished.
    rig.hub->SimulateLevelCompleted();
    EXPECT_EQ(rig.game->GameState, eGameState::Idle);
    EXPECT_EQ(rig.journal.Take(),
              (Lines{"analytics.LevelCompleted@7", "OnLevelCompleted@7", "OnLevelReset@7",
                     "analytics.LevelLoaded@7", "OnLevelLoaded@7", "override.LevelLoaded@7"}));
}

}  // namespace
}  // namespace lifecycle_test
