// The remote settings manager's one announcement per run, and fetched values applied whole or
// not at all.

#include <gtest/gtest.h>

#include "tests/kit/analytics/AnalyticsTestSupport.h"

namespace analytics_test {
namespace {

using ZantrelSDKSlim::RemoteSettingsManager;

// Checks when the remote settings announce their result and which fetched values they keep, with a
// client whose ready signal and answer the test gives by hand. The usual path is Make, Awaken,
// BecomeReady, then Answer, with frames run in between so that the manager can act. The fixture
// listens from its constructor on, before a world exists, and notes each announcement with its
// time. Its callback reads the world's clock, so nothing may raise the event before Make.
class RemoteSettingsTest : public ::testing::Test {
protected:
    RemoteSettingsTest() {
        m_Token =
            RemoteSettingsManager::OnFirebaseRemotConfigUpdated().AddCallback([this](bool updated) {
                // The time is cut, not rounded, to four characters: 1.016667 becomes "1.01". Below
                // ten seconds the word therefore starts at index 5.
                announcements.push_back(
                    std::to_string(w->world.GetTime().UnscaledTime()).substr(0, 4) +
                    (updated ? " true" : " false"));
            });
    }
    ~RemoteSettingsTest() override {
        // The event is reached through the class and not through a world, so a callback left
        // behind would hold a dangling fixture pointer. This body runs before the members are
        // destroyed, so the world's teardown cannot call into it either.
        RemoteSettingsManager::OnFirebaseRemotConfigUpdated().Remove(m_Token);
    }
    AnalyticsWorld& Make() {
        // The world is returned before it awakens, so a test can still change the settings that
        // start-up reads.
        w = std::make_unique<AnalyticsWorld>(m_Dir.Path());
        w->analytics->AnalyticsServices = ZantrelSDKSlim::eAnalyticsServices::Firebase;
        return *w;
    }

