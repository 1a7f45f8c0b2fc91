// Input frame rules: when injected events are seen, how long edges last, taps, touches.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

using engine::Key;
using engine::PointerEventType;
using engine::TouchPhase;
using engine::Vec2;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using uitest::HookProbe;
using uitest::UiTest;

/// Records in the systems' phases of the frame.
class PhaseProbe final : public engine::WorldSystem {
public:
    // The callback is stored by value, but whatever it captures by reference must outlive the
    // probe. Each override passes its own name, and those strings are the keys the test looks up
    // later, so a name changed here must change there too.
    explicit PhaseProbe(std::function<void(const char*)> fn) : m_Fn(std::move(fn)) {}
    void PointerEvents() override { m_Fn("PointerEvents"); }
    void Tweens(float, float) override { m_Fn("Tweens"); }
    void Render() override { m_Fn("Render"); }

private:
    std::function<void(const char*)> m_Fn;
};

// An endless coroutine: it calls fn, suspends until the next frame and repeats. fn is taken by
// value so that it is kept in the coroutine's own state; a reference to the caller's temporary
// would dangle after the first suspension.
engine::Routine EveryFrame(std::function<void()> fn) {
    for (;;) {
        fn();
        co_await engine::NextFrame{};
    }
}

struct KeyView {
    // A key held since an earlier frame reads {false, true, false}. One pressed and released
    // within a single frame reads {true, false, true}, so held is not implied by pressed.
    bool pressed, held, released;
    friend bool operator==(const KeyView&, const KeyView&) = default;
};

class InputTest : public UiTest {
protected:
    // Takes all three readings at one moment, so a test can compare them as one value and a
    // failure covers the whole state of the key.
    KeyView Read(Key k) const {
        return {input.KeyPressedThisFrame(k), input.KeyHeld(k), input.KeyReleasedThisFrame(k)};
    }
};

TEST_F(InputTest, KeyEdgesAreSeenByEveryHookOfTheirFrameAndGoneTheNext) {
    // hook -> what it read, per frame
    std::map<int64_t, std::map<std::string, KeyView>> seen;
    // Files the reading under the current frame number and hook name. A hook that runs several
    // times in a frame, as physics steps may, overwrites its entry, so the last reading is the one
    // checked.
    auto record = [&](const char* hook) {
        seen[world.GetTime().FrameCount()][hook] = Read(Key::R);
    };
    engine::SceneObject* o = world.CreateObject("watcher");
    auto* probe = o->AddComponent<HookProbe>(record);
    PhaseProbe phases(record);
    world.AddSystem(&phases);
    probe->StartRoutine(EveryFrame([&] { record("routine"); }));
    engine::Canvas* canvas = MakeCanvas("canvas");
    // The button covers (50, 50), where a tap is injected before each step. That makes the click
    // callback run in all four frames, which the lookup of "click" below depends on.
    engine::Button* button = MakeButton("b", canvas, 0, 0, 100, 100);
    button->ClickEvent().AddCallback([&] { record("click"); });

    input.PressKey(Key::R);
    input.Tap({50, 50});
    world.StepSeconds(0.05);  // long enough for physics steps
    input.Tap({50, 50});
    world.StepSeconds(0.05);
    // Released before the third step, so the key goes down in frame 1, stays held in frame 2, is
    // released in frame 3 and is idle in frame 4. These are the four rows of expected.
    input.ReleaseKey(Key::R);
    input.Tap({50, 50});
    world.StepSeconds(0.05);
    input.Tap({50, 50});
    world.StepSeconds(0.05);
    // The probe is a local while the world belongs to the fixture, so it must be taken out before
    // this function returns or the world would keep a dangling pointer.
    world.RemoveSystem(&phases);

    // The routine is left out of this list because it has no reading in frame 1; it is compared
    // separately below.
    const std::vector<std::string> hooks = {"OnStarted",    "OnPhysicsStep", "PointerEvents",
                                            "click",        "OnFrame",       "Tweens",
                                            "OnAfterFrame", "Render"};
    const std::vector<KeyView> expected = {
        {true, true, false}, {false, true, false}, {false, false, true}, {false, false, false}};
    for (int64_t frame = 1; frame <= 4; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const auto& inFrame = seen[frame];
        for (const auto& hook : hooks) {
            if (hook == "OnStarted" && frame > 1) continue;
            // Stops the test on a missing hook, since at() on the next line would throw instead of
            // naming it.
            ASSERT_TRUE(inFrame.contains(hook)) << hook;
            EXPECT_EQ(inFrame.at(hook), expected[frame - 1]) << hook;
        }
        // The routine runs on the frame after it started.
        if (frame > 1) {
            EXPECT_EQ(inFrame.at("routine"), expected[frame - 1]);
        }
    }
    // Between frames the readers keep reporting the frame that ended last.
    EXPECT_EQ(Read(Key::R), (KeyView{false, false, false}));
}

