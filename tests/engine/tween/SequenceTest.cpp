// Sequences: placement on the timeline, callbacks at their times, loops of the whole timeline,
// jumps, kills, nesting, and what may no longer change once a sequence plays.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/engine/tween/TweenTestSupport.h"

namespace {

using engine::tween::Ease;
using engine::tween::LoopType;
using engine::tween::Sequence;
using engine::tween::Tween;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using tweentest::kFrame60;

/// An engine object with no world, to stand for a tween's target.
class Thing final : public engine::Object {
public:
    std::string_view KindName() const override { return "Thing"; }
};

// Only Frames advances `frame`, so a test that plays with Step and records through At would log
// frame 0.
class SequenceTest : public tweentest::StandaloneTest {
protected:
    // The tween writes to `value` on later updates, so the float must outlive it. The ease is set
    // because the library's default curve, out-quad, would give 0.75 instead of 0.5 half-way from
    // 0 to 1.
    Tween Linear(float& value, float to, float duration) {
        return tweens.FloatTo(value, to, duration).SetEase(Ease::Linear);
    }
    /// A callback that records the frame it ran in under `name`.
    engine::tween::Callback At(std::string name) {
        // `frame` is read when the callback runs, not when it is made, so "1.2@72" names the frame
        // of the call. The lambda owns its name but reaches the fixture through a pointer.
        return [this, name = std::move(name)] { journal.Add(name + "@" + std::to_string(frame)); };
    }
    /// Plays 60 fps frames, counting them.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            // Counting comes before the update, so callbacks of the first update record frame 1,
            // and frame n stands for n/60 s.
            ++frame;
            tweens.Update(kFrame60, kFrame60);
        }
    }
    int frame = 0;
};

TEST_F(SequenceTest, AppendedTweensChainFromWhereThePreviousOneEnded) {
    float v = 0;
    Sequence s = tweens.NewSequence();
    // Both tweens drive v, and the second reads its start only when its turn comes. It runs from 1
    // to 3, so 1.5 s gives 1 + 2 * 0.5 = 2.
    s.Append(Linear(v, 1, 1)).Append(Linear(v, 3, 1));
    EXPECT_FLOAT_EQ(s.Duration(), 2);
    Step(0.5f);
    EXPECT_FLOAT_EQ(v, 0.5f);  // the second tween writes nothing before its time
    Step(1);
    EXPECT_FLOAT_EQ(v, 2);
    Step(0.5f);
    EXPECT_EQ(v, 3);
    EXPECT_FALSE(s.IsActive());
}

// At 60 fps every placement lands on the first frame whose time reaches it.
TEST_F(SequenceTest, InsertJoinIntervalAndCallbacksLandAtTheirTimes) {
    float a = 0, b = 0, c = 5;
    Sequence s = tweens.NewSequence();
    // An inserted callback does not move the place of the next append: a starts at 0 s with b
    // beside it, and the interval ends at 1.0 s. c, inserted at 0.75 s for 0.5 s, then stretches
    // the timeline to 1.25 s, which is frame 75.
    s.InsertCallback(0.1f, At("0.1"))
        .Append(Linear(a, 1, 0.5f))
        .Join(Linear(b, 1, 0.25f))
        .AppendInterval(0.5f)
        .AppendCallback(At("1.0"))
        .Insert(0.75f, Linear(c, 6, 0.5f))
        .InsertCallback(1.2f, At("1.2"));
    s.OnComplete(At("complete"));
    EXPECT_FLOAT_EQ(s.Duration(), 1.25f);

    Frames(15);
    EXPECT_EQ(b, 1);
    EXPECT_FLOAT_EQ(a, 0.5f);
    Frames(29);  // frame 44: c's place at 0.75 s is one frame away
    EXPECT_EQ(c, 5);
    // Frame 45 may land on 0.75 s itself, where c still equals 5; one frame later it must have
    // moved.
    Frames(2);
    EXPECT_GT(c, 5);
    Frames(40);
    EXPECT_EQ(c, 6);
    EXPECT_THAT(journal.Take(), ElementsAre("0.1@6", "1.0@60", "1.2@72", "complete@75"));
}

