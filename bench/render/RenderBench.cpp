// What drawing the game costs, on an offscreen window of 540 x 960 (SDL's offscreen driver, the
// window's own context and surface). A frame is the world's step (with its render) and the
// window's present (finish, swap, finish), timed on the wall clock; "cpu_ms_per_frame" is the
// process's CPU time over the frames, the rasteriser's threads included. bench/run runs it with
// LP_NUM_THREADS=2, and Render/FourteenLevels also with the thread count the window picks.
//
//   Render/ClearOnly:            the floor: the same window, each frame only a clear of colour
//                                and depth and the same present. Nothing of the game is drawn.
//   Render/LongestCourse:        the bot plays the longest course.
//   Render/FeverOnLongestCourse: the same course during a fever run (the three fever items
//                                counted as collected, started again whenever it ends), where the
//                                pair stands wider apart and the camera sees more.
//   Render/FourteenLevels:       the window's presenter (its sound device, rumble and video
//                                pictures) on the offscreen driver, every frame drawn and
//                                presented while the bot plays levels 1 to 14 from a new store,
//                                from the loading scene on; "longest_ms" is the longest frame
//                                after the first (which builds what the loading scene shows),
//                                "longest_switch_ms" the longest of the frames a level is built in
//                                and the two after it.
//
// "fps" is frames per wall second, "ms_per_frame" the mean frame. With DW_BENCH_TRACE_FRAMES set,
// Render/FourteenLevels prints every frame over 10 ms with its step and present.

#include <SDL2/SDL_opengl.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "_ZantrelSDK_Slim/game_manager/GameManagerBase.h"
#include "app/AutoPlay.h"
#include "app/GameHost.h"
#include "app/LevelTally.h"
#include "app/window/GlPresenter.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/gl/GameWindow.h"
#include "game/flow/GameManager.h"
#include "game/gameplay/eventHandler.h"
#include "tests/support/TempDir.h"

namespace {

const engine::Ticks kFrame = engine::TicksFromSeconds(1.0 / 60.0);
constexpr int kLongestLevel = 14;
constexpr int kLevels = 14;
constexpr int kWidth = 540, kHeight = 960;

using Clock = std::chrono::steady_clock;

/// CPU seconds of the whole process, every thread.
double ProcessSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto seconds = [](timeval t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::unique_ptr<GameHost> MakeHost(const test_support::TempDir& data, bool headless) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    HostSettings settings;
    settings.contentDir = DefaultContentDir();
    settings.dataDir = data.Path();
    settings.headless = headless;
    return std::make_unique<GameHost>(settings);
}

/// A game world with an offscreen window drawing it, from a new store.
struct OffscreenGame {
    test_support::TempDir data{"dw-bench-render"};
    std::unique_ptr<GameHost> host = MakeHost(data, true);
    std::unique_ptr<engine::GameWindow> window;

