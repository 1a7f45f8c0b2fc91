// The event fan-out to the services, the start-up sequence and the named lifecycle events, as
// the service clients receive them.

#include <gtest/gtest.h>

#include "_ZantrelSDK_Slim/utils/Utils.h"
#include "tests/kit/analytics/AnalyticsTestSupport.h"

namespace analytics_test {
namespace {

using nlohmann::ordered_json;
using ZantrelSDKSlim::eAnalyticsServices;

// Builds a world with the analytics managers and recording service clients. The tests compare the
// recorded calls by order and content, so they clear the record whenever start-up calls would
// shift the indexes.
class AnalyticsTest : public ::testing::Test {
protected:
    /// The managers exist and are created; the first frame (start hooks) has not run.
    AnalyticsWorld& Make(eAnalyticsServices services = eAnalyticsServices::ALL) {
        w = std::make_unique<AnalyticsWorld>(m_Dir.Path());
        // The choice of services is made before Awaken, so start-up already sees it. Tests that
        // set other fields that early build the world themselves instead of calling this.
        w->analytics->AnalyticsServices = services;
        w->Awaken();
        return *w;
    }
    /// The last call of a service with that name.
    engine::services::ServiceCall Last(const std::string& service, const std::string& call) {
        // Searches from the newest call backwards. The decrement inside the condition lets the
        // unsigned index reach 0 without wrapping around in the body.
        for (size_t i = w->calls.Calls().size(); i-- > 0;)
            if (w->calls.Calls()[i].service == service && w->calls.Calls()[i].call == call)
                return w->calls.Calls()[i];
        // Marks the test as failed without stopping it, so the caller goes on with an empty
        // record.
        ADD_FAILURE() << "no " << service << "." << call;
        return {};
    }