// The timeline of a splash: fades appended behind waits, callbacks at absolute times, and one
// handler wired to both completion and kill.
TEST_F(SequenceTest, CompletionAndKillBothReachTheEndHandler) {
    float logo = 1, background = 1;
    Sequence s = tweens.NewSequence();
    // The fade covers 1.0 to 2.75 s, which ends at frame 165. The callback at 3.375 s falls on
    // frame 202.5, hence 203. It lies past the end of the timeline so far, yet background is still
    // appended at 2.75 s and ends at 4.0 s, frame 240.
    s.InsertCallback(0.1f, At("shown"))
        .AppendInterval(1.0f)
        .Append(Linear(logo, 0, 1.75f).OnComplete(At("logo faded")))
        .AppendInterval(0.0f)
        .InsertCallback(1.0f + 1.75f + 0.0f + 1.25f * 0.5f, At("finished"))
        .Append(Linear(background, 0, 1.25f));
    // Completion also kills the sequence in the same update, so the shared handler runs twice at
    // frame 240 and has to bear the second call.
    s.OnComplete(At("done")).OnKill(At("done"));
    Frames(300);
    EXPECT_THAT(journal.Take(),
                ElementsAre("shown@6", "logo faded@165", "finished@203", "done@240", "done@240"));
    EXPECT_EQ(logo, 0);
    EXPECT_EQ(background, 0);
}

TEST_F(SequenceTest, TweenWhoseTargetDiedIsSkippedAndTheTimingHolds) {
    float logo = 1, background = 1;
    auto logoImage = std::make_unique<Thing>();
    Sequence s = tweens.NewSequence();
    s.InsertCallback(0.1f, At("shown"))
        .AppendInterval(1.0f)
        .Append(Linear(logo, 0, 1.75f).SetTarget(logoImage.get()).OnComplete(At("logo faded")))
        .InsertCallback(3.375f, At("finished"))
        .Append(Linear(background, 0, 1.25f));
    s.OnComplete(At("done"));
    // Frame 100 is about 1.67 s, some 0.67 s into the fade, so the target dies while its tween is
    // part-way.
    Frames(100);
    EXPECT_LT(logo, 1);
    const float logoThen = logo;
    logoImage.reset();
    Frames(200);
    EXPECT_EQ(logo, logoThen);  // nothing written after its target died
    EXPECT_EQ(background, 0);
    // "logo faded" is absent because the skipped tween does not complete, but its 1.75 s stay on
    // the timeline and the later entries keep their frames.
    EXPECT_THAT(journal.Take(), ElementsAre("shown@6", "finished@203", "done@240"));
    EXPECT_EQ(capture->Count(engine::LogLevel::Error), 0);
}

TEST_F(SequenceTest, KillRunsTheKillCallbacksInsideFirstAndCompletesNothing) {
    float v = 0;
    Sequence s = tweens.NewSequence();
    s.Append(Linear(v, 1, 1).OnKill(journal.Writer("inner.kill")).OnComplete(journal.Writer("x")));
    s.OnKill(journal.Writer("seq.kill")).OnComplete(journal.Writer("seq.complete"));
    Step(0.5f);
    s.Kill();
    EXPECT_FLOAT_EQ(v, 0.5f);
    EXPECT_THAT(journal.Take(), ElementsAre("inner.kill", "seq.kill"));
}

TEST_F(SequenceTest, KillWithCompleteSetsEveryTweenToItsEndButSkipsCallbacksBetween) {
    float a = 0, b = 0;
    Sequence s = tweens.NewSequence();
    s.Append(Linear(a, 1, 1).OnComplete(journal.Writer("a.complete")))
        .InsertCallback(1.5f, journal.Writer("callback"))
        .Append(Linear(b, 2, 1));
    s.OnComplete(journal.Writer("seq.complete")).OnKill(journal.Writer("seq.kill"));
    // At 0.25 s the second tween has not begun, and the kill must still take it to its end value.
    Step(0.25f);
    s.Kill(true);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    // The completion callback of the first tween is skipped along with the one at 1.5 s; only the
    // sequence's own two are heard.
    EXPECT_THAT(journal.Take(), ElementsAre("seq.complete", "seq.kill"));
}

