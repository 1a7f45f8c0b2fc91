// The desktop remote-config client: answers over HTTP and from a file handed over through the
// world's deliveries, and the two shapes of values it reads.

#include "engine/services/DesktopRemoteConfigClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "tests/support/TestHttpServer.h"

namespace {

using engine::Deliveries;
using engine::services::DesktopRemoteConfigClient;
using engine::services::RemoteConfigResult;
using nlohmann::json;

// Drives the remote-config client from fetch to callback, with a `Deliveries` object between them:
// a fetch only registers interest, and its callback runs inside a later `HandOver`. The fixture's
// local server supplies a delayed good answer, a JSON array and an answer held back until the test
// calls `Release`. The held route and the test thread share a flag guarded by a mutex. The tests
// after the fixture's own need no server: one gives the client a file path, the other passes text
// straight to `Parse`.
class RemoteConfigClientTest : public ::testing::Test {
protected:
    RemoteConfigClientTest() {
        auto& s = m_Server.Routes();
        s.Get("/config", [](const httplib::Request&, httplib::Response& r) {
            // Later than a frame: a waiting frame must still take it.
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            r.set_content(R"({"ConfigVersion": "0.5", "IsAdsEnabled": false})", "application/json");
        });
        s.Get("/list", [](const httplib::Request&, httplib::Response& r) {
            r.set_content("[1, 2]", "application/json");
        });
        // Waiting on the flag rather than on the notification alone lets a request that arrives
        // after `Release` pass straight through.
        s.Get("/held", [this](const httplib::Request&, httplib::Response& r) {
            std::unique_lock lock(m_Mutex);
            m_Released.wait(lock, [this] { return m_Release; });
            r.set_content(R"({"MaxContinueAmount": 3})", "application/json");
        });
    }
    // Runs before the members are destroyed, so a handler still parked in /held can return even
    // when a test ends early on a failed assertion.
    ~RemoteConfigClientTest() override { Release(); }
    void Release() {
        {
            // Setting the flag under the mutex closes the gap between a handler's check of it and
            // its going to sleep; a notification falling in that gap would be lost.
            std::lock_guard lock(m_Mutex);
            m_Release = true;
        }
        // Wakes all waiters, since more than one request can be held at a time.
        m_Released.notify_all();
    }

    std::mutex m_Mutex;
    std::condition_variable m_Released;
    bool m_Release = false;
    // Declared last and so destroyed first: the handlers use the mutex, the condition and the flag
    // above, which must outlive the server.
    test_support::TestHttpServer m_Server;
};

// A waiting hand-over (a fixed-clock frame) takes the answer the frame asked for, whatever the
// server's delay; the ready signal comes first.
TEST_F(RemoteConfigClientTest, AWaitingHandOverTakesTheAnswerItAskedFor) {
    struct Case {
        std::string path;
        bool ok;
        // Expected start of the error, compared over its own length only; an empty text matches
        // whatever the result holds.
        std::string error;
    };
    const Case cases[] = {{"/config", true, ""},
                          {"/list", false, "the values are not a JSON object"},
                          {"/status/404", false, "HTTP 404"},
                          {"/status/200", false, "the values are not valid JSON"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Declared before the client, which refers to it, so that it is destroyed after the
        // client.
        Deliveries deliveries;
        // Without this the single `HandOver` below could return before the server has answered, as
        // /config takes at least 150 ms.
        deliveries.SetWaitForDue(true);
        DesktopRemoteConfigClient client(m_Server.Url(c.path), deliveries);
        std::vector<std::string> order;
        std::optional<RemoteConfigResult> result;
        client.WhenReady([&] {
            order.push_back("ready");
            // Fetching from inside the ready callback means that the same `HandOver(1)` must also
            // pick up work added while it runs.
            client.Fetch([&](const RemoteConfigResult& r) {
                order.push_back("fetched");
                result = r;
            });
        });
        EXPECT_TRUE(order.empty()) << "nothing runs inside WhenReady";
        deliveries.HandOver(1);
        EXPECT_EQ(order, (std::vector<std::string>{"ready", "fetched"}));
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->ok, c.ok);
        // The parser's own words may follow.
        EXPECT_EQ(result->error.substr(0, c.error.size()), c.error);
        if (c.ok) {
            EXPECT_EQ(result->values["IsAdsEnabled"], false);
        }
    }
}

// A free-running hand-over (a window frame) never waits: the answer comes at the first hand-over
// after it arrived. A cancelled fetch never answers.
TEST_F(RemoteConfigClientTest, AFreeRunningHandOverTakesTheAnswerOnceItCame) {
    Deliveries deliveries;
    DesktopRemoteConfigClient client(m_Server.Url("/held"), deliveries);
    std::optional<RemoteConfigResult> result;
    client.Fetch([&](const RemoteConfigResult& r) { result = r; });
    // The server cannot answer before `Release`, so a hand-over that waited would hang here
    // instead of returning with no result.
    for (int i = 0; i < 3; ++i)
        deliveries.HandOver(i);
    EXPECT_FALSE(result.has_value());
    // Cancelled while the server still holds the route, so the answer cannot have come before the
    // cancel.
    auto cancelled = client.Fetch([&](const RemoteConfigResult&) { FAIL() << "cancelled"; });
    client.Cancel(cancelled);
    Release();
    // Bounded so that a lost answer fails the test: 2000 rounds of 2 ms give it at least 4
    // seconds. Frame numbers go on from the 0 to 2 used above.
    for (int i = 0; i < 2000 && !result; ++i) {
        deliveries.HandOver(3 + i);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->values["MaxContinueAmount"], 3);
    // The cancelled fetch must not stay counted as pending either.
    EXPECT_EQ(deliveries.Pending(), 0u);
}

TEST(RemoteConfigFile, AFileIsReadAtTheHandOver) {
    Deliveries deliveries;
    DesktopRemoteConfigClient missing("/no/such/file.json", deliveries);
    std::optional<RemoteConfigResult> result;
    missing.Fetch([&](const RemoteConfigResult& r) { result = r; });
    // Even a file that cannot be opened is not reported from within `Fetch`.
    EXPECT_FALSE(result.has_value());
    deliveries.HandOver(1);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->error,
              "cannot read the file '/no/such/file.json': cannot open the file (No such file or "
              "directory)");

