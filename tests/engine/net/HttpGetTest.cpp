// HTTP GET against a local server: the outcomes a download can have, and the remote-config
// client over it.

#include "engine/net/HttpGet.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/services/DesktopRemoteConfigClient.h"
#include "tests/support/TestHttpServer.h"

namespace {

using engine::HttpGet;
using engine::HttpGetOptions;
using engine::HttpResponse;

HttpResponse Wait(HttpGet& get) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!get.IsDone() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(get.IsDone());
    return get.Response();
}

class HttpGetTest : public ::testing::Test {
protected:
    HttpGetTest() {
        auto& s = m_Server.Routes();
        s.Get("/ok", [](const httplib::Request&, httplib::Response& r) {
            r.set_content("{\"a\": 1}", "application/json");
        });
        s.Get("/moved",
              [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/ok"); });
        s.Get("/big", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(std::string(4096, 'x'), "text/plain");
        });
        s.Get("/slow", [](const httplib::Request&, httplib::Response& r) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            r.set_content("late", "text/plain");
        });
    }
    test_support::TestHttpServer m_Server;
};

TEST_F(HttpGetTest, OutcomesOfADownload) {
    struct Case {
        std::string url;
        bool ok;
        long status;
        std::string body;
        std::string error;
    };
    HttpGetOptions small;
    small.maxBodyBytes = 1024;
    small.totalTimeoutMs = 400;
    const Case cases[] = {
        {m_Server.Url("/ok"), true, 200, "{\"a\": 1}", ""},
        {m_Server.Url("/moved"), true, 200, "{\"a\": 1}", ""},
        {m_Server.Url("/status/404"), false, 404, "", "HTTP 404"},
        {m_Server.Url("/status/500"), false, 500, "", "HTTP 500"},
        {m_Server.Url("/big"), false, 200, "", "body larger than 1024 bytes"},
        {m_Server.Url("/slow"), false, 0, "", "Timeout was reached"},
        {test_support::TestHttpServer::RefusedUrl(), false, 0, "", "Couldn't connect to server"},
        {"file:///etc/passwd", false, 0, "", "not an http(s) URL: file:///etc/passwd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        HttpGet get(c.url, small);
        HttpResponse r = Wait(get);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.body, c.body);
        EXPECT_EQ(r.error, c.error);
    }
}

TEST_F(HttpGetTest, DroppingARequestCancelsIt) {
    const auto start = std::chrono::steady_clock::now();
    { HttpGet get(m_Server.Url("/slow")); }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1400));
}

TEST_F(HttpGetTest, RemoteConfigOverHttpHandsTheValuesToThePoll) {
    m_Server.Routes().Get("/config", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(R"({"ConfigVersion": "0.5", "IsAdsEnabled": false})", "application/json");
    });
    m_Server.Routes().Get("/list", [](const httplib::Request&, httplib::Response& r) {
        r.set_content("[1, 2]", "application/json");
    });
    struct Case {
        std::string path;
        bool ok;
        std::string error;
    };
    const Case cases[] = {{"/config", true, ""},
                          {"/list", false, "the values are not a JSON object"},
                          {"/status/404", false, "HTTP 404"},
                          {"/ok", true, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        engine::services::DesktopRemoteConfigClient client(m_Server.Url(c.path));
        std::optional<engine::services::RemoteConfigResult> result;
        bool ready = false;
        client.WhenReady([&] { ready = true; });
        client.Fetch([&](const engine::services::RemoteConfigResult& r) { result = r; });
        EXPECT_FALSE(ready);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!result && std::chrono::steady_clock::now() < until) {
            client.Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_TRUE(ready);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->ok, c.ok);
        EXPECT_EQ(result->error, c.error);
        if (c.path == "/config") {
            EXPECT_EQ(result->values["IsAdsEnabled"], false);
        }
    }
}

TEST(RemoteConfigFile, AFileIsReadAtTheNextPoll) {
    engine::services::DesktopRemoteConfigClient missing("/no/such/file.json");
    std::optional<engine::services::RemoteConfigResult> result;
    missing.Fetch([&](const engine::services::RemoteConfigResult& r) { result = r; });
    EXPECT_FALSE(result.has_value());
    missing.Poll();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->error,
              "cannot read the file '/no/such/file.json': cannot open the file (No such file or "
              "directory)");

    // A cancelled fetch never answers.
    result.reset();
    auto id = missing.Fetch([&](const engine::services::RemoteConfigResult& r) { result = r; });
    missing.Cancel(id);
    missing.Poll();
    EXPECT_FALSE(result.has_value());
}

}  // namespace
