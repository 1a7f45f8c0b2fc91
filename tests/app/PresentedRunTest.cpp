// Runs with a presenter attached, through the executable's runner: a picture never changes the
// run, and the same seed and script give the same pictures.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "app/Runner.h"
#include "app/window/GlPresenter.h"
#include "tests/app/AppTestSupport.h"

namespace {

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

/// The decoded pixels of a PNG, or empty.
std::vector<unsigned char> Pixels(const std::filesystem::path& p, int* w = nullptr,
                                  int* h = nullptr) {
    int width = 0, height = 0, n = 0;
    unsigned char* data = stbi_load(p.c_str(), &width, &height, &n, 3);
    if (!data) return {};
    std::vector<unsigned char> out(data, data + size_t(width) * size_t(height) * 3);
    stbi_image_free(data);
    if (w) *w = width;
    if (h) *h = height;
    return out;
}

/// Distinct colours in a picture: a blank or half-drawn frame has few.
size_t Colours(const std::vector<unsigned char>& px) {
    std::set<uint32_t> seen;
    for (size_t i = 0; i + 2 < px.size(); i += 3)
        seen.insert(uint32_t(px[i]) << 16 | uint32_t(px[i + 1]) << 8 | px[i + 2]);
    return seen.size();
}

struct RunResult {
    int code = -1;
    std::string log;
    std::string err;
    RunSummary summary;
};

RunResult RunWith(const app_test::TempDir& dir, const std::string& name,
                  const std::function<void(RunOptions&)>& extra) {
    RunOptions o;
    o.headless = true;
    o.scene = "Game";
    o.seed = 7;
    o.seconds = 12;
    o.dataDir = (dir / ("data-" + name)).string();
    o.logOut = (dir / ("log-" + name + ".txt")).string();
    o.script = (dir / "run.txt").string();
    extra(o);
    RunResult r;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    r.code = RunGame(o, &r.summary, OpenGlPresenter);
    testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    if (err.find("no offscreen frame") != std::string::npos) r.code = -2;
    r.err = err;
    r.log = app_test::WithoutClockTimes(ReadFile(o.logOut));
    return r;
}

TEST(PresentedRun, PicturesNeverChangeTheRunAndRepeatExactly) {
    app_test::TempDir dir;
    // Start, a swap that misses while the disc moves out, and the level played again.
    std::ofstream(dir / "run.txt") << "3.3 tap\n6.4 tap\n9 key X\n";
    auto shots = [&](const std::string& tag) {
        return [&dir, tag](RunOptions& o) {
            for (double t : {2.0, 5.0, 7.5})
                o.screenshots.push_back(
                    {t, (dir / (tag + "-" + std::to_string(int(t * 10)) + ".png")).string()});
        };
    };
    RunResult plain = RunWith(dir, "plain", [](RunOptions&) {});
    RunResult first = RunWith(dir, "first", shots("a"));
    if (first.code == -2) GTEST_SKIP() << "no offscreen GL here";
    RunResult second = RunWith(dir, "second", shots("b"));
    ASSERT_EQ(plain.code, 0);
    ASSERT_EQ(first.code, 0);
    ASSERT_EQ(second.code, 0);

    EXPECT_THAT(plain.log, testing::HasSubstr("info: GameManager_LevelFailedNoContinue() 1"));
    EXPECT_EQ(app_test::WithoutClockTimes(first.log), app_test::WithoutClockTimes(plain.log));
    EXPECT_EQ(first.summary.frames, plain.summary.frames);
    EXPECT_EQ(first.summary.simulatedSeconds, plain.summary.simulatedSeconds);

    std::vector<unsigned char> previous;
    for (int t : {20, 50, 75}) {
        SCOPED_TRACE("picture at " + std::to_string(t / 10.0) + " s");
        int w = 0, h = 0;
        auto a = Pixels(dir / ("a-" + std::to_string(t) + ".png"), &w, &h);
        auto b = Pixels(dir / ("b-" + std::to_string(t) + ".png"));
        ASSERT_FALSE(a.empty());
        EXPECT_EQ(w, 540);
        EXPECT_EQ(h, 960);
        EXPECT_TRUE(a == b) << "the same run drew another picture";
        EXPECT_GT(Colours(a), 50u) << "a blank or unfinished frame";
        EXPECT_FALSE(a == previous) << "the same picture as the shot before";
        previous = a;
    }
}

// A picture that cannot be written, or that was due after the run ended, fails the run with a
// line saying which; the pictures that could be taken still are.
TEST(PresentedRun, AScreenshotNotTakenFailsTheRun) {
    app_test::TempDir dir;
    std::ofstream(dir / "run.txt") << "";
    RunResult r = RunWith(dir, "shots", [&dir](RunOptions& o) {
        o.seconds = 1;
        o.screenshots = {{0.5, (dir / "fine.png").string()},
                         {0.5, (dir / "no-such-folder" / "x.png").string()},
                         {30, (dir / "late.png").string()}};
    });
    if (r.code == -2) GTEST_SKIP() << "no offscreen GL here";
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(Pixels(dir / "fine.png").empty());
    EXPECT_THAT(r.err, testing::HasSubstr("cannot write the screenshot"));
    EXPECT_THAT(r.err, testing::HasSubstr("late.png' at 30.000 s was not taken: the run ended at"));
}

// A scripted session in the game's window (SDL's offscreen driver), on a wall clock's uneven
// frames, replayed headless: the same log to the letter, the same level ends, and the picture the
// replay takes at a moment is the one the window showed then.
TEST(PresentedRun, AWindowSessionReplayedHeadlessShowsTheSameRun) {
    app_test::TempDir dir;
    std::ofstream(dir / "run.txt") << "3.3 tap\n4.2 tap\n6.4 tap\n8 key LeftShift+R\n9 tap\n";
    RunOptions session;
    session.headless = false;
    session.scene = "Game";
    session.seconds = 12;
    session.dataDir = (dir / "session").string();
    session.logOut = (dir / "session.log").string();
    session.script = (dir / "run.txt").string();
    session.screenshots = {{6.5, (dir / "window.png").string()}};
    session.windowWidth = 270;
    session.windowHeight = 480;
    RunHooks hooks;
    hooks.windowClock = [] { return std::make_unique<app_test::JitteryClock>(); };
    RunSummary played;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int code = RunGame(session, &played, OpenGlPresenter, hooks);
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    if (err.find("no window") != std::string::npos) GTEST_SKIP() << "no offscreen GL here";
    ASSERT_EQ(code, 0) << err;
    ASSERT_GT(played.levelsLost, 0) << "the script should have lost a level";

    RunOptions replay;
    replay.headless = true;
    replay.replay = (dir / "session" / "last.replay").string();
    replay.dataDir = (dir / "replay").string();
    replay.logOut = (dir / "replay.log").string();
    replay.screenshots = {{6.5, (dir / "replay.png").string()}};
    RunSummary replayed;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunGame(replay, &replayed, OpenGlPresenter), 0);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();

    EXPECT_EQ(ReadFile(dir / "replay.log"), ReadFile(dir / "session.log"));
    EXPECT_EQ(replayed.frames, played.frames);
    EXPECT_EQ(replayed.simulatedSeconds, played.simulatedSeconds);
    EXPECT_EQ(replayed.levelsLost, played.levelsLost);
    EXPECT_EQ(replayed.levelsWon, played.levelsWon);
    const auto window = Pixels(dir / "window.png");
    ASSERT_FALSE(window.empty());
    EXPECT_GT(Colours(window), 50u);
    EXPECT_TRUE(Pixels(dir / "replay.png") == window) << "the replay drew another picture";
}

}  // namespace