TEST_F(SequenceTest, GoToPlacesEveryTweenAtThatTimeWithoutCallbacks) {
    float a = 0, b = 0;
    Sequence s = tweens.NewSequence();
    s.Append(Linear(a, 1, 1))
        .InsertCallback(0.5f, journal.Writer("callback"))
        .Append(Linear(b, 2, 1));
    // This is past all of a and half-way through b, so b stands at 1 of 2.
    s.GoTo(1.5f);
    EXPECT_EQ(a, 1);
    EXPECT_FLOAT_EQ(b, 1);
    s.GoTo(0.25f, true);  // backwards: the second tween goes back to its start
    EXPECT_FLOAT_EQ(a, 0.25f);
    EXPECT_EQ(b, 0);
    EXPECT_THAT(journal.Take(), IsEmpty());
    // Play goes from 0.25 to 0.75 s. The jump to 1.5 s passed over the callback without using it
    // up, so it still runs when play crosses it.
    Step(0.5f);  // playing on passes the callback at 0.5 s
    EXPECT_THAT(journal.Take(), ElementsAre("callback"));
}

TEST_F(SequenceTest, RestartLoopsRewindTheTweensAndReplayTheCallbacks) {
    float v = 0;
    Sequence s = tweens.NewSequence();
    s.Append(Linear(v, 1, 0.5f))
        .Append(Linear(v, 3, 0.5f))
        .InsertCallback(0, journal.Writer("start"))
        .InsertCallback(0.75f, journal.Writer("mid"));
    s.SetLoops(2).OnStepComplete(journal.Writer("loop"));
    std::vector<float> seen;
    for (int i = 0; i < 8; ++i) {
        Step(0.25f);
        seen.push_back(v);
    }
    // A step that lands on a loop's end shows the end value 3, not the rewound 0; the next one,
    // 0.25 s into the new loop, shows 0.5. Quarter seconds are exact in binary floating point, so
    // the steps meet the ends exactly.
    EXPECT_THAT(seen, ElementsAre(0.5f, 1, 2, 3, 0.5f, 1, 2, 3));
    EXPECT_THAT(journal.Take(), ElementsAre("start", "mid", "loop", "start", "mid", "loop"));
}

TEST_F(SequenceTest, YoyoLoopsPlayTheTimelineBackwards) {
    float v = 0;
    Sequence s = tweens.NewSequence();
    s.Append(Linear(v, 1, 0.5f))
        .Append(Linear(v, 3, 0.5f))
        .InsertCallback(0.75f, journal.Writer("mid"));
    s.SetLoops(2, LoopType::Yoyo);
    std::vector<float> seen;
    for (int i = 0; i < 8; ++i) {
        Step(0.25f);
        seen.push_back(v);
    }
    EXPECT_THAT(seen, ElementsAre(0.5f, 1, 2, 3, 2, 1, 0.5f, 0));
    // The place at 0.75 s is crossed after 0.75 s going forwards and after 1.25 s going back, so
    // the callback runs once each way.
    EXPECT_THAT(journal.Take(), ElementsAre("mid", "mid"));
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, DelayAndLoopsOfATweenInsideBecomePartOfItsPlace) {
    float v = 0;
    Sequence s = tweens.NewSequence();
    // The delay counts once, not once per loop: 0.25 + 2 * 0.5 = 1.25 s, and the appended callback
    // sits after all of it.
    s.Append(Linear(v, 1, 0.5f).SetDelay(0.25f).SetLoops(2, LoopType::Yoyo))
        .AppendCallback(journal.Writer("end"));
    EXPECT_FLOAT_EQ(s.Duration(), 1.25f);
    std::vector<float> seen;
    for (int i = 0; i < 5; ++i) {
        Step(0.25f);
        seen.push_back(v);
    }
    EXPECT_THAT(seen, ElementsAre(0, 0.5f, 1, 0.5f, 0));
    EXPECT_THAT(journal.Take(), ElementsAre("end"));
}

TEST_F(SequenceTest, ManyTweensAtOnceAndJumpsAfterPlaying) {
    std::vector<float> v(6, 0.0f);
    float after = 0;
    Sequence s = tweens.NewSequence();
    s.Append(Linear(v[0], 1, 1));
    for (size_t i = 1; i < v.size(); ++i)
        s.Join(Linear(v[i], static_cast<float>(i + 1), 1));
    s.Append(Linear(after, 1, 1));
    for (int i = 0; i < 3; ++i)
        Step(0.25f);
    for (size_t i = 0; i < v.size(); ++i)
        EXPECT_FLOAT_EQ(v[i], 0.75f * static_cast<float>(i + 1)) << i;
    // One jump from 0.75 s has to finish the six joined tweens and also carry the next one
    // half-way.
    s.GoTo(1.5f, true);
    EXPECT_EQ(v[5], 6);
    EXPECT_FLOAT_EQ(after, 0.5f);
    s.GoTo(0.5f, true);  // back into the six, after frames of playing them
    EXPECT_FLOAT_EQ(v[2], 1.5f);
    EXPECT_EQ(after, 0);
    Step(0.25f);
    EXPECT_FLOAT_EQ(v[0], 0.75f);
    s.Kill(true);
    EXPECT_EQ(v[3], 4);
    EXPECT_EQ(after, 1);
}

