// The delivery under each network fault a service can show: the batch is kept and sent again
// later (a 5xx, a busy server, a hang, an answer cut short), or dropped once with a warning (a
// 4xx); and an init that says no stops the service for the launch without losing its events.

#include <gtest/gtest.h>

#include "tests/engine/delivery/DeliveryTestSupport.h"

namespace {

using namespace delivery_test;
using test_support::AnalyticsTestServer;
using test_support::TempDir;
using Plan = AnalyticsTestServer::Plan;

struct FaultCase {
    const char* name;
    Route route;
    std::vector<Plan> plans;
    /// Dropped: the first event never arrives; kept: it arrives once, after the retries.
    bool dropped;
    const char* warning;
};

TEST(NetworkFaults, EachFaultKeepsOrDropsTheBatchAsTheServiceMeansIt) {
    const FaultCase cases[] = {
        {"GameAnalytics 500 twice",
         Route::GameAnalyticsEvents,
         {{Fault::Status, 500}, {Fault::Status, 503}},
         false,
         "EventDelivery: sending to GameAnalytics failed (HTTP 500); its events stay queued, the "
         "next try in 40 ms"},
        {"GameAnalytics 429",
         Route::GameAnalyticsEvents,
         {{Fault::Status, 429}},
         false,
         "EventDelivery: sending to GameAnalytics failed (HTTP 429)"},
        {"GameAnalytics hang",
         Route::GameAnalyticsEvents,
         {{Fault::Hang}},
         false,
         "EventDelivery: sending to GameAnalytics failed (Timeout was reached)"},
        {"GameAnalytics cut",
         Route::GameAnalyticsEvents,
         {{Fault::Cut}},
         false,
         "EventDelivery: sending to GameAnalytics failed (Transferred a partial file)"},
        {"GameAnalytics 401",
         Route::GameAnalyticsEvents,
         {{Fault::Status, 401}},
         true,
         "EventDelivery: GameAnalytics answered HTTP 401 to a batch of 2 events; dropped them, "
         "they would be refused again"},
        {"Facebook 500",
         Route::FacebookEvents,
         {{Fault::Status, 500}},
         false,
         "EventDelivery: sending to Facebook failed (HTTP 500)"},
        {"Facebook hang",
         Route::FacebookEvents,
         {{Fault::Hang}},
         false,
         "EventDelivery: sending to Facebook failed (Timeout was reached)"},
        {"Facebook cut",
         Route::FacebookEvents,
         {{Fault::Cut}},
         false,
         "EventDelivery: sending to Facebook failed (Transferred a partial file)"},
        {"Facebook 400",
         Route::FacebookEvents,
         {{Fault::Status, 400}},
         true,
         "EventDelivery: Facebook answered HTTP 400 to a batch of 1 events; dropped them"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir data;
        AnalyticsTestServer server;
        server.Answer(c.route, c.plans);
        DeliveryConfig config = TestConfig(server, data.Path());
        // The session's first event and "First" meet the fault in one batch.
        config.timing.persistDelay = std::chrono::milliseconds(200);
        DeliveryRig rig(config);
        rig.Launch();
        // The first batch meets the fault ...
        const bool ga = c.route == Route::GameAnalyticsEvents;
        if (ga)
            rig.gameAnalytics->DesignEvent("First", 1.0f);
        else
            rig.facebook->LogAppEvent("First", std::nullopt, {});
        ASSERT_TRUE(AnalyticsTestServer::WaitFor(
            [&] { return server.Requests(c.route) >= static_cast<int>(c.plans.size()); }));
        ASSERT_TRUE(AnalyticsTestServer::WaitFor([&] { return rig.log->Count(c.warning) == 1; }))
            << c.warning;
        // ... and the next event goes after it: behind a kept batch, or alone after a dropped one.
        if (ga)
            rig.gameAnalytics->DesignEvent("Next", 1.0f);
        else
            rig.facebook->LogAppEvent("Next", std::nullopt, {});
        const Route route = c.route;
        auto names = [&] {
            std::vector<std::string> out;
            for (const auto& e : server.Items(route))
                out.push_back(e.value(ga ? "event_id" : "_eventName", e.value("category", "")));
            return out;
        };
        const std::vector<std::string> expected =
            ga ? (c.dropped ? std::vector<std::string>{"Next"}
                            : std::vector<std::string>{"user", "First", "Next"})
               : (c.dropped ? std::vector<std::string>{"Next"}
                            : std::vector<std::string>{"First", "Next"});
        ASSERT_TRUE(AnalyticsTestServer::WaitFor([&] { return names() == expected; }))
            << testing::PrintToString(names());
        EXPECT_TRUE(AnalyticsTestServer::WaitFor(
            [&] { return rig.Queued(ga ? "GameAnalytics" : "Facebook") == 0; }));
        EXPECT_EQ(rig.log->Count(c.warning), 1) << "one warning per spell or batch";
        if (!c.dropped) {
            const std::string recovered = std::string("EventDelivery: ") +
                                          (ga ? "GameAnalytics" : "Facebook") + " took a batch of";
            EXPECT_EQ(rig.log->Count(recovered), 1) << "the recovery";
        }
        EXPECT_EQ(server.Violations(), std::vector<std::string>{});
    }
}

// Failures in a row wait longer and longer, up to the largest wait; a success starts over.
TEST(NetworkFaults, TheWaitDoublesUpToTheLargestAndASuccessResetsIt) {
    TempDir data;
    AnalyticsTestServer server;
    server.Answer(Route::GameAnalyticsEvents, std::vector<Plan>(5, {Fault::Status, 500}));
    DeliveryConfig config = TestConfig(server, data.Path());
    config.facebook.reset();
    DeliveryRig rig(config);
    rig.Launch();
    // The wait after each failure in a row.
    std::vector<long> waits;
    ASSERT_TRUE(AnalyticsTestServer::WaitFor([&] {
        const auto stats = rig.delivery->Stats("GameAnalytics");
        if (stats.failures > static_cast<int>(waits.size())) waits.push_back(stats.backoff.count());
        return stats.sent == 1;
    }));
    EXPECT_EQ(waits, (std::vector<long>{40, 80, 160, 320, 320}));
    const auto stats = rig.delivery->Stats("GameAnalytics");
    EXPECT_EQ(stats.failures, 0);
    EXPECT_EQ(stats.backoff.count(), 0);
    EXPECT_EQ(stats.requests, 7u) << "the init, five failures, the success";
}

// "enabled": false, or an init refused with a 4xx, stops GameAnalytics for the launch: its
// events stay queued and go with the next launch; Facebook goes on meanwhile.
TEST(NetworkFaults, AnInitThatSaysNoStopsGameAnalyticsForTheLaunchOnly) {
    struct Case {
        const char* name;
        bool enabled;
        std::vector<Plan> plans;
        const char* warning;
    };
    const Case cases[] = {
        {"disabled",
         false,
         {},
         "EventDelivery: GameAnalytics' init answer says the game is disabled; nothing is sent to "
         "GameAnalytics in this launch, its events stay queued"},
        {"refused",
         true,
         {{Fault::Status, 401}},
         "EventDelivery: GameAnalytics refused the init (HTTP 401); nothing is sent to "
         "GameAnalytics in this launch, its events stay queued"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir data;
        AnalyticsTestServer server;
        server.SetInit(c.enabled);
        server.Answer(Route::GameAnalyticsInit, c.plans);
        {
            DeliveryRig rig(TestConfig(server, data.Path()));
            rig.Launch();
            rig.gameAnalytics->DesignEvent("Held", 1.0f);
            rig.facebook->LogAppEvent("Goes", std::nullopt, {});
            ASSERT_TRUE(AnalyticsTestServer::WaitFor(
                [&] { return server.Items(Route::FacebookEvents).size() == 1; }));
            ASSERT_TRUE(
                AnalyticsTestServer::WaitFor([&] { return rig.log->Count(c.warning) == 1; }));
            rig.gameAnalytics->DesignEvent("HeldToo", 1.0f);
            rig.Flush();
            EXPECT_EQ(rig.Queued("GameAnalytics"), 3u);
            EXPECT_FALSE(rig.delivery->Stats("GameAnalytics").active);
        }
        EXPECT_EQ(server.Requests(Route::GameAnalyticsEvents), 0);
        EXPECT_EQ(server.Requests(Route::GameAnalyticsInit), 1) << "not asked again";
        server.SetInit(true);
        DeliveryRig next(TestConfig(server, data.Path()));
        ASSERT_TRUE(
            AnalyticsTestServer::WaitFor([&] { return next.Queued("GameAnalytics") == 0; }));
        EXPECT_EQ(GameAnalyticsNames(server),
                  (std::vector<std::string>{"user ", "design Held", "design HeldToo"}));
    }
}

// A clean end while the service is answering a batch waits for the answer: the batch leaves the
// queue and the next launch does not send it again.
TEST(NetworkFaults, EndingWhileABatchIsAnsweredSendsItOnce) {
    TempDir data;
    AnalyticsTestServer server;
    server.Answer(Route::GameAnalyticsEvents, {{Fault::Slow}});
    DeliveryConfig config = TestConfig(server, data.Path());
    config.facebook.reset();
    {
        DeliveryRig rig(config);
        rig.Launch();
        rig.gameAnalytics->DesignEvent("Answered", 1.0f);
        ASSERT_TRUE(AnalyticsTestServer::WaitFor([&] { return Took(server, "Answered") == 1; }));
    }
    DeliveryRig next(config);
    next.Launch();
    next.gameAnalytics->DesignEvent("NextLaunch", 1.0f);
    ASSERT_TRUE(AnalyticsTestServer::WaitFor([&] { return Took(server, "NextLaunch") == 1; }));
    EXPECT_EQ(Took(server, "Answered"), 1);
    EXPECT_EQ(GameAnalyticsNames(server),
              (std::vector<std::string>{"user ", "design Answered", "user ", "design NextLaunch"}));
}

// Ending the delivery while a request hangs cancels it after the wait; the batch stays queued
// and the next launch sends it, once.
TEST(NetworkFaults, EndingDuringAHangingRequestKeepsTheBatchForTheNextLaunch) {
    TempDir data;
    AnalyticsTestServer server({}, {}, 30);
    server.Answer(Route::GameAnalyticsEvents, {{Fault::Hang}});
    DeliveryConfig config = TestConfig(server, data.Path());
    config.facebook.reset();
    config.http.totalTimeoutMs = 60000;
    {
        DeliveryRig rig(config);
        rig.Launch();
        rig.gameAnalytics->DesignEvent("InFlight", 1.0f);
        ASSERT_TRUE(AnalyticsTestServer::WaitFor(
            [&] { return server.Requests(Route::GameAnalyticsEvents) == 1; }));
    }
    DeliveryRig next(config);
    ASSERT_TRUE(AnalyticsTestServer::WaitFor([&] { return Took(server, "InFlight") == 1; }));
    EXPECT_TRUE(AnalyticsTestServer::WaitFor([&] { return next.Queued("GameAnalytics") == 0; }));
    EXPECT_EQ(Took(server, "InFlight"), 1);
}

}  // namespace
