// Command-line options: what is accepted, and that every unusable option is exit code 2.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/Options.h"

namespace {

// Runs the option parser in-process on small argument lists and checks what it returns and what it
// stores. Each table row pairs the arguments with the expected result, and a helper turns them
// into an argv and hands back the parser's code. One test walks the table and looks only at that
// code; the other looks at the values left in the options.
struct OptionCase {
    std::vector<std::string> args;
    std::optional<int> code;  // nothing: the options are accepted
};

// The arguments are copied because argv needs writable char pointers, and a program name goes in
// front to fill argv[0].
std::optional<int> Parse(const std::vector<std::string>& args, RunOptions& o) {
    std::vector<std::string> all = {"discwalk"};
    all.insert(all.end(), args.begin(), args.end());
    // These pointers lead into the strings of `all`, so `all` must be complete before the loop and
    // must outlive the parse.
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    // Whatever the parser prints is captured and dropped, which keeps the test output readable.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    auto code = ParseOptions(static_cast<int>(argv.size()), argv.data(), o);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    return code;
}

TEST(Options, UnusableValuesAreExitCodeTwo) {
    const OptionCase cases[] = {
        {{"--seconds", "20"}, std::nullopt},
        {{"--seconds", "0.5"}, std::nullopt},
        {{"--seconds", "nan"}, 2},
        {{"--seconds", "inf"}, 2},
        {{"--seconds", "1e10"}, 2},
        {{"--seconds", "10000000000"}, 2},
        {{"--seconds", "-1"}, 2},
        {{"--screenshot", "1.5:shot.png"}, std::nullopt},
        {{"--screenshot", "nan:shot.png"}, 2},
        {{"--screenshot", "inf:shot.png"}, 2},
        {{"--screenshot", "0x10:shot.png"}, 2},
        {{"--screenshot", "2:"}, 2},
        {{"--scene", "Game"}, std::nullopt},
        {{"--scene", "../scenes/Game"}, 2},
        {{"--scene", "scenes/Game"}, 2},
        {{"--scene", ".."}, 2},
        {{"--fps", "0"}, 2},
        {{"--data-dir", ""}, 2},
        {{"--data-dir", "somewhere"}, std::nullopt},
        {{"--remote-config", "ftp://example.com/config.json"}, 2},
        {{"--remote-config", "file:///tmp/config.json"}, 2},
        {{"--remote-config", "HTTPS://example.com/config.json"}, std::nullopt},
        {{"--remote-config", "config.json"}, std::nullopt},
        {{"--remote-config", "folder/a://b.json"}, std::nullopt},
        {{"--frames", "many"}, 2},
        {{"--replay", "r.replay", "--headless", "--screenshot", "2:a.png", "--frames", "9"},
         std::nullopt},
        // What changes play comes from the replay.
        {{"--replay", "r.replay", "--script", "s.txt"}, 2},
        {{"--replay", "r.replay", "--autoplay"}, 2},
        {{"--replay", "r.replay", "--seed", "3"}, 2},
        {{"--replay", "r.replay", "--scene", "Game"}, 2},
        {{"--replay", "r.replay", "--window-size", "720"}, 2},
        {{"--replay", "r.replay", "--record", "b.replay"}, 2},
        {{"--no-such-option"}, 2},
        {{"--help"}, 0},
    };
    for (const OptionCase& c : cases) {
        // Fresh options for each row, so nothing one row sets reaches the next.
        RunOptions o;
        // An empty optional differs from one holding 0: accepted options give the first, --help
        // the second.
        EXPECT_EQ(Parse(c.args, o), c.code) << testing::PrintToString(c.args);
    }
}

// 2.25 and 0.5 have exact binary forms, so plain equality holds without a tolerance.
TEST(Options, TimesAreReadExactly) {
    RunOptions o;
    ASSERT_EQ(
        Parse({"--seconds", "2.25", "--screenshot", "0.5:a.png", "--screenshot", "3:b.png"}, o),
        std::nullopt);
    ASSERT_TRUE(o.seconds);
    EXPECT_EQ(*o.seconds, 2.25);
    // Stops the test here on a wrong count, before the indexing below could run past the end.
    ASSERT_EQ(o.screenshots.size(), 2u);
    EXPECT_EQ(o.screenshots[0].seconds, 0.5);
    EXPECT_EQ(o.screenshots[1].file, "b.png");
}

}  // namespace