    // A cancelled fetch never answers, nor one of a client that is gone.
    result.reset();
    auto id = missing.Fetch([&](const RemoteConfigResult& r) { result = r; });
    missing.Cancel(id);
    {
        // This client is destroyed with its fetch outstanding, while `deliveries` lives on to the
        // next hand-over.
        DesktopRemoteConfigClient gone("/no/such/file.json", deliveries);
        gone.Fetch([&](const RemoteConfigResult& r) { result = r; });
    }
    deliveries.HandOver(2);
    EXPECT_FALSE(result.has_value());
}

// The flat object is taken as it is; a project template gives each parameter's default value,
// typed by its valueType, and names the parameters whose conditional values were left out.
TEST(RemoteConfigParse, FlatObjectsAndProjectTemplates) {
    struct Case {
        const char* name;
        std::string body;
        json values;  // null: fails
        // The expected note when `values` is set, otherwise the whole expected error.
        std::string errorOrNote;
    };
    // In the template, NUMBER "3" becomes 3 and BOOLEAN "true" becomes true, while JSON and
    // untyped values stay text. `IsRateUsEnabled` has no value of its own, only `useInAppDefault`,
    // and is left out. Grouped parameters land beside the top-level ones, so the same name in both
    // places is an error rather than one value winning.
    const Case cases[] = {
        {"flat",
         R"({"ConfigVersion": "0.3", "MaxContinueAmount": 2})",
         {{"ConfigVersion", "0.3"}, {"MaxContinueAmount", 2}},
         ""},
        {"template",
         R"({"parameters": {
              "ConfigVersion": {"defaultValue": {"value": "0.4"}, "valueType": "STRING"},
              "MaxContinueAmount": {"defaultValue": {"value": "3"}, "valueType": "NUMBER"},
              "IsTestSuiteEnabled": {"defaultValue": {"value": "true"}, "valueType": "BOOLEAN",
                "conditionalValues": {"testers": {"value": "false"}}},
              "IsRateUsEnabled": {"defaultValue": {"useInAppDefault": true},
                "valueType": "BOOLEAN"},
              "Layout": {"defaultValue": {"value": "{\"a\": 1}"}, "valueType": "JSON"},
              "Untyped": {"defaultValue": {"value": "7"}}
            },
            "parameterGroups": {"ads": {"parameters": {
              "IsAdsEnabled": {"defaultValue": {"value": "false"}, "valueType": "BOOLEAN",
                "conditionalValues": {"eu": {"value": "true"}}}}}},
            "conditions": [{"name": "testers", "expression": "true"}],
            "version": {"versionNumber": "12"}})",
         {{"ConfigVersion", "0.4"},
          {"MaxContinueAmount", 3},
          {"IsTestSuiteEnabled", true},
          {"Layout", "{\"a\": 1}"},
          {"Untyped", "7"},
          {"IsAdsEnabled", false}},
         "conditional values left out, the default values apply: IsAdsEnabled "
         "IsTestSuiteEnabled"},
        {"bad boolean",
         R"({"parameters": {"IsAdsEnabled": {"defaultValue": {"value": "yes"},
              "valueType": "BOOLEAN"}}})",
         nullptr, "the BOOLEAN parameter 'IsAdsEnabled' is not true or false: \"yes\""},
        {"bad number",
         R"({"parameters": {"MaxContinueAmount": {"defaultValue": {"value": "three"},
              "valueType": "NUMBER"}}})",
         nullptr, "the NUMBER parameter 'MaxContinueAmount' is not a number: \"three\""},
        {"no text", R"({"parameters": {"ConfigVersion": {"defaultValue": {"value": 1}}}})", nullptr,
         "the parameter 'ConfigVersion' has no default value text"},
        {"twice",
         R"({"parameters": {"A": {"defaultValue": {"value": "1"}}},
             "parameterGroups": {"g": {"parameters": {"A": {"defaultValue": {"value": "2"}}}}}})",
         nullptr, "the parameter 'A' appears twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemoteConfigResult r = DesktopRemoteConfigClient::Parse(c.body);
        EXPECT_EQ(r.ok, !c.values.is_null());
        if (r.ok) {
            // Compares whole objects, so an unexpected extra key fails as well as a missing one.
            EXPECT_EQ(r.values, c.values);
            EXPECT_EQ(r.note, c.errorOrNote);
        } else {
            EXPECT_EQ(r.error, c.errorOrNote);
        }
    }
}

}  // namespace
