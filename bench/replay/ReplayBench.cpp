// What keeping a session's replay costs.
//
//   Replay/RecordFrame: the recorder's own work for one frame of window play, ten minutes of
//                       frames (36,000): the frame's step (a wall-clock length), the pointer
//                       moving on every frame, and a tap (down and up) once a second, handed to
//                       it as the input service hands them on. Each frame's calls are timed on
//                       their own; the world does not run, so nothing but the recording is in
//                       the figure. The writer's worker writes the file meanwhile. "p99_us",
//                       "p999_us" and "max_us" over the frames, less the CPU clock's own cost
//                       (the median of an empty timed stretch, measured beside each frame);
//                       "empty_*_us" are the empty stretches' own figures, the machine's noise.
//   Replay/TenMinutes:  the size of the replay of ten minutes of window play: the bot plays
//                       from a fresh store for 36,000 frames whose lengths are those of a
//                       window's paced clock (1/60 s with a normal jitter of 0.8 ms, as a
//                       window session measured on this machine). "kib" is the file's size.
// Times are the thread's CPU clock, so that other work on a shared machine does not count.

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/AutoPlay.h"
#include "app/GameHost.h"
#include "app/replay/SessionRecorder.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTenMinutes = 60 * 60 * 10;
const engine::Ticks kFrame = engine::TicksFromSeconds(1.0 / 60);

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::unique_ptr<GameHost> MakeHost(const fs::path& data) {
    HostSettings s;
    s.contentDir = DefaultContentDir();
    s.dataDir = data;
    return std::make_unique<GameHost>(s);
}

std::unique_ptr<replay::SessionRecorder> Record(GameHost& host, const fs::path& file) {
    std::string error;
    auto recorder =
        replay::SessionRecorder::Begin(host, file, {DefaultContentDir(), 0, "Game", false}, error);
    if (recorder) recorder->SceneLoading();
    return recorder;
}

/// Frame lengths of a window's paced clock.
class WallClockFrames {
public:
    engine::Ticks Next() {
        const double jitter = std::clamp(m_Jitter(m_Random), -4e6, 4e6);
        return kFrame + static_cast<engine::Ticks>(jitter);
    }

private:
    std::mt19937 m_Random{7};
    std::normal_distribution<double> m_Jitter{0.0, 0.8e6};
};

void RecordFrame(benchmark::State& state) {
    for (auto _ : state) {
        test_support::TempDir dir("dw-bench-replay");
        auto host = MakeHost(dir.Path());
        auto recorder = Record(*host, dir.Path() / "bench.replay");
        if (!recorder) {
            state.SkipWithError("cannot record");
            return;
        }
        host->LoadScene("Game");
        engine::InputObserver& heard = *recorder;
        WallClockFrames clock;
        std::vector<double> frames, clockCost;
        frames.reserve(kTenMinutes);
        clockCost.reserve(kTenMinutes);
        engine::InputEvent move{engine::InputEvent::Kind::PointerMove, 0, {270, 480}};
        for (int f = 0; f < kTenMinutes; ++f) {
            const engine::Ticks ticks = clock.Next();
            move.position.x = 270.0f + static_cast<float>(f % 97);
            const bool tap = f % 60 == 0;
            const double start = ThreadSeconds();
            heard.Injected(move);
            if (tap) {
                heard.Injected({engine::InputEvent::Kind::PointerDown, 0, move.position});
                heard.Injected({engine::InputEvent::Kind::PointerUp, 0, move.position});
            }
            recorder->BeginStep(ticks);
            recorder->EndStep();
            frames.push_back(ThreadSeconds() - start);
            // The clock's own cost, read the same way with nothing between.
            const double empty = ThreadSeconds();
            clockCost.push_back(ThreadSeconds() - empty);
        }
        std::sort(clockCost.begin(), clockCost.end());
        const double cost = clockCost[clockCost.size() / 2];
        for (double& f : frames)
            f = std::max(0.0, f - cost);
        std::sort(frames.begin(), frames.end());
        state.counters["median_us"] = frames[frames.size() / 2] * 1e6;
        state.counters["p99_us"] = frames[frames.size() * 99 / 100] * 1e6;
        state.counters["p999_us"] = frames[frames.size() * 999 / 1000] * 1e6;
        state.counters["max_us"] = frames.back() * 1e6;
        // The same figures of the empty reads: what the machine adds to any stretch of code.
        state.counters["empty_p999_us"] = clockCost[clockCost.size() * 999 / 1000] * 1e6;
        state.counters["empty_max_us"] = clockCost.back() * 1e6;
    }
}
BENCHMARK(RecordFrame)->Name("Replay/RecordFrame")->Unit(benchmark::kMillisecond)->Iterations(3);

void TenMinutes(benchmark::State& state) {
    for (auto _ : state) {
        test_support::TempDir dir("dw-bench-replay");
        const fs::path file = dir.Path() / "ten-minutes.replay";
        {
            auto host = MakeHost(dir.Path());
            auto recorder = Record(*host, file);
            if (!recorder) {
                state.SkipWithError("cannot record");
                return;
            }
            host->LoadScene("Game");
            AutoPlay bot(*host);
            WallClockFrames clock;
            for (int f = 0; f < kTenMinutes; ++f) {
                const engine::Ticks ticks = clock.Next();
                bot.BeforeFrame();
                recorder->BeginStep(ticks);
                host->Step(ticks);
                recorder->EndStep();
            }
            host->NotifyQuit();
        }
        state.counters["kib"] = static_cast<double>(fs::file_size(file)) / 1024.0;
    }
}
BENCHMARK(TenMinutes)->Name("Replay/TenMinutes")->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