    OffscreenGame() {
        std::string error;
        window = engine::GameWindow::Open(host->World(), "Disc Walk", kWidth, kHeight, error);
        if (!window) throw std::runtime_error("no offscreen window: " + error);
        host->Input().SetScreenSize(window->Width(), window->Height());
    }
    /// One window frame, in wall seconds.
    double Frame() {
        const auto start = Clock::now();
        host->Step(kFrame);
        window->Present();
        return Since(start);
    }
};

void Report(benchmark::State& state, double wallSeconds, double cpuSeconds) {
    const double frames = static_cast<double>(state.iterations());
    state.counters["ms_per_frame"] = wallSeconds / frames * 1e3;
    state.counters["fps"] = frames / wallSeconds;
    state.counters["cpu_ms_per_frame"] = cpuSeconds / frames * 1e3;
}

void ClearOnly(benchmark::State& state) {
    OffscreenGame game;
    double wall = 0;
    const double cpu = ProcessSeconds();
    for (auto _ : state) {
        const auto start = Clock::now();
        glClearColor(0.56f, 0.78f, 0.91f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        game.window->Present();
        wall += Since(start);
    }
    Report(state, wall, ProcessSeconds() - cpu);
}
BENCHMARK(ClearOnly)->Name("Render/ClearOnly")->Unit(benchmark::kMillisecond)->Iterations(600);

void RenderLongestCourse(benchmark::State& state, bool fever) {
    OffscreenGame offscreen;
    GameHost& host = *offscreen.host;
    host.Prefs().SetInt("HighScoreLevel", kLongestLevel);
    if (!host.LoadScene("Game")) throw std::runtime_error("the Game scene does not load");
    auto* game = host.World().FindObjectOfType<ZantrelSDKSlim::GameManager>();
    AutoPlay bot(host);
    // Until the pair has come on and swings on the course.
    for (int i = 0; i < 60 * 30 && (game->m_IsFirstStart || !game->EventHandlerSC->IsSettled);
         ++i) {
        bot.BeforeFrame();
        offscreen.Frame();
    }
    auto keepFever = [&] {
        if (fever && !game->IsFeverCollectModeStarted) {
            game->IsFeverCollectModeStarted = true;
            game->CollectedFeverItemCount = eventHandler::k_FeverItemCount;
        }
    };
    // Two seconds for the fever run to widen the pair and the view.
    for (int i = 0; fever && i < 120; ++i) {
        keepFever();
        offscreen.Frame();
    }
    if (fever && !game->EventHandlerSC->FeverMode()) throw std::runtime_error("no fever run");
    double wall = 0;
    const double cpu = ProcessSeconds();
    for (auto _ : state) {
        keepFever();
        bot.BeforeFrame();
        wall += offscreen.Frame();
    }
    Report(state, wall, ProcessSeconds() - cpu);
}
BENCHMARK_CAPTURE(RenderLongestCourse, play, false)
    ->Name("Render/LongestCourse")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(600);
BENCHMARK_CAPTURE(RenderLongestCourse, fever, true)
    ->Name("Render/FeverOnLongestCourse")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(600);

void FourteenLevels(benchmark::State& state) {
    using ZantrelSDKSlim::GameManagerV1::GameManagerBase;
    const bool trace = std::getenv("DW_BENCH_TRACE_FRAMES") != nullptr;
    for (auto _ : state) {
        test_support::TempDir data("dw-bench-render");
        std::unique_ptr<GameHost> host = MakeHost(data, false);
        engine::World& world = host->World();
        std::string error;
        std::unique_ptr<Presenter> window = OpenGlPresenter(*host, RunOptions{}, true, error);
        if (!window) throw std::runtime_error("no offscreen window: " + error);
        LevelTally tally;
        int64_t builtFrame = -100;
        engine::EventToken loaded = GameManagerBase::OnLevelLoaded().AddCallback(
            [&] { builtFrame = world.GetTime().FrameCount(); });
        if (!host->LoadScene("Loading")) throw std::runtime_error("no Loading scene");
        AutoPlay bot(*host);
        double longest = 0, longestSwitch = 0, wall = 0;
        int64_t frames = 0;
        const double cpu = ProcessSeconds();
        for (int64_t i = 0; tally.Ended() < kLevels && i < int64_t{60} * 60 * 15; ++i) {
            const auto start = Clock::now();
            window->PumpEvents();
            bot.BeforeFrame();
            host->Step(kFrame);
            const double stepped = Since(start);
            window->Present();
            const double seconds = Since(start);
            wall += seconds;
            ++frames;
            const int64_t frame = world.GetTime().FrameCount();
            const bool atSwitch = frame - builtFrame <= 2;
            if (trace && seconds > 0.010)
                std::fprintf(stderr, "frame %lld: %.1f ms (step %.1f, present %.1f)%s\n",
                             static_cast<long long>(frame), seconds * 1e3, stepped * 1e3,
                             (seconds - stepped) * 1e3, atSwitch ? ", a level switch" : "");
            if (i == 0) continue;
            longest = std::max(longest, seconds);
            if (atSwitch) longestSwitch = std::max(longestSwitch, seconds);
        }
        GameManagerBase::OnLevelLoaded().Remove(loaded);
        if (tally.Ended() < kLevels) throw std::runtime_error("the bot did not end 14 levels");
        state.SetIterationTime(wall);
        state.counters["longest_ms"] = longest * 1e3;
        state.counters["longest_switch_ms"] = longestSwitch * 1e3;
        state.counters["frames"] = static_cast<double>(frames);
        state.counters["ms_per_frame"] = wall / static_cast<double>(frames) * 1e3;
        state.counters["cpu_ms_per_frame"] =
            (ProcessSeconds() - cpu) / static_cast<double>(frames) * 1e3;
    }
}
BENCHMARK(FourteenLevels)
    ->Name("Render/FourteenLevels")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
