// What a frame of the game costs, what a level switch costs, and how fast headless autoplay runs.
//
//   Frame/RealPlay:     the bot plays level 13 from a fresh store, then the longest course
//                       (level 14: 48 capsules, a fever spawner) to its end and on into level
//                       15, as a player would: taps at the bot's moments, capsules being
//                       touched, the fever run. Every frame of the longest course is timed on
//                       its own; "median_us" is the median of the frames without a tap, "p99_us"
//                       the 99th percentile of all of them, "*_pct" their share of the 16.67 ms
//                       a frame may take. A level switch counts the frame the level is built
//                       in, the frame after, whose starts it brings, and the three after that,
//                       in which the new bodies first meet the rest of the course ("into_us":
//                       the switch into the longest course, "out_us": out of it, into level
//                       15); these five frames are not among the course's frames.
//   LevelSwitch/LongestCourse: the longest course reset and built again, 50 times, from inside a
//                       frame as the game does; the median of that frame and the four after.
//   AutoPlay/AllLevels: the bot plays levels 1 to 14 in a row from a fresh store, as
//                       `discwalk --headless --autoplay --levels 14` does; "sim_per_wall" is
//                       simulated seconds per second.
// Everything is timed on the thread's CPU clock, so that other work on a shared machine does not
// count (on an idle machine it is the wall time). Nothing is logged: the worlds have no log sink.

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "_ZantrelSDK_Slim/game_manager/GameManagerBase.h"
#include "app/AutoPlay.h"
#include "app/GameHost.h"
#include "app/LevelTally.h"
#include "engine/core/World.h"
#include "engine/prefs/PrefStore.h"
#include "game/config/GameConfig.h"
#include "game/flow/GameManager.h"
#include "game/gameplay/eventHandler.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

/// CPU seconds this thread has run.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

constexpr double kFrameSeconds = 1.0 / 60.0;
const engine::Ticks kFrame = engine::TicksFromSeconds(kFrameSeconds);
// The longest course, and the level played before it so that the switch into it is measured.
constexpr int kLongestLevel = 14;
// The frames a level switch is timed over: the one it builds the level in and four after.
constexpr int64_t kSwitchFrames = 5;

using test_support::TempDir;

std::unique_ptr<GameHost> MakeHost(const fs::path& data) {
    HostSettings s;
    s.contentDir = DefaultContentDir();
    s.dataDir = data;
    return std::make_unique<GameHost>(s);
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t at = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(at, v.size() - 1)];
}

struct Round {
    std::vector<double> quiet;  // frames of the longest course without a tap, in seconds
    std::vector<double> all;    // every frame of the longest course
    double intoSeconds = 0;     // the switch into the longest course, its kSwitchFrames frames
    double outSeconds = 0;      // the switch out of it
    int feverFrames = 0;
    bool lost = false;
};

Round PlayRound() {
    using ZantrelSDKSlim::GameManagerV1::GameManagerBase;
    TempDir data("dw-bench");
    auto host = MakeHost(data.Path());
    host->Prefs().SetInt("HighScoreLevel", kLongestLevel - 1);
    if (!host->LoadScene("Game")) throw std::runtime_error("the Game scene does not load");
    engine::World& world = host->World();
    auto* game = world.FindObjectOfType<ZantrelSDKSlim::GameManager>();
    if (!game) throw std::runtime_error("no game manager");

    LevelTally tally;
    int64_t loadedFrame = -1;
    engine::EventToken loaded = GameManagerBase::OnLevelLoaded().AddCallback(
        [&] { loadedFrame = world.GetTime().FrameCount(); });
    AutoPlay bot(*host);
    Round round;
    int64_t switchFrame = -1;  // the frame the last level switch built its level in
    int switches = 0;
    const int64_t limit = int64_t{60} * 60 * 5;
    for (int64_t i = 0; i < limit; ++i) {
        const int tapsBefore = bot.Taps();
        bot.BeforeFrame();
        const bool tapped = bot.Taps() != tapsBefore;
        const double start = ThreadSeconds();
        host->Step(kFrame);
        const double seconds = ThreadSeconds() - start;
        const int64_t frame = world.GetTime().FrameCount();
        if (loadedFrame == frame && frame > 1) {
            switchFrame = frame;
            ++switches;
        }
        if (switchFrame >= 0 && frame - switchFrame < kSwitchFrames) {
            (switches == 1 ? round.intoSeconds : round.outSeconds) += seconds;
            if (switches == 2 && frame - switchFrame == kSwitchFrames - 1) break;
            continue;
        }
        // The longest course: from the switch into it up to its end.
        if (switches == 1 && tally.Ended() == 1) {
            round.all.push_back(seconds);
            if (!tapped) round.quiet.push_back(seconds);
            if (game->EventHandlerSC && game->EventHandlerSC->FeverMode()) ++round.feverFrames;
        }
    }
    GameManagerBase::OnLevelLoaded().Remove(loaded);
    round.lost = tally.Lost() > 0 || switches < 2;
    return round;
}

