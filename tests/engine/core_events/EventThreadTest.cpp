#include "engine/core/Event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

struct Counter {
    int thread = 0;
    int index = 0;
    int hits = 0;
    std::vector<int>* order = nullptr;  // indices of this thread's counters, as called
    void Hit(int) {
        ++hits;
        order->push_back(index);
    }
};

// Writers race on the same list while a reader raises it; every compare-exchange that loses
// must rebuild from the winner's list, or a change is lost.
TEST(EventThreadTest, ConcurrentAddsAndRemovesLoseNoChange) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 1000;
    engine::Event<int> event;
    std::vector<std::vector<Counter>> counters(kThreads, std::vector<Counter>(kPerThread));
    std::vector<std::vector<int>> order(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kPerThread; ++i)
            counters[t][i] = Counter{t, i, 0, &order[t]};
    }

    std::atomic<int> ready{0};
    std::atomic<bool> writing{true};
    std::thread reader([&] {
        // Only this thread calls handlers until it is joined, so the counters need no lock.
        while (writing.load())
            event.Raise(0);
    });
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([&, t] {
            ready.fetch_add(1);
            while (ready.load() < kThreads)
                std::this_thread::yield();
            // Keep odd indices: each even one is removed right after its odd neighbour is added.
            for (int i = 0; i < kPerThread; ++i) {
                event.Add(&counters[t][i], &Counter::Hit);
                if (i % 2 == 1) event.Remove(&counters[t][i - 1], &Counter::Hit);
            }
        });
    }
    for (std::thread& w : writers)
        w.join();
    writing.store(false);
    reader.join();

    ASSERT_EQ(event.Count(), static_cast<std::size_t>(kThreads * kPerThread / 2));
    for (int t = 0; t < kThreads; ++t) {
        order[t].clear();
        for (Counter& c : counters[t])
            c.hits = 0;
    }
    event.Raise(0);
    for (int t = 0; t < kThreads; ++t) {
        std::vector<int> expected;
        for (int i = 0; i < kPerThread; ++i) {
            const bool kept = i % 2 == 1;
            EXPECT_EQ(counters[t][i].hits, kept ? 1 : 0) << "thread " << t << " index " << i;
            EXPECT_EQ(event.Contains(engine::Bind<&Counter::Hit>(&counters[t][i])), kept);
            if (kept) expected.push_back(i);
        }
        // Each thread's own additions keep their order.
        EXPECT_EQ(order[t], expected) << "thread " << t;
    }
}

}  // namespace
