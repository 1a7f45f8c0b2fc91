// The game with its settings pointing the delivery at a local stand-in of both services: a run
// with a lost level, a pause and a remote config version 0.4 reaches them by their rules, the
// events log says what the rules did, and no key is written anywhere.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/Runner.h"
#include "engine/core/World.h"
#include "engine/services/delivery/EventDelivery.h"
#include "engine/services/delivery/PublishedRules.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/AnalyticsTestServer.h"
#include "tests/support/DeliveryContent.h"

namespace {

using Json = nlohmann::json;
using test_support::AnalyticsTestServer;
using Route = AnalyticsTestServer::Route;

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<Json> ReadEvents(const std::filesystem::path& file) {
    std::vector<Json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        out.push_back(Json::parse(line));
    return out;
}

/// The next launch, as far as the queue goes: it sends what the run left.
void SendWhatIsLeft(const AnalyticsTestServer& server, const std::filesystem::path& data) {
    engine::World world;
    engine::services::DiscardServiceCalls none;
    engine::services::DeliveryConfig config;
    config.dataDir = data;
    const auto& k = server.Keys();
    config.gameAnalytics = {server.GameAnalyticsUrl(), k.gameKey, k.secretKey};
    config.facebook = {server.FacebookUrl(), k.appId, k.clientToken};
    config.device.userId = "drain";
    engine::services::EventDelivery delivery(config, none, world);
    ASSERT_TRUE(AnalyticsTestServer::WaitFor([&] {
        return delivery.Queue().Count("GameAnalytics") + delivery.Queue().Count("Facebook") == 0;
    }));
}

TEST(DeliveryRun, ARunWithALostLevelAPauseAndVersion04ReachesTheServicesByTheirRules) {
    app_test::TempDir dir;
    AnalyticsTestServer server({}, test_support::ShippedDimensions(DW_CONTENT_DIR));
    test_support::CopyContentForDelivery(DW_CONTENT_DIR, dir / "content", server);
    std::ofstream(dir / "remote.json") << R"({"ConfigVersion": "0.4"})";
    // The welcome tap, a tap that touches nothing (level 1 is lost), a pause.
    std::ofstream(dir / "script.txt") << "0.5 tap\n3 tap\n8 pause\n8.5 resume\n";
    RunOptions o;
    o.headless = true;
    o.autoplay = true;
    o.levels = 3;
    o.dataDir = (dir / "data").string();
    o.contentDir = (dir / "content").string();
    o.script = (dir / "script.txt").string();
    o.remoteConfig = (dir / "remote.json").string();
    o.eventsOut = (dir / "events.jsonl").string();
    o.logOut = (dir / "log.txt").string();
    RunSummary summary;
    ASSERT_EQ(RunGame(o, &summary), 0);
    ASSERT_EQ(summary.levelsLost, 1);
    SendWhatIsLeft(server, dir / "data");

    // The events log marks the two calls that break a rule, and only those.
    std::vector<Json> events = ReadEvents(dir / "events.jsonl");
    std::vector<std::string> marks;
    std::string launchDetails;
    for (const Json& e : events) {
        if (e.contains("cut"))
            marks.push_back(e["call"].get<std::string>() + " " + e.value("name", "") +
                            " cut: " + e["cut"].get<std::string>());
        if (e.contains("rejected"))
            marks.push_back(e["call"].get<std::string>() + " " + e.value("value", "") +
                            " rejected: " + e["rejected"].get<std::string>());
        if (e.value("name", "") == "LogAppLaunchEvent" && e["call"] == "LogAppEvent")
            launchDetails = e["params"]["LogAppLaunchEvent"];
    }
    EXPECT_EQ(marks,
              (std::vector<std::string>{
                  "SetCustomDimension01 ConfigVersion_0.4 rejected: a custom dimension value "
                  "must be one of the values given at initialisation",
                  "LogAppEvent LogAppLaunchEvent cut: text values are at most 100 characters"}));
    ASSERT_GT(launchDetails.size(), 100u);
    const std::string log = ReadFile(dir / "log.txt");
    EXPECT_NE(
        log.find("warning: EventDelivery: Facebook event 'LogAppLaunchEvent' breaks the rule"),
        std::string::npos);

    // Every event the log lists as handed on reached its service, once, in order.
    std::vector<std::string> listedGameAnalytics, listedFacebook;
    for (const Json& e : events) {
        if (e.contains("rejected")) continue;
        if (e["call"] == "DesignEvent") listedGameAnalytics.push_back(e["name"]);
        if (e["call"] == "ProgressionEvent")
            listedGameAnalytics.push_back(e["status"].get<std::string>() + ":" +
                                          e["progression"].get<std::string>());
        if (e["call"] == "LogAppEvent") listedFacebook.push_back(e["name"]);
    }
    std::vector<std::string> tookGameAnalytics, tookFacebook, categories;
    const std::vector<Json> ga = server.Items(Route::GameAnalyticsEvents);
    for (const Json& e : ga) {
        categories.push_back(e["category"]);
        if (e.contains("event_id")) tookGameAnalytics.push_back(e["event_id"]);
    }
    for (const Json& e : server.Items(Route::FacebookEvents))
        tookFacebook.push_back(e["_eventName"]);
    EXPECT_EQ(tookGameAnalytics, listedGameAnalytics);
    EXPECT_EQ(tookFacebook, listedFacebook);
    EXPECT_EQ(server.Violations(), std::vector<std::string>{});

    // What the rules did, as the services saw it, and the session around it all.
    EXPECT_EQ(categories.front(), "user");
    EXPECT_EQ(categories.back(), "session_end");
    EXPECT_EQ(ga.back()["length"], static_cast<int64_t>(summary.simulatedSeconds));
    for (const Json& e : server.Items(Route::FacebookEvents)) {
        if (e["_eventName"] == "LogAppLaunchEvent") {
            EXPECT_EQ(e["LogAppLaunchEvent"], launchDetails.substr(0, 100));
        }
    }
    bool failed = false, versioned = false;
    for (const Json& e : ga) {
        failed = failed || (e.value("event_id", "") == "Fail:1" && e["attempt_num"] == 1);
        versioned = versioned || e.value("event_id", "") == "ConfigVersion_0.4";
        EXPECT_FALSE(e.contains("custom_01")) << "0.4 is no value given at initialisation";
    }
    EXPECT_TRUE(failed);
    EXPECT_TRUE(versioned);
    EXPECT_FALSE(server.Items(Route::FacebookUsers).empty());

    // No key is written to the log, the events log or the queue.
    const auto& k = server.Keys();
    for (const std::filesystem::path& file :
         {dir / "log.txt", dir / "events.jsonl", dir / "data/analytics-queue.sqlite",
          dir / "data/analytics-queue.sqlite-wal"})
        for (const std::string& secret : {k.gameKey, k.secretKey, k.clientToken}) {
            SCOPED_TRACE(file);
            EXPECT_EQ(ReadFile(file).find(secret), std::string::npos);
        }
}

// The shipped settings name no keys: a run delivers nothing and makes no queue.
TEST(DeliveryRun, WithoutKeysNothingIsQueued) {
    app_test::TempDir dir;
    RunOptions o;
    o.headless = true;
    o.frames = 200;
    o.dataDir = (dir / "data").string();
    o.logOut = (dir / "log.txt").string();
    ASSERT_EQ(RunGame(o), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "data/analytics-queue.sqlite"));
    EXPECT_EQ(ReadFile(dir / "log.txt").find("EventDelivery"), std::string::npos);
}

}  // namespace
