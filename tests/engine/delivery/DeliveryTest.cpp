// The delivery against a local server that checks every published rule: what a session sends,
// what the rules cut or hold back, and the queue across launches, instances and damage.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <set>

#include "tests/engine/delivery/DeliveryTestSupport.h"

namespace {

using namespace delivery_test;
using engine::services::AppEventParameters;
using engine::services::ProgressionStatus;
using test_support::AnalyticsTestServer;
using test_support::TempDir;
using Json = nlohmann::json;

// The counts are lower bounds because this is polled while batches arrive. The exact lists are
// compared after the wait. User property updates come in on another route and are not counted
// here.
bool HasAll(const AnalyticsTestServer& server, size_t gameAnalytics, size_t facebook) {
    return server.Items(Route::GameAnalyticsEvents).size() >= gameAnalytics &&
           server.Items(Route::FacebookEvents).size() >= facebook;
}

// One launch's calls arrive as GameAnalytics and Facebook take them: signed and gzipped (the
// server checks), annotated, in order, the clock corrected by the init's server_ts, the session
// ended at quit with its length; and the next launch is the next session.
TEST(Delivery, ASessionArrivesAnnotatedInOrderAndTheNextLaunchIsTheNextSession) {
    // Both launches below share this folder, and through it the queue and the session count carry
    // over from one to the other.
    TempDir data;
    AnalyticsTestServer server({}, {kDimensions01});
    // The server's clock is put 100 seconds ahead, so GameAnalytics events must arrive with kNow +
    // 100. Facebook events are not corrected and keep kNow.
    server.SetInit(true, kNow + 100);
    std::string firstSession;
    {
        DeliveryRig rig(TestConfig(server, data.Path()));
        rig.Launch();
        rig.facebook->LogAppEvent("LevelStarted", std::nullopt,
                                  {{"LevelId", std::string("3")}, {"CurrentScore", int64_t{12}}});
        rig.gameAnalytics->DesignEvent("LevelStarted:LevelId:3", 0.0f);
        // The expected attempt numbers follow from this sequence. A Start carries none, the Fail
        // that ends the first try carries 1, and the Complete after the second Start carries 2.
        rig.gameAnalytics->ProgressionEvent(ProgressionStatus::Start, "3");
        rig.Play(2.5);
        rig.gameAnalytics->ProgressionEvent(ProgressionStatus::Fail, "3");
        rig.gameAnalytics->ProgressionEvent(ProgressionStatus::Start, "3");
        rig.gameAnalytics->ProgressionEvent(ProgressionStatus::Complete, "3");
        // The dimension applies from here on: the Complete just before it arrives without
        // custom_01, and the design event after it and the session's end arrive with it.
        rig.gameAnalytics->SetCustomDimension01("ConfigVersion_0.2");
        rig.gameAnalytics->DesignEvent("ConfigVersion_0.2");
        rig.facebook->SetUserId("udid-1");
        rig.facebook->UpdateUserProperties({{"UDID", "udid-1"}});
        rig.Play(1.0);
        rig.world.NotifyQuit();
        // The eight are the user event, two design events, four progression events and the
        // session's end. The waits are assertions because the code below indexes into the lists
        // and would otherwise read past their end.
        ASSERT_TRUE(AnalyticsTestServer::WaitFor([&] { return HasAll(server, 8, 1); }));
        ASSERT_TRUE(AnalyticsTestServer::WaitFor(
            [&] { return !server.Items(Route::FacebookUsers).empty(); }));
        // The server can hold the events before their rows have left the queue. The wait is inside
        // the block so that the launch ends with an empty queue; rows left over would be sent by
        // the next launch and shift the index 8 used there.
        EXPECT_TRUE(AnalyticsTestServer::WaitFor([&] { return rig.Queued("GameAnalytics") == 0; }));

        // The events log lists every call as it was handed on, nothing marked.
        EXPECT_EQ(rig.eventsLog.Names(),
                  (std::vector<std::string>{
                      "GameAnalytics.Initialize", "Facebook.Init", "Facebook.LogAppEvent",
                      "GameAnalytics.DesignEvent", "GameAnalytics.ProgressionEvent",
                      "GameAnalytics.ProgressionEvent", "GameAnalytics.ProgressionEvent",
                      "GameAnalytics.ProgressionEvent", "GameAnalytics.SetCustomDimension01",
                      "GameAnalytics.DesignEvent", "Facebook.SetUserId",
                      "Facebook.UpdateUserProperties"}));
        for (const auto& call : rig.eventsLog.Calls())
            EXPECT_FALSE(call.fields.contains("cut") || call.fields.contains("rejected"));
    }
    EXPECT_EQ(server.Violations(), std::vector<std::string>{});

    const std::vector<Json> ga = server.Items(Route::GameAnalyticsEvents);
    EXPECT_EQ(GameAnalyticsNames(server),
              (std::vector<std::string>{"user ", "design LevelStarted:LevelId:3",
                                        "progression Start:3", "progression Fail:3",
                                        "progression Start:3", "progression Complete:3",
                                        "design ConfigVersion_0.2", "session_end "}));
    firstSession = ga[0]["session_id"];
    // These fields are the same on the whole session, including the user event, which is the first
    // to be queued and must already carry the corrected time.
    for (const Json& e : ga) {
        EXPECT_EQ(e["session_id"], firstSession);
        EXPECT_EQ(e["session_num"], 1);
        EXPECT_EQ(e["user_id"], kUserId);
        EXPECT_EQ(e["client_ts"], kNow + 100);
        EXPECT_EQ(e["os_version"], "linux 6.1");
        EXPECT_EQ(e["manufacturer"], "Test Maker");
        EXPECT_EQ(e["device"], "Test Box");
        EXPECT_EQ(e["build"], "0.1");
    }
    EXPECT_EQ(ga[1]["value"], 0.0);
    EXPECT_FALSE(ga[2].contains("attempt_num"));
    EXPECT_EQ(ga[3]["attempt_num"], 1);
    EXPECT_EQ(ga[5]["attempt_num"], 2) << "a failed try and the one that completed";
    EXPECT_FALSE(ga[5].contains("custom_01"));
    EXPECT_EQ(ga[6]["custom_01"], "ConfigVersion_0.2");
    // This event was logged without a value, and the field is then left out. The first design
    // event was given 0.0 and must arrive with it, so zero is not treated as missing.
    EXPECT_FALSE(ga[6].contains("value"));
    // The game was played for 2.5 and then 1.0 seconds, and the 3.5 is cut down to whole seconds.
    EXPECT_EQ(ga[7]["length"], 3);
    EXPECT_EQ(ga[7]["custom_01"], "ConfigVersion_0.2");

    const std::vector<Json> fb = server.Items(Route::FacebookEvents);
    ASSERT_EQ(fb.size(), 1u);
    // The whole object is compared, so a stray field would fail as well. The level id stays a text
    // and the score stays a number.
    EXPECT_EQ(fb[0], (Json{{"_eventName", "LevelStarted"},
                           {"_logTime", kNow},
                           {"LevelId", "3"},
                           {"CurrentScore", 12}}));
    const auto form = server.LastForm(Route::FacebookEvents);
    EXPECT_EQ(form.at("anon_id"), kUserId);
    EXPECT_EQ(form.at("application_tracking_enabled"), "1");
    EXPECT_EQ(form.at("advertiser_tracking_enabled"), "0");
    EXPECT_EQ(
        server.Items(Route::FacebookUsers),
        (std::vector<Json>{{{"user_unique_id", "udid-1"}, {"custom_data", {{"UDID", "udid-1"}}}}}));

    // The next launch: a new session, numbered on.
    {
        // The first rig has been destroyed by the end of its block, so this is a later launch on
        // the folder and not a second instance beside it.
        DeliveryRig rig(TestConfig(server, data.Path()));
        rig.Launch();
        ASSERT_TRUE(AnalyticsTestServer::WaitFor([&] { return HasAll(server, 9, 1); }));
    }
    const Json next = server.Items(Route::GameAnalyticsEvents).at(8);
    EXPECT_EQ(next["category"], "user");
    EXPECT_EQ(next["session_num"], 2);
    EXPECT_NE(next["session_id"], firstSession);
    EXPECT_EQ(server.Violations(), std::vector<std::string>{});
}

// The calls that break a published rule: a text cut to 100 characters (the launch details), a
// dimension value that was not given at initialisation (a remote version 0.4), names that the
// services refuse. Each is marked in the events log and warned about once per name; the rest of
// the event goes, and the events after it are as before.
TEST(Delivery, RuleBreakersAreCutOrHeldBackMarkedAndWarnedOnce) {
    TempDir data;
    AnalyticsTestServer server({}, {kDimensions01});
    DeliveryRig rig(TestConfig(server, data.Path()));
    rig.Launch();
    const std::string details =
        "GameLaunch: 3 HighScoreLevel: 5 TotalAttempts: 9 TotalVideosWatched: 0 FbIds: 1234  "
        "Installed: 2026-12-24 21:58:36 (Days: 0) Name: Disc Walk Config: 0.2";
    ASSERT_GT(details.size(), 100u);
    // The same breach is made twice, so that the single warning expected below means once per name
    // and not once per event.
    for (int launch = 0; launch < 2; ++launch)
        rig.facebook->LogAppEvent(
            "LogAppLaunchEvent", std::nullopt,
            {{"LogAppLaunchEvent", details}, {"GameLaunchCount", int64_t{3}}});
    rig.gameAnalytics->SetCustomDimension01("ConfigVersion_0.2");
    // This value is not on the list given at initialisation and is refused, which must leave 0.2
    // in force. The design event that follows uses the same text as its name, where it is allowed,
    // and must arrive with the older dimension.
    rig.gameAnalytics->SetCustomDimension01("ConfigVersion_0.4");
    rig.gameAnalytics->DesignEvent("ConfigVersion_0.4");
    // The refused ids break the rule in different ways: an empty part between two colons, six
    // parts where five are allowed, and four parts in a progression id where three are allowed.
    rig.gameAnalytics->DesignEvent("OpenStoreURL::None", 0.0f);
    rig.gameAnalytics->DesignEvent("a:b:c:d:e:f", 0.0f);
    rig.gameAnalytics->ProgressionEvent(ProgressionStatus::Start, "w:1:2:3");
    rig.facebook->LogAppEvent("-bad", std::nullopt, {});
    AppEventParameters many;
    // This makes p10 to p36, which is 27 parameters. With the badly named one put in front there
    // are 28, and the bad one must not take up one of the 25 places: p10 to p34 go, and p35 and
    // p36 are dropped.
    for (int i = 0; i < 27; ++i)
        many.emplace_back("p" + std::to_string(10 + i), int64_t{i});
    many.insert(many.begin(), {"bad/name", std::string("x")});
    rig.facebook->LogAppEvent("Many", std::nullopt, many);
    rig.facebook->LogAppEvent("After", std::nullopt, {{"Note", std::string("ok")}});
    rig.Flush();

    // A cut event is still sent in a shortened form, and a rejected one is not sent. An empty text
    // stands for a mark that must be missing, matching the empty default used when the log's
    // fields are read.
    struct Mark {
        std::string call;
        std::string cut;
        std::string rejected;
    };
    const std::string textRule = "text values are at most 100 characters";
    const Mark expected[] = {
        {"Initialize", "", ""},
        {"Init", "", ""},
        {"LogAppEvent", textRule, ""},
        {"LogAppEvent", textRule, ""},
        {"SetCustomDimension01", "", ""},
        {"SetCustomDimension01", "",
         "a custom dimension value must be one of the values given at initialisation"},
        {"DesignEvent", "", ""},
        {"DesignEvent", "",
         "design event ids are 1 to 5 parts joined by ':', each 1 to 64 characters of letters, "
         "digits, space and -_.()!?"},
        {"DesignEvent", "",
         "design event ids are 1 to 5 parts joined by ':', each 1 to 64 characters of letters, "
         "digits, space and -_.()!?"},
        {"ProgressionEvent", "",
         "progression ids are 1 to 3 parts joined by ':', each 1 to 64 characters of letters, "
         "digits, space and -_.()!?"},
        {"LogAppEvent", "",
         "event names are 2 to 40 characters of letters, digits, _, - and space, not starting "
         "with - or space"},
        {"LogAppEvent",
         "parameter names are 2 to 40 characters of letters, digits, _, - and space, not "
         "starting with - or space; an event has at most 25 parameters",
         ""},
        {"LogAppEvent", "", ""},
    };
    const auto& calls = rig.eventsLog.Calls();
    // The sizes are asserted first because the loop walks both lists with one index.
    ASSERT_EQ(calls.size(), std::size(expected));
    for (size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].call, expected[i].call);
        EXPECT_EQ(calls[i].fields.value("cut", ""), expected[i].cut);
        EXPECT_EQ(calls[i].fields.value("rejected", ""), expected[i].rejected);
    }
    // The events log keeps what was handed on; the service gets the cut text.
    EXPECT_EQ(calls[2].fields["params"]["LogAppLaunchEvent"], details);

    EXPECT_EQ(rig.log->Count("EventDelivery: Facebook event 'LogAppLaunchEvent' breaks the rule "
                             "\"text values are at most 100 characters\"; it is sent cut to fit"),
              1);
    EXPECT_EQ(rig.log->Count("EventDelivery: GameAnalytics custom dimension 01 value "
                             "'ConfigVersion_0.4' breaks the rule \"a custom dimension value must "
                             "be one of the values given at initialisation\"; it is not sent to "
                             "GameAnalytics"),
              1);
    EXPECT_EQ(rig.log->Count("EventDelivery: GameAnalytics design event 'OpenStoreURL::None' "
                             "breaks the rule"),
              1);
    // The eight are the cut launch text, the dimension value, two design ids, the progression id,
    // the name with a leading dash, and two for the event Many, which breaks both the rule on
    // parameter names and the one on their number.
    EXPECT_EQ(rig.log->Count(engine::LogLevel::Warning), 8) << "one per name and rule";

    // Four Facebook events go: the launch event twice, Many and After. GameAnalytics gets two, the
    // user event and the one good design event. The session is still open, so there is no end
    // event yet.
    ASSERT_TRUE(AnalyticsTestServer::WaitFor([&] {
        return server.Items(Route::FacebookEvents).size() == 4 &&
               server.Items(Route::GameAnalyticsEvents).size() == 2;
    }));
    EXPECT_EQ(server.Violations(), std::vector<std::string>{});
    const std::vector<Json> fb = server.Items(Route::FacebookEvents);
    EXPECT_EQ(fb[0]["LogAppLaunchEvent"], details.substr(0, 100));
    EXPECT_EQ(fb[0]["GameLaunchCount"], 3);
    EXPECT_EQ(fb[2]["_eventName"], "Many");
    // The two extra fields are the event's name and its time.
    EXPECT_EQ(fb[2].size(), 2u + 25u) << "the first 25 good parameters";
    EXPECT_FALSE(fb[2].contains("bad/name"));
    EXPECT_TRUE(fb[2].contains("p34"));
    EXPECT_FALSE(fb[2].contains("p35"));
    EXPECT_EQ(fb[3], (Json{{"_eventName", "After"}, {"_logTime", kNow}, {"Note", "ok"}}));
    // The refused version leaves the dimension as it was.
    const std::vector<Json> ga = server.Items(Route::GameAnalyticsEvents);
    EXPECT_EQ(ga[1]["event_id"], "ConfigVersion_0.4");
    EXPECT_EQ(ga[1]["custom_01"], "ConfigVersion_0.2");
}

