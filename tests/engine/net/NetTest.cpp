#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/net/Base64.h"
#include "engine/net/HttpGet.h"
#include "tests/support/TestHttpServer.h"

namespace {

using engine::DecodeBase64;
using engine::EncodeBase64;

// The test vectors of RFC 4648, section 10, both ways.
TEST(Base64, RfcVectorsRoundTrip) {
    const std::pair<const char*, const char*> vectors[] = {{"", ""},
                                                           {"f", "Zg=="},
                                                           {"fo", "Zm8="},
                                                           {"foo", "Zm9v"},
                                                           {"foob", "Zm9vYg=="},
                                                           {"fooba", "Zm9vYmE="},
                                                           {"foobar", "Zm9vYmFy"}};
    for (auto [plain, encoded] : vectors) {
        EXPECT_EQ(EncodeBase64(plain), encoded);
        auto decoded = DecodeBase64(encoded);
        ASSERT_TRUE(decoded) << encoded;
        EXPECT_EQ(*decoded, plain);
    }
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    EXPECT_EQ(DecodeBase64(EncodeBase64(bytes)), bytes);
    EXPECT_EQ(DecodeBase64("Zm9v\r\nYmFy\n"), "foobar") << "line breaks are skipped";
}

TEST(Base64, RejectsInvalidInput) {
    const char* invalid[] = {
        "Zm9",       // not a multiple of 4
        "Zm9v!mFy",  // outside the alphabet
        "Zm 9v",     // blanks are not line breaks
        "Zg==Zm8=",  // data after the padding
        "Z===",      // padding too early
        "Zm=v",      // padding inside a group
        "Zh==",      // non-zero padding bits
        "Zm9=",      // non-zero padding bits
        "-_8=",      // the URL alphabet is another encoding
    };
    for (const char* text : invalid) {
        std::string why;
        EXPECT_FALSE(DecodeBase64(text, &why)) << text;
        EXPECT_FALSE(why.empty()) << text;
    }
}

// Polls as a frame loop does, with a bound so that a hung request fails the test.
void WaitDone(const engine::HttpGet& request) {
    for (int i = 0; i < 300 && !request.IsDone(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(request.IsDone()) << request.Url();
}

class HttpGetTest : public ::testing::Test {
protected:
    engine::HttpGet::Options Quick() {
        engine::HttpGet::Options o;
        o.connectSeconds = 2;
        o.stallSeconds = 1;
        o.totalSeconds = 10;
        return o;
    }
    test_support::TestHttpServer server;
};

TEST_F(HttpGetTest, AGoodBodyArrivesWithoutBlockingTheCaller) {
    const std::string body(200000, 'x');
    server.SetBody("big", body);
    auto request = engine::HttpGet::Start(server.Url("/text/big"), Quick());
    WaitDone(*request);
    EXPECT_TRUE(request->Succeeded()) << request->Error();
    EXPECT_EQ(request->Status(), 200);
    EXPECT_EQ(request->Body(), body);
}

// Every failure is reported with a reason and an empty body, never as a success.
TEST_F(HttpGetTest, FailuresSayWhy) {
    server.SetBody("large", std::string(5000, 'x'));
    auto cases = server.FailureCases();
    cases.push_back({server.Url("/text/large"), "body larger than 4096 bytes"});
    cases.push_back({"file:///etc/hostname", "rotocol"});
    for (const auto& c : cases) {
        engine::HttpGet::Options options = Quick();
        options.maxBodyBytes = 4096;
        auto request = engine::HttpGet::Start(c.url, options);
        WaitDone(*request);
        EXPECT_FALSE(request->Succeeded()) << c.url;
        EXPECT_NE(request->Error().find(c.reason), std::string::npos)
            << c.url << ": " << request->Error();
        EXPECT_TRUE(request->Body().empty()) << c.url;
    }
}

// Dropping a request that is still waiting cancels it at once instead of waiting it out.
TEST_F(HttpGetTest, DroppingARequestCancelsIt) {
    engine::HttpGet::Options options = Quick();
    options.stallSeconds = 30;
    auto request = engine::HttpGet::Start(server.Url("/stall"), options);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto before = std::chrono::steady_clock::now();
    request.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(3));
}

}  // namespace
