// The headless runner end to end on the shipped game: what stops a run, what a run leaves in
// the store, and that a seed and a script replay the same run.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "app/GameHost.h"
#include "app/Runner.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "tests/app/AppTestSupport.h"

namespace {

using ::testing::HasSubstr;

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

RunOptions Headless(const app_test::TempDir& dir, const std::string& data = "data") {
    RunOptions o;
    o.headless = true;
    o.dataDir = (dir / data).string();
    return o;
}

TEST(Runner, AScriptLineThatDoesNotParseStopsTheRunBeforeItStarts) {
    app_test::TempDir dir;
    WriteFile(dir / "bug.txt", "# report\n0.5 tap\n1 jump\n2 quit\n");
    RunOptions o = Headless(dir);
    o.script = (dir / "bug.txt").string();
    o.frames = 10;

    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    int code = RunGame(o);
    std::string err = testing::internal::GetCapturedStderr();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 2);
    EXPECT_THAT(err, HasSubstr("line 3: unknown action 'jump'"));
    // Nothing ran: no summary, no store.
    EXPECT_THAT(out, Not(HasSubstr("summary:")));
    EXPECT_FALSE(std::filesystem::exists(dir / "data" / "prefs.sqlite"));
}

// With no home to put it in, the data folder is not guessed (a shared temporary folder would
// be readable and writable by anyone): the run refuses with one line.
TEST(Runner, WithoutHomeOrXdgDataHomeTheRunRefusesInsteadOfUsingTmp) {
    app_test::TempDir dir;
    std::optional<std::string> saved[2];
    const char* names[2] = {"HOME", "XDG_DATA_HOME"};
    for (int i = 0; i < 2; ++i) {
        if (const char* value = std::getenv(names[i])) saved[i] = value;
        ::unsetenv(names[i]);
    }
    RunOptions o = Headless(dir);
    o.dataDir.clear();
    o.frames = 1;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const int code = RunGame(o);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    const bool tmpDefault = DefaultDataDir().empty();
    for (int i = 0; i < 2; ++i)
        if (saved[i]) ::setenv(names[i], saved[i]->c_str(), 1);

    EXPECT_EQ(code, 2);
    EXPECT_EQ(err,
              "discwalk: no data folder: neither XDG_DATA_HOME nor HOME is set; give one with "
              "--data-dir\n");
    EXPECT_THAT(out, Not(HasSubstr("summary:")));
    EXPECT_TRUE(tmpDefault);
}

TEST(Runner, AutoplayWinsEveryShippedLevelInARowFromANewDataFolder) {
    app_test::TempDir dir;
    RunOptions o = Headless(dir);
    o.autoplay = true;
    o.levels = 14;
    RunSummary summary;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ASSERT_EQ(RunGame(o, &summary), 0);
    std::string out = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();

    EXPECT_EQ(summary.levelsWon, 14);
    EXPECT_EQ(summary.levelsLost, 0);
    EXPECT_THAT(out, HasSubstr("summary: levels won 14, lost 0, frames " +
                               std::to_string(summary.frames) + ", simulated "));
    engine::Log log;
    engine::PrefStore store(dir / "data", log);
    EXPECT_EQ(store.GetInt("HighScoreLevel"), 15);
    EXPECT_EQ(store.GetInt("CurrentLevel", -1), -1) << "the current level is not stored";
}

TEST(Runner, TheSameSeedAndScriptGiveTheSameLog) {
    app_test::TempDir dir;
    // Start, miss at once (the swinging disc is still moving out), let the replay swing, step
    // the stored level, reload, pause and resume, and start the bot's level over.
    WriteFile(dir / "run.txt",
              "3.3 tap\n"
              "6.4 tap\n"
              "9 key X\n"
              "10 key E\n"
              "12 key LeftShift+R\n"
              "13 pause\n"
              "14 resume\n"
              "16 down\n"
              "16.1 up\n");
    std::string logs[2];
    for (int run = 0; run < 2; ++run) {
        RunOptions o = Headless(dir, "data" + std::to_string(run));
        o.script = (dir / "run.txt").string();
        o.seed = 7;
        o.seconds = 30;
        o.logOut = (dir / ("log" + std::to_string(run) + ".txt")).string();
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        ASSERT_EQ(RunGame(o), 0);
        testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        logs[run] = ReadFile(o.logOut);
    }
    EXPECT_THAT(logs[0], HasSubstr("info: GameManager_LevelFailedNoContinue() 1"));
    EXPECT_THAT(logs[0], HasSubstr("info: GameManager_LevelLoaded() 2"));
    EXPECT_EQ(logs[0], logs[1]);
}

TEST(Runner, TheDemoStillRuns) {
    app_test::TempDir dir;
    RunOptions o = Headless(dir);
    o.demo = true;
    RunSummary summary;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunGame(o, &summary), 0);
    std::string out = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_THAT(out, HasSubstr("demo: reloading scene 'Demo'"));
    EXPECT_EQ(summary.frames, 180);
}

}  // namespace
