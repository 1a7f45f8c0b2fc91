// The services' published limits at their edges: one character either side of each bound, the
// characters each name may hold, and lengths counted in characters rather than bytes.

#include "engine/services/delivery/PublishedRules.h"

#include <gtest/gtest.h>

namespace {

using namespace engine::services::rules;

// The second argument is an upper bound on colon-separated parts: five parts pass under 5 and a
// sixth fails, while "w:1:2" passes under 3 and "w:1:2:3" does not. An empty part is refused
// wherever it stands, first, middle or last.
TEST(PublishedRules, GameAnalyticsIdsAtTheirEdges) {
    struct Case {
        std::string id;
        int parts;
        bool ok;
    };
    const Case cases[] = {
        {"LevelStarted:LevelId:3", 5, true},
        {"RateUs:Yes:None", 5, true},
        {"a:b:c:d:e", 5, true},
        {"a:b:c:d:e:f", 5, false},
        {"w:1:2", 3, true},
        {"w:1:2:3", 3, false},
        {std::string(64, 'x'), 5, true},
        {std::string(65, 'x'), 5, false},
        {"Open Store (v1.2)!?-_", 5, true},
        {"OpenStoreURL::None", 5, false},
        {":a", 5, false},
        {"a:", 5, false},
        {"", 5, false},
        {"LogAppLaunchEvent:GameLaunchCount:1", 5, true},
        {"com/example", 5, false},
        {"caf\xc3\xa9", 5, false},
    };
    // Streaming the id into the expectation names the failing row, and EXPECT lets the remaining
    // rows run.
    for (const Case& c : cases)
        EXPECT_EQ(IsGameAnalyticsId(c.id, c.parts), c.ok) << c.id;
}

// The length runs from 2 to 40 characters. A hyphen or space is accepted inside a name but refused
// as its first character, whereas an underscore may lead.
TEST(PublishedRules, FacebookNamesAtTheirEdges) {
    struct Case {
        std::string name;
        bool ok;
    };
    const Case cases[] = {
        {"LevelStarted", true},
        {"ad_show", true},
        {"ab", true},
        {"a", false},
        {std::string(40, 'n'), true},
        {std::string(41, 'n'), false},
        {"-lead", false},
        {" lead", false},
        {"_lead", true},
        {"with space-and_dash", true},
        {"bad/name", false},
        {"caf\xc3\xa9", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsFacebookName(c.name), c.ok) << c.name;
}

TEST(PublishedRules, TextsAreCountedAndCutByCharacters) {
    const std::string e = "\xc3\xa9";  // one character, two bytes
    EXPECT_EQ(CharacterCount(std::string(100, 'x')), 100u);
    EXPECT_EQ(CharacterCount(e + e + "x"), 3u);
    // The input has 101 characters in 103 bytes. Keeping 100 characters takes 101 bytes; a cut at
    // byte 100 would split the first accented letter.
    EXPECT_EQ(FirstCharacters(std::string(99, 'x') + e + e, 100), std::string(99, 'x') + e);
    EXPECT_EQ(FirstCharacters("short", 100), "short");
    EXPECT_EQ(FirstCharacters(std::string(150, 'y'), 100), std::string(100, 'y'));
}

}  // namespace
