// The headless runner end to end on the shipped game: what stops a run, what a run leaves in
// the store, and that a seed and a script replay the same run.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include <sstream>
#include <string>

#include "_ZantrelSDK_Slim/menus/RateUsPopUp.h"
#include "app/GameHost.h"
#include "app/Runner.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/UrlOpener.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/Controls.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/Files.h"

namespace {

using test_support::ReadFile;
using test_support::WriteFile;

using ::testing::HasSubstr;

/// A headless run that starts in the game scene, so that script times count from the level.
RunOptions Headless(const app_test::TempDir& dir, const std::string& data = "data") {
    RunOptions o;
    o.headless = true;
    o.scene = "Game";
    o.dataDir = (dir / data).string();
    return o;
}

struct Outcome {
    int code;
    std::string out, err;
};

/// A run's options changed one way, and what the run must say.
struct ChangedRun {
    const char* what;
    std::function<void(RunOptions&)> set;
    const char* says;
};

Outcome Capture(const RunOptions& o, RunSummary* summary = nullptr) {
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    int code = RunGame(o, summary);
    std::string out = testing::internal::GetCapturedStdout();
    return {code, out, testing::internal::GetCapturedStderr()};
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

// The base-directory rules: a relative XDG_DATA_HOME is not a place, so the home folder's is used.
TEST(Runner, ARelativeXdgDataHomeIsIgnored) {
    app_test::ScopedEnv env({{"XDG_DATA_HOME", "relative/share"}, {"HOME", "/home/player"}});
    EXPECT_EQ(DefaultDataDir(), std::filesystem::path("/home/player/.local/share/discwalk"));
    app_test::ScopedEnv absolute({{"XDG_DATA_HOME", "/data/share"}});
    EXPECT_EQ(DefaultDataDir(), std::filesystem::path("/data/share/discwalk"));
}

// A log or an events file the user asked for that a full disk cuts short fails the run with one
// line; the run itself still plays and sums up.
TEST(Runner, AnAskedForFileCutShortFailsTheRunWithOneLine) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    app_test::TempDir dir;
    const ChangedRun cases[] = {
        {"log", [](RunOptions& o) { o.logOut = "/dev/full"; },
         "discwalk: cannot write the log file '/dev/full': No space left on device\n"},
        {"events", [](RunOptions& o) { o.eventsOut = "/dev/full"; },
         "discwalk: cannot write the events file '/dev/full': No space left on device\n"},
    };
    for (const ChangedRun& c : cases) {
        SCOPED_TRACE(c.what);
        RunOptions o = Headless(dir);
        o.seconds = 3;
        c.set(o);
        Outcome r = Capture(o);
        EXPECT_EQ(r.code, 1);
        EXPECT_THAT(r.out, HasSubstr("summary: levels won 0, lost 0, frames 180"));
        int lines = 0;
        std::istringstream err(r.err);
        for (std::string line; std::getline(err, line);)
            lines += line.rfind("discwalk: ", 0) == 0;
        EXPECT_EQ(lines, 1) << r.err;
        EXPECT_THAT(r.err, HasSubstr(c.says));
    }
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

// A level stored as the text "12" (another tool wrote it) is the level the player goes on from,
// and the win stores the next one.
TEST(Runner, AStoredLevelWrittenAsTextIsPlayedOn) {
    app_test::TempDir dir;
    {
        engine::Log log;
        engine::PrefStore store(dir / "data", log);
        store.SetString("HighScoreLevel", "12");
    }
    RunOptions o = Headless(dir);
    o.autoplay = true;
    o.levels = 1;
    o.logOut = (dir / "log.txt").string();
    ASSERT_EQ(Capture(o).code, 0);
    EXPECT_THAT(ReadFile(dir / "log.txt"), HasSubstr("info: GameManager_LevelLoaded() 12\n"));
    EXPECT_THAT(ReadFile(dir / "log.txt"), Not(HasSubstr("warning: PrefStore")));
    engine::Log log;
    engine::PrefStore store(dir / "data", log);
    EXPECT_EQ(store.GetInt("HighScoreLevel"), 13);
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
        logs[run] = app_test::WithoutClockTimes(ReadFile(o.logOut));
    }
    EXPECT_THAT(logs[0], HasSubstr("info: GameManager_LevelFailedNoContinue() 1"));
    EXPECT_THAT(logs[0], HasSubstr("info: GameManager_LevelLoaded() 2"));
    EXPECT_EQ(logs[0], logs[1]);
}

// Arguments a run cannot use stop it before anything starts, whatever else is asked for: a
// window without a display, a script file that is not there (with a screenshot too).
TEST(Runner, UnusableArgumentsStopTheRunWithOneLine) {
    app_test::TempDir dir;
    const ChangedRun cases[] = {
        {"a window with no display", [](RunOptions& o) { o.headless = false; },
         "no display to open a window on"},
        {"a missing script with a screenshot",
         [&](RunOptions& o) {
             o.script = (dir / "missing.txt").string();
             o.screenshots.push_back({1, (dir / "a.png").string()});
         },
         "script '"},
    };
    app_test::ScopedEnv noDisplay(
        {{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}, {"SDL_VIDEODRIVER", nullptr}});
    for (const ChangedRun& c : cases) {
        SCOPED_TRACE(c.what);
        RunOptions o = Headless(dir);
        o.frames = 5;
        c.set(o);
        Outcome r = Capture(o);
        EXPECT_EQ(r.code, 2);
        EXPECT_THAT(r.err, HasSubstr(c.says));
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_THAT(r.out, Not(HasSubstr("summary:")));
        EXPECT_FALSE(std::filesystem::exists(dir / "data"));
    }
    EXPECT_THAT(Capture([&] {
                    RunOptions o = Headless(dir);
                    o.headless = false;
                    return o;
                }())
                    .err,
                HasSubstr("--headless"));
}

// The loading scene (where a window run starts) hands over to the game: the bot then plays as it
// does from the game scene, and the run's frames include the loading scene's.
TEST(Runner, ARunFromTheLoadingSceneReachesTheGame) {
    app_test::TempDir dir;
    RunOptions fromGame = Headless(dir, "game");
    fromGame.autoplay = true;
    fromGame.levels = 1;
    RunOptions fromLoading = fromGame;
    fromLoading.scene = "Loading";
    fromLoading.dataDir = (dir / "loading").string();

    RunSummary game, loading;
    ASSERT_EQ(Capture(fromGame, &game).code, 0);
    Outcome r = Capture(fromLoading, &loading);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(loading.levelsWon, 1);
    EXPECT_EQ(loading.levelsLost, 0);
    // The loading scene's bar and its pause come first; then the same level, frame for frame.
    EXPECT_GT(loading.frames, game.frames + 30);
    EXPECT_LT(loading.frames, game.frames + 200);
}

/// Hears the application's pause and quit notices; kept across loads so the run's scene load
/// does not take it away.
class AppProbe : public engine::Component {
    DW_COMPONENT(AppProbe, "Test.AppProbe")

public:
    static inline std::vector<std::string> heard;
    void OnApplicationPause(bool paused) override { heard.push_back(paused ? "pause" : "resume"); }
    void OnApplicationQuit() override { heard.push_back("quit"); }
};

/// A window that loses the focus for a while and is then closed.
class FakeWindow final : public Presenter {
public:
    FakeWindow(int blurFrom, int blurTo, int closeAt)
        : m_BlurFrom(blurFrom), m_BlurTo(blurTo), m_CloseAt(closeAt) {}
    bool PumpEvents() override { return ++m_Pumps < m_CloseAt; }
    bool WantsPause() const override { return m_Pumps >= m_BlurFrom && m_Pumps < m_BlurTo; }
    void Present() override { ++presented; }
    bool SaveScreenshot(const std::filesystem::path&) override { return true; }
    static inline int presented = 0;

private:
    int m_BlurFrom, m_BlurTo, m_CloseAt;
    int m_Pumps = 0;
};

// The window's run: focus loss holds the game and tells it so, closing the window ends the run
// with the quit hooks, and the store is closed with the world.
TEST(Runner, AWindowOutOfFocusPausesTheGameAndClosingItQuits) {
    app_test::TempDir dir;
    app_test::ScopedEnv display({{"SDL_VIDEODRIVER", "offscreen"}});
    RunOptions o = Headless(dir);
    o.headless = false;
    o.frames = 100;
    AppProbe::heard.clear();
    FakeWindow::presented = 0;
    PresenterFactory fake = [](GameHost& host, const RunOptions&, bool window, std::string&) {
        EXPECT_TRUE(window);
        engine::SceneObject* probe = host.World().CreateObject("Probe");
        probe->AddComponent<AppProbe>();
        host.World().KeepAcrossLoads(probe);
        return std::make_unique<FakeWindow>(10, 20, 35);
    };
    RunSummary summary;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    int code = RunGame(o, &summary, fake);
    std::string out = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(code, 0);
    // 34 turns of the loop before the close; the 10 out of focus step nothing.
    EXPECT_EQ(summary.frames, 24);
    EXPECT_EQ(FakeWindow::presented, 24);
    EXPECT_THAT(AppProbe::heard, testing::ElementsAre("pause", "resume", "quit"));
    EXPECT_THAT(out, HasSubstr("summary: levels won 0, lost 0, frames 24,"));
    engine::Log log;
    engine::PrefStore store(dir / "data", log);
    EXPECT_EQ(store.GetInt("GameLaunchCount", -1), 1) << "the store was not written and closed";
}

/// Brings up the rate-us popup once the game scene is there, as a rate-us level's completion
/// does, and answers Yes the frame after.
class RateNow : public engine::Component {
    DW_COMPONENT(RateNow, "Test.RateNow")

public:
    void OnFrame() override {
        auto* popup = GetWorld().FindObjectOfType<ZantrelSDKSlim::RateUsPopUp>();
        if (!popup || m_Answered) return;
        if (!popup->IsShown()) {
            popup->ShowRateUs();
        } else if (engine::Button* yes = popup->ButtonYes.Get()) {
            yes->OnPointerClick({});
            m_Answered = true;
        }
    }

private:
    bool m_Answered = false;
};

// A window run hands the game's links to the desktop's opener (here a stand-in for xdg-open on
// the PATH): "Rate now" opens the store's web page for the game's own id, while the game logs
// the store link it asked for. A headless run records the link and opens nothing.
TEST(Runner, AWindowRunOpensTheStorePageOfRateNow) {
    app_test::TempDir dir;
    std::filesystem::create_directories(dir / "bin");
    const auto opened = dir / "opened.txt";
    {
        std::ofstream script(dir / "bin" / "xdg-open");
        script << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened.string() << "'\n";
    }
    std::filesystem::permissions(dir / "bin" / "xdg-open", std::filesystem::perms::owner_all);
    const std::string path = (dir / "bin").string() + ":" + std::getenv("PATH");
    app_test::ScopedEnv env({{"SDL_VIDEODRIVER", "offscreen"}, {"PATH", path.c_str()}});
    PresenterFactory fake = [](GameHost& host, const RunOptions&, bool, std::string&) {
        engine::SceneObject* probe = host.World().CreateObject("RateNow");
        probe->AddComponent<RateNow>();
        host.World().KeepAcrossLoads(probe);
        return std::make_unique<FakeWindow>(1000, 1000, 12);
    };
    const std::string link = "market://details?id=com.discwalk.game";
    for (bool window : {true, false}) {
        SCOPED_TRACE(window ? "window" : "headless");
        RunOptions o = Headless(dir, window ? "window" : "headless");
        o.headless = !window;
        o.frames = 10;
        if (!window) o.screenshots.push_back({0.1, (dir / "shot.png").string()});
        o.logOut = (dir / "log.txt").string();
        engine::HeadlessUrlRecorder().Clear();
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        ASSERT_EQ(RunGame(o, nullptr, fake), 0);
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        EXPECT_THAT(ReadFile(dir / "log.txt"), HasSubstr("error: OpenStore: " + link));
        if (window) {
            for (int i = 0; i < 500 && !std::filesystem::exists(opened); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            EXPECT_EQ(ReadFile(opened),
                      "https://play.google.com/store/apps/details?id=com.discwalk.game\n");
            EXPECT_TRUE(engine::HeadlessUrlRecorder().Opened().empty());
        } else {
            EXPECT_EQ(engine::HeadlessUrlRecorder().Opened(), std::vector<std::string>{link});
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(ReadFile(opened), "https://play.google.com/store/apps/details?id=com.discwalk.game\n")
        << "the headless run opened nothing";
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

// The game scene loaded behind the loading scene fails as a game scene started directly does: the
// loader's error line naming the file, the scene named, exit code 1; nothing frozen left running.
TEST(Runner, AGameSceneThatFailsBehindTheLoadingSceneEndsTheRun) {
    struct Case {
        std::string file, from, to, errorLine, scene;
    };
    const Case cases[] = {
        {"scenes/Loading.json", "\"SceneName\": \"Game\"", "\"SceneName\": \"Gamee\"",
         "error: SceneLoader: file 'scenes/Gamee.json': cannot open the file (No such file or "
         "directory)",
         "Gamee"},
        {"scenes/Game.json", "\"m_SmoothSpeed\"", "\"m_SmoothSped\"",
         "error: SceneLoader: file 'scenes/Game.json' object 'Main Camera' component "
         "'CameraFollow' field 'm_SmoothSped': no such field",
         "Game"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        app_test::TempDir dir;
        RunOptions o = Headless(dir);
        o.scene = "Loading";
        o.seconds = 10;
        o.contentDir =
            app_test::DamagedContent(dir, "content" + std::to_string(n++), c.file, c.from, c.to);
        RunSummary summary;
        Outcome r = Capture(o, &summary);
        EXPECT_EQ(r.code, 1);
        EXPECT_THAT(r.err, HasSubstr(c.errorLine + "\n"));
        EXPECT_THAT(r.err,
                    HasSubstr("discwalk: the scene '" + c.scene + "' could not be loaded\n"));
        // The loading scene's hold (1.5 s) comes before the game scene is built.
        EXPECT_LT(summary.frames, 100) << "the run went on after the failed load";

        // Started at the game scene, the same damage gives the same line.
        if (c.scene == "Game") {
            o.scene = "Game";
            Outcome direct = Capture(o);
            EXPECT_EQ(direct.code, 1);
            EXPECT_THAT(direct.err, HasSubstr(c.errorLine + "\n"));
        }
    }
}

}  // namespace
