// The ads debug panel in the shipped game scene: its opener shows only while the remote switch
// allows it, its buttons are bound like every other button, and Close puts it away. (Taps come
// after the splash, which takes the screen's taps while it plays.)

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/Runner.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/Files.h"

namespace {

using test_support::ReadFile;

using ::testing::HasSubstr;
using ::testing::Not;

/// The log of a headless run of the game scene with `script`, its values from `remote`.
std::string RunScene(const app_test::TempDir& dir, const std::string& name,
                     const std::string& remote, const std::string& script) {
    std::ofstream(dir / (name + ".json")) << remote;
    std::ofstream(dir / (name + ".txt")) << script;
    RunOptions o;
    o.headless = true;
    o.dataDir = (dir / name).string();
    o.seconds = 6;
    o.remoteConfig = (dir / (name + ".json")).string();
    o.script = (dir / (name + ".txt")).string();
    o.logOut = (dir / (name + ".log")).string();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunGame(o), 0);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    return ReadFile(o.logOut);
}

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

constexpr const char* kShown = "Analytics.LogEvent: TestSuite ShowingAdsDebugButtons None 0";

TEST(AdsDebugPanel, OpensFromItsOpenerWhileTheRemoteSwitchIsOn) {
    app_test::TempDir dir;
    const std::string log = RunScene(dir, "on", R"({"IsTestSuiteEnabled": true})",
                                     "3 click AdsDebug/Opener\n"
                                     "3.5 click AdsDebug/Panel/TestShowBanner\n"
                                     "4 click AdsDebug/Panel/HideTestSuite\n"
                                     "4.5 click AdsDebug/Panel/TestShowBanner\n"
                                     "5 click AdsDebug/Opener\n");
    EXPECT_EQ(Count(log, kShown), 2);
    EXPECT_THAT(log, Not(HasSubstr("has no action")));
    EXPECT_THAT(log, Not(HasSubstr("line 1: click")));
    EXPECT_THAT(log, Not(HasSubstr("line 2: click")));
    // After Close the panel's buttons are gone until the opener brings them back.
    EXPECT_THAT(log, HasSubstr("Script: line 4: click 'AdsDebug/Panel/TestShowBanner': no active "
                               "object at that path"));
    EXPECT_THAT(log, Not(HasSubstr("line 5: click")));
}

TEST(AdsDebugPanel, TheOpenerStaysHiddenWhileTheSwitchIsOff) {
    app_test::TempDir dir;
    const std::string log =
        RunScene(dir, "off", R"({"IsTestSuiteEnabled": false})", "3 click AdsDebug/Opener\n");
    EXPECT_EQ(Count(log, kShown), 0);
    EXPECT_THAT(log, HasSubstr("Script: line 1: click 'AdsDebug/Opener': no active object at "
                               "that path"));
}

}  // namespace
