// The rate-us popup: when it comes, what each answer does, and the feedback rule.

#include <gtest/gtest.h>

#include "_ZantrelSDK_Slim/menus/FeedbackPopup.h"
#include "_ZantrelSDK_Slim/menus/RateUsPopUp.h"
#include "_ZantrelSDK_Slim/settings/GameSettings.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "tests/kit/analytics/AnalyticsTestSupport.h"

namespace analytics_test {
namespace {

using ZantrelSDKSlim::ePopupMode;
using ZantrelSDKSlim::RateUsPopUp;
using Strings = std::vector<std::string>;

// Runs the rate-us popup inside a whole hub: a test stores a level, reports its load or completion
// to the analytics manager, clicks a button, and reads the outcome from the popup, the log and the
// recorded calls. Make has to come first, since the world and the pointers into it are null until
// then, and a second Make replaces them all. Stored levels count from zero, so 5 is logged as
// level 6.
class RateUsTest : public ::testing::Test {
protected:
    /// The popup with the buttons and canvas asked for, under the interaction manager.
    void Make(bool withYes = true, bool withCanvas = true) {
        w = std::make_unique<AnalyticsWorld>(m_Dir.Path());
        w->analytics->AnalyticsServices = ZantrelSDKSlim::eAnalyticsServices::GameAnalytics;
        settings = w->settings;
        settings->General.GooglePlayId = "com.example.walk";

        engine::SceneObject* popupObject =
            w->world.CreateObject("RateUsPopUp", w->interaction->GetTransform());
        popup = TestWorld::Place<RateUsPopUp>(popupObject);
        w->interaction->RateUsPopup = popup;
        // This object and its buttons are made in either case; withCanvas only decides whether it
        // gets a Canvas and CanvasRoot is set.
        engine::SceneObject* canvas = w->world.CreateObject("Canvas", popupObject->GetTransform());
        canvas->SetActive(false);
        if (withCanvas) popup->CanvasRoot = TestWorld::Place<engine::Canvas>(canvas);
        auto button = [&](const char* name) {
            return TestWorld::Place<engine::Button>(
                w->world.CreateObject(name, canvas->GetTransform()));
        };
        popup->ButtonLater = button("Later");
        popup->ButtonNo = button("No");
        if (withYes) popup->ButtonYes = button("Yes");
        // The references are set before anything awakens, so start-up code already finds them.
        w->Awaken();
        w->Frame();
        w->ClearCalls();
    }
    /// The design events sent since the last look.
    Strings Events() {
        Strings out;
        for (const auto& c : w->calls.Of("GameAnalytics"))
            if (c.call == "DesignEvent") out.push_back(c.fields["name"]);
        // Drops the records of both clients, not just the design events, so check other calls
        // before calling this.
        w->ClearCalls();
        return out;
    }
    void Click(engine::Ref<engine::Button> button) { button->ClickEvent().Raise(); }

