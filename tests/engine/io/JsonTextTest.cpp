// JSON from outside: parsed within the depth bound, and quoted in short however large or deep.

#include "engine/io/JsonText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using nlohmann::json;

TEST(JsonText, DeepTextIsRefusedBeforeItIsParsed) {
    std::string error;
    const int deep = 50000;
    const std::string text = "{\"a\": " + std::string(deep, '[') + std::string(deep, ']') + "}";
    EXPECT_FALSE(engine::ParseJsonBounded(text, error));
    EXPECT_EQ(error, "JSON nested deeper than 256 levels");
    const std::string allowed = std::string(256, '[') + std::string(256, ']');
    EXPECT_TRUE(engine::ParseJsonBounded(allowed, error)) << error;
    EXPECT_FALSE(engine::ParseJsonBounded("{\"a\": ", error));
    EXPECT_EQ(error.rfind("JSON syntax error", 0), 0u) << error;
    // The parser quotes the token it stopped at: an unclosed huge string is quoted in short.
    EXPECT_FALSE(engine::ParseJsonBounded("{\"a\": \"" + std::string(100000, 'x'), error));
    EXPECT_LT(error.size(), 400u);
}

// The excerpt is one short line: a deep value (built without the parser's bound) is walked no
// deeper than the excerpt is long, a huge one no further, and line breaks are escaped.
TEST(JsonText, ExcerptsAreShortOneLineAndNeverWalkTheWholeValue) {
    json deep = json::array();
    for (int i = 0; i < 100000; ++i)
        deep = json::array({std::move(deep)});
    const std::string deepExcerpt = engine::JsonExcerpt(deep, 200);
    EXPECT_EQ(deepExcerpt, std::string(200, '[') + "...");

    json many = json::array();
    for (int i = 0; i < 100000; ++i)
        many.push_back({{"key", i}});
    EXPECT_EQ(engine::JsonExcerpt(many, 30), "[{\"key\": 0}, {\"key\": 1}, {\"key...");

    EXPECT_EQ(engine::JsonExcerpt(json(std::string(100000, 'x')), 10), "\"xxxxxxxxx...");
    EXPECT_EQ(engine::JsonExcerpt(json("9\nerror: forged")), "\"9\\nerror: forged\"");
    EXPECT_EQ(engine::JsonExcerpt(json({{"a\nb", 1}})), "{\"a\\nb\": 1}");
    EXPECT_EQ(engine::JsonExcerpt(json::array({1, 2, json::object()})), "[1, 2, {}]");
    // Cut at a character, not inside one.
    std::string accents;
    for (int i = 0; i < 7; ++i)
        accents += "\xc3\xa9";
    EXPECT_EQ(engine::JsonExcerpt(json(accents), 4), "\"\xc3\xa9...");
}

}  // namespace
