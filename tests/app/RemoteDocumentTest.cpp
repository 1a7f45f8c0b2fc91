// The remote-config document as a run meets it: a deep or huge value is refused and quoted in
// short, a stored value cannot forge a log line at any later start, and a source of another
// scheme is refused before anything is read.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "engine/core/World.h"
#include "engine/services/RemoteConfigClient.h"
#include "tests/app/AppTestSupport.h"

namespace {

using testing::HasSubstr;

std::vector<std::string> Lines(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

/// A five-second headless run with `document` as its remote config; its log's lines.
std::vector<std::string> RunWith(const app_test::TempDir& dir, const std::string& document) {
    RunOptions o;
    o.headless = true;
    o.seconds = 5;
    o.dataDir = (dir / "data").string();
    o.logOut = (dir / "log.txt").string();
    if (!document.empty()) {
        std::ofstream(dir / "remote.json") << document;
        o.remoteConfig = (dir / "remote.json").string();
    }
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunGame(o), 0);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    return Lines(dir / "log.txt");
}

size_t Longest(const std::vector<std::string>& lines) {
    size_t longest = 0;
    for (const auto& l : lines)
        longest = std::max(longest, l.size());
    return longest;
}

TEST(RemoteDocument, DeepOrHugeValuesAreRefusedInOneShortLine) {
    struct Case {
        const char* what;
        std::string document;
        const char* says;
    };
    const int deep = 50000;
    std::string huge = "[";
    for (int i = 0; i < 40000; ++i)
        huge += "1, ";
    huge += "1]";
    const Case cases[] = {
        {"a known key 50,000 arrays deep",
         "{\"ConfigVersion\": " + std::string(deep, '[') + std::string(deep, ']') + "}",
         "failed: the values are not valid JSON (JSON nested deeper than 256 levels)"},
        {"a huge list where an integer belongs", "{\"MaxContinueAmount\": " + huge + "}",
         "failed: 'MaxContinueAmount' is not an integer: [1, 1, 1,"},
        {"a huge text where a bool belongs",
         "{\"IsRateUsEnabled\": \"" + std::string(100000, 'x') + "\"}",
         "failed: 'IsRateUsEnabled' is not a bool: \"xxx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app_test::TempDir dir;
        const auto lines = RunWith(dir, c.document);
        int said = 0;
        for (const auto& l : lines)
            said += l.find(c.says) != std::string::npos;
        EXPECT_EQ(said, 1);
        EXPECT_LT(Longest(lines), 400u);
    }
}

// The value is kept as sent (it is a text), but neither the run that stores it nor a later one
// that prints the stored values writes a line that starts as an entry of its own.
TEST(RemoteDocument, AStoredValueForgesNoLineAtAnyStart) {
    app_test::TempDir dir;
    const auto first = RunWith(dir, R"({"ConfigVersion": "9\nerror: PrefStore: FORGED"})");
    const auto second = RunWith(dir, "");
    for (const auto* lines : {&first, &second}) {
        for (const auto& l : *lines)
            EXPECT_NE(l.rfind("error: PrefStore: FORGED", 0), 0u);
    }
    // The second start lists the stored value, its second line indented under the entry.
    const auto at = std::find(second.begin(), second.end(), "  ConfigVersion = 9");
    ASSERT_NE(at, second.end());
    ASSERT_NE(at + 1, second.end());
    EXPECT_EQ(*(at + 1), "  error: PrefStore: FORGED");
}

TEST(RemoteDocument, ASourceOfAnotherSchemeIsRefusedAndNoClientIsMade) {
    app_test::TempDir dir;
    HostSettings s;
    s.contentDir = DW_CONTENT_DIR;
    s.dataDir = dir.Path();
    s.remoteConfig = "ftp://example.com/config.json";
    auto log = std::make_shared<engine::CaptureSink>();
    s.sinks.push_back(log);
    GameHost host(s);
    EXPECT_EQ(host.World().Services().Get<engine::services::RemoteConfigClient>(), nullptr);
    EXPECT_EQ(log->Count("RemoteConfig: the source 'ftp://example.com/config.json' cannot be "
                         "read: the scheme 'ftp' is not supported"),
              1);
}

}  // namespace
