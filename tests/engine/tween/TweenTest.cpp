// Single tweens on a library driven by hand: loops, delays, relative and start values, jumps in
// time, kills, the callback rule, handles, ids, and the kinds of value a tween can drive.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/engine/tween/TweenTestSupport.h"

namespace {

using engine::Color;
using engine::Vec2;
using engine::Vec3;
using engine::tween::Callback;
using engine::tween::Ease;
using engine::tween::LoopType;
using engine::tween::Tween;
using engine::tween::TweenManager;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using tweentest::kFrame60;

class TweenTest : public tweentest::StandaloneTest {
protected:
    /// A linear tween of `value` from its current value to `to`.
    Tween Linear(float& value, float to, float duration) {
        // Without this the default out-quad would apply, and the expected values below could not
        // be read straight off the elapsed time.
        return tweens.FloatTo(value, to, duration).SetEase(Ease::Linear);
    }
};

// Loops ----------------------------------------------------------------------------------------

struct LoopCase {
    // Becomes the suffix of the test's name, so googletest needs it to be unique and made of
    // letters, digits or underscores.
    const char* name;
    LoopType type;
    // A negative count loops without end; the test then expects the tween to be still active.
    int loops;
    // Its size also sets how long the test plays: one half-second loop for each entry.
    std::vector<float> loopEnds;  // the value at each loop end, from 2 towards 5
};

// TestWithParam would bring in a second ::testing::Test base beside the one TweenTest has, so only
// the parameter interface is mixed in.
class LoopTest : public TweenTest, public ::testing::WithParamInterface<LoopCase> {};

// Played at 60 fps, where loop ends fall a hair past the exact time: the value seen at every
// loop end must still be that loop's end value.
TEST_P(LoopTest, ReachesTheRightValueAtEveryLoopEnd) {
    const LoopCase& c = GetParam();
    float v = 2;
    std::vector<float> seen;
    // The callback runs after the loop's end value is written, so reading v inside it samples that
    // value.
    Tween t =
        Linear(v, 5, 0.5f).SetLoops(c.loops, c.type).OnStepComplete([&] { seen.push_back(v); });
    const int loopsPlayed = static_cast<int>(c.loopEnds.size());
    // A loop of 0.5 s is 30 frames at 60 fps.
    Step(kFrame60, 30 * loopsPlayed);
    // The loop below indexes both vectors by the size of `seen`, so a wrong count has to stop the
    // test here.
    ASSERT_EQ(seen.size(), c.loopEnds.size());
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_NEAR(seen[i], c.loopEnds[i], 1e-4f) << "loop " << i;
    if (c.loops > 0) {
        // A finished tween must rest on its end value exactly; the tolerance above is for the loop
        // ends on the way.
        EXPECT_FALSE(t.IsActive());
        EXPECT_EQ(v, c.loopEnds.back());
    } else {
        EXPECT_TRUE(t.IsActive());
        EXPECT_EQ(t.CompletedLoops(), loopsPlayed);
    }
}

// The value travels 3 per loop, from 2 to 5. Yoyo alternates between these two, so an even count
// ends back at 2, while Incremental starts each loop where the last one ended: 5, 8, 11.
INSTANTIATE_TEST_SUITE_P(
    Loops, LoopTest,
    ::testing::Values(LoopCase{"Restart3", LoopType::Restart, 3, {5, 5, 5}},
                      LoopCase{"Yoyo2", LoopType::Yoyo, 2, {5, 2}},
                      LoopCase{"Yoyo3", LoopType::Yoyo, 3, {5, 2, 5}},
                      LoopCase{"Incremental3", LoopType::Incremental, 3, {5, 8, 11}},
                      LoopCase{"EndlessYoyo", LoopType::Yoyo, -1, {5, 2, 5, 2, 5, 2}},
                      LoopCase{"EndlessIncremental", LoopType::Incremental, -1, {5, 8, 11, 14}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenTest, RestartBeginsEveryLoopFromTheStartAndYoyoTurnsBack) {
    float r = 0, y = 0;
    Linear(r, 1, 1).SetLoops(3, LoopType::Restart);
    Linear(y, 1, 1).SetLoops(3, LoopType::Yoyo);
    Step(0.25f, 5);  // 1.25 s: a quarter into the second loop
    EXPECT_FLOAT_EQ(r, 0.25f);
    EXPECT_FLOAT_EQ(y, 0.75f);
}

// Delays, start values, relative ends -----------------------------------------------------------

TEST_F(TweenTest, DelayPassesFirstAndTheStartValueIsReadWhenTheTweenBegins) {
    float v = 0;
    Linear(v, 1, 1).SetDelay(0.5f);
    Step(0.25f);
    EXPECT_EQ(v, 0);
    // The tween therefore runs from 10 to 1 and reads 7.75 a quarter in; a start taken when it was
    // made would give 0.25.
    v = 10;      // someone else moves it during the delay
    Step(0.5f);  // 0.25 s left of the delay, 0.25 s into the tween
    EXPECT_FLOAT_EQ(v, 10 + (1 - 10) * 0.25f);
}

TEST_F(TweenTest, RelativeEndIsAnOffsetFromTheStart) {
    float v = 2;
    Vec3 p{1, 1, 1};
    // The end becomes 2 + 3 = 5; the vector below is offset channel by channel, from (1, 1, 1) to
    // (1, 3, 1).
    Linear(v, 3, 1).SetRelative();
    tweens.Vector3To([&] { return p; }, [&](Vec3 x) { p = x; }, Vec3{0, 2, 0}, 1).SetRelative();
    Step(1);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(p, Vec3(1, 3, 1));
}

TEST_F(TweenTest, FromReplacesTheCurrentValueAndMustMatchTheTweensKind) {
    float v = 7;
    // The run is now from 3 to 1, hence 2 at half time; the 7 held by v plays no part.
    Tween t = Linear(v, 1, 1).From(3.0f);
    EXPECT_EQ(v, 7);  // written when the tween starts, not before
    Step(0.5f);
    EXPECT_FLOAT_EQ(v, 2);
    t.From(Vec3{1, 2, 3});
    EXPECT_EQ(capture->Count("From value does not match"), 0);  // started already: ignored
    float w = 0;
    // A float tween cannot start from a vector, and since this one has not started yet the
    // mismatch is reported.
    Linear(w, 1, 1).From(Vec3{1, 2, 3});
    EXPECT_EQ(capture->Count("Tween: From value does not match the tween's value"), 1);
}

TEST_F(TweenTest, ZeroLengthTweenTakesItsEndAtTheFirstUpdate) {
    float a = 0, b = 0;
    Tween once = tweens.FloatTo(a, 3, 0);
    // Loops of no length would never use up any time, so even an endless tween ends at its first
    // update here.
    Tween endless = tweens.FloatTo(b, 4, 0).SetLoops(-1);
    EXPECT_EQ(a, 0);
    // An update that brings no time is enough to start and finish both.
    Step(0);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 4);
    EXPECT_FALSE(once.IsActive());
    EXPECT_FALSE(endless.IsActive());
}

TEST_F(TweenTest, SnappingRoundsToWholeNumbers) {
    float v = 0;
    Linear(v, 10, 1).SetSnapping();
    // The plain value is 2.6, so rounding gives 3 where cutting off the fraction would give 2.
    Step(0.26f);
    EXPECT_EQ(v, 3);
}

TEST_F(TweenTest, UnscaledTweensPlayOnTheUnscaledClock) {
    float scaled = 0, unscaled = 0;
    Linear(scaled, 1, 1);
    Linear(unscaled, 1, 1).SetUnscaledTime();
    // The first argument is the scaled time and the second the unscaled one.
    tweens.Update(0, 0.5f);  // time scale 0
    EXPECT_EQ(scaled, 0);
    EXPECT_FLOAT_EQ(unscaled, 0.5f);
}

TEST_F(TweenTest, SettingsChangedWhilePlayingTakeEffectAtTheNextUpdate) {
    float v = 0;
    Tween t = Linear(v, 1, 1);
    Step(0.25f);
    t.OnUpdate(journal.Writer("update")).SetLoops(3, LoopType::Yoyo);
    Step(1);  // 1.25 s: a quarter into the second loop, which runs backwards
    EXPECT_FLOAT_EQ(v, 0.75f);
    // At 1.5 s the second loop is half-way back, where in-quad gives 0.5 * 0.5 = 0.25; the old
    // linear curve would give 0.5.
    t.SetEase(Ease::InQuad);
    Step(0.25f);  // half-way back
    EXPECT_FLOAT_EQ(v, 0.25f);
    EXPECT_THAT(journal.Take(), ElementsAre("update", "update"));
    // With a single loop the whole length shrinks to 1 s, which the 1.5 s already played exceed,
    // so the next update completes the tween. The cleared callback stays silent.
    t.OnUpdate(nullptr).SetLoops(1);
    Step(0.25f);  // past the end of the single loop now
    EXPECT_FALSE(t.IsActive());
    EXPECT_THAT(journal.Take(), IsEmpty());
}

// Jumps in time, completion, kills ------------------------------------------------------------

TEST_F(TweenTest, GoToSetsTheValueThereAndPausesUnlessToldToPlayOn) {
    float held = 0, playing = 0;
    Tween h = Linear(held, 1, 1);
    Tween p = Linear(playing, 1, 1);
    // Without the second argument the jump also pauses, so h holds 0.25 through the next step
    // until Play is called.
    h.GoTo(0.25f);
    p.GoTo(0.25f, true);
    EXPECT_FLOAT_EQ(held, 0.25f);
    EXPECT_FALSE(h.IsPlaying());
    Step(0.25f);
    EXPECT_FLOAT_EQ(held, 0.25f);
    EXPECT_FLOAT_EQ(playing, 0.5f);
    h.Play();
    Step(0.25f);
    EXPECT_FLOAT_EQ(held, 0.5f);
}

TEST_F(TweenTest, GoToPastTheEndCompletesWithoutTheCallbacksItSkips) {
    float v = 0;
    Tween t = Linear(v, 1, 1)
                  .SetLoops(2, LoopType::Yoyo)
                  .OnUpdate(journal.Writer("update"))
                  .OnStepComplete(journal.Writer("step"))
                  .OnComplete(journal.Writer("complete"))
                  .OnKill(journal.Writer("kill"));
    // The tween is only 2 s long, so it ends at once. The update and step callbacks are passed
    // over, but completion and kill still report.
    t.GoTo(99);
    EXPECT_EQ(v, 0);  // two yoyo loops end where they began
    EXPECT_FALSE(t.IsActive());
    EXPECT_THAT(journal.Take(), ElementsAre("complete", "kill"));
}

TEST_F(TweenTest, GoToOnEndlessLoopsWrapsRoundTheLoop) {
    float v = 0;
    // The first two whole loops drop out of 2.25 s and leave 0.25 s into the third.
    Linear(v, 1, 1).SetLoops(-1).GoTo(2.25f, true);
    EXPECT_FLOAT_EQ(v, 0.25f);
}

TEST_F(TweenTest, KillLeavesTheValueAndKillWithCompleteSetsTheEnd) {
    float left = 0, completed = 0;
    Tween a = Linear(left, 1, 1)
                  .OnComplete(journal.Writer("a.complete"))
                  .OnKill(journal.Writer("a.kill"));
    Tween b = Linear(completed, 1, 1)
                  .OnComplete(journal.Writer("b.complete"))
                  .OnKill(journal.Writer("b.kill"));
    Step(0.5f);
    a.Kill();
    b.Kill(true);
    EXPECT_FLOAT_EQ(left, 0.5f);
    EXPECT_EQ(completed, 1);
    EXPECT_THAT(journal.Take(), ElementsAre("a.kill", "b.complete", "b.kill"));
    // A killed tween must not write again, so another half second leaves the value alone.
    Step(0.5f);
    EXPECT_FLOAT_EQ(left, 0.5f);
}

TEST_F(TweenTest, KillWithCompleteBeforeTheFirstUpdateStillReadsTheStart) {
    float v = 4;
    // No update has run and the 3 s delay is untouched, yet completing goes straight to the end
    // value.
    Linear(v, 1, 1).SetDelay(3).Kill(true);
    EXPECT_EQ(v, 1);
}

TEST_F(TweenTest, EndlessLoopsCannotBeCompleted) {
    float v = 0;
    Tween t = Linear(v, 1, 1)
                  .SetLoops(-1, LoopType::Yoyo)
                  .OnComplete(journal.Writer("complete"))
                  .OnKill(journal.Writer("kill"));
    Step(0.5f);
    // An endless tween has no end to jump to, so this call leaves it playing where it was.
    t.Complete();
    EXPECT_TRUE(t.IsActive());
    EXPECT_FLOAT_EQ(v, 0.5f);
    // For the same reason the request to complete is dropped and this acts as a plain kill: the
    // value stays and only the kill callback runs.
    t.Kill(true);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FLOAT_EQ(v, 0.5f);
    EXPECT_THAT(journal.Take(), ElementsAre("kill"));
}

// The callback rule ----------------------------------------------------------------------------

TEST_F(TweenTest, CallbacksOfOneUpdateRunUpdateStepCompleteKillInThatOrder) {
    float v = 0;
    Linear(v, 1, 0.5f)
        .SetLoops(2)
        .OnUpdate(journal.Writer("update"))
        .OnStepComplete(journal.Writer("step"))
        .OnComplete(journal.Writer("complete"))
        .OnKill(journal.Writer("kill"));
    // Four quarter steps play two loops of 0.5 s, so the second and fourth each end a loop and the
    // fourth also ends the tween.
    Step(0.25f, 4);
    EXPECT_THAT(journal.Take(), ElementsAre("update", "update", "step", "update", "update", "step",
                                            "complete", "kill"));
    Step(0.25f);
    EXPECT_THAT(journal.Take(), IsEmpty());
}

TEST_F(TweenTest, HandleIsActiveInOnCompleteAndInactiveInOnKill) {
    float v = 0;
    // Declared ahead of the tween so that the callbacks can capture the handle by reference; it is
    // assigned before the first update calls them.
    Tween t;
    std::vector<bool> active;
    t = Linear(v, 1, 1).OnComplete([&] { active.push_back(t.IsActive()); }).OnKill([&] {
        active.push_back(t.IsActive());
    });
    Step(1);
    EXPECT_THAT(active, ElementsAre(true, false));
}

TEST_F(TweenTest, CallbackThatThrowsIsLoggedAndPlayGoesOn) {
    float a = 0, b = 0;
    // The value is still written and the tween still ends on time; each of the two updates logs
    // the exception once.
    Tween t = Linear(a, 1, 1).OnUpdate([] { throw std::runtime_error("boom"); });
    Linear(b, 1, 1);
    Step(0.5f);
    Step(0.5f);
    EXPECT_EQ(capture->Count("Tween callback threw: boom"), 2);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, TweenMadeByACallbackStartsInTheNextUpdate) {
    float first = 0, second = 0;
    // The new tween gets no share of the update that made it, so it stands at 0 until the next
    // step brings 0.25 s.
    Linear(first, 1, 0.5f).OnComplete([&] { Linear(second, 1, 1); });
    Step(0.5f);
    EXPECT_EQ(second, 0);
    Step(0.25f);
    EXPECT_FLOAT_EQ(second, 0.25f);
}

TEST_F(TweenTest, CallbacksMayKillThemselvesOthersOrEverything) {
    float a = 0, b = 0, c = 0;
    Tween tb;
    // The callback captures both handles by reference. That works because it first runs in Step,
    // when ta and tb have been assigned.
    Tween ta = Linear(a, 1, 1)
                   .OnUpdate([&] {
                       tb.Kill();
                       // Killing itself from its own update callback ends the tween without
                       // completing it, so "a.complete" is not recorded.
                       ta.Kill();
                   })
                   .OnComplete(journal.Writer("a.complete"))
                   .OnKill(journal.Writer("a.kill"));
    tb = Linear(b, 1, 1).OnKill(journal.Writer("b.kill"));
    // Asks for everything to be killed while a kill of everything is already under way, which must
    // neither recurse without end nor count c twice.
    Linear(c, 1, 1).OnKill([&] { tweens.KillAll(); });
    Step(0.5f);
    EXPECT_THAT(journal.Take(), ElementsAre("b.kill", "a.kill"));
    EXPECT_EQ(b, 0);  // killed before its turn in the same update
    EXPECT_FLOAT_EQ(c, 0.5f);
    EXPECT_EQ(tweens.KillAll(), 1);  // c, whose kill callback asks again: nothing left for it
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenTest, CallbackMayReplaceOrClearItself) {
    float v = 0;
    Tween t;
    t = Linear(v, 1, 1).OnUpdate([&] {
        journal.Add("first");
        // Replaces the callback that is running at this moment. The new one is first called at the
        // next update and then clears itself, so four updates leave two entries.
        t.OnUpdate([&] {
            journal.Add("second");
            t.OnUpdate(nullptr);
        });
    });
    Step(0.125f, 4);
    EXPECT_THAT(journal.Take(), ElementsAre("first", "second"));
    EXPECT_FLOAT_EQ(v, 0.5f);  // and plays on without it
}

// Handles ------------------------------------------------------------------------------------

TEST_F(TweenTest, StaleHandleDoesNothingToTheTweenThatReusedItsSlot) {
    float a = 0, b = 0;
    Tween old = Linear(a, 1, 1);
    old.Kill();
    Tween fresh = Linear(b, 1, 1);
    EXPECT_FALSE(old.IsActive());
    EXPECT_NE(old, fresh);
    // Setters on a stale handle can still be chained but set nothing: b would read 0 at half time
    // had the delay reached the new tween, and "old" would be recorded at its end.
    old.SetLoops(5).SetDelay(3).OnComplete(journal.Writer("old"));
    old.GoTo(0.75f);
    old.Pause();
    old.Kill(true);
    EXPECT_TRUE(fresh.IsActive());
    Step(0.5f);
    EXPECT_FLOAT_EQ(b, 0.5f);
    EXPECT_EQ(a, 0);
    Step(0.5f);
    EXPECT_THAT(journal.Take(), IsEmpty());
}

TEST_F(TweenTest, HandleOutlivingItsLibraryReadsInactive) {
    float v = 0;
    Tween t;
    {
        TweenManager scoped;
        // The callback is there to show that neither the teardown of the library nor the later
        // Kill through the handle calls it.
        t = scoped.FloatTo(v, 1, 1).OnKill(journal.Writer("kill"));
        EXPECT_TRUE(t.IsActive());
    }
    EXPECT_FALSE(t.IsActive());
    t.Kill(true);
    t.GoTo(1);
    EXPECT_EQ(v, 0);
    EXPECT_THAT(journal.Take(), IsEmpty());  // a library torn down runs no callbacks
}

TEST_F(TweenTest, PauseHoldsAndPlayResumes) {
    float v = 0;
    Tween t = Linear(v, 1, 1);
    Step(0.25f);
    t.Pause();
    EXPECT_FALSE(t.IsPlaying());
    // Time that passes during a pause is not made up for later: play resumes from 0.25.
    Step(0.5f);
    EXPECT_FLOAT_EQ(v, 0.25f);
    t.Play();
    Step(0.25f);
    EXPECT_FLOAT_EQ(v, 0.5f);
}

// Ids and counts -----------------------------------------------------------------------------

TEST_F(TweenTest, IdsFindAndKillTheirTweensOnly) {
    float a = 0, b = 0, c = 0, d = 0;
    Linear(a, 1, 1).SetId(1);
    Linear(b, 1, 1).SetId(1).Pause();
    Linear(c, 1, 1).SetId("slide");
    // Number and string ids are kept side by side, so setting the second does not replace the
    // first and either one finds this tween.
    Linear(d, 1, 1).SetId(2).SetId("other");
    EXPECT_TRUE(tweens.IsTweeningId(1));  // paused ones count
    EXPECT_TRUE(tweens.IsTweeningId("slide"));
    EXPECT_FALSE(tweens.IsTweeningId(3));
    EXPECT_FALSE(tweens.IsTweeningId("slid"));
    EXPECT_EQ(tweens.ActiveCount(), 4);
    // The paused tween is active but not playing, hence 3 of the 4.
    EXPECT_EQ(tweens.PlayingCount(), 3);

    // The count returned includes the paused tween, which is completed like the other.
    EXPECT_EQ(tweens.KillId(1, true), 2);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_FALSE(tweens.IsTweeningId(1));
    EXPECT_EQ(tweens.KillId("slide"), 1);
    EXPECT_EQ(tweens.KillId("slide"), 0);
    EXPECT_TRUE(tweens.IsTweeningId(2));
    EXPECT_TRUE(tweens.IsTweeningId("other"));
    EXPECT_EQ(tweens.PlayingCount(), 1);
}

TEST_F(TweenTest, KillAllCompletesOnlyWhenAsked) {
    float a = 0, b = 0;
    Linear(a, 1, 1);
    Step(0.5f);
    EXPECT_EQ(tweens.KillAll(), 1);
    EXPECT_FLOAT_EQ(a, 0.5f);
    Linear(b, 1, 1);
    // This tween has not had a single update and is still taken to its end.
    EXPECT_EQ(tweens.KillAll(true), 1);
    EXPECT_EQ(b, 1);
}

// Kinds of values ----------------------------------------------------------------------------

TEST_F(TweenTest, GetterSetterTweensDriveEveryValueKind) {
    Vec2 v2{0, 0};
    Vec3 v3{0, 0, 0};
    Color c{0, 0, 0, 1};
    float f = 0;
    // Takes any kind of tween, since the handle type is the same whatever value it drives.
    auto lin = [](Tween t) { t.SetEase(Ease::Linear); };
    lin(tweens.FloatTo([&] { return f; }, [&](float x) { f = x; }, 2, 1));
    lin(tweens.Vector2To([&] { return v2; }, [&](Vec2 x) { v2 = x; }, Vec2{2, 4}, 1));
    lin(tweens.Vector3To([&] { return v3; }, [&](Vec3 x) { v3 = x; }, Vec3{2, 4, 6}, 1));
    lin(tweens.ColorTo([&] { return c; }, [&](Color x) { c = x; }, Color{1, 0.5f, 0, 0}, 1));
    Step(0.5f);
    EXPECT_FLOAT_EQ(f, 1);
    EXPECT_EQ(v2, Vec2(1, 2));
    EXPECT_EQ(v3, Vec3(1, 2, 3));
    EXPECT_EQ(c, (Color{0.5f, 0.25f, 0, 0.5f}));
}

TEST_F(TweenTest, AlphaTweenLeavesTheOtherChannelsToOthers) {
    Color c{1, 1, 1, 1};
    tweens.AlphaTo([&] { return c; }, [&](Color x) { c = x; }, 0, 1).SetEase(Ease::Linear);
    Step(0.5f);
    EXPECT_EQ(c, (Color{1, 1, 1, 0.5f}));
    // The setter writes a whole colour, so the tween has to fetch the current one at each update
    // and change only its alpha; a colour kept from the start would put red back to 1.
    c.r = 0.2f;  // someone recolours the image mid-fade
    Step(0.25f);
    EXPECT_EQ(c, (Color{0.2f, 1, 1, 0.25f}));
}

// Callback storage ---------------------------------------------------------------------------

TEST(CallbackStorage, SmallCallablesStayInlineAndBigOnesStillWork) {
    int a = 0, b = 0, c = 0, d = 0;
    // Four captured references, in practice the size of four pointers, must fit the inline
    // storage.
    Callback small = [&a, &b, &c, &d] {
        ++a;
        b += c + d;
    };
    Callback wrapped = std::function<void()>([&a] { ++a; });
    std::array<double, 8> big{};
    // Eight doubles and a reference are too big for the inline storage. The lambda is mutable and
    // counts its calls in its own copy of `big`.
    Callback large = [big, &a]() mutable {
        big[0] += 1;
        a += static_cast<int>(big[0]);
    };
    EXPECT_TRUE(small.IsInline());
    EXPECT_TRUE(wrapped.IsInline());
    EXPECT_FALSE(large.IsInline());
    small();
    wrapped();
    // The captured state has to travel with the move and last between calls: the first call adds 1
    // to a and the second adds 2.
    Callback moved = std::move(large);
    moved();
    moved();
    EXPECT_EQ(a, 1 + 1 + 1 + 2);
    // Wrapping an empty std::function as a real callback would make it throw
    // std::bad_function_call when run, so the result must test as empty.
    EXPECT_FALSE(Callback(std::function<void()>()));  // an empty function is no callback
}

}  // namespace