// Facebook takes at most 1,000 distinct event names per app, counted across launches.
TEST(Delivery, TheThousandAndFirstEventNameIsHeldBackInALaterLaunchToo) {
    TempDir data;
    AnalyticsTestServer server;
    DeliveryConfig config = TestConfig(server, data.Path());
    // GameAnalytics is switched off, so the numbers below are about Facebook alone.
    config.gameAnalytics.reset();
    {
        // Offline, so that no batch is in flight when the launch ends.
        DeliveryConfig offline = config;
        offline.facebook->url = RefusedBase();
        DeliveryRig rig(offline);
        // Name0 to Name999 fill the allowance exactly. The flush afterwards puts them into the
        // queue's store before the launch ends, which is how the next launch can know them.
        for (int i = 0; i < 1000; ++i)
            rig.facebook->LogAppEvent("Name" + std::to_string(i), std::nullopt, {});
        rig.Flush();
    }
    DeliveryRig rig(config);
    // Name7 was counted in the earlier launch and may be used again, while Name1000 would be the
    // 1001st distinct name and is refused.
    rig.facebook->LogAppEvent("Name7", std::nullopt, {});
    rig.facebook->LogAppEvent("Name1000", std::nullopt, {});
    rig.Flush();
    ASSERT_EQ(rig.eventsLog.Calls().size(), 2u);
    EXPECT_FALSE(rig.eventsLog.Calls()[0].fields.contains("rejected"));
    EXPECT_EQ(rig.eventsLog.Calls()[1].fields.value("rejected", ""),
              "an app has at most 1000 distinct event names");
    ASSERT_TRUE(AnalyticsTestServer::WaitFor([&] { return rig.Queued("Facebook") == 0; }));
    // The total is the 1,000 events left by the offline launch plus the second Name7. Name1000 is
    // not among them.
    EXPECT_EQ(server.Items(Route::FacebookEvents).size(), 1001u);
}

