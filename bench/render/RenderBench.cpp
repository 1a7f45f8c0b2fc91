// What drawing the game costs: frames of the longest course drawn offscreen at 540 x 960 while
// the bot plays it, each frame the world's step (with its render) and a glFinish, so that the
// time is the picture's and not only its queueing. Run it with LP_NUM_THREADS=2 for the figure of
// bench/run. "fps" is frames per wall second, "ms_per_frame" the mean frame.
//
//   Render/LongestCourse:        the bot plays the course.
//   Render/FeverOnLongestCourse: the same course during a fever run (the three fever items
//                                counted as collected, started again whenever it ends), where the
//                                pair stands wider apart and the camera sees more.

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

#include "app/AutoPlay.h"
#include "app/GameHost.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/gl/GameWindow.h"
#include "game/flow/GameManager.h"
#include "game/gameplay/eventHandler.h"

namespace fs = std::filesystem;

namespace {

const engine::Ticks kFrame = engine::TicksFromSeconds(1.0 / 60.0);
constexpr int kLongestLevel = 14;

class TempDir {
public:
    TempDir()
        : m_Path(fs::temp_directory_path() / ("dw-bench-render-" + std::to_string(::getpid()) +
                                              "-" + std::to_string(std::random_device{}()))) {
        fs::create_directories(m_Path);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(m_Path, ec);
    }
    const fs::path& Path() const { return m_Path; }

private:
    fs::path m_Path;
};

void RenderLongestCourse(benchmark::State& state, bool fever) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    TempDir data;
    HostSettings settings;
    settings.contentDir = DefaultContentDir();
    settings.dataDir = data.Path();
    GameHost host(settings);
    std::string error;
    auto window = engine::GameWindow::Open(host.World(), "Disc Walk", 540, 960, error);
    if (!window) {
        state.SkipWithError(("no offscreen window: " + error).c_str());
        return;
    }
    host.Input().SetScreenSize(window->Width(), window->Height());
    auto finish = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
    host.Prefs().SetInt("HighScoreLevel", kLongestLevel);
    if (!host.LoadScene("Game")) throw std::runtime_error("the Game scene does not load");
    auto* game = host.World().FindObjectOfType<ZantrelSDKSlim::GameManager>();
    AutoPlay bot(host);
    // Until the pair has come on and swings on the course.
    for (int i = 0; i < 60 * 30 && (game->m_IsFirstStart || !game->EventHandlerSC->IsSettled);
         ++i) {
        bot.BeforeFrame();
        host.Step(kFrame);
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
        host.Step(kFrame);
    }
    if (fever && !game->EventHandlerSC->FeverMode()) throw std::runtime_error("no fever run");
    double seconds = 0;
    for (auto _ : state) {
        keepFever();
        bot.BeforeFrame();
        auto start = std::chrono::steady_clock::now();
        host.Step(kFrame);
        finish();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        window->Present();
    }
    const double perFrame = seconds / static_cast<double>(state.iterations());
    state.counters["ms_per_frame"] = perFrame * 1e3;
    state.counters["fps"] = 1 / perFrame;
}
BENCHMARK_CAPTURE(RenderLongestCourse, play, false)
    ->Name("Render/LongestCourse")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(600);
BENCHMARK_CAPTURE(RenderLongestCourse, fever, true)
    ->Name("Render/FeverOnLongestCourse")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(600);

}  // namespace

BENCHMARK_MAIN();
