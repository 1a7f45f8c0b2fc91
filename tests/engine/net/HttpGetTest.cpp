// HTTP GET against a local server: the outcomes a request can have, waiting for one, and a body
// streamed into a file.

#include "engine/net/HttpGet.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "tests/support/TempDir.h"
#include "tests/support/TestHttpServer.h"

namespace {

using engine::HttpGet;
using engine::HttpGetOptions;
using engine::HttpResponse;

// Blocks until the download finishes or 20 seconds pass. The expectation is not fatal, so a hung
// request is recorded as a failure and the response is still returned for the caller's own checks.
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
        // No length announced, and the connection closes after the first piece: the transport
        // takes the close for the end of the body.
        s.Get("/unannounced", [](const httplib::Request&, httplib::Response& r) {
            r.set_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
                if (offset > 0) return false;
                return sink.write("0123456789", 10);
            });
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
    // One set of limits serves every case: the 4096-byte body breaks the size cap and the slow
    // route breaks the timeout, while the small replies fit within both.
    HttpGetOptions small;
    small.maxBodyBytes = 1024;
    small.totalTimeoutMs = 400;
    // The status is what the server answered, and ok tells whether the download succeeded, so an
    // oversized body has status 200 with ok false and no body. Status 0 means no HTTP answer was
    // received.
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

// A body can stream into a file instead of memory; a failure leaves no file, and nothing of the
// body is kept in memory either way.
TEST_F(HttpGetTest, ABodyFileHoldsTheBody) {
    test_support::TempDir dir;
    HttpGetOptions options;
    options.bodyFile = dir.Path() / "body";
    HttpResponse ok = Wait(*std::make_unique<HttpGet>(m_Server.Url("/big"), options));
    EXPECT_TRUE(ok.ok) << ok.error;
    EXPECT_EQ(ok.body, "");
    EXPECT_EQ(ok.receivedBytes, 4096u);
    EXPECT_EQ(ok.announcedBytes, 4096);
    std::ifstream in(options.bodyFile);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), std::string(4096, 'x'));

    for (const char* path : {"/status/404", "/cut"}) {
        HttpResponse failed = Wait(*std::make_unique<HttpGet>(m_Server.Url(path), options));
        EXPECT_FALSE(failed.ok) << path;
        EXPECT_FALSE(std::filesystem::exists(options.bodyFile)) << path;
    }

    // A body with no announced length ends where the connection did.
    HttpResponse cut = Wait(*std::make_unique<HttpGet>(m_Server.Url("/unannounced"), options));
    EXPECT_TRUE(cut.ok) << cut.error;
    EXPECT_EQ(cut.announcedBytes, -1);
    EXPECT_EQ(cut.receivedBytes, 10u);

    options.bodyFile = dir.Path() / "no-such-folder" / "body";
    HttpResponse unwritable = Wait(*std::make_unique<HttpGet>(m_Server.Url("/ok"), options));
    EXPECT_FALSE(unwritable.ok);
    EXPECT_NE(unwritable.error.find("cannot write"), std::string::npos) << unwritable.error;
}

// WaitUntil blocks only until its deadline, and returns as soon as the answer is there.
TEST_F(HttpGetTest, WaitUntilEndsAtTheAnswerOrTheDeadline) {
    HttpGet get(m_Server.Url("/slow"));
    EXPECT_FALSE(get.WaitUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(20)));
    EXPECT_TRUE(get.WaitUntil(std::chrono::steady_clock::now() + std::chrono::seconds(20)));
    EXPECT_TRUE(get.IsDone());
    EXPECT_EQ(get.Response().body, "late");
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

}  // namespace