// Offline play loses nothing: a launch that never reaches the services leaves its events queued,
// and the next launch sends them, each once, before its own.
TEST(Delivery, AQueueLeftByAnOfflineLaunchIsSentOnceByTheNext) {
    TempDir data;
    AnalyticsTestServer server({}, {kDimensions01});
    DeliveryConfig offline = TestConfig(server, data.Path());
    // Both services point to an address that refuses connections, so sending fails at once and the
    // events have to stay in the queue.
    offline.gameAnalytics->url = RefusedBase();
    offline.facebook->url = RefusedBase() + "/fb/v21.0";
    {
        DeliveryRig rig(offline);
        rig.Launch();
        for (int i = 0; i < 120; ++i)
            rig.gameAnalytics->DesignEvent("Offline:" + std::to_string(i), 1.0f);
        rig.facebook->LogAppEvent("OfflineEvent", std::nullopt, {});
        rig.Flush();
        // The calls are the two initialisations, the 120 design events and the one Facebook event.
        // The queue for GameAnalytics holds 121 rows instead, as the user event is queued without
        // a call of its own.
        EXPECT_EQ(rig.eventsLog.Calls().size(), 123u);
        EXPECT_EQ(rig.Queued("GameAnalytics"), 121u) << "the user event and 120 designs";
        // The failure must have been logged before the launch ends, which proves that sending was
        // tried and that the rows stayed in spite of it.
        ASSERT_TRUE(AnalyticsTestServer::WaitFor(
            [&] { return rig.log->Count("EventDelivery: sending to GameAnalytics failed") == 1; }));
    }
    {
        DeliveryRig rig(TestConfig(server, data.Path()));
        rig.Launch();
        rig.gameAnalytics->DesignEvent("Online:0", 1.0f);
        // The 123 are the 121 left over and this launch's user event and design event. The first
        // launch ended without a quit notice, so no session end lies between them.
        ASSERT_TRUE(AnalyticsTestServer::WaitFor([&] { return HasAll(server, 123, 1); }));
        EXPECT_TRUE(AnalyticsTestServer::WaitFor([&] { return rig.Queued("GameAnalytics") == 0; }));
    }
    std::vector<std::string> names = GameAnalyticsNames(server);
    ASSERT_EQ(names.size(), 123u);
    EXPECT_EQ(names[0], "user ");
    EXPECT_EQ(names[1], "design Offline:0");
    EXPECT_EQ(names[120], "design Offline:119");
    EXPECT_EQ(names[121], "user ") << "the second launch's session after the first one's events";
    EXPECT_EQ(names[122], "design Online:0");
    // A set drops repeats, so 123 names with the user event in them twice must leave 122. An event
    // sent twice would lower the number, as the total is already fixed at 123.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 122u)
        << "each event once (two user events)";
    EXPECT_EQ(server.Batches(Route::GameAnalyticsEvents).front().items.size(), 50u)
        << "sent in batches";
    EXPECT_EQ(server.Violations(), std::vector<std::string>{});
}

