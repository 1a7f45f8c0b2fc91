// The library inside a world: one per world, driven by its frames, tweens of transforms (moves,
// rotations, jumps, shakes), dead targets, kills by target, time scale, and where tweens and
// their callbacks sit in the frame.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "tests/engine/tween/TweenTestSupport.h"

namespace {

using engine::Quat;
using engine::Transform;
using engine::Vec3;
using engine::World;
using engine::tween::Ease;
using engine::tween::LoopType;
using engine::tween::RotateMode;
using engine::tween::Tween;
using engine::tween::TweenManager;
using engine::tween::Tweens;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace math = engine::math;

// Drives tweens through the frames of a world and compares the transforms they move, or the lines
// their callbacks wrote, with worked values. A test creates its nodes, starts tweens on them, and
// then steps frames of 1/60 s unless it gives another delta, so a duration turns into a frame
// count: 0.5 s is 30 frames. Mid-play checks mostly use a linear ease, where half the time is half
// the way, and end checks are often exact. Position checks with a tolerance go through the helper
// here, component by component, while rotations are compared by the angle between them.
void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

/// Degrees between two rotations.
float Between(Quat a, Quat b) {
    return math::Angle(a, b);
}

class WorldTweenTest : public tweentest::WorldTest {};

// The library and its world ------------------------------------------------------------------

TEST_F(WorldTweenTest, EachWorldHasItsOwnLibraryDrivenByItsFrames) {
    // The fixture took its reference from the same lookup, so equal addresses show that a second
    // lookup creates nothing new.
    EXPECT_EQ(&Tweens(w), &tweens);
    World other;
    EXPECT_NE(&Tweens(other), &tweens);
    Transform& t = NewNode("A");
    tweens.MoveTo(t, {1, 0, 0}, 1).SetEase(Ease::Linear);
    // Stepping the other world first shows that its frames leave this tween alone. The same half
    // second on the owning world then plays half of the 1 s linear move, to x = 0.5.
    other.StepSeconds(0.5);
    EXPECT_EQ(t.Position(), Vec3(0, 0, 0));
    w.StepSeconds(0.5);
    ExpectNear(t.Position(), {0.5f, 0, 0});
}

TEST_F(WorldTweenTest, WorldTornDownWithTweensRunsNoCallbacks) {
    // Declared outside the block so that the handle outlives the world and can still be asked
    // about its tween afterwards.
    Tween t;
    {
        World doomed;
        Transform* node = doomed.CreateObject("A")->GetTransform();
        t = Tweens(doomed)
                .MoveTo(*node, {1, 0, 0}, 1)
                .OnKill(journal.Writer("kill"))
                .OnComplete(journal.Writer("complete"));
        // A quarter of the 1 s move is played, so the tween is still running when the world ends
        // at the closing brace.
        doomed.StepSeconds(0.25);
    }
    EXPECT_FALSE(t.IsActive());
    // Asking for completion through a handle whose world has gone must do nothing. The journal is
    // read after this call, so it covers the teardown and the late kill together.
    t.Kill(true);
    EXPECT_THAT(journal.Take(), IsEmpty());
}

// Moves, scales, rotations ---------------------------------------------------------------------

TEST_F(WorldTweenTest, MovesAndScalesReachTheirEnds) {
    // An offset and scaled parent keeps world and local coordinates apart: world (1, 2, 3) is
    // local (-4.5, 1, 1.5) under it, so a move that wrote to the wrong space would miss its end.
    Transform& parent = NewNode("Parent", {10, 0, 0});
    parent.SetLocalScale({2, 2, 2});
    Transform& child = NewNode("Child");
    child.SetParent(&parent);
    Transform& local = NewNode("Local");
    local.SetParent(&parent);
    tweens.MoveTo(child, {1, 2, 3}, 1);
    tweens.MoveLocalTo(local, {1, 2, 3}, 1);
    // The parent's scale changes during the first 30 frames, while the child's world move is
    // playing, so that move has to hold its world course under a changing parent.
    tweens.ScaleTo(parent, 3, 0.5f);
    Frames(60);
    ExpectNear(child.Position(), {1, 2, 3});
    ExpectNear(local.LocalPosition(), {1, 2, 3});
    EXPECT_EQ(parent.LocalScale(), Vec3(3, 3, 3));
}

TEST_F(WorldTweenTest, ShortestRotationStaysOnTheShortArc) {
    Transform& capsule = NewNode("Capsule");
    capsule.SetLocalEulerAngles({30, 200, 20});
    const Quat start = capsule.LocalRotation();
    const Quat end = math::Euler({0, 1, 0});
    tweens.RotateLocalTo(capsule, Vec3{0, 1, 0}, 0.15f, RotateMode::Shortest);
    // The turn lasts 0.15 s, which is 9 frames. Four frames stop it part way, and the six that
    // follow carry it past its end.
    Frames(4);
    const Quat mid = capsule.LocalRotation();
    // The two partial angles add up to the whole only if the middle rotation lies on the shortest
    // arc; a detour makes the sum larger. The ease does not matter, as the check does not ask how
    // far along the arc the turn is.
    EXPECT_NEAR(Between(start, mid) + Between(mid, end), Between(start, end), 0.05f);
    Frames(6);
    ExpectNear(capsule.LocalEulerAngles(), {0, 1, 0}, 1e-3f);
}

TEST_F(WorldTweenTest, ShortestWayCrossesZeroRatherThanGoingRound) {
    Transform& t = NewNode("A");
    t.SetEulerAngles({0, 350, 0});
    // From 350 to 10 degrees the short way is 20 degrees, and its middle is 0. Going round the
    // long way would be at 180 at this moment.
    tweens.RotateTo(t, Vec3{0, 10, 0}, 1).SetEase(Ease::Linear);
    Frames(30);
    EXPECT_LT(Between(t.Rotation(), math::Identity()), 0.05f);
}

TEST_F(WorldTweenTest, LocalAxisAddTurnsByTheAmountAboutTheObjectsOwnAxes) {
    Transform& t = NewNode("Spinner");
    t.SetEulerAngles({0, 90, 0});
    const Vec3 forward = t.Forward();
    const Quat start = t.LocalRotation();
    // A full turn ends in the orientation it began with, so interpolating between the two end
    // rotations would show no movement. The amount itself has to be played: 180 degrees after 30
    // frames, and back at the start after 60.
    tweens.RotateLocalTo(t, Vec3{0, 0, 360}, 1, RotateMode::LocalAxisAdd)
        .SetEase(Ease::Linear)
        .SetLoops(-1);
    Frames(30);
    EXPECT_NEAR(Between(t.LocalRotation(), start), 180, 0.1f);
    ExpectNear(t.Forward(), forward);  // a turn about its own z keeps its forward
    Frames(30);
    EXPECT_LT(Between(t.LocalRotation(), start), 0.1f);
}

TEST_F(WorldTweenTest, EulerModeCountsFullTurnsAndRelativeAddsToTheStart) {
    Transform& spin = NewNode("Spin");
    Transform& turn = NewNode("Turn");
    turn.SetEulerAngles({0, 45, 0});
    // The goal of 360 degrees is the same orientation as the start, so the check at half time, 180
    // degrees away, is what proves that the turn is really played.
    tweens.RotateLocalTo(spin, Vec3{0, 0, 360}, 1, RotateMode::Euler).SetEase(Ease::Linear);
    // Relative makes the 90 an amount added to the starting 45, which gives 135 at the end; taken
    // as an absolute goal it would end at 90.
    tweens.RotateTo(turn, Vec3{0, 90, 0}, 1).SetRelative();
    Frames(30);
    EXPECT_NEAR(Between(spin.LocalRotation(), math::Identity()), 180, 0.1f);
    Frames(30);
    ExpectNear(turn.EulerAngles(), {0, 135, 0}, 1e-3f);
}

// Jumps --------------------------------------------------------------------------------------

TEST_F(WorldTweenTest, JumpLandsExactlyOnItsEndAfterItsHops) {
    Transform& disc = NewNode("Disc", {0, 1, 0});
    const Vec3 end{3, 0.1f, -2};
    // After the end point come the hop height, 1, the number of hops, 2, and the duration in
    // seconds, 1.
    tweens.JumpTo(disc, end, 1, 2, 1).SetEase(Ease::Linear);
    std::vector<float> heightAboveLine;
    for (int i = 1; i <= 60; ++i) {
        w.StepSeconds(1.0 / 60.0);
        // Height of the straight line from start to end at frame i. At frame 15 it is 1 - 0.9 *
        // 0.25 = 0.775, so the disc should be near 1.775 there, one unit above the line.
        float baseY = 1 + (end.y - 1) * static_cast<float>(i) / 60.0f;
        heightAboveLine.push_back(disc.Position().y - baseY);
    }
    EXPECT_EQ(disc.Position(), end);
    // Two hops of height 1: tops at a quarter and three quarters, down to the line between.
    EXPECT_NEAR(heightAboveLine[14], 1, 1e-3f);
    // Frames are counted from 1 and the vector from 0, so index 29 is frame 30, where the first
    // hop touches the line. Indices 14 and 44 are frames 15 and 45, the two tops.
    EXPECT_NEAR(heightAboveLine[29], 0, 1e-3f);
    EXPECT_NEAR(heightAboveLine[44], 1, 1e-3f);
    EXPECT_GE(*std::min_element(heightAboveLine.begin(), heightAboveLine.end()), -1e-4f);
}

TEST_F(WorldTweenTest, JumpWithTheDefaultEaseAndSnappingLands) {
    Transform& a = NewNode("A", {0, 1, 0});
    Transform& b = NewNode("B", {0, 0, 0});
    tweens.JumpTo(a, {5, 5, 5}, 2, 1, 1);
    // The last argument turns on snapping, which has to yield whole coordinates in every frame and
    // not just at the landing. The flag gathers all 60 frames, so a failure is reported once.
    tweens.JumpTo(b, {4, 0, 3}, 1, 1, 1, true);
    bool whole = true;
    for (int i = 0; i < 60; ++i) {
        w.StepSeconds(1.0 / 60.0);
        Vec3 p = b.Position();
        whole = whole && p.x == std::round(p.x) && p.y == std::round(p.y) && p.z == std::round(p.z);
    }
    EXPECT_TRUE(whole);
    EXPECT_EQ(a.Position(), Vec3(5, 5, 5));
    EXPECT_EQ(b.Position(), Vec3(4, 0, 3));
}

// Shakes -------------------------------------------------------------------------------------

enum class ShakeKind { Position, Rotation, Scale };

// Runs one test body for position, rotation and scale, with the kind as the parameter.
class ShakeTest : public WorldTweenTest, public ::testing::WithParamInterface<ShakeKind> {
protected:
    /// How far the node is from where it started, in the unit of the shake.
    static float Offset(const Transform& t, Vec3 startPos, Quat startRot, Vec3 startScale,
                        ShakeKind kind) {
        switch (kind) {
            case ShakeKind::Position:
                return glm::length(t.LocalPosition() - startPos);
            case ShakeKind::Rotation:
                return Between(t.LocalRotation(), startRot);
            case ShakeKind::Scale:
                return glm::length(t.LocalScale() - startScale);
        }
        // The switch returns for each named kind, so this is reached only by a value outside the
        // enum.
        return 0;
    }
};

TEST_P(ShakeTest, MovesWithinItsStrengthFadesAndReturnsToTheStart) {
    const ShakeKind kind = GetParam();
    Transform& t = NewNode("Shaken", {1, 2, 3});
    t.SetLocalEulerAngles({10, 20, 30});
    t.SetLocalScale({1, 1, 1});
    const Vec3 p0 = t.LocalPosition(), s0 = t.LocalScale();
    const Quat r0 = t.LocalRotation();
    // Rotation strength is in degrees, position and scale strength in units, hence the different
    // sizes.
    const float strength = kind == ShakeKind::Rotation ? 2.0f : 0.5f;
    Tween shake = kind == ShakeKind::Position ? tweens.ShakePosition(t, 0.75f, strength)
                  : kind == ShakeKind::Rotation
                      ? tweens.ShakeRotation(t, 0.75f, strength, 10, 90, true)
                      : tweens.ShakeScale(t, 0.75f, strength, 10, 90, true);
    std::vector<float> offsets;
    // 45 frames are exactly the 0.75 s of the shake, so the last sample is the finished state.
    for (int i = 0; i < 45; ++i) {
        w.StepSeconds(1.0 / 60.0);
        offsets.push_back(Offset(t, p0, r0, s0, kind));
    }
    EXPECT_FALSE(shake.IsActive());
    // Per-axis strength bounds the offset by strength * sqrt(3) (degrees for rotation; small
    // angles compose to about the same).
    const float bound = strength * std::sqrt(3.0f) * 1.05f;
    // The bound comes to about 0.91 for a strength of 0.5 and about 3.64 degrees for a strength of
    // 2; the factor 1.05 is slack.
    EXPECT_LE(*std::max_element(offsets.begin(), offsets.end()), bound);
    float early = *std::max_element(offsets.begin(), offsets.begin() + 15);
    // Covers frames 31 to 44. The last frame is left out because it is the return to the start,
    // which has its own check below.
    float late = *std::max_element(offsets.begin() + 30, offsets.end() - 1);
    // Without a lower limit, a shake that never moved the node would pass the upper bound and the
    // return checks.
    EXPECT_GT(early, 0.2f * strength);
    EXPECT_LT(late, early);
    EXPECT_NEAR(offsets.back(), 0, 1e-4f);
    // All three properties are compared for each kind, so a position shake that disturbed the
    // rotation or the scale would fail as well.
    ExpectNear(t.LocalPosition(), p0, 1e-6f);
    ExpectNear(t.LocalScale(), s0, 1e-6f);
    EXPECT_LT(Between(t.LocalRotation(), r0), 1e-3f);
}

// The lambda names each case after its kind, so a failure reads as Position, Rotation or Scale and
// not as an index.
INSTANTIATE_TEST_SUITE_P(Kinds, ShakeTest,
                         ::testing::Values(ShakeKind::Position, ShakeKind::Rotation,
                                           ShakeKind::Scale),
                         [](const auto& info) {
                             switch (info.param) {
                                 case ShakeKind::Position:
                                     return std::string("Position");
                                 case ShakeKind::Rotation:
                                     return std::string("Rotation");
                                 case ShakeKind::Scale:
                                     return std::string("Scale");
                             }
                             return std::string("?");
                         });

// Plays one shake of 30 frames in a fresh world with the given seed and returns the position after
// each frame. The random state is taken after seeding and compared at the end, so the shake must
// follow the seed without advancing the world's own generator.
std::vector<Vec3> ShakePath(std::uint32_t seed) {
    World world;
    world.GetRandom().SetSeed(seed);
    Transform* t = world.CreateObject("A")->GetTransform();
    const engine::RandomState before = world.GetRandom().State();
    Tweens(world).ShakePosition(*t, 0.5f, Vec3{1, 1, 0});
    std::vector<Vec3> path;
    for (int i = 0; i < 30; ++i) {
        world.StepSeconds(1.0 / 60.0);
        path.push_back(t->Position());
    }
    EXPECT_EQ(world.GetRandom().State(), before);  // the game's draws are left alone
    return path;
}

TEST(ShakeReplay, SameSeedSamePathOtherSeedOtherPath) {
    std::vector<Vec3> a = ShakePath(42), b = ShakePath(42), c = ShakePath(43);
    // Exact comparison of floats is intended: a replay with the same seed has to repeat each
    // position bit for bit, within the meaning of equality.
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    for (const Vec3& p : a)
        EXPECT_EQ(p.z, 0);  // no strength on z: no movement on z
}

// Targets ------------------------------------------------------------------------------------

/// A component holding a value that tweens reach through a raw pointer.
class Dial final : public engine::Component {
    DW_COMPONENT(Dial, "Test.Dial")

public:
    float value = 0;
    // Counts calls of the setter, which shows that the tween writes once per frame.
    int writes = 0;
};

TEST_F(WorldTweenTest, TweenOfADestroyedObjectIsKilledSilently) {
    engine::SceneObject* o = w.CreateObject("Doomed");
    Dial* dial = o->AddComponent<Dial>();
    Tween move = tweens.MoveTo(*o->GetTransform(), {5, 0, 0}, 1)
                     .OnUpdate(journal.Writer("move.update"))
                     .OnKill(journal.Writer("move.kill"))
                     .OnComplete(journal.Writer("move.complete"));
    // The getter and setter hold a raw pointer to the component. Naming it as the target in the
    // last argument ties the tween to its lifetime; the lambdas alone give the library nothing to
    // watch.
    Tween value = tweens
                      .FloatTo([dial] { return dial->value; },
                               [dial](float v) {
                                   dial->value = v;
                                   ++dial->writes;
                               },
                               1, 1, dial)
                      .OnKill(journal.Writer("value.kill"));
    Frames(10);
    // Drops the update lines of the first ten frames.
    journal.Take();
    EXPECT_EQ(dial->writes, 10);
    w.Destroy(o);
    Frames(1);  // destroyed at the end of this frame
    // Drops what the destroying frame wrote, as the object lived until its end. The empty journal
    // checked below therefore speaks for the 60 frames after it.
    journal.Take();
    Frames(60);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(value.IsActive());
    EXPECT_THAT(journal.Take(), IsEmpty());
    EXPECT_EQ(ErrorCount(), 0);
    // Both tweens must have left the library, not merely gone quiet.
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(WorldTweenTest, KillByTargetCompletesOrLeavesTheTarget) {
    Transform& a = NewNode("A");
    Transform& b = NewNode("B");
    tweens.MoveTo(a, {2, 0, 0}, 1);
    tweens.ScaleTo(a, 3, 1);
    tweens.MoveTo(b, {2, 0, 0}, 1);
    Frames(30);
    const Vec3 bHalfway = b.Position();
    EXPECT_TRUE(tweens.IsTweeningTarget(&a));
    EXPECT_FALSE(tweens.IsTweeningTarget(a.GetSceneObject()));  // the transform is the target
    // The scene object is a different pointer from its transform, so nothing matches and nothing
    // is completed, even though both tweens of the transform are running.
    EXPECT_EQ(tweens.KillTarget(a.GetSceneObject(), true), 0);

    // Killing with completion at half time jumps both tweens to their ends, x = 2 and scale 3, and
    // the return value counts them.
    EXPECT_EQ(tweens.KillTarget(&a, true), 2);
    EXPECT_EQ(a.Position(), Vec3(2, 0, 0));
    EXPECT_EQ(a.LocalScale(), Vec3(3, 3, 3));
    // Without completion the target stays where the kill found it; the 30 frames that follow would
    // carry it on if the tween were still alive.
    EXPECT_EQ(tweens.KillTarget(&b), 1);
    Frames(30);
    EXPECT_EQ(b.Position(), bHalfway);
    EXPECT_FALSE(tweens.IsTweeningTarget(&a));
}

// Time ---------------------------------------------------------------------------------------

TEST_F(WorldTweenTest, AtTimeScaleZeroUnscaledTweensRunAndScaledOnesHold) {
    Transform& scaled = NewNode("Scaled");
    Transform& unscaled = NewNode("Unscaled");
    w.GetTime().SetTimeScale(0);
    tweens.MoveTo(scaled, {1, 0, 0}, 0.25f);
    tweens.MoveTo(unscaled, {1, 0, 0}, 0.25f).SetUnscaledTime();
    // 30 frames are twice the 0.25 s duration, so the unscaled move is over while the scaled one
    // has not begun to advance.
    Frames(30);
    EXPECT_EQ(scaled.Position(), Vec3(0, 0, 0));
    EXPECT_EQ(unscaled.Position(), Vec3(1, 0, 0));
    w.GetTime().SetTimeScale(1);
    // Exactly the 15 frames that the move needs: the held tween was paused and lost none of its
    // time.
    Frames(15);
    EXPECT_EQ(scaled.Position(), Vec3(1, 0, 0));
}

/// Plays a tween and a wait of the same length from one routine, and records what it saw.
class Timeline final : public engine::Component {
    DW_COMPONENT(Timeline, "Test.Timeline")

public:
    tweentest::Journal* journal = nullptr;
    // Starts at a value that the tween never reaches, so a routine that did not get this far fails
    // the test.
    Vec3 seenAtWaitEnd{-1};
    Vec3 scaleAtKill{-1};

    void OnStarted() override {
        StartRoutine(MoveAndWait());
        StartRoutine(ScaleAndCut());
    }
    void OnFrame() override { Note("frame"); }
    void OnAfterFrame() override { Note("after"); }

    // Writes in frame 30 alone, which keeps the hooks of the other 59 frames out of the journal.
    void Note(const char* what) {
        if (journal && GetWorld().GetTime().FrameCount() == 30) journal->Add(what);
    }

private:
    engine::Routine MoveAndWait() {
        // The tween begins before the wait and counts the delta of the frame it is made in, so 30
        // deltas end it in frame 30.
        Tweens(GetWorld()).MoveTo(*GetTransform(), {1, 0, 0}, 0.5f).OnComplete([this] {
            Note("complete");
        });
        co_await engine::WaitSeconds{0.5f};
        seenAtWaitEnd = GetTransform()->Position();
    }
    engine::Routine ScaleAndCut() {
        engine::Transform* child = GetTransform()->GetChild(0);
        Tweens(GetWorld()).ScaleTo(*child, 80, 0.75f).SetEase(Ease::Linear);
        co_await engine::WaitSeconds{0.6f};
        // Kills without completing, so the scale read next is the one the last played frame left.
        Tweens(GetWorld()).KillAll();
        scaleAtKill = child->LocalScale();
    }
};

// A tween and a wait of the same length begun in one frame: the tween has ended by the time the
// wait resumes, and a tween cut by a kill after 0.6 s has played exactly 0.6 s.
TEST_F(WorldTweenTest, TweensPlayAfterRoutinesAndBeforeAfterFrameHooks) {
    engine::SceneObject* o = w.CreateObject("Timeline");
    // The child has to be in place before the component starts, as one of its routines fetches
    // child 0.
    NewNode("Panel").SetParent(o->GetTransform());
    auto* timeline = o->AddComponent<Timeline>();
    timeline->journal = &journal;
    Frames(60);
    EXPECT_EQ(timeline->seenAtWaitEnd, Vec3(1, 0, 0));
    // 0.6 s of 0.75 s is 0.8 of the way from 1 to 80, or 64.2. One frame more or less would shift
    // it by about 1.76, far beyond the tolerance.
    EXPECT_NEAR(timeline->scaleAtKill.x, 1 + 79 * (0.6f / 0.75f), 1e-3f);
    // The move made in frame 1 ends in the tween phase of frame 30.
    EXPECT_THAT(journal.Take(), ElementsAre("frame", "complete", "after"));
}

}  // namespace
