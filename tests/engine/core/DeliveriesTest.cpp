// The world's one door for work done outside the frame: what a free-running frame hands over,
// what a waiting frame waits for, and the record of it.

#include "engine/core/Deliveries.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/World.h"

namespace {

using engine::Deliveries;
using namespace std::chrono_literals;

/// Work the test finishes by hand, or a worker after a delay.
struct Job {
    std::promise<void> done;
    std::shared_future<void> future = done.get_future().share();
    void Finish() { done.set_value(); }
};

Deliveries::Expected Expecting(const std::string& subject, Job& job, std::vector<std::string>& out,
                               std::chrono::milliseconds limit = 2000ms) {
    return {"test", subject,
            [f = job.future](Deliveries::Deadline until) {
                return f.wait_until(until) == std::future_status::ready;
            },
            limit,
            [&out, subject](bool onTime) { out.push_back(subject + (onTime ? "" : " late")); }};
}

TEST(Deliveries, AFreeRunningFrameHandsOverOnlyWhatHasArrivedInOrder) {
    Deliveries deliveries;
    Job a, b, c;
    std::vector<std::string> out;
    deliveries.Expect(Expecting("a", a, out));
    deliveries.Expect(Expecting("b", b, out));
    deliveries.Expect(Expecting("c", c, out));
    deliveries.HandOver(1);
    EXPECT_TRUE(out.empty());
    c.Finish();
    a.Finish();
    deliveries.HandOver(2);
    EXPECT_EQ(out, (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(deliveries.Pending(), 1u);
    b.Finish();
    deliveries.HandOver(3);
    deliveries.HandOver(4);
    EXPECT_EQ(out, (std::vector<std::string>{"a", "c", "b"})) << "each is handed over once";
}

// A waiting frame takes work a worker finishes later in that very call, and gives up on work
// that outlasts its limit: handed over as late, once, so the frame it shows in never moves.
TEST(Deliveries, AWaitingFrameWaitsForEachWithinItsLimit) {
    Deliveries deliveries;
    deliveries.SetWaitForDue(true);
    Job slow, never;
    std::vector<std::string> out;
    deliveries.Expect(Expecting("slow", slow, out));
    deliveries.Expect(Expecting("never", never, out, 30ms));
    std::thread worker([&] {
        std::this_thread::sleep_for(100ms);
        slow.Finish();
    });
    deliveries.HandOver(1);
    worker.join();
    EXPECT_EQ(out, (std::vector<std::string>{"slow", "never late"}));
    EXPECT_EQ(deliveries.Pending(), 0u);
    never.Finish();
    deliveries.HandOver(2);
    EXPECT_EQ(out.size(), 2u);
}

// A hand-over may start more work (a ready signal that fetches) and cancel other work; the
// observer hears of each hand-over with its frame.
TEST(Deliveries, HandOversMayExpectAndCancelInTheSamePass) {
    Deliveries deliveries;
    std::vector<Deliveries::Record> records;
    deliveries.SetObserver([&](const Deliveries::Record& r) { records.push_back(r); });
    auto now = [](Deliveries::Deadline) { return true; };
    std::vector<std::string> out;
    Deliveries::Id doomed = 0;
    deliveries.Expect({"ready", "source", now, 0ms, [&](bool) {
                           out.push_back("ready");
                           deliveries.Cancel(doomed);
                           deliveries.Expect({"fetch", "source", now, 0ms,
                                              [&](bool) { out.push_back("fetch"); }});
                       }});
    doomed = deliveries.Expect({"other", "x", now, 0ms, [&](bool) { out.push_back("other"); }});
    deliveries.HandOver(7);
    EXPECT_EQ(out, (std::vector<std::string>{"ready", "fetch"}));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].frame, 7);
    EXPECT_EQ(records[1].kind, "fetch");
    EXPECT_TRUE(records[1].onTime);
    deliveries.Cancel(doomed);  // twice: nothing
}

// The world hands over at the end of the frame in which the work was expected, and a waiting
// world does so whatever the worker's timing.
TEST(Deliveries, TheWorldHandsOverAtTheEndOfTheFrame) {
    engine::World world;
    world.SetWaitForDeliveries(true);
    Job job;
    std::vector<std::string> out;
    std::vector<int64_t> frames;
    world.Deliveries().SetObserver([&](const Deliveries::Record& r) { frames.push_back(r.frame); });
    world.StepSeconds(1.0 / 60);
    world.Deliveries().Expect(Expecting("job", job, out));
    std::thread worker([&] {
        std::this_thread::sleep_for(50ms);
        job.Finish();
    });
    world.StepSeconds(1.0 / 60);
    worker.join();
    EXPECT_EQ(out, (std::vector<std::string>{"job"}));
    EXPECT_EQ(frames, (std::vector<int64_t>{2}));
}

// A replay hands each expectation over at its recorded frame with the recorded outcome: the
// content back through `restore` (the work never asked), local work waited for at that frame;
// one the record does not hold is never handed over.
TEST(Deliveries, AReplayHandsOverAtTheRecordedFramesWithWhatArrived) {
    Deliveries deliveries;
    std::vector<Deliveries::Record> recorded(2);
    recorded[0] = {3, "fetch", "source", false, 1, "the answer"};
    recorded[1] = {2, "scene", "Game", true, 2, ""};
    deliveries.SetReplay([&](Deliveries::Id id, const Deliveries::Expected&) {
        return id <= recorded.size() ? &recorded[id - 1] : nullptr;
    });
    ASSERT_TRUE(deliveries.Replaying());
    std::vector<std::string> out;
    std::string restored;
    Job neverAsked, local, pending;
    Deliveries::Expected fetch = Expecting("fetch", neverAsked, out);
    fetch.arrived = [](Deliveries::Deadline) -> bool { throw std::logic_error("asked the work"); };
    fetch.restore = [&](std::string_view content) { restored = content; };
    deliveries.Expect(std::move(fetch));
    deliveries.Expect(Expecting("scene", local, out));
    deliveries.Expect(Expecting("pending", pending, out));
    pending.Finish();
    deliveries.HandOver(1);
    EXPECT_TRUE(out.empty());
    std::thread worker([&] {
        std::this_thread::sleep_for(20ms);
        local.Finish();
    });
    deliveries.HandOver(2);
    worker.join();
    EXPECT_EQ(out, (std::vector<std::string>{"scene"}));
    deliveries.HandOver(3);
    EXPECT_EQ(out, (std::vector<std::string>{"scene", "fetch late"}));
    EXPECT_EQ(restored, "the answer");
    for (int frame = 4; frame < 8; ++frame)
        deliveries.HandOver(frame);
    EXPECT_EQ(out.size(), 2u) << "what the session never took, the replay never takes";
    EXPECT_EQ(deliveries.Pending(), 1u);
}

// What a hand-over said arrived is in its record for a replay to give back.
TEST(Deliveries, TheRecordHoldsWhatCollectSaidArrived) {
    Deliveries deliveries;
    std::vector<Deliveries::Record> records;
    deliveries.SetObserver([&](const Deliveries::Record& r) { records.push_back(r); });
    Job job;
    std::vector<std::string> out;
    Deliveries::Expected e = Expecting("doc", job, out);
    e.collect = [](bool onTime) { return std::string(onTime ? "on time" : "late"); };
    deliveries.Expect(std::move(e));
    job.Finish();
    deliveries.HandOver(5);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].id, 1u);
    EXPECT_EQ(records[0].content, "on time");
}

}  // namespace