// The queue is bounded: beyond its size the oldest go, with their count in the log, and the
// newest are sent.
TEST(Delivery, AFullQueueDropsItsOldestAndSaysHowMany) {
    TempDir data;
    AnalyticsTestServer server;
    DeliveryConfig config = TestConfig(server, data.Path());
    config.facebook.reset();
    config.gameAnalytics->url = RefusedBase();
    // The launch queues nine events, the user event and eight designs. With room for five, the
    // user event and Full:0 to Full:2 are dropped, which makes the four in the log line, and
    // Full:3 to Full:7 remain.
    config.limits.maxQueued = 5;
    // Only the flush writes, so all nine rows meet the bound in one transaction.
    config.timing.persistDelay = std::chrono::seconds(30);
    {
        DeliveryRig rig(config);
        rig.Launch();
        for (int i = 0; i < 8; ++i)
            rig.gameAnalytics->DesignEvent("Full:" + std::to_string(i), 1.0f);
        rig.Flush();
        EXPECT_EQ(rig.Queued("GameAnalytics"), 5u);
        EXPECT_EQ(rig.log->Count("EventDelivery: the queue holds more than 5 GameAnalytics events; "
                                 "dropped the 4 oldest"),
                  1);
    }
    config.gameAnalytics->url = server.GameAnalyticsUrl();
    config.timing.persistDelay = std::chrono::milliseconds(20);
    // This rig is not launched, so it adds no user event of its own, and what arrives is exactly
    // what the first one left behind.
    DeliveryRig rig(config);
    ASSERT_TRUE(AnalyticsTestServer::WaitFor([&] { return rig.Queued("GameAnalytics") == 0; }));
    EXPECT_EQ(GameAnalyticsNames(server),
              (std::vector<std::string>{"design Full:3", "design Full:4", "design Full:5",
                                        "design Full:6", "design Full:7"}));
}

