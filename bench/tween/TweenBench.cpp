// Cost of the tween library against tweeny doing the same work, and heap allocations per tween
// once the pools are warm.
//
//   Update/Float/*:    10,000 running float tweens (out-quad, 1 s, restarting), one frame per
//                      iteration; "per_tween" is the time of one tween's update.
//   Update/Sequence/*: 1,000 looping timelines of three out-quad segments on one float (ours: a
//                      sequence of three appended tweens; tweeny: one tween with three points).
//   Create/*:          make, play to the end and free tweens and sequences with callbacks and
//                      ids; "allocs_per_tween" counts operator new calls per tween made, after a
//                      warm-up that fills the pools.

#include <benchmark/benchmark.h>

#include <cstdint>  // tweeny's headers use the fixed-width types without including them

#include <tweeny.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/tween/TweenManager.h"

namespace {
// Counts calls to operator new and never goes down, so a difference between two readings is the
// number of allocations made in between, freed or not. Relaxed order is enough because no other
// data is published through it.
std::atomic<std::uint64_t> g_Allocations{0};

// Shared by the plain and array forms of operator new. A request for 0 bytes asks malloc for 1,
// since malloc(0) may return null, which would be taken here for exhausted memory.
void* Allocate(std::size_t size) {
    g_Allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// The over-aligned counterpart of Allocate. aligned_alloc wants a size that is a multiple of the
// alignment, so the size is rounded up: 100 bytes at alignment 64 become (100 + 63) / 64 * 64 =
// 128.
void* AllocateAligned(std::size_t size, std::align_val_t align) {
    g_Allocations.fetch_add(1, std::memory_order_relaxed);
    auto a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
}  // namespace

// Every heap allocation of the binary goes through these, so the counter sees all of them.
void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, std::align_val_t align) {
    return AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return AllocateAligned(size, align);
}
// All the delete forms end in std::free, which takes memory from malloc and from aligned_alloc
// alike. They have to be replaced together with the new forms, so that no block reaches a foreign
// deallocator.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

namespace {

using engine::tween::Ease;
using engine::tween::LoopType;
using engine::tween::TweenManager;

constexpr int kFloatTweens = 10'000;
constexpr int kSequences = 1'000;
constexpr float kFrame = 0.016f;  // 16 ms, which tweeny counts in whole milliseconds
// The same frame as kFrame for tweeny; change both together or the two libraries no longer play
// equal time.
constexpr std::int32_t kFrameMs = 16;

// Reports seconds per item: the rate flag divides the total by the measured time and the invert
// flag turns the result over. 100 iterations of 10,000 items in 0.05 s give 50 ns.
void PerItem(benchmark::State& state, int items) {
    state.counters["per_tween"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * items,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Update_Float_Ours(benchmark::State& state) {
    TweenManager tweens;
    // Sized in full before any tween is made, as the tweens are given references to its elements
    // and growth would move them.
    std::vector<float> values(kFloatTweens, 0.0f);
    for (float& v : values)
        tweens.FloatTo(v, 1, 1).SetEase(Ease::OutQuad).SetLoops(-1, LoopType::Restart);
    for (auto _ : state) {
        tweens.Update(kFrame, kFrame);
        // Together with the clobber, this makes the compiler treat the floats as read, so that the
        // writes of the update cannot be dropped.
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    PerItem(state, kFloatTweens);
}
BENCHMARK(BM_Update_Float_Ours)->Name("Update/Float/Ours");

void BM_Update_Float_Tweeny(benchmark::State& state) {
    std::vector<tweeny::tween<float>> tweens;
    tweens.reserve(kFloatTweens);
    for (int i = 0; i < kFloatTweens; ++i)
        tweens.push_back(
            tweeny::from(0.0f).to(1.0f).during(1000).via(tweeny::easing::quadraticOut));
    std::vector<float> values(kFloatTweens, 0.0f);
    for (auto _ : state) {
        for (int i = 0; i < kFloatTweens; ++i) {
            auto& t = tweens[static_cast<size_t>(i)];
            // tweeny stops at the end, so the restart is done by hand, with callbacks suppressed.
            // At 16 of 1000 ms a step, the 63rd step reaches the end and the next frame starts
            // over from 0.
            if (t.progress() >= 1.0f) t.seek(0.0f, true);
            // The integer type matters: step() takes an integer as milliseconds but a float as a
            // fraction of the whole tween.
            values[static_cast<size_t>(i)] = t.step(kFrameMs);
        }
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    PerItem(state, kFloatTweens);
}
BENCHMARK(BM_Update_Float_Tweeny)->Name("Update/Float/Tweeny");

// Each timeline takes its float to 1, back to 0.5 and to 1 again in 0.4 + 0.3 + 0.3 = 1 s, then
// restarts. The durations must match the 400, 300 and 300 ms of the tweeny variant for the figures
// to compare.
void BM_Update_Sequence_Ours(benchmark::State& state) {
    TweenManager tweens;
    std::vector<float> values(kSequences, 0.0f);
    for (float& v : values) {
        auto s = tweens.NewSequence();
        s.Append(tweens.FloatTo(v, 1, 0.4f).SetEase(Ease::OutQuad))
            .Append(tweens.FloatTo(v, 0.5f, 0.3f).SetEase(Ease::OutQuad))
            .Append(tweens.FloatTo(v, 1, 0.3f).SetEase(Ease::OutQuad));
        s.SetLoops(-1, LoopType::Restart);
    }
    for (auto _ : state) {
        tweens.Update(kFrame, kFrame);
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    // Counts timelines, not their segments, so "per_tween" here is the time of a whole sequence.
    PerItem(state, kSequences);
}
BENCHMARK(BM_Update_Sequence_Ours)->Name("Update/Sequence/Ours");

void BM_Update_Sequence_Tweeny(benchmark::State& state) {
    std::vector<tweeny::tween<float>> tweens;
    tweens.reserve(kSequences);
    for (int i = 0; i < kSequences; ++i)
        tweens.push_back(tweeny::from(0.0f)
                             .to(1.0f)
                             .during(400)
                             .via(tweeny::easing::quadraticOut)
                             .to(0.5f)
                             .during(300)
                             .via(tweeny::easing::quadraticOut)
                             .to(1.0f)
                             .during(300)
                             .via(tweeny::easing::quadraticOut));
    std::vector<float> values(kSequences, 0.0f);
    for (auto _ : state) {
        for (int i = 0; i < kSequences; ++i) {
            auto& t = tweens[static_cast<size_t>(i)];
            if (t.progress() >= 1.0f) t.seek(0.0f, true);
            values[static_cast<size_t>(i)] = t.step(kFrameMs);
        }
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    PerItem(state, kSequences);
}
BENCHMARK(BM_Update_Sequence_Tweeny)->Name("Update/Sequence/Tweeny");

// One round of what a game does with the library: tweens with callbacks and ids, a timeline with
// a callback, played to their end (and so freed). Returns the tweens made.
int PlayRound(TweenManager& tweens, std::vector<float>& values, int& calls) {
    const int n = static_cast<int>(values.size());
    for (int i = 0; i < n; ++i) {
        float* v = &values[static_cast<size_t>(i)];
        // Both callbacks capture little and write to the caller's counter, which must therefore
        // outlive the tweens.
        tweens.FloatTo(*v, 1, 0.1f)
            .SetId(i)
            .SetId("panel-slide")
            .OnComplete([&calls, v] { calls += *v > 0 ? 1 : 0; })
            .OnKill([&calls] { ++calls; });
    }
    // One timeline for every ten floats, on floats that also have a tween of their own from the
    // loop above. The callback sits at 0.05 s, where the first appended tween hands over to the
    // second.
    for (int i = 0; i < n / 10; ++i) {
        float* v = &values[static_cast<size_t>(i)];
        auto s = tweens.NewSequence();
        s.Append(tweens.FloatTo(*v, 0, 0.05f))
            .Append(tweens.FloatTo(*v, 1, 0.05f))
            .InsertCallback(0.05f, [&calls] { ++calls; });
    }
    // 8 frames of 16 ms make 0.128 s, past the 0.1 s that both the tweens and the timelines last.
    // With fewer than 7 frames they would still be running when the next round adds its own.
    for (int frame = 0; frame < 8; ++frame)
        tweens.Update(kFrame, kFrame);
    // A timeline counts as three, its two appended tweens and the sequence itself: 1000 floats
    // give 1000 + 3 * 100 = 1300.
    return n + 3 * (n / 10);
}

void BM_Create_Ours(benchmark::State& state) {
    TweenManager tweens;
    std::vector<float> values(1000, 0.0f);
    int calls = 0;
    PlayRound(tweens, values, calls);  // warm-up: fills the pools
    PlayRound(tweens, values, calls);
    std::uint64_t made = 0;
    // Read after the warm-up, so that only allocations of the measured rounds are counted.
    const std::uint64_t before = g_Allocations.load();
    for (auto _ : state)
        made += static_cast<std::uint64_t>(PlayRound(tweens, values, calls));
    // Taken before the counters are filled in, because adding those to the state allocates too.
    const std::uint64_t allocations = g_Allocations.load() - before;
    benchmark::DoNotOptimize(calls);
    state.counters["allocs_per_tween"] =
        static_cast<double>(allocations) / static_cast<double>(made);
    state.counters["per_tween"] = benchmark::Counter(
        static_cast<double>(made), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Create_Ours)->Name("Create/Ours");

void BM_Create_Tweeny(benchmark::State& state) {
    std::vector<tweeny::tween<float>> tweens;
    // Reserved before the count starts, and clear() keeps the capacity, so the vector's own
    // storage adds nothing to the allocations counted.
    tweens.reserve(1000);
    int calls = 0;
    std::uint64_t made = 0;
    const std::uint64_t before = g_Allocations.load();
    for (auto _ : state) {
        // Destroys the previous round's tweens inside the timed loop, so freeing is part of the
        // cost, as it is in PlayRound.
        tweens.clear();
        for (int i = 0; i < 1000; ++i) {
            tweens.push_back(tweeny::from(0.0f).to(1.0f).during(100));
            tweens.back().onStep([&calls](tweeny::tween<float>&, float) {
                ++calls;
                // Returning false keeps the callback registered; true would make tweeny remove it
                // after its first call.
                return false;
            });
        }
        for (int frame = 0; frame < 8; ++frame)
            for (auto& t : tweens)
                t.step(kFrameMs);
        made += 1000;
    }
    const std::uint64_t allocations = g_Allocations.load() - before;
    benchmark::DoNotOptimize(calls);
    state.counters["allocs_per_tween"] =
        static_cast<double>(allocations) / static_cast<double>(made);
    state.counters["per_tween"] = benchmark::Counter(
        static_cast<double>(made), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Create_Tweeny)->Name("Create/Tweeny");

}  // namespace

BENCHMARK_MAIN();
