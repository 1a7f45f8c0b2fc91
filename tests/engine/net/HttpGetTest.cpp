// HTTP GET against a local server: the outcomes a download can have, and the remote-config
// client over it.

#include "engine/net/HttpGet.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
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

// Dropping a request cancels it: the destructor returns while the server still holds the answer
// back. The server lets go when the test says so, or by itself after 30 s, which only a request
// that waited for the answer instead of cancelling can see; the test reads which one it was, not
// a time.
TEST_F(HttpGetTest, DroppingARequestCancelsIt) {
    struct Held {
        std::mutex mutex;
        std::condition_variable changed;
        bool asked = false, letGo = false, answered = false, gaveUpWaiting = false;
    };
    auto held = std::make_shared<Held>();
    m_Server.Routes().Get("/held", [held](const httplib::Request&, httplib::Response& r) {
        std::unique_lock lock(held->mutex);
        held->asked = true;
        held->changed.notify_all();
        held->gaveUpWaiting =
            !held->changed.wait_for(lock, std::chrono::seconds(30), [&] { return held->letGo; });
        held->answered = true;
        held->changed.notify_all();
        r.set_content("late", "text/plain");
    });
    {
        HttpGetOptions patient;
        patient.totalTimeoutMs = 120'000;  // far beyond the server's own wait
        HttpGet get(m_Server.Url("/held"), patient);
        std::unique_lock lock(held->mutex);
        ASSERT_TRUE(
            held->changed.wait_for(lock, std::chrono::seconds(20), [&] { return held->asked; }));
    }
    std::unique_lock lock(held->mutex);
    EXPECT_FALSE(held->answered) << "the request was dropped only once the server had answered";
    held->letGo = true;
    held->changed.notify_all();
    held->changed.wait(lock, [&] { return held->answered; });
    EXPECT_FALSE(held->gaveUpWaiting) << "the request waited for the answer instead of cancelling";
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
    EXPECT_EQ(result->error, "cannot read the file '/no/such/file.json'");

    // A cancelled fetch never answers.
    result.reset();
    auto id = missing.Fetch([&](const engine::services::RemoteConfigResult& r) { result = r; });
    missing.Cancel(id);
    missing.Poll();
    EXPECT_FALSE(result.has_value());
}

}  // namespace