// Two instances of the game on one data folder: one sends, the other only queues, so no event
// goes twice; once the sending one ends, the other takes over and sends the rest.
TEST(Delivery, TwoInstancesOnOneFolderSendEachEventOnce) {
    TempDir data;
    AnalyticsTestServer server;
    // The rigs are held by pointer so that one can be ended below while the other goes on.
    std::vector<std::unique_ptr<DeliveryRig>> rigs;
    for (int i = 0; i < 2; ++i) {
        rigs.push_back(std::make_unique<DeliveryRig>(TestConfig(server, data.Path())));
        rigs.back()->Launch();
    }
    for (int i = 0; i < 30; ++i)
        for (int r = 0; r < 2; ++r)
            rigs[r]->gameAnalytics->DesignEvent("Rig" + std::to_string(r) + ":" + std::to_string(i),
                                                1.0f);
    // The 62 are two user events and 30 design events from both rigs.
    ASSERT_TRUE(AnalyticsTestServer::WaitFor([&] { return HasAll(server, 62, 0); }));
    // Which of the two gets to send is not fixed, so it is looked up. The rest is written in terms
    // of the sending one and the follower.
    const int sending = rigs[0]->delivery->IsSending() ? 0 : 1;
    DeliveryRig& follower = *rigs[1 - sending];
    EXPECT_TRUE(rigs[sending]->delivery->IsSending());
    EXPECT_FALSE(follower.delivery->IsSending());
    // The follower's own events have arrived by now, yet its count is zero: they went through the
    // shared queue and were sent by the other instance.
    EXPECT_EQ(follower.delivery->Stats("GameAnalytics").sent, 0u);
    EXPECT_EQ(follower.log->Count("EventDelivery: another instance of the game sends the queue"),
              1);
    // What the other one queues goes too, though the sending one has nothing of its own to say.
    follower.gameAnalytics->DesignEvent("WhileTheOtherSends", 1.0f);
    ASSERT_TRUE(
        AnalyticsTestServer::WaitFor([&] { return Took(server, "WhileTheOtherSends") == 1; }));
    EXPECT_EQ(follower.delivery->Stats("GameAnalytics").sent, 0u);

    // The sending one quits once all is sent (nothing in flight), and the other takes over.
    rigs[sending]->world.NotifyQuit();
    ASSERT_TRUE(AnalyticsTestServer::WaitFor([&] { return HasAll(server, 64, 0); }));
    // The follower sees the shared queue, so when it reads zero the quitting instance has no batch
    // whose outcome is open. Ending that instance with one still under way could make the follower
    // send the batch again.
    ASSERT_TRUE(
        AnalyticsTestServer::WaitFor([&] { return follower.Queued("GameAnalytics") == 0; }));
    rigs[sending].reset();
    // This is queued after the other instance has gone, so it can arrive only if the follower has
    // started to send.
    follower.gameAnalytics->DesignEvent("Last", 1.0f);
    ASSERT_TRUE(AnalyticsTestServer::WaitFor([&] { return Took(server, "Last") == 1; }));
    EXPECT_TRUE(follower.delivery->IsSending());
    EXPECT_TRUE(AnalyticsTestServer::WaitFor([&] {
        return follower.delivery->Stats("GameAnalytics").sent == 1u;
    })) << "it took over";
    // A multiset keeps repeats, so an event delivered twice shows as a count of two. The user
    // event is the one name expected twice, once from each instance's session.
    std::multiset<std::string> names;
    for (const std::string& n : GameAnalyticsNames(server))
        names.insert(n);
    for (const std::string& n : names)
        EXPECT_EQ(names.count(n), n == "user " ? 2u : 1u) << n;
    EXPECT_EQ(names.size(), 65u) << "two sessions, 62 designs, one session's end";
}

