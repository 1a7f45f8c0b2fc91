/*
 * Exercises date stamps, the wall clock, URL opening and the device identifier through their
 * public functions. The clock and URL opener are reached through a World: a test registers its own
 * object as a service, or leaves the slot empty to get the default. Tests of the system opener
 * start a real child process, a small shell script written into a temporary folder, and judge it
 * by the files it leaves behind. The child runs alongside the test, so its output may be read only
 * after a marker file appears or the opener reports its handlers finished.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/World.h"
#include "engine/platform/DateTime.h"
#include "engine/platform/UrlOpener.h"
#include "engine/platform/WallClock.h"
#include "tests/support/TempDir.h"

namespace {

using engine::FormatTimeStamp;
using engine::MakeLocalDateTime;
using engine::ParseTimeStamp;

TEST(DateTimeTest, TimeStampsUseOneFixedPattern) {
    struct Case {
        engine::LocalDateTime time;
        const char* text;
    };
    using std::chrono::milliseconds;
    // Months out of range carry into the year: month 13 of 2023 is January 2024, and month 0 of
    // 2024 is December 2023. Fractions of a second are cut, not rounded, so 999 ms past midnight
    // still prints 00:00:00, and one millisecond before 1 March 2024 prints 23:59:59 on the leap
    // day.
    const std::vector<Case> cases = {
        {MakeLocalDateTime(2024, 3, 5, 17, 9, 44), "2024-03-05 17:09:44"},
        {MakeLocalDateTime(1970, 1, 1), "1970-01-01 00:00:00"},
        {MakeLocalDateTime(1, 1, 1), "0001-01-01 00:00:00"},
        {MakeLocalDateTime(9999, 12, 31, 23, 59, 59), "9999-12-31 23:59:59"},
        {MakeLocalDateTime(2024, 2, 29, 0, 0, 0, 999), "2024-02-29 00:00:00"},
        {MakeLocalDateTime(2023, 13, 1), "2024-01-01 00:00:00"},
        {MakeLocalDateTime(2024, 0, 1), "2023-12-01 00:00:00"},
        {MakeLocalDateTime(2024, 3, 1) - milliseconds(1), "2024-02-29 23:59:59"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatTimeStamp(c.time), c.text);
    EXPECT_EQ(engine::MinLocalDateTime(), MakeLocalDateTime(1, 1, 1));
}

TEST(DateTimeTest, ParsingAcceptsExactlyWhatFormattingWrites) {
    for (const char* text : {"2024-03-05 17:09:44", "1970-01-01 00:00:00", "0001-01-01 00:00:00",
                             "9999-12-31 23:59:59", "2024-02-29 12:00:00"}) {
        auto parsed = ParseTimeStamp(text);
        // Stops the test here on a failed parse, because the next line dereferences the result.
        ASSERT_TRUE(parsed) << text;
        EXPECT_EQ(FormatTimeStamp(*parsed), text);
    }
    // Besides wrong shapes, these cover dates the calendar lacks (29 February 2023, 31 April),
    // hour 24 and second 60. The last two put a sign where a digit belongs while keeping the full
    // 19 characters, so neither a length check nor a number reader that takes signs would reject
    // them.
    for (const char* text : {"", "UnSet", "2024-03-05", "2024-03-05 17:09", "2024-03-05T17:09:44",
                             "2024-03-05 17:09:44 ", " 2024-03-05 17:09:44", "2024-3-05 17:09:44",
                             "2023-02-29 00:00:00", "2024-04-31 00:00:00", "2024-13-01 00:00:00",
                             "2024-00-10 00:00:00", "2024-01-00 00:00:00", "2024-01-01 24:00:00",
                             "2024-01-01 23:60:00", "2024-01-01 23:59:60", "0000-01-01 00:00:00",
                             "2024-01-01 -1:00:00", "+024-01-01 00:00:00"})
        EXPECT_FALSE(ParseTimeStamp(text)) << '"' << text << '"';
}

TEST(WallClockTest, TheWorldsClockIsTheRegisteredOneElseTheSystems) {
    engine::World world;
    engine::ManualWallClock manual(MakeLocalDateTime(2030, 6, 1, 12));
    // The service is registered by address, so advancing the local object below is seen through
    // the world.
    world.Services().Set<engine::WallClock>(&manual);
    EXPECT_EQ(engine::WallClockOf(world).Now(), MakeLocalDateTime(2030, 6, 1, 12));
    // Noon on 1 June plus 36 hours is midnight on 3 June, so the date has to roll over as well as
    // the hour.
    manual.Advance(std::chrono::hours(36));
    EXPECT_EQ(FormatTimeStamp(engine::WallClockOf(world).Now()), "2030-06-03 00:00:00");

    // Registering null empties the slot, and the lookup falls back to the system clock.
    world.Services().Set<engine::WallClock>(nullptr);
    // The system clock agrees with the C library's local time to the second or so.
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    // The C library counts years from 1900 and months from 0, hence the two offsets.
    const auto expected = MakeLocalDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                            local.tm_hour, local.tm_min, local.tm_sec);
    const auto now = engine::WallClockOf(world).Now();
    EXPECT_LE(std::chrono::abs(now - expected), std::chrono::seconds(5));
}

using TempFolder = test_support::TempDir;

// A URL full of shell syntax must arrive as one untouched argument.
TEST(UrlOpenerTest, TheSystemOpenerPassesTheUrlAsOnePlainArgument) {
    TempFolder folder;
    const auto out = folder.Path() / "args.txt";
    // The script touches this file last, so once it exists args.txt is complete. Polling args.txt
    // itself could catch it half written.
    const auto done = folder.Path() / "done";
    const auto program = folder.Path() / "fake-open";
    {
        std::ofstream script(program);
        // Writes the argument count and then the first argument, each on its own line. A URL split
        // at its spaces would show a count above 1.
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << out.string() << "'\n"
               << "touch '" << done.string() << "'\n";
    }
    ::chmod(program.c_str(), 0755);

    // If a shell ever interpreted this text, the part after the semicolon would create the "pwned"
    // file that the last check looks for.
    const std::string url = "https://example.invalid/a b;touch " +
                            (folder.Path() / "pwned").string() + " $(id) `id` 'q' \"d\" |&>";
    engine::SystemUrlOpener opener(program.string());
    ASSERT_TRUE(opener.Open(url));
    // Waits for the child's work, not for a speed: the deadline only guards against a hang.
    for (int i = 0; i < 1000 && !std::filesystem::exists(done); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Open returns without waiting for the script, so the loop above polls for up to about ten
    // seconds.
    ASSERT_TRUE(std::filesystem::exists(done));
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "1\n" + url + "\n");
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "pwned"));
}

TEST(UrlOpenerTest, AMissingHandlerIsReportedNotThrown) {
    engine::SystemUrlOpener opener("/nonexistent/dw-no-such-opener");
    EXPECT_FALSE(opener.Open("https://example.invalid/"));
}

// Only what the game opens reaches the handler: web and store links, and its own data folder.
TEST(UrlOpenerTest, OnlyWebStoreAndDataFolderUrlsAreHandedOn) {
    const std::filesystem::path data = "/home/player/.local/share/discwalk";
    // The second member is the expected refusal, null meaning allowed. "discwalk-other" shares the
    // folder's leading text but is a sibling, so a plain prefix comparison is not enough. The ".."
    // case climbs to /home/player/.local/.ssh/id_rsa, while the "%2e%2e" spelling is refused for
    // being escaped at all.
    const std::pair<const char*, const char*> cases[] = {
        {"https://example.invalid/a?b=c", nullptr},
        {"HTTP://example.invalid/", nullptr},
        {"market://details?id=com.example.game", nullptr},
        {"file:///home/player/.local/share/discwalk", nullptr},
        {"file:///home/player/.local/share/discwalk/VideoAd.mp4", nullptr},
        {"file://localhost/home/player/.local/share/discwalk/", nullptr},
        {"--help", "no scheme"},
        {"-e", "no scheme"},
        {"javascript:alert(1)", "the scheme 'javascript' is not opened"},
        {"smb://host/share", "the scheme 'smb' is not opened"},
        {"/etc/passwd", "no scheme"},
        {"file:///etc/passwd", "a file outside the data folder"},
        {"file:///home/player/.local/share/discwalk-other/x", "a file outside the data folder"},
        {"file:///home/player/.local/share/discwalk/../../.ssh/id_rsa",
         "a file outside the data folder"},
        {"file:///home/player/.local/share/discwalk/%2e%2e/x", "an escaped file URL"},
        {"file://evil.example/share", "a file URL of another host"},
        {"https://example.invalid/\nforged", "a control character"},
    };
    for (const auto& [url, refusal] : cases) {
        SCOPED_TRACE(url);
        const auto why = engine::UrlRefusal(url, data);
        EXPECT_EQ(why.value_or("allowed"), refusal ? refusal : "allowed");
    }
    // With an empty data folder, no file counts as inside it.
    EXPECT_EQ(engine::UrlRefusal("file:///tmp", {}).value_or("allowed"),
              "a file outside the data folder");

    // A refused URL never starts the handler.
    TempFolder folder;
    const auto ran = folder.Path() / "ran";
    const auto program = folder.Path() / "fake-open";
    {
        std::ofstream script(program);
        // Appends, so a start caused by a refused URL would leave its own line instead of being
        // overwritten by the allowed one.
        script << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << ran.string() << "'\n";
    }
    ::chmod(program.c_str(), 0755);
    // The second argument makes the temporary folder the data folder, which is what lets the file
    // URL below through.
    engine::SystemUrlOpener opener(program.string(), folder.Path());
    EXPECT_FALSE(opener.Open("-e"));
    EXPECT_FALSE(opener.Open("file:///etc/passwd"));
    const std::string allowed = "file://" + (folder.Path() / "VideoAd.mp4").string();
    ASSERT_TRUE(opener.Open(allowed));
    // Every handler the opener started has exited: what the file holds is all they wrote.
    ASSERT_TRUE(opener.WaitForHandlers(std::chrono::seconds(20)));
    std::ifstream in(ran);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), allowed + "\n") << "only the allowed URL reached the handler";
}

// A desktop has no handler for store links: it is given the store's web page instead.
TEST(UrlOpenerTest, ADesktopOpensTheStoresWebPageForAStoreLink) {
    // Only a details link with a query is rewritten, and its query is carried over whole, "&hl=en"
    // included. Other links come back unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"market://details?id=com.discwalk.game",
         "https://play.google.com/store/apps/details?id=com.discwalk.game"},
        {"Market://details?id=a.b&hl=en",
         "https://play.google.com/store/apps/details?id=a.b&hl=en"},
        {"market://search?q=disc", "market://search?q=disc"},
        {"https://example.invalid/", "https://example.invalid/"},
        {"market://details", "market://details"},
    };
    for (const auto& [url, desktop] : cases)
        EXPECT_EQ(engine::DesktopUrlFor(url), desktop) << url;
}

TEST(UrlOpenerTest, HeadlessWorldsRecordUnlessAnOpenerIsRegistered) {
    engine::World world;
    world.App().SetHeadless(true);
    // The recorder is shared beyond this world, so entries from earlier use must go before its
    // contents are compared.
    engine::HeadlessUrlRecorder().Clear();
    EXPECT_TRUE(engine::UrlOpenerOf(world).Open("https://example.invalid/"));
    EXPECT_EQ(engine::HeadlessUrlRecorder().Opened(),
              std::vector<std::string>{"https://example.invalid/"});

    engine::RecordingUrlOpener mine;
    world.Services().Set<engine::UrlOpener>(&mine);
    engine::UrlOpenerOf(world).Open("file:///data");
    EXPECT_EQ(mine.Opened(), std::vector<std::string>{"file:///data"});
    // Still one entry: the registered opener replaced the recorder even in a headless world,
    // rather than being called alongside it.
    EXPECT_EQ(engine::HeadlessUrlRecorder().Opened().size(), 1u);
}

}  // namespace

#include "engine/platform/DeviceInfo.h"

namespace {

// The identifier is made once per data folder and read back by later runs.
TEST(DeviceInfoTest, UniqueIdentifierIsKeptInTheDataFolder) {
    test_support::TempDir first, second;
    std::string id;
    {
        engine::World world;
        world.App().SetPersistentDataPath(first.Path());
        id = engine::DeviceInfoOf(world).UniqueIdentifier;
        EXPECT_EQ(id.size(), 32u);
        EXPECT_FALSE(engine::DeviceInfoOf(world).OperatingSystem.empty());
        EXPECT_GT(engine::DeviceInfoOf(world).SystemMemoryMB, 0);
    }
    // The world above is already gone, so the identifier must have reached the file by itself.
    std::ifstream stored(first.Path() / "device-id");
    std::string line;
    std::getline(stored, line);
    EXPECT_EQ(line, id);

    // A second folder on the same machine gets another identifier, so it cannot be derived from
    // the hardware alone.
    engine::World other;
    other.App().SetPersistentDataPath(second.Path());
    EXPECT_NE(engine::DeviceInfoOf(other).UniqueIdentifier, id);
}

}  // namespace
