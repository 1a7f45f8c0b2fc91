// What a frame of the game costs, and how fast headless autoplay runs.
//
//   Frame/LongestCourse: one 1/60 s frame of the game scene on the course with the most capsules,
//                        the pair swinging round its first pivot (no taps, so it swings on);
//                        "budget_pct" is that frame's share of the 16.67 ms a frame may take.
//   AutoPlay/AllLevels:  the bot plays levels 1 to 14 in a row from a fresh store, as
//                        `discwalk --headless --autoplay --levels 14` does; "sim_per_wall" is
//                        simulated seconds per wall-clock second.
// Nothing is logged: the worlds have no log sink.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

#include "app/AutoPlay.h"
#include "app/GameHost.h"
#include "app/LevelTally.h"
#include "engine/core/World.h"
#include "engine/prefs/PrefStore.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Template.h"
#include "game/flow/GameManager.h"
#include "game/gameplay/CapsuleContoller.h"
#include "game/gameplay/GameConfig.h"
#include "game/gameplay/eventHandler.h"

namespace fs = std::filesystem;

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
const engine::Ticks kFrame = engine::TicksFromSeconds(kFrameSeconds);

class TempDir {
public:
    TempDir()
        : m_Path(fs::temp_directory_path() / ("dw-bench-" + std::to_string(::getpid()) + "-" +
                                              std::to_string(std::random_device{}()))) {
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

std::unique_ptr<GameHost> MakeHost(const fs::path& data) {
    HostSettings s;
    s.contentDir = DefaultContentDir();
    s.dataDir = data;
    return std::make_unique<GameHost>(s);
}

/// The level number (1 to 14) whose course holds the most capsules.
int LongestLevel() {
    TempDir data;
    auto host = MakeHost(data.Path());
    GameConfig* config = GameConfig::Instance();
    int best = 1;
    size_t most = 0;
    for (int level = 1; level <= GameConfig::k_LevelCount; ++level) {
        engine::Template* t =
            config ? config->Levels.LevelAt(level % GameConfig::k_LevelCount) : nullptr;
        if (!t) continue;
        engine::SceneObject* copy = engine::Instantiate(*t);
        if (!copy) continue;
        size_t capsules = copy->GetComponentsInChildren<CapsuleContoller>(true).size();
        host->World().DestroyImmediate(copy);
        if (capsules > most) {
            most = capsules;
            best = level;
        }
    }
    return best;
}

void FrameOnLongestCourse(benchmark::State& state) {
    TempDir data;
    auto host = MakeHost(data.Path());
    const int level = LongestLevel();
    host->Prefs().SetInt("HighScoreLevel", level);
    if (!host->LoadScene("Game")) throw std::runtime_error("the Game scene does not load");
    engine::World& world = host->World();
    auto* game = world.FindObjectOfType<ZantrelSDKSlim::GameManager>();
    // The bot starts the level; the pair then swings on by itself.
    {
        AutoPlay bot(*host);
        for (int i = 0; i < 60 * 30 && (game->m_IsFirstStart || !game->EventHandlerSC->IsSettled);
             ++i) {
            bot.BeforeFrame();
            host->Step(kFrame);
        }
    }
    for (int i = 0; i < 60; ++i)
        host->Step(kFrame);
    if (!game->EventHandlerSC->IsSettled) throw std::runtime_error("the pair never settled");

    double seconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        host->Step(kFrame);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double perFrame = seconds / static_cast<double>(state.iterations());
    state.counters["us_per_frame"] = perFrame * 1e6;
    state.counters["budget_pct"] = 100.0 * perFrame / kFrameSeconds;
    state.counters["level"] = level;
    state.counters["capsules_left"] = game->CapsuleCount;
}
BENCHMARK(FrameOnLongestCourse)->Name("Frame/LongestCourse")->Unit(benchmark::kMicrosecond);

void AutoPlayAllLevels(benchmark::State& state) {
    double simulated = 0, wall = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        TempDir data;
        auto start = std::chrono::steady_clock::now();
        auto host = MakeHost(data.Path());
        LevelTally tally;
        AutoPlay bot(*host);
        if (!host->LoadScene("Game")) throw std::runtime_error("the Game scene does not load");
        engine::World& world = host->World();
        while (tally.Ended() < GameConfig::k_LevelCount) {
            bot.BeforeFrame();
            host->Step(kFrame);
            ++frames;
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        simulated += engine::SecondsFromTicks(world.GetTime().UnscaledTimeTicks());
        if (tally.Lost() > 0) state.SkipWithError("the bot lost a level");
    }
    state.counters["sim_per_wall"] = simulated / wall;
    state.counters["frames"] =
        static_cast<double>(frames) / static_cast<double>(state.iterations());
}
BENCHMARK(AutoPlayAllLevels)
    ->Name("AutoPlay/AllLevels")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);

}  // namespace

BENCHMARK_MAIN();
