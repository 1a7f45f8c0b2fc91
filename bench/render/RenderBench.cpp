// What drawing the game costs, offscreen, at the phone size of 540 x 960.
//
//   Render/FeverOnLongestCourse: one frame of the game scene (the world's step, the GL renderer
//       drawing it, the buffer swap) on the course with the most capsules, during a fever run (the
//       wider gap and the wider camera, so the most scenery in view). "fps" is frames per second.
//
// Run it as measured: `LP_NUM_THREADS=2 ./build/bench/render/bench_render` (the bench sets
// LP_NUM_THREADS to 2 and SDL_VIDEODRIVER to offscreen when they are not set).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>

#include "app/AutoPlay.h"
#include "app/GameHost.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/gl/GameWindow.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Template.h"
#include "game/flow/GameManager.h"
#include "game/gameplay/CapsuleContoller.h"
#include "game/gameplay/GameConfig.h"
#include "game/gameplay/eventHandler.h"

namespace fs = std::filesystem;

namespace {

const engine::Ticks kFrame = engine::TicksFromSeconds(1.0 / 60.0);

struct TempDir {
    TempDir()
        : path(fs::temp_directory_path() / ("dw-bench-render-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(std::random_device{}()))) {
        fs::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

/// The level number (1 to 14) whose course holds the most capsules.
int LongestLevel(GameHost& host) {
    GameConfig* config = GameConfig::Instance();
    int best = 1;
    size_t most = 0;
    for (int level = 1; level <= GameConfig::k_LevelCount; ++level) {
        engine::Template* t =
            config ? config->Levels.LevelAt(level % GameConfig::k_LevelCount) : nullptr;
        engine::SceneObject* copy = t ? engine::Instantiate(*t) : nullptr;
        if (!copy) continue;
        size_t capsules = copy->GetComponentsInChildren<CapsuleContoller>(true).size();
        host.World().DestroyImmediate(copy);
        if (capsules > most) {
            most = capsules;
            best = level;
        }
    }
    return best;
}

void FeverOnLongestCourse(benchmark::State& state) {
    TempDir data;
    HostSettings s;
    s.contentDir = DefaultContentDir();
    s.dataDir = data.path;
    GameHost host(s);
    engine::World& world = host.World();
    std::string error;
    auto window = engine::GameWindow::Open(world, "bench", 540, 960, error);
    if (!window) {
        state.SkipWithError(("no offscreen GL: " + error).c_str());
        return;
    }
    host.Input().SetScreenSize(window->Width(), window->Height());
    const int level = LongestLevel(host);
    host.Prefs().SetInt("HighScoreLevel", level);
    if (!host.LoadScene("Game")) throw std::runtime_error("the Game scene does not load");
    auto* game = world.FindObjectOfType<ZantrelSDKSlim::GameManager>();
    // The bot starts the level; then the three fever items count as collected, and the pair
    // widens into the fever run.
    {
        AutoPlay bot(host);
        for (int i = 0; i < 60 * 30 && (game->m_IsFirstStart || !game->EventHandlerSC->IsSettled);
             ++i) {
            bot.BeforeFrame();
            host.Step(kFrame);
        }
    }
    game->IsFeverCollectModeStarted = true;
    game->CollectedFeverItemCount = eventHandler::k_FeverItemCount;
    for (int i = 0; i < 120; ++i) {
        host.Step(kFrame);
        window->Present();
    }
    if (!game->EventHandlerSC->FeverMode()) throw std::runtime_error("no fever run");

    double seconds = 0;
    for (auto _ : state) {
        // The run lasts 5 s of game time; it is started again at once, so it never ends.
        if (!game->IsFeverCollectModeStarted) {
            game->IsFeverCollectModeStarted = true;
            game->CollectedFeverItemCount = eventHandler::k_FeverItemCount;
        }
        auto start = std::chrono::steady_clock::now();
        host.Step(kFrame);
        window->Present();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["fps"] = static_cast<double>(state.iterations()) / seconds;
    state.counters["level"] = level;
    state.counters["fever"] = game->EventHandlerSC->FeverMode() ? 1 : 0;
}
BENCHMARK(FeverOnLongestCourse)
    ->Name("Render/FeverOnLongestCourse")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
    setenv("LP_NUM_THREADS", "2", 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
