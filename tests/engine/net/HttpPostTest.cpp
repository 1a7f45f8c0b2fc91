// HTTP POST against a local server, and the two codecs a signed, compressed body is made with:
// gzip (read back with zlib of the test's own) and HMAC-SHA256 (RFC 4231's test vectors).

#include "engine/net/HttpPost.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/net/Base64.h"
#include "engine/net/Gzip.h"
#include "engine/net/HmacSha256.h"
#include "tests/support/TestHttpServer.h"

namespace {

using engine::HttpGetOptions;
using engine::HttpPost;
using engine::HttpPostRequest;

// The routes are registered in the constructor and cover an echo, a refusal, a redirect, a late
// answer and a body that breaks off.
class HttpPostTest : public ::testing::Test {
protected:
    HttpPostTest() {
        auto& s = m_Server.Routes();
        // Echoes what it was sent, so the test sees the body and headers as they arrived.
        s.Post("/echo", [](const httplib::Request& req, httplib::Response& r) {
            r.set_content(req.get_header_value("Content-Type") + "|" +
                              req.get_header_value("X-Extra") + "|" + req.body,
                          "text/plain");
        });
        // The refusal carries a JSON body, but the matching case expects an empty one: the text of
        // an error answer is not passed on in the response body.
        s.Post("/refuse", [](const httplib::Request&, httplib::Response& r) {
            r.status = 401;
            r.set_content("{\"error\": \"bad key\"}", "application/json");
        });
        // A 307 tells a client to repeat the same method and body elsewhere. The case expects the
        // 307 itself as the error, so the redirect must not be followed; following it would give
        // the echo's 200.
        s.Post("/moved",
               [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/echo", 307); });
        // The 1500 ms delay outlasts both the 400 ms timeout of the outcome cases and the 1400 ms
        // limit of the cancel test.
        s.Post("/slow", [](const httplib::Request&, httplib::Response& r) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            r.set_content("late", "text/plain");
        });
        // Announces 1000 bytes, sends 7, then returns false on the next call to end the transfer.
        // The announced length is what lets the client notice the loss.
        s.Post("/cut", [](const httplib::Request&, httplib::Response& r) {
            r.set_content_provider(1000, "text/plain",
                                   [](size_t offset, size_t, httplib::DataSink& sink) {
                                       if (offset > 0) return false;
                                       return sink.write("partial", 7);
                                   });
        });
    }
    test_support::TestHttpServer m_Server;
};

TEST_F(HttpPostTest, OutcomesOfAPost) {
    struct Case {
        std::string url;
        bool ok;
        long status;
        std::string body;
        std::string error;
    };
    HttpGetOptions small;
    small.totalTimeoutMs = 400;
    // Status is 0 when no answer arrived at all. The cut row keeps its 200, since the header came
    // before the body broke off, so status alone does not mean success.
    const Case cases[] = {
        {m_Server.Url("/echo"), true, 200, "application/json|yes|{\"a\":1}", ""},
        {m_Server.Url("/refuse"), false, 401, "", "HTTP 401"},
        {m_Server.Url("/moved"), false, 307, "", "HTTP 307"},
        {m_Server.Url("/slow"), false, 0, "", "Timeout was reached"},
        {m_Server.Url("/cut"), false, 200, "", "Transferred a partial file"},
        {test_support::TestHttpServer::RefusedUrl(), false, 0, "", "Couldn't connect to server"},
        {"file:///etc/passwd", false, 0, "", "not an http(s) URL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const HttpPostRequest request{c.url, "application/json", "{\"a\":1}", {"X-Extra: yes"}};
        const engine::HttpResponse r = HttpPost(request, small);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.body, c.body);
        EXPECT_EQ(r.error, c.error);
    }
}

// The post blocks its caller, so the flag has to be set from a second thread, here after about 100
// ms.
TEST_F(HttpPostTest, SettingTheCancelFlagEndsARequestAtOnce) {
    std::atomic<bool> cancel{false};
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cancel = true;
    });
    const auto start = std::chrono::steady_clock::now();
    const engine::HttpResponse r =
        HttpPost({m_Server.Url("/slow"), "text/plain", "x", {}}, {}, &cancel);
    // Joined before the expectations, since destroying a thread that is still joinable ends the
    // program.
    later.join();
    EXPECT_EQ(r.error, "cancelled");
    // The server needs 1500 ms to answer, so finishing under 1400 ms shows the call did not wait
    // for it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1400));
}

// Inflates in a single call, so the whole result has to fit the output buffer: 1 << 20 is
// 1,048,576 bytes, well above the 300,000 of the largest text tested.
std::string Gunzip(const std::string& in) {
    z_stream z{};
    // 15 is the largest window, and adding 16 makes zlib accept the gzip wrapper only, so a plain
    // zlib stream would fail here.
    EXPECT_EQ(inflateInit2(&z, 15 + 16), Z_OK);
    std::string out(1 << 20, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    // Trims the buffer to the bytes actually produced; otherwise the comparison would include the
    // trailing zeros.
    out.resize(z.total_out);
    inflateEnd(&z);
    return out;
}

TEST(Gzip, ABodyReadsBackWholeInTheGzipFormat) {
    std::string error;
    for (const std::string& text :
         {std::string(), std::string("[{\"category\":\"user\"}]"), std::string(300000, 'q')}) {
        const auto packed = engine::GzipCompress(text, error);
        ASSERT_TRUE(packed) << error;
        // A gzip header takes at least 10 bytes and the trailer 8, so even the empty text packs to
        // 18 or more.
        ASSERT_GE(packed->size(), 18u);
        EXPECT_EQ(static_cast<unsigned char>((*packed)[0]), 0x1f) << "the gzip magic";
        EXPECT_EQ(static_cast<unsigned char>((*packed)[1]), 0x8b);
        EXPECT_EQ(Gunzip(*packed), text);
    }
}

// The two keys take different paths through HMAC: the 4-byte one is padded with zeros to the
// 64-byte block, the 131-byte one is hashed first.
TEST(HmacSha256, MatchesTheStandardTestVectors) {
    struct Case {
        std::string key, message, base64;
    };
    const Case cases[] = {
        // RFC 4231, test cases 2 and 6 (a key longer than the block).
        {"Jefe", "what do ya want for nothing?", "W9zBRr9gdU5qBCQmCJV1x1oAPwidJzmDnexYuWTsOEM="},
        {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "YOQxWR7gtn8Niiaqy/W3f44LxiE3KMUUBUYEDw7jf1Q="},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto digest = engine::HmacSha256(c.key, c.message, error);
        ASSERT_TRUE(digest) << error;
        // The digest is raw bytes, so it is encoded for comparison: 32 bytes become 44 characters
        // with one padding sign.
        EXPECT_EQ(engine::EncodeBase64(*digest), c.base64);
    }
}

}  // namespace
