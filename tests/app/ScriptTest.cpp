// The script format: what parses, what stops a run and with which line number.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Script.h"

namespace {

using engine::Key;

TEST(Script, ParsesEveryActionWithTimesCommentsAndBlankLines) {
    // The text also mixes in runs of spaces, a comment after an action, a carriage return and a
    // last line without a newline.
    ParsedScript s = ParseScript(
        "# a bug report\n"
        "\n"
        "0 tap\n"
        "0.5   down   # finger on\n"
        "0.75 up\n"
        "1 key R\n"
        "1.25 key LeftShift+R\n"
        "2 click Canvas/Screen Welcome/Play Button \r\n"
        "3 pause\n"
        "4 resume\n"
        "10 quit");
    // A failed parse leaves the list empty, so this must stop the test before the indexing below.
    ASSERT_FALSE(s.error) << s.error->ToString();
    ASSERT_EQ(s.actions.size(), 9u);

    std::vector<std::string> names;
    for (const ScriptAction& a : s.actions)
        names.push_back(std::string(ScriptActionName(a.kind)) + "@" + std::to_string(a.line));
    EXPECT_THAT(names, testing::ElementsAre("tap@3", "down@4", "up@5", "key@6", "key@7", "click@8",
                                            "pause@9", "resume@10", "quit@11"));
    EXPECT_DOUBLE_EQ(s.actions[1].seconds, 0.5);
    EXPECT_THAT(s.actions[3].keys, testing::ElementsAre(Key::R));
    // Modifiers first, the tapped key last.
    EXPECT_THAT(s.actions[4].keys, testing::ElementsAre(Key::LeftShift, Key::R));
    // Spaces inside the path belong to it; the trailing space and the carriage return do not.
    EXPECT_EQ(s.actions[5].path, "Canvas/Screen Welcome/Play Button");
    EXPECT_DOUBLE_EQ(s.actions[8].seconds, 10);
}

// This holds for key names only: action names are case sensitive, as 'Tap' among the bad lines
// shows.
TEST(Script, KeyNamesIgnoreCase) {
    ParsedScript s = ParseScript("0 key leftshift+r\n1 key e\n");
    ASSERT_FALSE(s.error);
    EXPECT_THAT(s.actions[0].keys, testing::ElementsAre(Key::LeftShift, Key::R));
    EXPECT_THAT(s.actions[1].keys, testing::ElementsAre(Key::E));
}

TEST(Script, RunsInTimeOrderWithTiesInFileOrder) {
    ParsedScript s = ParseScript("2 quit\n1 down\n1 up\n0.5 tap\n");
    ASSERT_FALSE(s.error);
    std::vector<int> lines;
    for (const ScriptAction& a : s.actions)
        lines.push_back(a.line);
    EXPECT_THAT(lines, testing::ElementsAre(4, 2, 3, 1));
}

TEST(Script, AnEmptyScriptHasNoActions) {
    for (const char* text : {"", "\n\n", "# nothing\n   \n"}) {
        ParsedScript s = ParseScript(text);
        EXPECT_FALSE(s.error) << text;
        EXPECT_TRUE(s.actions.empty()) << text;
    }
}

struct BadLine {
    const char* text;
    int line;
    // A fragment that the reported message must contain, not the whole text.
    const char* message;
};

TEST(Script, TheFirstBadLineIsReportedWithItsNumberAndNothingIsKept) {
    // '1e3', 'inf' and 'nan' are forms that a general parser such as strtod accepts, and they are
    // refused here. A trailing '+' leaves an empty key name after it. A comment does not count as
    // an argument, so 'click   # no path' has no path. 10000000000 is ten times the limit.
    const BadLine cases[] = {
        {"jump", 1, "expected a time in seconds (a plain decimal number), got 'jump'"},
        {"0 tap\n-1 tap", 2, "got '-1'"},
        {"1e3 tap", 1, "got '1e3'"},
        {"inf tap", 1, "got 'inf'"},
        {"1.2.3 tap", 1, "got '1.2.3'"},
        {". tap", 1, "got '.'"},
        {"0 tap\n\n# fine\n2", 4, "missing action after the time"},
        {"1 hop", 1, "unknown action 'hop'"},
        {"1 Tap", 1, "unknown action 'Tap'"},
        {"1 tap twice", 1, "'tap' takes no argument, got 'twice'"},
        {"1 quit now", 1, "'quit' takes no argument"},
        {"1 key", 1, "'key' needs a key name"},
        {"1 key Shift", 1, "unknown key 'Shift'"},
        {"1 key LeftShift+", 1, "unknown key ''"},
        {"1 key R+R", 1, "key 'R' named twice"},
        {"1 key R E", 1, "'key' takes one key or one combination"},
        {"0 tap\n1 click   # no path", 2, "'click' needs an object path"},
        {"1 tap\n2 bad\n3 worse", 2, "unknown action 'bad'"},
        {"10000000000 tap", 1, "time '10000000000' is beyond the longest run (1000000000 s)"},
        {"nan tap", 1, "got 'nan'"},
    };
    for (const BadLine& c : cases) {
        ParsedScript s = ParseScript(c.text);
        // Stops the test if parsing succeeded, because the checks below dereference the error.
        ASSERT_TRUE(s.error) << c.text;
        EXPECT_EQ(s.error->line, c.line) << c.text;
        EXPECT_THAT(s.error->message, testing::HasSubstr(c.message)) << c.text;
        EXPECT_THAT(s.error->ToString(),
                    testing::StartsWith("line " + std::to_string(c.line) + ": "));
        EXPECT_TRUE(s.actions.empty()) << c.text;
    }
}

// A folder opens as an empty stream: it is refused, not played as an empty script.
TEST(Script, AFolderIsNotAScript) {
    ParsedScript s = LoadScript(std::filesystem::temp_directory_path());
    ASSERT_TRUE(s.error);
    // Script lines count from 1, so 0 marks an error that concerns the file as a whole.
    EXPECT_EQ(s.error->line, 0);
    EXPECT_THAT(s.error->message, testing::HasSubstr("(not a regular file)"));
}

TEST(Script, AMissingFileIsAnError) {
    ParsedScript s = LoadScript("/nonexistent/dir/script.txt");
    ASSERT_TRUE(s.error);
    EXPECT_EQ(s.error->line, 0);
    EXPECT_THAT(s.error->message, testing::HasSubstr("/nonexistent/dir/script.txt"));
}

}  // namespace
