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

#include "_ZantrelSDK_Slim/ads/AdConfiguration.h"
#include "_ZantrelSDK_Slim/ads/CrossPromoVid.h"
#include "app/Runner.h"
#include "app/window/GlPresenter.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiRect.h"
#include "engine/video/VideoPlayer.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/Files.h"

namespace {

using test_support::ReadFile;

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

// A picture that cannot be written (no folder, a full device), or that was due after the run
// ended, fails the run with a line saying which; the pictures that could be taken still are.
TEST(PresentedRun, AScreenshotNotTakenFailsTheRun) {
    app_test::TempDir dir;
    std::ofstream(dir / "run.txt") << "";
    RunResult r = RunWith(dir, "shots", [&dir](RunOptions& o) {
        o.seconds = 1;
        o.screenshots = {{0.5, (dir / "fine.png").string()},
                         {0.5, (dir / "no-such-folder" / "x.png").string()},
                         {0.5, "/dev/full"},
                         {30, (dir / "late.png").string()}};
    });
    if (r.code == -2) GTEST_SKIP() << "no offscreen GL here";
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(Pixels(dir / "fine.png").empty());
    EXPECT_THAT(r.err, testing::HasSubstr("cannot write the screenshot '" +
                                          (dir / "no-such-folder" / "x.png").string() + "'"));
    EXPECT_THAT(r.err, testing::HasSubstr("cannot write the screenshot '/dev/full'"));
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

    // The window's line about this machine's OpenGL driver is the window's, not the game's.
    std::string sessionLog = ReadFile(dir / "session.log");
    const size_t driver = sessionLog.find("info: GameWindow: OpenGL on ");
    ASSERT_NE(driver, std::string::npos) << sessionLog;
    sessionLog.erase(driver, sessionLog.find('\n', driver) + 1 - driver);
    EXPECT_EQ(ReadFile(dir / "replay.log"), sessionLog);
    EXPECT_EQ(replayed.frames, played.frames);
    EXPECT_EQ(replayed.simulatedSeconds, played.simulatedSeconds);
    EXPECT_EQ(replayed.levelsLost, played.levelsLost);
    EXPECT_EQ(replayed.levelsWon, played.levelsWon);
    const auto window = Pixels(dir / "window.png");
    ASSERT_FALSE(window.empty());
    EXPECT_GT(Colours(window), 50u);
    EXPECT_TRUE(Pixels(dir / "replay.png") == window) << "the replay drew another picture";
}

// A picture due at the stop time is the last frame's: for stop times that are whole frames and
// for those that fall between two (19.15 s ends in frame 1149, whose clock is a little past it).
TEST(PresentedRun, AScreenshotAtTheStopTimeIsTaken) {
    app_test::TempDir dir;
    std::ofstream(dir / "run.txt") << "";
    for (double stop : {1.0, 19.15}) {
        SCOPED_TRACE(stop);
        const auto shot = dir / ("at-" + std::to_string(stop) + ".png");
        RunResult r = RunWith(dir, "stop", [&](RunOptions& o) {
            o.seconds = stop;
            o.screenshots = {{stop, shot.string()}};
        });
        if (r.code == -2) GTEST_SKIP() << "no offscreen GL here";
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_FALSE(Pixels(shot).empty());
    }
}

// In a window, a game scene that cannot be loaded behind the loading scene leaves neither a
// frozen bar nor an empty frame: the window shows the message (dark ground, light lines) until
// it is closed, and the run's exit code is 1.
TEST(PresentedRun, AWindowShowsWhyTheGameCouldNotStart) {
    app_test::TempDir dir;
    std::ofstream(dir / "run.txt") << "";
    const auto content =
        app_test::DamagedContent(dir, "content", "scenes/Loading.json", "\"SceneName\": \"Game\"",
                                 "\"SceneName\": \"Gamee\"");
    RunResult r = RunWith(dir, "failed-load", [&](RunOptions& o) {
        o.headless = false;
        o.scene = "Loading";
        o.contentDir = content.string();
        o.seconds = 1;
        o.screenshots = {{0.5, (dir / "message.png").string()}};
    });
    if (r.code == -2) GTEST_SKIP() << "no offscreen GL here";
    EXPECT_EQ(r.code, 1);
    EXPECT_THAT(r.err, testing::HasSubstr("discwalk: the scene 'Gamee' could not be loaded"));
    int w = 0, h = 0;
    const std::vector<unsigned char> px = Pixels(dir / "message.png", &w, &h);
    ASSERT_FALSE(px.empty()) << "the window kept drawing";
    size_t ground = 0, light = 0;
    for (size_t i = 0; i + 2 < px.size(); i += 3) {
        if (px[i] == 27 && px[i + 1] == 31 && px[i + 2] == 59) ++ground;
        if (px[i] > 200 && px[i + 1] > 200 && px[i + 2] > 200) ++light;
    }
    const size_t all = size_t(w) * size_t(h);
    EXPECT_GT(ground, all * 8 / 10) << "the message's ground fills the window";
    EXPECT_GT(light, all / 200) << "its lines are drawn";
}

// Each of the promotion panel's texts, drawn as a second launch's welcome screen shows it, stays
// inside its place on the card: clear of the video on its left and of the card's right edge.
TEST(PresentedRun, EveryPromotionTextFitsItsPanel) {
    app_test::HostRig rig;
    rig.host->Prefs().SetInt("GameLaunchCount", 1);
    RunOptions options;
    options.windowWidth = 540;
    options.windowHeight = 960;
    rig.host->Input().SetScreenSize(540, 960);
    std::string error;
    std::unique_ptr<Presenter> presenter = OpenGlPresenter(*rig.host, options, false, error);
    if (!presenter) GTEST_SKIP() << "no offscreen GL here: " << error;
    ASSERT_TRUE(rig.host->LoadScene("Game"));
    for (int i = 0; i < 200; ++i)
        rig.host->Step(engine::TicksFromSeconds(1.0 / 60));
    auto* promo = rig.host->World().FindObjectOfType<ZantrelSDKSlim::CrossPromoVid>();
    ASSERT_NE(promo, nullptr) << "the panel is up on a second launch";
    ASSERT_FALSE(promo->m_PromoTexts.empty());
    const engine::Vec2 screen(540, 960);
    const engine::Rect text =
        promo->m_Promotext->GetComponent<engine::UiRect>()->ScreenRect(screen);
    const engine::Rect video =
        promo->m_VideoPlayer->GetComponent<engine::UiRect>()->ScreenRect(screen);
    app_test::TempDir dir;
    for (const std::string& line : promo->m_PromoTexts) {
        SCOPED_TRACE(line);
        promo->m_Promotext->SetText(line);
        ASSERT_TRUE(presenter->SaveScreenshot(dir / "panel.png"));
        int w = 0, h = 0;
        const std::vector<unsigned char> px = Pixels(dir / "panel.png", &w, &h);
        ASSERT_EQ(w, 540);
        int light = 0, outside = 0;
        // The text's rows (picture rows run downwards from the top).
        for (int y = int(960 - text.YMax()); y < int(960 - text.y); ++y)
            for (int x = 0; x < w; ++x) {
                const unsigned char* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 3];
                if (p[0] < 230 || p[1] < 230 || p[2] < 230) continue;           // the white glyphs
                if (float(x) >= video.x && float(x) <= video.XMax()) continue;  // the video
                ++light;
                if (float(x) < text.x || float(x) > text.XMax()) ++outside;
            }
        EXPECT_GT(light, 50) << "the text is drawn";
        EXPECT_EQ(outside, 0);
        EXPECT_GT(text.x, video.XMax()) << "the text's place is beside the video";
    }
}

}  // namespace
