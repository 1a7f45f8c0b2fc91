// Headless runs that take their remote values over HTTP from a local server: the same run every
// time whatever the server's delay, and the answer's errors in a run of a few frames.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "app/Runner.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/Files.h"
#include "tests/support/TestHttpServer.h"

namespace {

using test_support::ReadFile;

using ::testing::HasSubstr;

class RemoteConfigRun : public ::testing::Test {
protected:
    RemoteConfigRun() {
        // Each answer comes later than the one before: 0, 40, 80, ... ms.
        m_Server.Routes().Get("/values", [this](const httplib::Request&, httplib::Response& r) {
            std::this_thread::sleep_for(std::chrono::milliseconds(40 * m_Requests++));
            r.set_content(R"({"ConfigVersion": "0.3", "MaxContinueAmount": 2,
                              "IsTestSuiteEnabled": true})",
                          "application/json");
        });
        m_Server.SetBody("not-json", "<html>gateway</html>");
        m_Server.SetBody("template", R"({"parameters": {
            "ConfigVersion": {"defaultValue": {"value": "0.4"}, "valueType": "STRING"},
            "MaxContinueAmount": {"defaultValue": {"value": "3"}, "valueType": "NUMBER",
              "conditionalValues": {"returning": {"value": "4"}}}},
            "conditions": [{"name": "returning", "expression": "true"}]})");
    }

    struct Result {
        std::string log, events;
        int maxContinue = 0;
    };
    /// A headless run of `frames` frames from a new data folder, its values from `path`.
    Result Run(const std::string& name, const std::string& path, int frames) {
        // One device: every run's folder starts with the same device id.
        std::filesystem::create_directories(m_Dir / name);
        std::ofstream(m_Dir / name / "device-id") << "00112233445566778899aabbccddeeff";
        RunOptions o;
        o.headless = true;
        o.dataDir = (m_Dir / name).string();
        o.frames = frames;
        o.remoteConfig = m_Server.Url(path);
        o.logOut = (m_Dir / (name + ".log")).string();
        o.eventsOut = (m_Dir / (name + ".jsonl")).string();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunGame(o), 0);
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        Result r{app_test::WithoutClockTimes(ReadFile(o.logOut)),
                 app_test::WithoutClockTimes(ReadFile(o.eventsOut))};
        engine::Log quiet;
        r.maxContinue = engine::PrefStore(o.dataDir, quiet).GetInt("MaxContinueAmount", -1);
        return r;
    }

    app_test::TempDir m_Dir;
    test_support::TestHttpServer m_Server;
    std::atomic<int> m_Requests{0};
};

// Ten runs of one seed on one device, each answered later than the one before, up to past the
// game's time-out on the game clock: one log and one events log (wall-clock stamps masked), the
// same stored values.
TEST_F(RemoteConfigRun, TenRunsOverHttpGiveOneLog) {
    const Result first = Run("run0", "/values", 240);
    EXPECT_THAT(first.log, HasSubstr("FirebaseRemoteConfig: Fetched the remote values from " +
                                     m_Server.Url("/values")));
    EXPECT_THAT(first.events, HasSubstr("ConfigVersion_0.3"));
    EXPECT_EQ(first.maxContinue, 2);
    for (int i = 1; i < 10; ++i) {
        SCOPED_TRACE(i);
        const Result again = Run("run" + std::to_string(i), "/values", 240);
        EXPECT_EQ(again.log, first.log);
        EXPECT_EQ(again.events, first.events);
        EXPECT_EQ(again.maxContinue, 2);
    }
    EXPECT_EQ(m_Requests, 10);
}

// A run of two frames already logs what became of the fetch: the error, or the values, and the
// note on what a project template held besides.
TEST_F(RemoteConfigRun, AShortRunLogsTheOutcomeOfTheFetch) {
    struct Case {
        std::string path;
        std::string line;
        int maxContinue;
    };
    const Case cases[] = {
        {"/status/404",
         "FirebaseRemoteConfig: Fetch from " + m_Server.Url("/status/404") + " failed: HTTP 404",
         -1},
        {"/text/not-json",
         "FirebaseRemoteConfig: Fetch from " + m_Server.Url("/text/not-json") +
             " failed: the values are not valid JSON",
         -1},
        {"/text/template",
         "FirebaseRemoteConfig: " + m_Server.Url("/text/template") +
             ": conditional values left out, the default values apply: "
             "MaxContinueAmount",
         3},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Result r = Run("short" + std::to_string(n++), c.path, 2);
        EXPECT_THAT(r.log, HasSubstr(c.line));
        EXPECT_EQ(r.maxContinue, c.maxContinue);
    }
}

// A recorded fetch plays back from the replay: the same log and stored values, and not one
// request reaches the server.
TEST_F(RemoteConfigRun, ARecordedFetchPlaysBackWithoutTheNetwork) {
    RunOptions o;
    o.headless = true;
    o.frames = 30;
    o.dataDir = (m_Dir / "session").string();
    o.remoteConfig = m_Server.Url("/values");
    o.logOut = (m_Dir / "session.log").string();
    o.record = (m_Dir / "session.replay").string();
    RunOptions r;
    r.headless = true;
    r.replay = o.record;
    r.dataDir = (m_Dir / "replay").string();
    r.logOut = (m_Dir / "replay.log").string();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunGame(o), 0);
    EXPECT_EQ(m_Requests.load(), 1);
    EXPECT_EQ(RunGame(r), 0);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(m_Requests.load(), 1) << "the replay fetched";
    const std::string log = ReadFile(r.logOut);
    EXPECT_THAT(log, HasSubstr("FirebaseRemoteConfig: Fetched the remote values from " +
                               m_Server.Url("/values")));
    EXPECT_EQ(log, ReadFile(o.logOut));
    engine::Log quiet;
    EXPECT_EQ(engine::PrefStore(r.dataDir, quiet).GetInt("MaxContinueAmount", -1), 2);
}

}  // namespace