    test_support::TempDir m_Dir;
    std::unique_ptr<AnalyticsWorld> w;
    GameSettings* settings = nullptr;
    RateUsPopUp* popup = nullptr;
};

TEST_F(RateUsTest, WithTheDefaultsItComesOnCompletingLevelSixNotOnLoadingIt) {
    Make();
    w->storage->SetCurrentLevel(5);  // the sixth level
    w->analytics->LevelLoaded();
    EXPECT_FALSE(popup->IsShown());
    w->analytics->LevelCompleted();
    EXPECT_TRUE(popup->IsShown());
    w->Frames(3);
    EXPECT_TRUE(popup->IsShown());
    EXPECT_TRUE(w->log->Contains("RateUsPopUp: Showing rate us dialog on level: 6"));

    // Other levels: nothing.
    Click(popup->ButtonLater);
    // Stored 6 is level 7, which the defaults do not list. Later had to close the popup first, or
    // the check below would see the old showing.
    w->storage->SetCurrentLevel(6);
    w->analytics->LevelCompleted();
    EXPECT_FALSE(popup->IsShown());
}

TEST_F(RateUsTest, InLoadModeEveryLoadOfAListedLevelShowsItAgain) {
    Make();
    // Changed after the world is awake: the mode is read when a level event arrives, not fixed at
    // start-up.
    settings->RateUs.RateUsPopupMode = ePopupMode::LevelLoad;
    w->storage->SetCurrentLevel(14);
    for (int load = 0; load < 3; ++load) {
        w->analytics->LevelLoaded();
        EXPECT_TRUE(popup->IsShown()) << load;
        Click(popup->ButtonNo);
        EXPECT_FALSE(popup->IsShown());
    }
    w->analytics->LevelCompleted();
    EXPECT_FALSE(popup->IsShown());
}

TEST_F(RateUsTest, TheRemoteSwitchOffSuppressesIt) {
    Make();
    // Completing level 6 shows the popup by default, so only this switch makes the difference
    // here.
    settings->RateUs.SetIsRateUsEnabled(false);
    w->storage->SetCurrentLevel(5);
    w->analytics->LevelCompleted();
    EXPECT_FALSE(popup->IsShown());
    EXPECT_FALSE(w->log->Contains("Showing rate us dialog"));
}

TEST_F(RateUsTest, AnswersAreReportedAndYesOpensTheStorePageFirst) {
    struct Case {
        const char* answer;
        engine::Ref<engine::Button> RateUsPopUp::*button;
        Strings events;
        Strings opened;
    };
    // Events are compared in order, so for Yes the answer is reported before the store event. The
    // id in that event and in the address is the one Make put in the settings.
    const Case cases[] = {
        {"Later", &RateUsPopUp::ButtonLater, {"RateUs:Later:None"}, {}},
        {"No", &RateUsPopUp::ButtonNo, {"RateUs:No:None"}, {}},
        {"Yes",
         &RateUsPopUp::ButtonYes,
         {"RateUs:Yes:None", "OpenStoreURL:com.example.walk:None"},
         {"market://details?id=com.example.walk"}},
    };
    Make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        w->opener.Clear();
        popup->ShowRateUs();
        Click(popup->*c.button);
        EXPECT_FALSE(popup->IsShown());
        EXPECT_EQ(Events(), c.events);
        EXPECT_EQ(w->opener.Opened(), c.opened);
        // The log is not cleared between cases, but the text ends in the answer, so an earlier
        // case cannot satisfy a later one.
        EXPECT_TRUE(w->log->Contains(std::string("RateUsPopUp: Player clicked on ") + c.answer));
    }
}

TEST_F(RateUsTest, MissingPiecesLeaveTheRestWorking) {
    Make(/*withYes=*/false);
    popup->ShowRateUs();
    Click(popup->ButtonLater);
    EXPECT_FALSE(popup->IsShown());
    EXPECT_EQ(Events(), (Strings{"RateUs:Later:None"}));

    Make(/*withYes=*/true, /*withCanvas=*/false);
    w->storage->SetCurrentLevel(5);
    w->analytics->LevelCompleted();
    EXPECT_TRUE(w->log->Contains("RateUsPopUp: Showing rate us dialog on level: 6"));
    EXPECT_FALSE(popup->IsShown());
}

TEST_F(RateUsTest, AnInactivePopupDoesNotAnswer) {
    Make();
    popup->ShowRateUs();
    // The button still raises its event; the disabled popup ignores it. Once enabled, the same
    // showing can be answered, and Yes gives two events.
    popup->SetEnabled(false);
    Click(popup->ButtonYes);
    EXPECT_TRUE(Events().empty());
    popup->SetEnabled(true);
    Click(popup->ButtonYes);
    EXPECT_EQ(Events().size(), 2u);
}

// ShouldOpen changes state: a true result stores the current level as the last one shown. Level 3
// opens and is stored, then is refused; unlisted 4 stores nothing, so 3 is still refused. Once
// listed, 4 opens and replaces the 3, and so 3 can open again.
TEST_F(RateUsTest, FeedbackRuleOpensOncePerListedLevel) {
    Make();
    ZantrelSDKSlim::FeedbackPopupOpenBasicLogic logic;
    logic.OpenOnLevels = {3};
    w->storage->SetCurrentLevel(3);
    EXPECT_TRUE(logic.ShouldOpen());
    EXPECT_FALSE(logic.ShouldOpen());
    EXPECT_EQ(w->Prefs().GetInt("FeedbackPopupOpenBasicLogic_LastLevelShown"), 3);
    w->storage->SetCurrentLevel(4);
    EXPECT_FALSE(logic.ShouldOpen());
    w->storage->SetCurrentLevel(3);
    EXPECT_FALSE(logic.ShouldOpen());  // no other listed level came in between
    logic.OpenOnLevels = {3, 4};
    w->storage->SetCurrentLevel(4);
    EXPECT_TRUE(logic.ShouldOpen());
    w->storage->SetCurrentLevel(3);
    EXPECT_TRUE(logic.ShouldOpen());
}

}  // namespace
}  // namespace analytics_test