TEST_F(InputTest, InjectionDuringAFrameIsForTheNextFrame) {
    std::vector<std::string> seen;
    auto* early = world.CreateObject("early")->AddComponent<HookProbe>(
        [&](const char* hook) {
            // The name is turned into a std::string because comparing two const char pointers
            // would compare addresses. The frame check makes the injection happen once.
            if (std::string(hook) == "OnFrame" && world.GetTime().FrameCount() == 2) {
                input.PressKey(Key::E);
                input.Tap({1, 1});
            }
        },
        -10);
    (void)early;
    world.CreateObject("late")->AddComponent<HookProbe>(
        [&](const char* hook) {
            std::string h = hook;
            if (h != "OnFrame" && h != "OnAfterFrame") return;
            // Builds entries such as "3.OnFrame=ED", where E is the key edge, D the pointer edge
            // and a dash means not seen. Frame 2 must show two dashes even in OnAfterFrame, which
            // runs after the injection.
            seen.push_back(std::to_string(world.GetTime().FrameCount()) + "." + h + "=" +
                           (input.KeyPressedThisFrame(Key::E) ? "E" : "-") +
                           (input.PointerDownThisFrame() ? "D" : "-"));
        },
        10);

    Frames(4);

    EXPECT_THAT(seen, ElementsAre("1.OnFrame=--", "1.OnAfterFrame=--", "2.OnFrame=--",
                                  "2.OnAfterFrame=--", "3.OnFrame=ED", "3.OnAfterFrame=ED",
                                  "4.OnFrame=--", "4.OnAfterFrame=--"));
}

TEST_F(InputTest, TapGivesBothEdgesInOneFrame) {
    input.Tap({30, 40});
    input.TapKey(Key::Space);
    Frames(1);

    EXPECT_TRUE(input.PointerDownThisFrame());
    EXPECT_TRUE(input.PointerUpThisFrame());
    // Held describes the state after all the frame's events, so a tap leaves it false although
    // both edges are true.
    EXPECT_FALSE(input.PointerHeld());
    EXPECT_EQ(input.PointerPosition(), Vec2(30, 40));
    const auto& events = input.PointerEventsThisFrame();
    // An assertion, because the lines below index the first two events.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, PointerEventType::Down);
    EXPECT_EQ(events[1].type, PointerEventType::Up);
    EXPECT_EQ(events[1].position, Vec2(30, 40));
    EXPECT_EQ(Read(Key::Space), (KeyView{true, false, true}));

    Frames(1);
    EXPECT_FALSE(input.PointerDownThisFrame());
    EXPECT_FALSE(input.PointerUpThisFrame());
    EXPECT_THAT(input.PointerEventsThisFrame(), IsEmpty());
    EXPECT_EQ(Read(Key::Space), (KeyView{false, false, false}));
}

TEST_F(InputTest, FramesNobodyReadKeepTheirLastingStateOnly) {
    input.PressKey(Key::Q);
    input.PointerDown({5, 6});
    input.TouchBegin(3, {7, 8});
    // The presses become edges in frame 1 and the test first looks after frame 2. By then the
    // edges and events are gone, the key and pointer are still held, and the touch has gone from
    // Began to Stationary.
    Frames(2);  // frame 1 is never read

    EXPECT_EQ(Read(Key::Q), (KeyView{false, true, false}));
    EXPECT_TRUE(input.PointerHeld());
    EXPECT_FALSE(input.PointerDownThisFrame());
    EXPECT_THAT(input.PointerEventsThisFrame(), IsEmpty());
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Stationary);

    input.ReleaseKey(Key::Q);
    input.TouchEnd(3, {7, 8});
    input.PointerUp({5, 6});
    // The releases take effect in frame 3 and are read after frame 4, so the ended touch has
    // already left the list.
    Frames(2);
    EXPECT_EQ(Read(Key::Q), (KeyView{false, false, false}));
    EXPECT_FALSE(input.PointerHeld());
    EXPECT_FALSE(input.PointerUpThisFrame());
    EXPECT_EQ(input.TouchCount(), 0);
}

TEST_F(InputTest, RepeatsAndUnmatchedReleasesAreDropped) {
    input.PressKey(Key::A);
    input.PressKey(Key::A);
    // B was never pressed and the pointer was never down, so neither release may leave an edge or
    // an event.
    input.ReleaseKey(Key::B);
    input.PointerUp({1, 1});
    Frames(1);
    EXPECT_EQ(Read(Key::A), (KeyView{true, true, false}));
    EXPECT_EQ(Read(Key::B), (KeyView{false, false, false}));
    EXPECT_THAT(input.PointerEventsThisFrame(), IsEmpty());

    input.PressKey(Key::A);  // still held: no second edge
    input.PointerDown({2, 2});
    // A second down while the pointer is held is dropped whole: one event remains and the press
    // position stays at (2, 2).
    input.PointerDown({3, 3});
    Frames(1);
    EXPECT_EQ(Read(Key::A), (KeyView{false, true, false}));
    EXPECT_EQ(input.PointerEventsThisFrame().size(), 1u);
    EXPECT_EQ(input.PointerPressPosition(), Vec2(2, 2));
}