    test_support::TempDir m_Dir;
    std::unique_ptr<AnalyticsWorld> w;
    std::vector<std::string> announcements;
    engine::EventToken m_Token;
};

TEST_F(RemoteSettingsTest, WithoutTheReadySignalNothingIsAnnounced) {
    Make().Awaken();
    // Ten seconds is well past the time-out seen in the other tests, so the time-out does not run
    // without the ready signal.
    w->RunUntil(10);
    EXPECT_TRUE(announcements.empty());
    EXPECT_EQ(w->remoteConfig.fetches, 0);
}

TEST_F(RemoteSettingsTest, AFetchBeforeTheTimeOutAnnouncesTrueOnce) {
    Make().Awaken();
    w->remoteConfig.BecomeReady();
    w->Frame();
    EXPECT_EQ(w->remoteConfig.fetches, 1);
    EXPECT_TRUE(w->log->Contains("RemoteSettingsManager: OnFirebaseInitialized"));
    w->RunUntil(1);
    w->remoteConfig.Answer({true, "", nlohmann::json::object(), {}});
    // Runs on past the time-out to show that it adds no second announcement after the true one.
    w->RunUntil(10);
    EXPECT_EQ(announcements, (std::vector<std::string>{"1.01 true"}));
}

TEST_F(RemoteSettingsTest, TheTimeOutAnnouncesFalseAndALateFetchIsIgnored) {
    Make().Awaken();
    w->remoteConfig.BecomeReady();
    w->RunUntil(3.5);
    ASSERT_EQ(announcements.size(), 1u);
    EXPECT_EQ(announcements[0].substr(5), "false");
    w->remoteConfig.Answer({true, "", {{"MaxContinueAmount", 4}}, {}});
    w->RunUntil(6);
    EXPECT_EQ(announcements.size(), 1u);
    // The values still arrive; only the announcement is spent.
    EXPECT_EQ(w->remote->FirebaseRemoteConfig.MaxContinueAmount.Value(), 4);
}

TEST_F(RemoteSettingsTest, InTheEditorTheFetchCanBeSkipped) {
    Make();
    w->world.App().SetIsEditor(true);
    w->remote->IgnoreRemoteConfigInEditor = true;
    w->Awaken();
    w->remoteConfig.BecomeReady();
    // The ready signal still starts the time-out, so listeners get their false after three seconds
    // although no fetch was made.
    w->RunUntil(4);
    EXPECT_EQ(w->remoteConfig.fetches, 0);
    ASSERT_EQ(announcements.size(), 1u);
    EXPECT_EQ(announcements[0], "3.01 false");
}

TEST_F(RemoteSettingsTest, FetchedValuesAreAppliedWholeOrNotAtAll) {
    Make().Awaken();
    auto& config = w->remote->FirebaseRemoteConfig;
    std::string error;
    // Calls the config directly, without a client. The unknown key SomethingElse is passed over
    // and does not fail the fetch.
    EXPECT_TRUE(config.ApplyFetched({{"ConfigVersion", "0.4"},
                                     {"MaxContinueAmount", 2},
                                     {"IsRateUsEnabled", false},
                                     {"SomethingElse", 1}},
                                    error))
        << error;
    EXPECT_EQ(config.ConfigVersion.Value(), "0.4");
    EXPECT_EQ(w->Prefs().GetInt("MaxContinueAmount"), 2);
    EXPECT_FALSE(config.IsRateUsEnabled.Value());

    struct Bad {
        nlohmann::json values;
        std::string error;
    };
    // Built in memory, past any parser's bound: the excerpt walks no deeper than it is long.
    nlohmann::json deep = nlohmann::json::array();
    for (int i = 0; i < 50000; ++i)
        deep = nlohmann::json::array({std::move(deep)});
    // Nothing is converted: the text "3" is no integer and 1 is no bool. In the third case
    // ConfigVersion is good and only the amount is bad, so a stored "0.9" would reveal a partial
    // write. The line break in the second case has to come out escaped, which keeps the message on
    // one line.
    const Bad bad[] = {
        {{{"ConfigVersion", std::move(deep)}},
         "'ConfigVersion' is not a text: " + std::string(80, '[') + "..."},
        {{{"IsAdsEnabled", "yes\nerror: forged"}},
         "'IsAdsEnabled' is not a bool: \"yes\\nerror: forged\""},
        {{{"ConfigVersion", "0.9"}, {"MaxContinueAmount", "3"}},
         "'MaxContinueAmount' is not an integer: \"3\""},
        {{{"IsAdsEnabled", 1}}, "'IsAdsEnabled' is not a bool: 1"},
        {{{"MaxContinueAmount", 2.5}}, "'MaxContinueAmount' is not an integer: 2.5"},
        {{{"MaxContinueAmount", 1e12}}, "'MaxContinueAmount' is not an integer: 1000000000000.0"},
        {nlohmann::json::array({1, 2}), "the values are not a JSON object"},
    };
    for (const Bad& b : bad) {
        error.clear();
        EXPECT_FALSE(config.ApplyFetched(b.values, error));
        EXPECT_EQ(error, b.error);
    }
    // Nothing of the bad fetches was written.
    EXPECT_EQ(config.ConfigVersion.Value(), "0.4");
    EXPECT_EQ(config.MaxContinueAmount.Value(), 2);
    EXPECT_TRUE(config.IsAdsEnabled.Value());
}

TEST_F(RemoteSettingsTest, AFailedFetchAnnouncesFalseWithTheReason) {
    Make().Awaken();
    w->remoteConfig.BecomeReady();
    // Answered before a frame has run, so the failure is announced on the first frame, at 0.016667
    // seconds, without waiting for the time-out.
    w->remoteConfig.Answer({false, "connection refused", {}, {}});
    w->Frames(3);
    EXPECT_EQ(announcements, (std::vector<std::string>{"0.01 false"}));
    EXPECT_TRUE(
        w->log->Contains("FirebaseRemoteConfig: Fetch from test failed: connection refused"));
}

// Remote configuration is no analytics service: without the Firebase bit the client still
// starts, the values arrive and the one announcement is made; only the launch event no longer
// waits for the ready signal (it still goes out). What the source left out is one info line.
TEST_F(RemoteSettingsTest, WithoutTheFirebaseBitTheValuesStillArrive) {
    Make();
    // Replaces the Firebase choice that Make set, and does so before Awaken.
    w->analytics->AnalyticsServices = ZantrelSDKSlim::eAnalyticsServices::GameAnalytics;
    w->Awaken();
    w->remoteConfig.BecomeReady();
    w->remoteConfig.Answer(
        {true, "", {{"MaxContinueAmount", 5}}, "conditional values left out: IsAdsEnabled"});
    w->Frames(2);
    EXPECT_EQ(w->remoteConfig.fetches, 1);
    EXPECT_EQ(announcements, (std::vector<std::string>{"0.01 true"}));
    EXPECT_EQ(w->remote->FirebaseRemoteConfig.MaxContinueAmount.Value(), 5);
    EXPECT_EQ(w->log->Count("FirebaseRemoteConfig: test: conditional values left out: "
                            "IsAdsEnabled"),
              1);
    w->RunUntil(2.1);
    EXPECT_EQ(w->log->Count("Analytics.LogEvent: LogAppLaunchEvent"), 1);
}

TEST_F(RemoteSettingsTest, ModesSetTheFetchSpan) {
    Make().Awaken();
    // Each mode overwrites the span, so the one set last counts.
    w->remote->SetTestMode();
    EXPECT_EQ(w->remote->FirebaseRemoteConfig.FetchTimeSpanHours, 0);
    w->remote->SetProductionMode();
    EXPECT_EQ(w->remote->FirebaseRemoteConfig.FetchTimeSpanHours, 6);
}

TEST_F(RemoteSettingsTest, AManagerThatGoesCancelsItsFetch) {
    Make().Awaken();
    w->remoteConfig.BecomeReady();
    w->Frame();
    // The fetch is still open here. Only a few frames pass in the whole test, far fewer than the
    // time-out needs, so the empty list shows that the late answer itself announced nothing.
    w->world.Destroy(w->remote->GetSceneObject());
    w->Frame();
    w->remoteConfig.Answer({true, "", {{"MaxContinueAmount", 4}}, {}});
    w->Frame();  // nothing left to hand over into
    EXPECT_TRUE(announcements.empty());
}

}  // namespace
}  // namespace analytics_test
