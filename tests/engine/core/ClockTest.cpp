// The clock, fixed steps and the order of one frame.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/core/CoreTestSupport.h"

namespace {

using coretest::CoreTest;
using coretest::Invoker;
using coretest::Journal;
using coretest::Probe;
using engine::SceneObject;
using ::testing::ElementsAre;

class ClockTest : public CoreTest {};

class FrameRateTest : public ClockTest, public ::testing::WithParamInterface<int> {};

// A frame of 1/30 s is 33333333.3 ticks at a billion ticks a second; dropping the fraction would
// leave thirty frames at 999999990, short of the second. The clock must neither fall short after
// fps frames nor arrive one frame early.
TEST_P(FrameRateTest, OneSecondOfFramesReachesOneSecond) {
    const int fps = GetParam();
    Frames(fps - 1, 1.0 / fps);
    EXPECT_LT(w.GetTime().Time(), 1.0f);
    EXPECT_LT(w.GetTime().TimeTicks(), engine::kTicksPerSecond);
    w.StepSeconds(1.0 / fps);
    EXPECT_GE(w.GetTime().Time(), 1.0f);
    EXPECT_GE(w.GetTime().TimeTicks(), engine::kTicksPerSecond);
    EXPECT_EQ(w.GetTime().FrameCount(), fps);
    EXPECT_FLOAT_EQ(w.GetTime().DeltaTime(), 1.0f / fps);
    EXPECT_FLOAT_EQ(w.GetTime().UnscaledTime(), w.GetTime().Time());
}

INSTANTIATE_TEST_SUITE_P(Clock, FrameRateTest, ::testing::Values(24, 30, 50, 60, 90, 120, 144));

// The steps field is the count after the last frame: 120 frames of 1/60 s at scale 0.5 are 1.0 s
// of game time, so 50 steps of 0.02 s, and scale 0 gives none.
struct FixedCase {
    double dt;
    int frames;
    float scale;
    int steps;  // floor(frames * dt * scale / 0.02)
};

class FixedStepTest : public ClockTest, public ::testing::WithParamInterface<FixedCase> {};

TEST_P(FixedStepTest, PhysicsStepsCatchUpWithScaledTime) {
    const FixedCase& tc = GetParam();
    Probe* p = AddProbe(w.CreateObject("O"), "p");
    w.GetTime().SetTimeScale(tc.scale);
    std::vector<float> fixedTimes;
    // FixedTime is read inside the hook, so the first step has to see 0.02 and not 0; the loop at
    // the end checks step i against 0.02 * (i + 1).
    p->When("OnPhysicsStep", [&] { fixedTimes.push_back(w.GetTime().FixedTime()); });
    for (int i = 0; i < tc.frames; ++i) {
        w.StepSeconds(tc.dt);
        // Checked after each frame, not just at the end: a 1/60 s frame may owe no step (16.7 ms
        // is below 20 ms), while a 0.1 s frame owes five at once.
        ASSERT_EQ(p->Count("OnPhysicsStep"), w.GetTime().TimeTicks() / w.GetTime().FixedStepTicks())
            << "after frame " << i + 1;
    }
    EXPECT_EQ(p->Count("OnPhysicsStep"), tc.steps);
    EXPECT_FLOAT_EQ(w.GetTime().FixedDeltaTime(), 0.02f);
    EXPECT_NEAR(w.GetTime().DeltaTime(), tc.dt * tc.scale, 1e-7);
    EXPECT_NEAR(w.GetTime().UnscaledDeltaTime(), tc.dt, 1e-7);
    EXPECT_NEAR(w.GetTime().Time(), tc.frames * tc.dt * tc.scale, 1e-5);
    EXPECT_NEAR(w.GetTime().UnscaledTime(), tc.frames * tc.dt, 1e-5);
    for (size_t i = 0; i < fixedTimes.size(); ++i)
        EXPECT_NEAR(fixedTimes[i], 0.02 * double(i + 1), 1e-5);
}

INSTANTIATE_TEST_SUITE_P(
    Clock, FixedStepTest,
    ::testing::Values(FixedCase{1.0 / 60, 120, 1.0f, 100}, FixedCase{1.0 / 30, 90, 1.0f, 150},
                      FixedCase{0.02, 50, 1.0f, 50}, FixedCase{0.05, 40, 1.0f, 100},
                      FixedCase{0.1, 10, 1.0f, 50}, FixedCase{1.0 / 60, 120, 0.5f, 50},
                      FixedCase{1.0 / 60, 60, 2.0f, 100}, FixedCase{1.0 / 60, 60, 0.0f, 0}));

TEST_F(ClockTest, TimeScaleZeroFreezesGameTimeOnly) {
    Frames(10);
    float t = w.GetTime().Time();
    w.GetTime().SetTimeScale(0);
    Frames(10);
    // Exact equality holds because a frame at scale 0 adds nothing to game time; the frame count
    // and the unscaled time go on.
    EXPECT_EQ(w.GetTime().Time(), t);
    EXPECT_EQ(w.GetTime().DeltaTime(), 0.0f);
    EXPECT_EQ(w.GetTime().FrameCount(), 20);
    EXPECT_NEAR(w.GetTime().UnscaledTime(), 20.0 / 60, 1e-6);
    w.GetTime().SetTimeScale(-1);  // clamped
    EXPECT_EQ(w.GetTime().TimeScale(), 0.0f);
}

/// Writes each frame-loop callback to the journal.
class LoopSystem : public engine::WorldSystem {
public:
    explicit LoopSystem(Journal* j) : m_J(j) {}
    void FixedStep(float) override { m_J->Add("system.FixedStep"); }
    void PointerEvents() override { m_J->Add("system.PointerEvents"); }
    void Tweens(float, float) override { m_J->Add("system.Tweens"); }
    void Render() override { m_J->Add("system.Render"); }
    void ObjectDestroyed(SceneObject& o) override {
        m_J->Add("system.ObjectDestroyed:" + o.Name());
    }

private:
    // Not owned; the journal has to outlive the system.
    Journal* m_J;
};

TEST_F(ClockTest, OneFrameRunsItsPhasesInOrder) {
    coretest::FakeLoader loader;
    loader.onLoad = [&] { journal.Add("loader.LoadScene"); };
    w.SetContentLoader(&loader);
    LoopSystem system(&journal);
    w.AddSystem(&system);

    SceneObject* v = w.CreateObject("V");
    SceneObject* k = w.CreateObject("K");
    w.KeepAcrossLoads(k);  // hierarchy order: the active scene, then the kept one
    AddProbe(v, "v");
    Probe* pk = AddProbe(k, "k");
    Invoker* inv = k->AddComponent<Invoker>();
    inv->onFire = [&] { journal.Add("delayed.Fired"); };
    inv->InvokeDelayed(&Invoker::Fire, 0.0f);
    // The journal goes in as a parameter because a coroutine copies its parameters into its own
    // frame. A capture would live in the lambda object, which is a temporary and is gone by the
    // time the routine resumes.
    pk->StartRoutine([](Journal* j) -> engine::Routine {
        co_await engine::NextFrame{};
        j->Add("routine.Resumed");
    }(&journal));
    // Both requests are made mid-frame and carried out after the last OnAfterFrame: first the
    // destroy queue, then the scene load, so the new scene is there before Render.
    pk->Once("OnFrame", [&] { w.LoadScene("Next"); });
    pk->Once("OnAfterFrame", [&] { w.Destroy(v); });
    journal.Take();

    w.StepSeconds(0.02);  // exactly one fixed step
    EXPECT_THAT(journal.Take(),
                ElementsAre("v.OnStarted", "k.OnStarted", "v.OnPhysicsStep", "k.OnPhysicsStep",
                            "system.FixedStep", "system.PointerEvents", "v.OnFrame", "k.OnFrame",
                            "routine.Resumed", "delayed.Fired", "system.Tweens", "v.OnAfterFrame",
                            "k.OnAfterFrame", "v.OnDisabled", "v.OnDestroyed",
                            "system.ObjectDestroyed:V", "loader.LoadScene", "system.Render"));
    EXPECT_FALSE(w.HasPendingSceneLoad());
    EXPECT_EQ(w.ActiveScene().Name(), "Next");
    EXPECT_NE(w.FindObject("Loaded:Next"), nullptr);
    EXPECT_NE(w.FindObject("K"), nullptr);
    // The system is a local and the world belongs to the fixture, so it has to be unregistered
    // before it goes out of scope.
    w.RemoveSystem(&system);
}

// Seconds from outside (a script, an option, a content file) never overflow the ticks: the
// conversion saturates, and NaN is no time at all.
TEST(Ticks, ConversionSaturatesInsteadOfOverflowing) {
    const engine::Ticks most = engine::TicksFromSeconds(engine::kMaxTickSeconds);
    EXPECT_GT(most, 0);
    EXPECT_LT(most, INT64_MAX - engine::kTicksPerSecond * 86400 * 365)
        << "a year of frames fits on top of it";
    struct Case {
        double seconds;
        engine::Ticks ticks;
    };
    // 1e10 s would be 1e19 ticks, above the int64 limit of about 9.2e18, so it lands on the same
    // ceiling as infinity; negative values mirror it.
    const Case cases[] = {
        {1e10, most}, {1e300, most},  {INFINITY, most},     {-INFINITY, -most},
        {NAN, 0},     {-1e10, -most}, {1.5, 1'500'000'000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::TicksFromSeconds(c.seconds), c.ticks) << c.seconds;
}

}  // namespace