    // Declared before the world so that the folder still exists while the world is being
    // destroyed.
    test_support::TempDir m_Dir;
    std::unique_ptr<AnalyticsWorld> w;
};

using Strings = std::vector<std::string>;

// Facebook gets the category as the event name and the action paired with the label as first
// parameter; with the label "None" the category is paired with the action instead. GameAnalytics
// gets the three texts joined by colons, plus the value.
TEST_F(AnalyticsTest, LogEventGivesEachServiceItsFormOfTheEvent) {
    struct Case {
        const char* category;
        const char* action;
        const char* label;
        int64_t value;
        std::vector<ZantrelSDKSlim::kv> params;
        ordered_json facebookParams;
        const char* designName;
        double designValue;
    };
    // Only these two services are on, so each event must make exactly two calls, in this order.
    Make(eAnalyticsServices::Facebook | eAnalyticsServices::GameAnalytics);
    w->Frame();
    auto& a = *w->analytics;
    ZantrelSDKSlim::kv none;
    none.key = "Empty";
    const Case cases[] = {
        {"RateUs", "Yes", "None", 0, {}, {{"RateUs", "Yes"}}, "RateUs:Yes:None", 0},
        {"LevelStarted",
         "LevelId",
         "3",
         0,
         {a.kv("CurrentScore", 12)},
         {{"LevelId", "3"}, {"CurrentScore", 12}},
         "LevelStarted:LevelId:3",
         0},
        // A repeated key keeps its first value; a pair without a value is left out.
        {"Shop",
         "Buy",
         "Gem",
         7,
         {a.kv("Buy", "again"), none, a.kv("x", 2.5f), a.kv("Success", true), a.kv("x", 9)},
         {{"Buy", "Gem"}, {"x", 2.5}, {"Success", "True"}},
         "Shop:Buy:Gem",
         7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        // Clearing before each row keeps the Facebook call at index 0 and the design event at
        // index 1.
        w->ClearCalls();
        w->log->Clear();
        a.LogEvent(c.category, c.action, c.label, c.value, c.params);
        ASSERT_EQ(w->CallNames(), (Strings{"Facebook.LogAppEvent", "GameAnalytics.DesignEvent"}));
        const auto& fb = w->calls.Calls()[0].fields;
        EXPECT_EQ(fb["name"], c.category);
        EXPECT_EQ(fb["params"], c.facebookParams);
        // The value goes to GameAnalytics only; even the row with value 7 gives Facebook no sum.
        EXPECT_FALSE(fb.contains("valueToSum"));
        const auto& ga = w->calls.Calls()[1].fields;
        EXPECT_EQ(ga["name"], c.designName);
        EXPECT_EQ(ga["value"], c.designValue);
        // The logged count is that of the pairs passed in, before any are dropped: the last row
        // logs 5 although Facebook receives three parameters.
        EXPECT_TRUE(w->log->Contains(std::string("Analytics.LogEvent: ") + c.category + " " +
                                     c.action + " " + c.label + " " + std::to_string(c.value) +
                                     " FirebaseParams: " + std::to_string(c.params.size())));
    }
}

TEST_F(AnalyticsTest, DisabledServicesAndTheEditorGetNothing) {
    // No flag is set, so neither start-up nor an event nor a property may reach a client. The log
    // line is still written.
    Make(static_cast<eAnalyticsServices>(0));
    w->Frame();
    EXPECT_TRUE(w->CallNames().empty());
    w->analytics->LogEvent("RateUs", "No");
    w->analytics->SetProperty("Key", "Value");
    EXPECT_TRUE(w->CallNames().empty());
    EXPECT_TRUE(w->log->Contains("Analytics.LogEvent: RateUs No None 0 FirebaseParams: 0"));

    // Assigning directly would build the second world while the first still exists, both on the
    // same folder.
    w.reset();
    AnalyticsWorld& editor = Make(eAnalyticsServices::Facebook | eAnalyticsServices::GameAnalytics);
    editor.world.App().SetIsEditor(true);
    editor.Frame();
    // Drops the start-up calls, so that the empty list below speaks for the event alone.
    editor.ClearCalls();
    editor.analytics->LogEvent("RateUs", "No");
    EXPECT_TRUE(editor.CallNames().empty());
    EXPECT_TRUE(editor.log->Contains("Analytics.LogEvent: RateUs No None 0 FirebaseParams: 0"));
    // Progression events are not the fan-out's: they go out in the editor too.
    editor.analytics->LevelStarted();
    EXPECT_EQ(editor.CallNames(), (Strings{"GameAnalytics.ProgressionEvent"}));
}

TEST_F(AnalyticsTest, WithoutFirebaseTheLaunchEventFollowsTwoSecondsAfterStart) {
    Make(eAnalyticsServices::Facebook | eAnalyticsServices::GameAnalytics);
    w->Frame();
    EXPECT_EQ(w->CallNames(),
              (Strings{"Facebook.Init", "Facebook.ActivateApp", "GameAnalytics.Initialize"}));
    const auto init = Last("GameAnalytics", "Initialize").fields;
    EXPECT_EQ(init.at("dimensions02").at(5), "LevelComplete_10");
    EXPECT_TRUE(w->log->Contains("FB INIT: False"));

    w->ClearCalls();
    // RunUntil takes a point on the world's clock, not a duration. Just before 2 s nothing may
    // have been sent.
    w->RunUntil(1.99);
    EXPECT_TRUE(w->CallNames().empty());
    // The delay ends on a frame, not at an exact time, so two frames of slack are allowed.
    w->RunUntil(2.0 + 2 * kFrame);
    EXPECT_EQ(w->CallNames(), (Strings{"Facebook.LogAppEvent", "GameAnalytics.DesignEvent",
                                       "Facebook.SetUserId", "Facebook.UpdateUserProperties",
                                       "Facebook.SetUserId", "Facebook.UpdateUserProperties"}));
    const auto launch = w->calls.Calls()[0].fields;
    EXPECT_EQ(launch["name"], "LogAppLaunchEvent");
    // The install date depends on the day of the run, so it is read from storage and built into
    // the expected texts.
    const std::string installed = w->storage->DateInstalled();
    const std::string details =
        "GameLaunch: 1 HighScoreLevel: 2 TotalAttempts: 0 TotalVideosWatched: 0 FbIds: fb-app-1  "
        "Installed: " +
        installed + " (Days: 0) Name: Disc Walk Config: 0.1";
    EXPECT_EQ(launch["params"], (ordered_json{{"LogAppLaunchEvent", details},
                                              {"GameLaunchCount", 1},
                                              {"HighScoreLevel", 1},
                                              {"TotalAttempts", 0},
                                              {"TotalVideosWatched", 0},
                                              {"DateInstalled", installed},
                                              {"FacebookAppIds", "fb-app-1"}}));
    EXPECT_EQ(w->calls.Calls()[1].fields,
              (ordered_json{{"name", "LogAppLaunchEvent:GameLaunchCount:1"}, {"value", 0.0}}));
    // Each property set sends a user id and then the properties collected so far. The first pair
    // follows the device id and the second the install date, so the last call at index 5 carries
    // both.
    EXPECT_EQ(w->calls.Calls()[2].fields["id"], kDeviceId);
    EXPECT_EQ(w->calls.Calls()[5].fields["properties"],
              (ordered_json{{"UDID", kDeviceId}, {"DateInstalled", installed}}));
    EXPECT_TRUE(w->log->Contains("AnalyticsManager-LogAppLaunchEvent(): " + details));
    EXPECT_TRUE(w->log->Contains(
        "AnalyticsManager-LogAppLaunchEvent(): GameAnalytics iOS: 'None'  GameAnalytics "
        "Android: 'None'"));

    // Once per run.
    w->ClearCalls();
    // Leaves room for another full delay, so a repeated launch event would show up here.
    w->RunUntil(6);
    EXPECT_TRUE(w->CallNames().empty());
}

// With the switch off, the app event is missing from the calls, while the two property updates and
// the launch text in the log remain.
TEST_F(AnalyticsTest, LaunchEventSwitchedOffStillLogsAndSetsTheProperties) {
    w = std::make_unique<AnalyticsWorld>(m_Dir.Path());
    w->analytics->AnalyticsServices = eAnalyticsServices::Facebook;
    w->analytics->SendGameLaunchEvent = false;
    w->Awaken();
    // Just past the 2 s delay, so the launch step has run.
    w->RunUntil(2.1);
    EXPECT_EQ(w->CallNames(), (Strings{"Facebook.Init", "Facebook.ActivateApp",
                                       "Facebook.SetUserId", "Facebook.UpdateUserProperties",
                                       "Facebook.SetUserId", "Facebook.UpdateUserProperties"}));
    EXPECT_TRUE(w->log->Contains("AnalyticsManager-LogAppLaunchEvent(): GameLaunch: 1"));
}

TEST_F(AnalyticsTest, WithFirebaseTheLaunchWaitsForTheReadySignalAndFollowsTheConfigReport) {
    // All services are on, Firebase included, so start-up now depends on its ready signal.
    Make();
    // Long past the 2 s after which the launch event goes out without Firebase, so its absence is
    // not a matter of timing.
    w->RunUntil(5);
    // No ready signal: no launch event, no announcement.
    EXPECT_EQ(w->CallNames(),
              (Strings{"Facebook.Init", "Facebook.ActivateApp", "GameAnalytics.Initialize"}));
    EXPECT_FALSE(w->remote->IsAnnounced());

    w->ClearCalls();
    // The signal and the answer are given together but take effect over frames: the fetch is made
    // by the end of the first, and the announcement is expected after the second.
    w->remoteConfig.BecomeReady();
    w->remoteConfig.Answer({true, "", {{"ConfigVersion", "0.3"}}});
    w->Frame();
    EXPECT_EQ(w->remoteConfig.fetches, 1);
    w->Frame();
    EXPECT_TRUE(w->remote->IsAnnounced());
    // The report of the configuration comes before the launch event: a property update, then the
    // version as a custom dimension, a design event and an app event.
    EXPECT_EQ(w->CallNames(), (Strings{"Facebook.SetUserId", "Facebook.UpdateUserProperties",
                                       "GameAnalytics.SetCustomDimension01",
                                       "GameAnalytics.DesignEvent", "Facebook.LogAppEvent"}));
    EXPECT_EQ(w->calls.Calls()[2].fields["value"], "ConfigVersion_0.3");
    EXPECT_EQ(w->calls.Calls()[3].fields, (ordered_json{{"name", "ConfigVersion_0.3"}}));
    EXPECT_EQ(w->calls.Calls()[4].fields["params"], (ordered_json{{"Version", "0.3"}}));
    // The report bypasses LogEvent, which would have written this line. That is also why its
    // design event has a plain name without colons and no value.
    EXPECT_FALSE(w->log->Contains("Analytics.LogEvent: ConfigVersion"));

    // Two frames have run since the signal. Taking one off gives the time of the first, from which
    // the 2 s delay counts.
    const double ready = w->world.GetTime().UnscaledTime() - kFrame;
    w->ClearCalls();
    // The limits lie 0.05 s to either side of the 2 s, which leaves room for the delay ending on a
    // frame.
    w->RunUntil(ready + 1.95);
    EXPECT_TRUE(w->CallNames().empty());
    w->RunUntil(ready + 2.05);
    ASSERT_FALSE(w->CallNames().empty());
    EXPECT_EQ(w->calls.Calls()[0].fields["name"], "LogAppLaunchEvent");
    EXPECT_TRUE(w->log->Contains("Firebase-OnFirebaseInitialized() Setting Crashlytics"));
}

// The four level events share one snapshot of the stored state, and each adds its own few numbers
// to it.
TEST_F(AnalyticsTest, LevelEventsCarryTheShiftedSnapshotAndTheirProgression) {
    Make(eAnalyticsServices::Facebook | eAnalyticsServices::GameAnalytics);
    w->Frame();
    w->storage->SetCurrentLevel(3);  // stored level 3 is the fourth level
    w->storage->SetCurrentScore(40);
    w->storage->SetGameOverSessionAttempts(2);  // one rise: one attempt at the level
    w->ClearCalls();

    auto& a = *w->analytics;
    a.LevelStarted();
    a.LevelCompleted();
    a.LevelFailed();
    a.LevelContinued();
    // The first three events make three calls each and LevelContinued only two, having no
    // progression event. The Facebook calls are therefore at 0, 3, 6 and 9, and the progression
    // events at 2, 5 and 8.
    EXPECT_EQ(
        w->CallNames(),
        (Strings{
            "Facebook.LogAppEvent", "GameAnalytics.DesignEvent", "GameAnalytics.ProgressionEvent",
            "Facebook.LogAppEvent", "GameAnalytics.DesignEvent", "GameAnalytics.ProgressionEvent",
            "Facebook.LogAppEvent", "GameAnalytics.DesignEvent", "GameAnalytics.ProgressionEvent",
            "Facebook.LogAppEvent", "GameAnalytics.DesignEvent"}));
    // The high score and its level were not set above; they rose with the current values. The
    // level id is sent as text, the level numbers as numbers, and the stored 3 becomes 4 in all of
    // them.
    const ordered_json snapshot = {{"LevelId", "4"},
                                   {"CurrentScore", 40},
                                   {"HighScore", 40},
                                   {"CurrentLevel", 4},
                                   {"HighScoreLevel", 4}};
    // ordered_json compares members in their order too, so the extra values have to follow the
    // snapshot just as the event sends them.
    auto with = [&](ordered_json more) {
        ordered_json all = snapshot;
        for (auto& [k, v] : more.items())
            all[k] = v;
        return all;
    };
    // Refers to the live list, not to a copy: after the ClearCalls below, the same indexes show
    // the calls of the new event.
    const auto& c = w->calls.Calls();
    EXPECT_EQ(c[0].fields["name"], "LevelStarted");
    EXPECT_EQ(c[0].fields["params"], with({{"CurrentLevelAttempts", 1}}));
    EXPECT_EQ(c[1].fields["name"], "LevelStarted:LevelId:4");
    EXPECT_EQ(c[2].fields, (ordered_json{{"status", "Start"}, {"progression", "4"}}));
    EXPECT_EQ(c[3].fields["name"], "LevelCompleted");
    EXPECT_EQ(c[5].fields["status"], "Complete");
    EXPECT_EQ(
        c[6].fields["params"],
        with({{"GameOverSessionAttempts", 2}, {"TotalAttempts", 1}, {"CurrentLevelAttempts", 1}}));
    EXPECT_EQ(c[8].fields, (ordered_json{{"status", "Fail"}, {"progression", "4"}}));
    EXPECT_EQ(c[9].fields["params"], with({{"MaxContinueAmount", 1}, {"CurrContinueAmount", 0}}));

    // Not zero-based: the stored numbers as they are.
    w->ClearCalls();
    a.IsCurrentLevelZeroBased = false;
    a.LevelStarted();
    EXPECT_EQ(c[0].fields["params"]["CurrentLevel"], 3);
    EXPECT_EQ(c[1].fields["name"], "LevelStarted:LevelId:3");
    EXPECT_EQ(c[2].fields["progression"], "3");
}

// Both directions send an event through the fan-out, but only the resume activates the Facebook
// app, and it does so after its event.
TEST_F(AnalyticsTest, PauseAndResumeAreReportedAndResumeActivatesTheApp) {
    Make(eAnalyticsServices::Facebook | eAnalyticsServices::GameAnalytics);
    w->Frame();
    w->ClearCalls();
    w->world.NotifyPause(true);
    w->world.NotifyPause(false);
    EXPECT_EQ(w->CallNames(),
              (Strings{"Facebook.LogAppEvent", "GameAnalytics.DesignEvent", "Facebook.LogAppEvent",
                       "GameAnalytics.DesignEvent", "Facebook.ActivateApp"}));
    // The event has the label "None", so its own name is paired with the action, here the pause
    // state as text.
    EXPECT_EQ(w->calls.Calls()[0].fields["params"], (ordered_json{{"OnApplicationPause", "True"}}));
    EXPECT_EQ(w->calls.Calls()[3].fields["name"], "OnApplicationPause:False:None");
}

TEST_F(AnalyticsTest, SmallEventsHaveTheirFixedShapes) {
    Make(eAnalyticsServices::Facebook | eAnalyticsServices::GameAnalytics);
    w->Frame();
    w->ClearCalls();
    auto& a = *w->analytics;
    a.LogRateUsEvent(true);
    a.LogOpenUrlEvent();
    a.LogOpenFromNotification("daily");
    a.LogLevelProgress({a.kv("Step", 2)});
    // A static helper that is given no manager, yet its event reaches the same services; it also
    // opens the store link checked at the end.
    ZantrelSDKSlim::Utils::OpenUrlStore("com.example.walk", "");
    Strings designs;
    // The design events alone are enough here, because their name holds category, action and label
    // in one text. LevelId is 1 for the progress event because nothing was stored and the level is
    // shifted by one.
    for (const auto& c : w->calls.Of("GameAnalytics"))
        designs.push_back(c.fields["name"]);
    EXPECT_EQ(designs, (Strings{"RateUs:True:None", "OpenUrlAppPage:None:None",
                                "LogOpenFromNotification:daily:None", "LogLevelProgress:LevelId:1",
                                "OpenStoreURL:com.example.walk:None"}));
    EXPECT_EQ(w->opener.Opened(), (Strings{"market://details?id=com.example.walk"}));
}

TEST_F(AnalyticsTest, PropertiesKeepTheirFirstValueAndAppIdsJoinTheFirstTwo) {
    Make(eAnalyticsServices::Facebook);
    w->Frame();
    w->ClearCalls();
    w->analytics->SetProperty("Mode", "A");
    // The second value is dropped entirely: it makes no call of its own, so one pair of calls
    // remains for two settings.
    w->analytics->SetProperty("Mode", "B");
    EXPECT_EQ(w->CallNames(), (Strings{"Facebook.SetUserId", "Facebook.UpdateUserProperties"}));
    EXPECT_EQ(w->calls.Calls()[1].fields["properties"], (ordered_json{{"Mode", "A"}}));

    // The id list as the launch event reports it (a protected operation, reached as a subclass).
    struct Access : ZantrelSDKSlim::AnalyticsManagerBase {
        // A derived class may name the protected member through itself, while the resulting
        // pointer belongs to the base class. It can therefore be called on the real manager, which
        // is not an Access.
        static auto Ids() { return &Access::GetFacebookAppIds; }
    };
    struct Ids {
        Strings ids;
        const char* joined;
    };
    // The third id is left out, and a single id gets no separator.
    for (const Ids& c : {Ids{{}, ""}, Ids{{"a"}, "a"}, Ids{{"a", "b", "c"}, "a b"}}) {
        w->facebook.SetAppIds(c.ids);
        EXPECT_EQ((w->analytics->*Access::Ids())(), c.joined);
    }
}

TEST_F(AnalyticsTest, AFacebookClientThatIsLateDropsEventsUntilItIsUp) {
    w = std::make_unique<AnalyticsWorld>(m_Dir.Path());
    w->analytics->AnalyticsServices = eAnalyticsServices::Facebook;
    // Held before Awaken, so the start-up request for initialisation stays unanswered until
    // CompleteInit.
    w->facebook.SetHoldInit(true);
    w->Awaken();
    w->Frame();
    // Sent while the client is still starting; it is dropped and not kept for later.
    w->analytics->LogEvent("RateUs", "Later");
    EXPECT_EQ(w->CallNames(), (Strings{"Facebook.Init"}));
    w->facebook.CompleteInit();
    w->analytics->LogEvent("RateUs", "Later");
    // The record was not cleared, so it covers the whole run: a single app event for two LogEvent
    // calls proves the first was not sent afterwards.
    EXPECT_EQ(w->CallNames(),
              (Strings{"Facebook.Init", "Facebook.ActivateApp", "Facebook.LogAppEvent"}));
}

}  // namespace
}  // namespace analytics_test
