#include <gtest/gtest.h>

#include <string>

#include "engine/net/Base64.h"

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

}  // namespace
