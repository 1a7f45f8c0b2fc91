// The events log of a run: every call that reaches an analytics client, in order, one JSON
// object per line; and the remote-config source the run takes its values from.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "tests/app/AppTestSupport.h"

namespace {

std::vector<nlohmann::json> ReadEvents(const std::filesystem::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        out.push_back(nlohmann::json::parse(line));
    return out;
}

RunOptions TenSeconds(const app_test::TempDir& dir, const std::string& events) {
    RunOptions o;
    o.headless = true;
    o.dataDir = (dir / "data").string();
    o.seconds = 10;
    o.eventsOut = (dir / events).string();
    return o;
}

std::string Name(const nlohmann::json& e) {
    return e["service"].get<std::string>() + "." + e["call"].get<std::string>();
}

TEST(EventsLog, AFirstRunReportsServicesThenTheConfigThenTheLaunch) {
    app_test::TempDir dir;
    ASSERT_EQ(RunGame(TenSeconds(dir, "first.jsonl")), 0);
    std::vector<nlohmann::json> events = ReadEvents(dir / "first.jsonl");
    std::vector<std::string> names;
    for (const auto& e : events)
        names.push_back(Name(e));
    const std::vector<std::string> expected = {
        "Facebook.Init",
        "Facebook.ActivateApp",
        "GameAnalytics.Initialize",
        "Facebook.SetUserId",
        "Facebook.UpdateUserProperties",
        "GameAnalytics.SetCustomDimension01",
        "GameAnalytics.DesignEvent",
        "Facebook.LogAppEvent",
        "Facebook.LogAppEvent",
        "GameAnalytics.DesignEvent",
        "Facebook.SetUserId",
        "Facebook.UpdateUserProperties",
        "Facebook.SetUserId",
        "Facebook.UpdateUserProperties",
    };
    ASSERT_EQ(names, expected);
    // The shipped remote values arrive with the ready signal at the first frame.
    EXPECT_EQ(events[6]["name"], "ConfigVersion_0.2");
    EXPECT_EQ(events[7]["params"], (nlohmann::json{{"Version", "0.2"}}));
    // The launch event 2 s after that signal.
    const nlohmann::json& launch = events[8];
    EXPECT_EQ(launch["name"], "LogAppLaunchEvent");
    EXPECT_EQ(launch["params"]["GameLaunchCount"], 1);
    EXPECT_NEAR(launch["t"].get<double>() - events[4]["t"].get<double>(), 2.0, 0.02);
    EXPECT_EQ(events[9]["name"], "LogAppLaunchEvent:GameLaunchCount:1");

    ASSERT_EQ(RunGame(TenSeconds(dir, "second.jsonl")), 0);
    bool found = false;
    for (const auto& e : ReadEvents(dir / "second.jsonl"))
        if (e.value("name", "") == "LogAppLaunchEvent") {
            EXPECT_EQ(e["params"]["GameLaunchCount"], 2);
            found = true;
        }
    EXPECT_TRUE(found);
}

TEST(EventsLog, TheCommandLineSourceReplacesTheShippedOne) {
    app_test::TempDir dir;
    std::ofstream(dir / "remote.json") << R"({"ConfigVersion": "7.1", "MaxContinueAmount": 2})";
    RunOptions o = TenSeconds(dir, "events.jsonl");
    o.seconds = 1;
    o.remoteConfig = (dir / "remote.json").string();
    ASSERT_EQ(RunGame(o), 0);
    bool reported = false;
    for (const auto& e : ReadEvents(dir / "events.jsonl"))
        reported = reported || e.value("name", "") == "ConfigVersion_7.1";
    EXPECT_TRUE(reported);

    // A source that does not parse: logged, nothing applied, the version stays.
    std::ofstream(dir / "broken.json") << R"({"ConfigVersion": )";
    o.remoteConfig = (dir / "broken.json").string();
    o.logOut = (dir / "log.txt").string();
    ASSERT_EQ(RunGame(o), 0);
    std::ifstream log(dir / "log.txt");
    std::string text((std::istreambuf_iterator<char>(log)), {});
    EXPECT_NE(text.find("failed: the values are not valid JSON"), std::string::npos);
    bool stayed = false;
    for (const auto& e : ReadEvents(dir / "events.jsonl"))
        stayed = stayed || e.value("name", "") == "ConfigVersion_7.1";
    EXPECT_TRUE(stayed) << "the time-out still reports the stored version";
}

// Each level's events name the level as the player sees it; a completion names the level just
// played, the next start the one after (the run stops at its third level end).
TEST(EventsLog, AutoplayReportsEachLevelItPlays) {
    app_test::TempDir dir;
    RunOptions o = TenSeconds(dir, "events.jsonl");
    o.seconds.reset();
    o.levels = 3;
    o.autoplay = true;
    ASSERT_EQ(RunGame(o), 0);
    std::vector<std::string> progression;
    for (const auto& e : ReadEvents(dir / "events.jsonl"))
        if (e["call"] == "ProgressionEvent")
            progression.push_back(e["status"].get<std::string>() + " " +
                                  e["progression"].get<std::string>());
    EXPECT_EQ(progression, (std::vector<std::string>{"Start 1", "Complete 1", "Start 2",
                                                     "Complete 2", "Start 3", "Complete 3"}));
}

TEST(EventsLog, AnEventsFileThatCannotBeWrittenStopsTheRun) {
    app_test::TempDir dir;
    RunOptions o = TenSeconds(dir, "no-such-folder/events.jsonl");
    EXPECT_EQ(RunGame(o), 2);
}

}  // namespace
