// Routines and delayed calls: when they resume, what stops them, how failures are contained.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/engine/core/CoreTestSupport.h"

namespace {

using coretest::CoreTest;
using coretest::Invoker;
using coretest::Probe;
using engine::SceneObject;
using engine::Ticks;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Sixty of these come to 1,000,000,020 ticks, so with the rounding up, 60 frames reach one second
// instead of falling just short of it.
constexpr Ticks kFrameTicks = 16'666'667;  // 1/60 s, rounded up

// The -1 in endFrame means that the wait has not ended yet. The tests rely on it to tell "never
// resumed" from a real frame number.
struct Resumption {
    int64_t startFrame = -1, endFrame = -1;
    Ticks startTicks = 0, endTicks = 0;
};

// Both readings are taken inside the routine, one on each side of the wait. The start is read as
// soon as StartRoutine runs the body. The routine keeps only the pointers, so w and r must outlive
// it.
engine::Routine WaitThenRecord(engine::World* w, engine::RoutineWait::Kind kind, float seconds,
                               Resumption* r) {
    // This has to be a reference: the clock is read again after the suspension, and a copy would
    // still show the starting frame.
    auto& clock = w->GetTime();
    bool real = kind == engine::RoutineWait::Kind::Realtime;
    r->startFrame = clock.FrameCount();
    // Start and end must come from the same clock that the wait runs on, or their difference means
    // nothing once the time scale is not 1.
    r->startTicks = real ? clock.UnscaledTimeTicks() : clock.TimeTicks();
    if (real)
        co_await engine::WaitRealtime{seconds};
    else
        co_await engine::WaitSeconds{seconds};
    r->endFrame = clock.FrameCount();
    r->endTicks = real ? clock.UnscaledTimeTicks() : clock.TimeTicks();
}

/// Frees its flag when the routine's frame is destroyed.
struct FrameGuard {
    bool* freed;
    ~FrameGuard() { *freed = true; }
};

// The body runs up to its first wait inside StartRoutine, so n is 1 before any frame is stepped
// and grows by one with each resumption. The loop has no exit, so the guard's destructor can run
// only when the suspended frame itself is destroyed. It writes through freed at that moment, so
// the flag must still exist then.
engine::Routine CountFrames(int* n, bool* freed) {
    FrameGuard guard{freed};
    for (;;) {
        ++*n;
        co_await engine::NextFrame{};
    }
}

// For bystanders whose cleanup is not under test. Destroying this frame writes nothing, so it may
// stay suspended when the test's locals go out of scope.
engine::Routine CountFrames(int* n) {
    for (;;) {
        ++*n;
        co_await engine::NextFrame{};
    }
}

class RoutineTest : public CoreTest {};

// WaitCaseName uses these values as indexes into its name table, so the two orders must match.
enum class Waiter { Seconds, Realtime, Delayed };

struct WaitCase {
    double seconds;  // as written in code; the routine gets the float
    int frames;      // at 60 fps: the first frame whose elapsed time reaches it
    friend void PrintTo(const WaitCase& c, std::ostream* os) {
        *os << c.seconds << " s in " << c.frames << " frames";
    }
};

class WaitTest : public RoutineTest,
                 public ::testing::WithParamInterface<std::tuple<Waiter, WaitCase>> {};

// Started from OnFrame of frame 3; must resume on exactly the frame whose elapsed time first
// reaches the wait, never one late.
TEST_P(WaitTest, ResumesOnTheFirstFrameThatReachesTheWait) {
    auto [waiter, tc] = GetParam();
    // The float can lie slightly above the written value. For example, 0.3f is about 0.300000012,
    // or 300,000,012 ticks, while 18 frames of kFrameTicks give 300,000,006. Compared tick for
    // tick, that wait would end on frame 19, yet the case demands 18.
    const float s = static_cast<float>(tc.seconds);
    SceneObject* o = w.CreateObject("O");
    Probe* p = AddProbe(o, "p");
    Invoker* inv = o->AddComponent<Invoker>();
    Resumption r;
    p->When("OnFrame", [&] {
        if (w.GetTime().FrameCount() != 3) return;
        r.startFrame = 3;
        // Needed for the delayed call, which has no routine to record its start. WaitThenRecord
        // overwrites both start fields, and for a realtime wait it replaces these scaled ticks
        // with unscaled ones.
        r.startTicks = w.GetTime().TimeTicks();
        if (waiter == Waiter::Delayed) {
            inv->InvokeDelayed(&Invoker::Fire, s);
            EXPECT_TRUE(inv->IsInvoking(&Invoker::Fire));
        } else {
            auto kind = waiter == Waiter::Seconds ? engine::RoutineWait::Kind::Seconds
                                                  : engine::RoutineWait::Kind::Realtime;
            p->StartRoutine(WaitThenRecord(&w, kind, s, &r));
        }
    });
    // Three frames lead up to the start, then comes the wait itself. The five spare frames let a
    // late resumption be reported with its actual frame, and give a delayed call time to show that
    // it does not fire twice.
    for (int i = 0; i < 3 + tc.frames + 5; ++i) {
        w.StepSeconds(coretest::kFrame60);
        // The component records only the frame number, so the ticks are read right after the step
        // in which the call first shows up. The endFrame test keeps later steps from overwriting
        // them.
        if (waiter == Waiter::Delayed && !inv->fires.empty() && r.endFrame < 0) {
            r.endFrame = inv->fires[0];
            r.endTicks = w.GetTime().TimeTicks();
        }
    }

    ASSERT_GE(r.endFrame, 0) << "never resumed";
    EXPECT_EQ(r.endFrame - r.startFrame, tc.frames);
    // Taken from the double, not the float, so the bounds below follow the value as written. The
    // cast truncates: 1.0 / 60 becomes 16,666,666 ticks, which a single frame of 16,666,667
    // reaches.
    const Ticks wait = static_cast<Ticks>(tc.seconds * engine::kTicksPerSecond);
    EXPECT_GE(r.endTicks - r.startTicks, wait);
    // Taking one frame off the elapsed time must leave less than the wait, which proves that the
    // previous frame was too early. For 0.1 s, six frames give 100,000,002 ticks and five only
    // 83,333,335.
    EXPECT_LT(r.endTicks - r.startTicks - kFrameTicks, wait);
    if (waiter == Waiter::Delayed) {
        EXPECT_EQ(inv->fires.size(), 1u);
        EXPECT_FALSE(inv->IsInvoking(&Invoker::Fire));
    } else {
        EXPECT_EQ(w.RunningRoutineCount(), 0u);
    }
}

// Test names may hold only letters, digits and underscores, so a value such as 0.25 cannot appear.
// The frame count stands in for it, as in "Seconds_15frames", and must therefore differ between
// the wait cases.
std::string WaitCaseName(const ::testing::TestParamInfo<std::tuple<Waiter, WaitCase>>& info) {
    static const char* const kKinds[] = {"Seconds", "Realtime", "Delayed"};
    return std::string(kKinds[static_cast<int>(std::get<0>(info.param))]) + "_" +
           std::to_string(std::get<1>(info.param).frames) + "frames";
}

INSTANTIATE_TEST_SUITE_P(
    Routines, WaitTest,
    ::testing::Combine(::testing::Values(Waiter::Seconds, Waiter::Realtime, Waiter::Delayed),
                       ::testing::Values(WaitCase{1.0, 60}, WaitCase{0.5, 30}, WaitCase{2.0, 120},
                                         WaitCase{0.25, 15}, WaitCase{0.1, 6}, WaitCase{0.3, 18},
                                         WaitCase{0.7, 42}, WaitCase{1.1, 66},
                                         WaitCase{1.0 / 60, 1}, WaitCase{0.05, 3})),
    WaitCaseName);

struct ScaleCase {
    const char* name;
    float scale;
    Waiter waiter;
    int64_t frame;  // frame of resumption of a 0.5 s wait started at time 0; the scale goes
                    // back to 1 after frame 120
};

class TimeScaleWaitTest : public RoutineTest, public ::testing::WithParamInterface<ScaleCase> {};

// The wait starts before the first step, so the resumption frame equals the number of frames
// waited.
TEST_P(TimeScaleWaitTest, ScaledWaitsFollowTheTimeScaleRealtimeWaitsDoNot) {
    const ScaleCase& tc = GetParam();
    SceneObject* o = w.CreateObject("O");
    Probe* p = AddProbe(o, "p");
    Invoker* inv = o->AddComponent<Invoker>();
    Resumption r;
    w.GetTime().SetTimeScale(tc.scale);
    switch (tc.waiter) {
        case Waiter::Seconds:
            p->StartRoutine(WaitThenRecord(&w, engine::RoutineWait::Kind::Seconds, 0.5f, &r));
            break;
        case Waiter::Realtime:
            p->StartRoutine(WaitThenRecord(&w, engine::RoutineWait::Kind::Realtime, 0.5f, &r));
            break;
        case Waiter::Delayed:
            inv->InvokeDelayed(&Invoker::Fire, 0.5f);
            break;
    }
    Frames(120);
    w.GetTime().SetTimeScale(1.0f);
    // At scale 0 the scaled clock stands still for 120 frames and then needs 30 more for 0.5 s,
    // which gives frame 150. The 60 frames here leave room for that.
    Frames(60);
    int64_t resumed =
        tc.waiter == Waiter::Delayed ? (inv->fires.empty() ? -1 : inv->fires[0]) : r.endFrame;
    EXPECT_EQ(resumed, tc.frame);
}

// At scale 0.5 each frame adds half a frame of scaled time, so 0.5 s takes 60 frames. At scale 2
// it takes 15. Realtime waits take 30 whatever the scale.
INSTANTIATE_TEST_SUITE_P(
    Routines, TimeScaleWaitTest,
    ::testing::Values(ScaleCase{"ZeroHoldsSeconds", 0.0f, Waiter::Seconds, 150},
                      ScaleCase{"ZeroHoldsDelayed", 0.0f, Waiter::Delayed, 150},
                      ScaleCase{"ZeroRunsRealtime", 0.0f, Waiter::Realtime, 30},
                      ScaleCase{"HalfSlowsSeconds", 0.5f, Waiter::Seconds, 60},
                      ScaleCase{"HalfSlowsDelayed", 0.5f, Waiter::Delayed, 60},
                      ScaleCase{"HalfRunsRealtime", 0.5f, Waiter::Realtime, 30},
                      ScaleCase{"DoubleSpeedsSeconds", 2.0f, Waiter::Seconds, 15}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutineTest, NextFrameAndWaitUntilResumeAfterTheFrameHooks) {
    NoFixedSteps();
    Probe* p = AddProbe(w.CreateObject("O"), "p");
    bool ready = false;
    std::vector<int64_t> resumed;
    // The captures live in this lambda object, not in the coroutine frame, so it must be a named
    // local that outlives the suspended routine. Calling a temporary lambda would leave the
    // routine with dangling captures.
    auto routine = [&]() -> engine::Routine {
        for (int i = 0; i < 3; ++i) {
            co_await engine::NextFrame{};
            journal.Add("routine.Resumed");
            resumed.push_back(w.GetTime().FrameCount());
        }
        co_await engine::WaitUntil{[&] { return ready; }};
        journal.Add("routine.Resumed");
        resumed.push_back(w.GetTime().FrameCount());
    };
    p->Once("OnFrame", [&] { p->StartRoutine(routine()); });
    Probe* q = AddProbe(w.CreateObject("Q"), "q");
    // The condition turns true within frame 7's OnFrame, before routines are resumed, so the wait
    // ends in frame 7 and not in frame 8.
    q->When("OnFrame", [&] { ready = w.GetTime().FrameCount() >= 7; });
    w.StepSeconds(coretest::kFrame60);
    // The routine was started during this very frame, and NextFrame must not be satisfied by the
    // rest of it.
    EXPECT_THAT(resumed, IsEmpty());
    journal.Take();
    w.StepSeconds(coretest::kFrame60);
    // The resumption falls between the two passes: after every object's OnFrame and before the
    // first OnAfterFrame.
    EXPECT_THAT(journal.Take(), ElementsAre("p.OnFrame", "q.OnFrame", "routine.Resumed",
                                            "p.OnAfterFrame", "q.OnAfterFrame"));
    Frames(8);
    EXPECT_THAT(resumed, ElementsAre(2, 3, 4, 7));
    EXPECT_EQ(w.RunningRoutineCount(), 0u);
}

// Each case acts between two frames on one routine's owner, its object or its parent, or on the
// routine by its id.
struct StopCase {
    const char* name;
    std::function<void(engine::World&, SceneObject* parent, SceneObject* o, Probe* p,
                       engine::RoutineId id)>
        stop;
    bool stops;
    int extraResumes;  // resumptions still due in the frame of a queued destroy
};

class RoutineStopTest : public RoutineTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(RoutineStopTest, StopsWithItsOwner) {
    const StopCase& tc = GetParam();
    SceneObject* parent = w.CreateObject("Parent");
    SceneObject* o = w.CreateObject("O", parent->GetTransform());
    Probe* p = AddProbe(o, "p");
    int n = 0, bystander = 0;
    bool freed = false;
    engine::RoutineId id = p->StartRoutine(CountFrames(&n, &freed));
    ASSERT_NE(id, 0u);
    AddProbe(w.CreateObject("Other"), "other")->StartRoutine(CountFrames(&bystander));
    Frames(3);
    // One count from the start itself and one for each of the three frames.
    ASSERT_EQ(n, 4);

    tc.stop(w, parent, o, p, id);
    Frames(3);
    // The bystander belongs to another object and must not miss a frame: 1 + 3 + 3.
    EXPECT_EQ(bystander, 7);
    if (tc.stops) {
        // A queued destroy lets the owner take part in one more frame, so n ends at 5. The other
        // ways of stopping take effect before the next resumption and leave it at 4.
        EXPECT_EQ(n, 4 + tc.extraResumes);
        // A count that stands still would also fit a routine that is merely never resumed again,
        // so the guard's flag is checked separately.
        EXPECT_TRUE(freed) << "the suspended frame must be freed";
        EXPECT_EQ(w.RunningRoutineCount(), 1u);
    } else {
        EXPECT_EQ(n, 7);
        EXPECT_EQ(w.RunningRoutineCount(), 2u);
        p->StopAllRoutines();  // its frame refers to `freed`
        w.StepSeconds(coretest::kFrame60);
        EXPECT_TRUE(freed);
    }
}

// Deactivating the object or its parent ends the routine, whereas disabling only the component
// leaves it running.
INSTANTIATE_TEST_SUITE_P(
    Routines, RoutineStopTest,
    ::testing::Values(
        StopCase{"DeactivateObject",
                 [](auto&, auto*, auto* o, auto*, auto) { o->SetActive(false); }, true, 0},
        StopCase{"DeactivateParent",
                 [](auto&, auto* parent, auto*, auto*, auto) { parent->SetActive(false); }, true,
                 0},
        StopCase{"StopRoutine", [](auto&, auto*, auto*, auto* p, auto id) { p->StopRoutine(id); },
                 true, 0},
        StopCase{"StopAllRoutines",
                 [](auto&, auto*, auto*, auto* p, auto) { p->StopAllRoutines(); }, true, 0},
        StopCase{"DestroyComponent", [](auto& w, auto*, auto*, auto* p, auto) { w.Destroy(p); },
                 true, 1},
        StopCase{"DestroyObject", [](auto& w, auto*, auto* o, auto*, auto) { w.Destroy(o); }, true,
                 1},
        StopCase{"DestroyParentImmediate",
                 [](auto& w, auto* parent, auto*, auto*, auto) { w.DestroyImmediate(parent); },
                 true, 0},
        StopCase{"DisablingTheComponentDoesNot",
                 [](auto&, auto*, auto*, auto* p, auto) { p->SetEnabled(false); }, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutineTest, StartOnInactiveObjectIsRefused) {
    SceneObject* o = w.CreateObject("O");
    Probe* p = AddProbe(o, "p");
    o->SetActive(false);
    int n = 0;
    // Calling CountFrames only creates the routine. Its first statement would raise n, so n
    // staying 0 shows that the refused body never ran at all. An id of 0 means that nothing was
    // started.
    EXPECT_EQ(p->StartRoutine(CountFrames(&n)), 0u);
    Frames(2);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(w.RunningRoutineCount(), 0u);
    EXPECT_EQ(log->Count(engine::LogLevel::Warning), 1);
}

struct ThrowCase {
    const char* name;
    std::function<engine::Routine()> make;
};

class ThrowingRoutineTest : public RoutineTest, public ::testing::WithParamInterface<ThrowCase> {};

TEST_P(ThrowingRoutineTest, IsLoggedOnceAndEndsAlone) {
    Probe* p = AddProbe(w.CreateObject("Thrower"), "p");
    int bystander = 0;
    AddProbe(w.CreateObject("Other"), "other")->StartRoutine(CountFrames(&bystander));
    // The exception must not escape here either: in the first case it is thrown while StartRoutine
    // is still running the body.
    EXPECT_NO_THROW(p->StartRoutine(GetParam().make()));
    for (int i = 0; i < 4; ++i)
        EXPECT_NO_THROW(w.StepSeconds(coretest::kFrame60));

    std::vector<std::string> errors = ErrorLines();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr("'Thrower'"));
    EXPECT_THAT(errors[0], HasSubstr("boom"));
    // Only the bystander is left. Its count of 5 (the start plus four frames) and the thrower's
    // four OnFrame calls show that neither the other routine nor the failing routine's own
    // component lost a frame.
    EXPECT_EQ(w.RunningRoutineCount(), 1u);
    EXPECT_EQ(bystander, 5);
    EXPECT_EQ(p->Count("OnFrame"), 4);
}

INSTANTIATE_TEST_SUITE_P(Routines, ThrowingRoutineTest,
                         ::testing::Values(ThrowCase{"BeforeItsFirstWait",
                                                     []() -> engine::Routine {
                                                         throw std::runtime_error("boom");
                                                         // Never reached, but it makes the lambda a
                                                         // coroutine. Without it the exception would leave
                                                         // make() directly, before StartRoutine was even
                                                         // called.
                                                         co_return;
                                                     }},
                                           ThrowCase{"AfterAWait",
                                                     []() -> engine::Routine {
                                                         co_await engine::NextFrame{};
                                                         co_await engine::NextFrame{};
                                                         throw std::runtime_error("boom");
                                                     }},
                                           ThrowCase{"InItsWaitCondition",
                                                     []() -> engine::Routine {
                                                         co_await engine::NextFrame{};
                                                         // Here the exception comes from the condition and
                                                         // not from a statement of the body, and it must be
                                                         // contained and logged in the same way.
                                                         co_await engine::WaitUntil{[]() -> bool {
                                                             throw std::runtime_error("boom");
                                                         }};
                                                     }}),
                         [](const auto& info) { return std::string(info.param.name); });

// Calls are scheduled at time 0, before any step, so the frame on which one fires is its delay in
// frames: 0.5 s is frame 30.
class DelayedTest : public CoreTest {
protected:
    DelayedTest() {
        obj = w.CreateObject("O");
        inv = obj->AddComponent<Invoker>();
    }
    SceneObject* obj;
    Invoker* inv;
};

TEST_F(DelayedTest, CancelStopsOnlyTheNamedMethod) {
    inv->InvokeDelayed(&Invoker::Fire, 0.5f);
    inv->InvokeDelayed(&Invoker::Fire, 0.75f);
    inv->InvokeDelayed(&Invoker::Other, 0.5f);
    EXPECT_TRUE(inv->IsInvoking(&Invoker::Fire));
    inv->CancelDelayed(&Invoker::Fire);  // every pending call of it
    EXPECT_FALSE(inv->IsInvoking(&Invoker::Fire));
    EXPECT_TRUE(inv->IsInvoking(&Invoker::Other));
    // Long enough to pass frame 45, where the 0.75 s call would fire if the cancel had removed
    // only the first one.
    Frames(60);
    EXPECT_THAT(inv->fires, IsEmpty());
    EXPECT_THAT(inv->others, ElementsAre(30));
    EXPECT_FALSE(inv->IsInvoking(&Invoker::Other));
}

TEST_F(DelayedTest, RepeatedScheduleFiresEachTimeInDueOrder) {
    inv->InvokeDelayed(&Invoker::Fire, 0.5f);
    inv->InvokeDelayed(&Invoker::Fire, 0.25f);
    inv->InvokeDelayed(&Invoker::Fire, 0.0f);
    Frames(40);
    // The order follows the due times, not the order of scheduling, and a new call does not
    // replace a pending one for the same method. The zero delay still waits for the first step.
    EXPECT_THAT(inv->fires, ElementsAre(1, 15, 30));
}

TEST_F(DelayedTest, CancelFromACallDueInTheSameFrame) {
    inv->InvokeDelayed(&Invoker::Fire, 0.5f);
    inv->InvokeDelayed(&Invoker::Other, 0.5f);
    // Both calls are due in frame 30 and Fire was scheduled first. Cancelling must still work on a
    // call that is already due but has not yet run.
    inv->onFire = [&] { inv->CancelDelayed(&Invoker::Other); };
    Frames(40);
    EXPECT_THAT(inv->fires, ElementsAre(30));
    EXPECT_THAT(inv->others, IsEmpty());
}

TEST_F(DelayedTest, CallScheduledFromACallRunsOnALaterFrame) {
    inv->InvokeDelayed(&Invoker::Fire, 0.5f);
    inv->onFire = [&] {
        // The frame is recorded before onFire runs, so the size is 1, 2 and then 3, and the third
        // call schedules nothing more. Each zero delay moves on to the next frame and does not run
        // again within the current one.
        if (inv->fires.size() < 3) inv->InvokeDelayed(&Invoker::Fire, 0.0f);
    };
    Frames(40);
    EXPECT_THAT(inv->fires, ElementsAre(30, 31, 32));
}

struct OwnerGoneCase {
    const char* name;
    bool destroyObject;
    bool immediate;
};

class DelayedOwnerTest : public DelayedTest, public ::testing::WithParamInterface<OwnerGoneCase> {};

TEST_P(DelayedOwnerTest, NeverFiresOnceTheOwnerIsDestroyed) {
    // Counted in a local because inv is gone after the destroy, so its fires list can no longer be
    // read.
    int fired = 0;
    inv->onFire = [&] { ++fired; };
    inv->InvokeDelayed(&Invoker::Fire, 0.5f);
    Frames(10);
    // The two branches have different pointer types, so one is cast to the common base to give the
    // conditional a single type.
    engine::Object* victim = GetParam().destroyObject ? static_cast<engine::Object*>(obj) : inv;
    if (GetParam().immediate)
        w.DestroyImmediate(victim);
    else
        w.Destroy(victim);
    // The call was due in frame 30, 20 frames after the destroy, so this runs well past it.
    Frames(60);
    EXPECT_EQ(fired, 0);
}

INSTANTIATE_TEST_SUITE_P(Routines, DelayedOwnerTest,
                         ::testing::Values(OwnerGoneCase{"Component", false, false},
                                           OwnerGoneCase{"Object", true, false},
                                           OwnerGoneCase{"ObjectImmediate", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