TEST_F(SequenceTest, SequencesNest) {
    float a = 0, b = 0;
    Sequence inner = tweens.NewSequence();
    inner.Append(Linear(a, 1, 0.5f)).AppendCallback(journal.Writer("inner end"));
    Sequence outer = tweens.NewSequence();
    outer.Append(inner).Append(Linear(b, 1, 0.5f)).AppendCallback(journal.Writer("outer end"));
    EXPECT_FLOAT_EQ(outer.Duration(), 1);
    Step(0.25f);
    EXPECT_FLOAT_EQ(a, 0.5f);
    // This step crosses the seam at 0.5 s: it finishes the inner sequence, and the 0.25 s left
    // over take b half-way.
    Step(0.5f);
    EXPECT_EQ(a, 1);
    EXPECT_FLOAT_EQ(b, 0.5f);
    Step(0.25f);
    EXPECT_THAT(journal.Take(), ElementsAre("inner end", "outer end"));
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(SequenceTest, ATweenInsideBelongsToTheSequence) {
    float v = 0;
    Tween inner = Linear(v, 1, 1);
    Sequence s = tweens.NewSequence();
    s.Append(inner);
    EXPECT_EQ(tweens.ActiveCount(), 1);  // the sequence alone
    // None of these three calls takes effect: v reads 0.5 after half a second, so the tween was
    // neither held, ended nor moved to 0.9.
    inner.Pause();
    inner.Kill();
    inner.GoTo(0.9f);
    EXPECT_TRUE(inner.IsActive());
    Step(0.5f);
    EXPECT_FLOAT_EQ(v, 0.5f);
    s.Kill();
    EXPECT_FALSE(inner.IsActive());
}

TEST_F(SequenceTest, WhatCanNoLongerJoinIsRefusedWithAWarning) {
    float a = 0, b = 0, c = 0, d = 0;
    Tween played = Linear(a, 1, 1);
    Step(0.25f);
    Sequence s = tweens.NewSequence();
    // The refused tween takes no place on the timeline, so b starts at 0 s and the duration
    // checked below stays 1.
    s.Append(played).Append(Linear(b, 1, 1));
    EXPECT_EQ(capture->Count("Tween: a tween joins a sequence once, before it has played"), 1);
    Step(0.25f);  // the sequence starts
    Tween late = Linear(c, 1, 1);
    // Each of the two refused calls logs its own warning.
    s.Append(late).AppendCallback(journal.Writer("late"));
    EXPECT_EQ(
        capture->Count(
            "Tween: a sequence cannot change once it has started or sits in another sequence"),
        2);
    EXPECT_TRUE(late.IsPlaying());  // still a tween of its own
    EXPECT_FLOAT_EQ(s.Duration(), 1);
    Sequence endless = tweens.NewSequence();
    endless.Append(Linear(d, 1, 1).SetLoops(-1));
    EXPECT_EQ(capture->Count("Tween: an endless tween plays once inside a sequence"), 1);
    EXPECT_FLOAT_EQ(endless.Duration(true), 1);
}

TEST_F(SequenceTest, SequenceWithOnlyCallbacksAtZeroEndsAtItsFirstUpdate) {
    Sequence s = tweens.NewSequence();
    // Both callbacks sit at 0 s and run in the order they were added; a timeline of no length then
    // completes in that same update.
    s.AppendCallback(journal.Writer("a")).InsertCallback(0, journal.Writer("b"));
    s.OnComplete(journal.Writer("complete"));
    Step(kFrame60);
    EXPECT_THAT(journal.Take(), ElementsAre("a", "b", "complete"));
    EXPECT_FALSE(s.IsActive());
}

}  // namespace