// A queue file the game cannot use is moved aside with one error line and a fresh queue
// starts; the events still go.
TEST(Delivery, AnUnusableQueueFileIsMovedAsideAndAFreshOneStarts) {
    // The function puts something unusable at the queue's path, and the reason is the text that
    // must then appear in the error line.
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        const char* reason;
    };
    const Case cases[] = {
        {"not a database",
         [](const std::filesystem::path& f) { std::ofstream(f) << std::string(8192, 'x'); },
         "file is not a database"},
        {"another application's",
         [](const std::filesystem::path& f) {
             // The file is written and closed through a connection of its own, so it is a complete
             // and valid database when the game opens it. It must be refused for its application
             // id, not for damage.
             sqlite3* db = nullptr;
             sqlite3_open(f.c_str(), &db);
             sqlite3_exec(db, "PRAGMA application_id=7; CREATE TABLE t(x)", nullptr, nullptr,
                          nullptr);
             sqlite3_close(db);
         },
         "a database of another application, application id 7"},
        {"a directory",
         [](const std::filesystem::path& f) { std::filesystem::create_directory(f); },
         "is a directory, not a plain file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir data;
        AnalyticsTestServer server;
        const auto file = data.Path() / "analytics-queue.sqlite";
        // This has to come before the rig is made, since the rig is to find the path already
        // taken. The folder is new in each round, so a file moved aside in one case is not counted
        // in the next.
        c.make(file);
        DeliveryRig rig(TestConfig(server, data.Path()));
        rig.Launch();
        rig.gameAnalytics->DesignEvent("AfterDamage", 1.0f);
        ASSERT_TRUE(AnalyticsTestServer::WaitFor([&] { return Took(server, "AfterDamage") == 1; }));
        EXPECT_EQ(rig.log->Count(engine::LogLevel::Error), 1);
        EXPECT_EQ(rig.log->Count(c.reason), 1);
        EXPECT_EQ(rig.log->Count("and started a fresh one"), 1);
        int aside = 0;
        // Searching backwards from position 0 can match only at the start of the name, so this
        // tests for the prefix. The comparison adds 1 for a match and 0 otherwise.
        for (const auto& entry : std::filesystem::directory_iterator(data.Path()))
            aside +=
                entry.path().filename().string().rfind("analytics-queue.sqlite.corrupt-", 0) == 0;
        EXPECT_EQ(aside, 1);
        // The fresh queue must be a file again. Events would also arrive from a queue held in
        // memory, but they would not outlast the launch.
        EXPECT_FALSE(rig.delivery->Queue().InMemory());
    }
}

