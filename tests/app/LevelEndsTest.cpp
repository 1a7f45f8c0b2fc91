// The play record: the fourteen-level autoplay run from a new player ends every level in the
// frame it ended in when the record was made (tools/record_level_ends re-makes it). Engine work
// that moves an end has changed play.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/LevelEnds.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/Files.h"

namespace {

using test_support::ReadFile;

TEST(LevelEndsTest, TheFourteenLevelAutoplayRunEndsAsRecorded) {
    auto recorded = ParseLevelEnds(ReadFile(DW_LEVEL_ENDS_FILE));
    ASSERT_TRUE(recorded.has_value()) << DW_LEVEL_ENDS_FILE << " is not a list of level ends";
    ASSERT_EQ(recorded->size(), 14u);

    app_test::TempDir data;
    auto played = PlayLevelEnds(DW_CONTENT_DIR, data.Path(), 14);
    EXPECT_EQ(FormatLevelEnds(played), FormatLevelEnds(*recorded))
        << "re-make the record with tools/record_level_ends only when play is meant to change";
}

TEST(LevelEndsTest, TheRecordReadsBackAndRejectsWhatIsNotAnEnd) {
    std::vector<LevelEnd> ends{{1, true, 310}, {2, false, 1200}};
    EXPECT_EQ(ParseLevelEnds("# comment\n" + FormatLevelEnds(ends)), ends);
    for (const char* bad : {"1 won\n", "1 draw 30\n", "1 won 30 extra\n", "x won 30\n"})
        EXPECT_FALSE(ParseLevelEnds(bad).has_value()) << bad;
}

}  // namespace