TEST_F(InputTest, TouchPhasesFollowTheFrames) {
    struct Step {
        std::function<void()> inject;
        std::vector<std::pair<int, TouchPhase>> touches;
        bool pointerHeld;
    };
    // The steps run on the same input state, one frame each, so their order matters: a touch begun
    // in one step is still there in the next until a step ends it.
    const std::vector<Step> steps = {
        {[&] {
             input.TouchBegin(7, {10, 10});
         },
         {{7, TouchPhase::Began}},
         true},
        {[&] {
             input.TouchBegin(8, {90, 90});
         },
         {{7, TouchPhase::Stationary}, {8, TouchPhase::Began}},
         true},
        {[&] {
             input.TouchMove(7, {15, 10});
         },
         {{7, TouchPhase::Moved}, {8, TouchPhase::Stationary}},
         true},
        {[&] {
             // Ending touch 7 lets go of the pointer although touch 8 is still down; the pointer
             // does not pass to the remaining finger.
             input.TouchEnd(7, {15, 12});
         },
         {{7, TouchPhase::Ended}, {8, TouchPhase::Stationary}},
         false},
        {[] {}, {{8, TouchPhase::Stationary}}, false},
        {[&] {
             input.TouchEnd(8, {90, 90});
         },
         {{8, TouchPhase::Ended}},
         false},
        {[] {}, {}, false},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        steps[i].inject();
        Frames(1);
        std::vector<std::pair<int, TouchPhase>> got;
        for (const auto& t : input.Touches())
            got.emplace_back(t.id, t.phase);
        EXPECT_EQ(got, steps[i].touches);
        EXPECT_EQ(input.PointerHeld(), steps[i].pointerHeld);
        // Step 2 moved touch 7 from (10, 10) to (15, 10), which gives the delta (5, 0).
        if (i == 2) {
            EXPECT_EQ(input.Touches()[0].delta, Vec2(5, 0));
        }
    }
    // Only the first touch drove the pointer.
    EXPECT_EQ(input.PointerPressPosition(), Vec2(10, 10));
    // The end position of touch 7 counts as well: its last move was to (15, 10), but it ended at
    // (15, 12).
    EXPECT_EQ(input.PointerPosition(), Vec2(15, 12));
}

TEST_F(InputTest, TouchBeganAndEndedInOneFrameReadsEnded) {
    input.TouchBegin(1, {4, 4});
    input.TouchEnd(1, {4, 4});
    Frames(1);
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Ended);
    // The phase can hold one value and Ended wins, so this flag is how a reader learns that the
    // touch also began in this frame.
    EXPECT_TRUE(input.Touches()[0].beganThisFrame);
    EXPECT_TRUE(input.PointerDownThisFrame());
    EXPECT_TRUE(input.PointerUpThisFrame());
    Frames(1);
    EXPECT_EQ(input.TouchCount(), 0);
}

TEST_F(InputTest, ReleaseAllEndsEverythingHeld) {
    input.PressKey(Key::LeftShift);
    input.TouchBegin(2, {1, 2});
    Frames(1);
    // Takes effect like any other injection, as ordinary release edges in the next frame. The
    // touch drove the pointer, so the pointer gets its up edge too.
    input.ReleaseAll();
    Frames(1);
    EXPECT_EQ(Read(Key::LeftShift), (KeyView{false, false, true}));
    EXPECT_TRUE(input.PointerUpThisFrame());
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Ended);
}

TEST(KeyNames, LookUpIgnoresCaseAndRoundTrips) {
    // Casting each index to Key relies on the enumerators running from 0 to kKeyCount - 1 without
    // gaps. A key whose name is missing or shared with an earlier key would fail the round trip.
    for (int i = 0; i < engine::kKeyCount; ++i) {
        auto k = static_cast<Key>(i);
        EXPECT_EQ(engine::KeyFromName(engine::KeyName(k)), k) << engine::KeyName(k);
    }
    EXPECT_EQ(engine::KeyFromName("r"), Key::R);
    EXPECT_EQ(engine::KeyFromName("leftshift"), Key::LeftShift);
    EXPECT_EQ(engine::KeyFromName("0"), Key::Digit0);
    EXPECT_EQ(engine::KeyFromName("Return"), Key::Return);
    // A name that matches no key exactly gives nullopt; it is not completed to LeftShift.
    EXPECT_EQ(engine::KeyFromName("Shift"), std::nullopt);
}

TEST_F(InputTest, KeysReadByName) {
    input.PressKey(Key::LeftShift);
    input.TapKey(Key::R);
    Frames(1);
    EXPECT_TRUE(input.KeyHeld("LeftShift"));
    EXPECT_TRUE(input.KeyPressedThisFrame("R"));
    EXPECT_TRUE(input.KeyReleasedThisFrame("r"));
    // An unknown name reads as not held instead of raising an error.
    EXPECT_FALSE(input.KeyHeld("NoSuchKey"));
}

}  // namespace