// A pause long enough ends the session at the resume, which starts the next; a short pause is
// part of the session. What comes after the resume belongs to the new session.
TEST(Delivery, ALongPauseEndsTheSessionAndTheResumeStartsTheNext) {
    TempDir data;
    AnalyticsTestServer server({}, {kDimensions01});
    DeliveryRig rig(TestConfig(server, data.Path()));
    rig.Launch();
    rig.gameAnalytics->SetCustomDimension01("ConfigVersion_0.3");
    // Play moves the game's time, while the pauses below move a separate clock. The session's
    // length is therefore 4 + 2 = 6 seconds, with neither the 5 nor the 25 seconds of pause in it.
    rig.Play(4.0);
    rig.world.NotifyPause(true);
    // Five seconds is below the limit that ends a session and the 25 seconds further down is above
    // it, so the event after this resume still belongs to the first session.
    rig.pauseClock.Advance(std::chrono::seconds(5));
    rig.world.NotifyPause(false);
    rig.gameAnalytics->DesignEvent("AfterShortPause", 1.0f);
    rig.Play(2.0);
    rig.world.NotifyPause(true);
    rig.pauseClock.Advance(std::chrono::seconds(25));
    // The pause is judged here, at the resume. The session's end is queued first and then the new
    // session's user event, so the design event on the next line already carries the new id.
    rig.world.NotifyPause(false);
    rig.gameAnalytics->DesignEvent("AfterLongPause", 1.0f);
    ASSERT_TRUE(AnalyticsTestServer::WaitFor([&] { return HasAll(server, 5, 0); }));
    EXPECT_EQ(GameAnalyticsNames(server),
              (std::vector<std::string>{"user ", "design AfterShortPause", "session_end ", "user ",
                                        "design AfterLongPause"}));
    const std::vector<Json> ga = server.Items(Route::GameAnalyticsEvents);
    EXPECT_EQ(ga[2]["length"], 6) << "game time, which holds while paused";
    EXPECT_EQ(ga[1]["session_id"], ga[0]["session_id"]);
    EXPECT_NE(ga[3]["session_id"], ga[0]["session_id"]);
    EXPECT_EQ(ga[4]["session_id"], ga[3]["session_id"]);
    EXPECT_EQ(ga[4]["session_num"], 2);
    // The dimension was set once in the first session and is carried into the second without being
    // set again.
    EXPECT_EQ(ga[4]["custom_01"], "ConfigVersion_0.3");
    EXPECT_EQ(server.Violations(), std::vector<std::string>{});
}

}  // namespace