void FrameRealPlay(benchmark::State& state) {
    std::vector<double> quiet, all, into, out;
    int fever = 0;
    for (auto _ : state) {
        Round r = PlayRound();
        if (r.lost) state.SkipWithError("the bot did not win levels 13 and 14");
        quiet.insert(quiet.end(), r.quiet.begin(), r.quiet.end());
        all.insert(all.end(), r.all.begin(), r.all.end());
        into.push_back(r.intoSeconds);
        out.push_back(r.outSeconds);
        fever += r.feverFrames;
    }
    const double median = Percentile(quiet, 0.5), p99 = Percentile(all, 0.99);
    state.counters["median_us"] = median * 1e6;
    state.counters["median_pct"] = 100 * median / kFrameSeconds;
    state.counters["p99_us"] = p99 * 1e6;
    state.counters["p99_pct"] = 100 * p99 / kFrameSeconds;
    state.counters["into_us"] = Percentile(into, 0.5) * 1e6;
    state.counters["out_us"] = Percentile(out, 0.5) * 1e6;
    state.counters["frames"] = static_cast<double>(all.size());
    state.counters["fever_frames"] = fever;
}
BENCHMARK(FrameRealPlay)->Name("Frame/RealPlay")->Unit(benchmark::kMillisecond)->Iterations(5);

// The longest course built again where it stands (the game's level reset, as after a lost level):
// the frame the reset runs in and the four after, as a switch in play is timed. The reset is a
// delayed call of the frame, as the game's end-of-level routine makes it, so that the old level is
// gone before the next physics step; reset between frames, the next step would meet both courses
// standing in each other.
void LevelSwitchLongestCourse(benchmark::State& state) {
    TempDir data("dw-bench");
    auto host = MakeHost(data.Path());
    host->Prefs().SetInt("HighScoreLevel", kLongestLevel);
    if (!host->LoadScene("Game")) throw std::runtime_error("the Game scene does not load");
    auto* game = host->World().FindObjectOfType<ZantrelSDKSlim::GameManager>();
    for (int i = 0; i < 10; ++i)
        host->Step(kFrame);
    std::vector<double> switches;
    for (auto _ : state) {
        game->InvokeDelayed(&ZantrelSDKSlim::GameManagerV1::GameManagerBase::ResetLevel, 0.0f);
        const double start = ThreadSeconds();
        for (int64_t f = 0; f < kSwitchFrames; ++f)
            host->Step(kFrame);
        switches.push_back(ThreadSeconds() - start);
    }
    const double median = Percentile(switches, 0.5);
    state.counters["switch_us"] = median * 1e6;
    state.counters["switch_pct"] = 100 * median / kFrameSeconds;
}
BENCHMARK(LevelSwitchLongestCourse)
    ->Name("LevelSwitch/LongestCourse")
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(50);

void AutoPlayAllLevels(benchmark::State& state) {
    double simulated = 0, wall = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        TempDir data("dw-bench");
        const double start = ThreadSeconds();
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
        wall += ThreadSeconds() - start;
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
