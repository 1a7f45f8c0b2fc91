// A shaped ease (a back curve with overshoot 4, an elastic one with its own amplitude and period)
// gives the same value on every path a tween's value can take: the update loop's short path, the
// general path, jumps, later loops, sequences on their short and general paths, and a sequence's
// own ease. A path that dropped the shape reads the default curve instead: 1.0877 for the back
// curve at half time, not 1.375.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "tests/engine/tween/TweenTestSupport.h"

namespace {

using engine::tween::Ease;
using engine::tween::EaseShape;
using engine::tween::LoopType;
using engine::tween::Sequence;
using engine::tween::Tween;
using engine::tween::TweenManager;

constexpr EaseShape kBack4{.overshoot = 4};
constexpr EaseShape kElastic{.amplitude = 2, .period = 0.5f};

struct PathCase {
    const char* path;
    /// Makes a tween of `v` from 0 to 1 and plays it to its first reading.
    std::function<void(TweenManager&, float& v)> start;
    float first;
    /// Then one more update of this length, and the reading after it.
    float step;
    float second;
    friend void PrintTo(const PathCase& c, std::ostream* os) { *os << c.path; }
};

void Play(TweenManager& m, float seconds) {
    m.Update(seconds, seconds);
}

Tween Back(TweenManager& m, float& v, float duration = 1) {
    return m.FloatTo(v, 1, duration).SetEase(Ease::OutBack, kBack4);
}

Tween BackThroughSetter(TweenManager& m, float& v) {
    return m.FloatTo([&v] { return v; }, [&v](float x) { v = x; }, 1, 1)
        .SetEase(Ease::OutBack, kBack4);
}

class ShapedEase : public ::testing::TestWithParam<PathCase> {};

TEST_P(ShapedEase, GivesTheShapedCurveOnEveryPath) {
    const PathCase& c = GetParam();
    TweenManager m;
    float v = 0;
    c.start(m, v);
    EXPECT_NEAR(v, c.first, 1e-5f);
    Play(m, c.step);
    EXPECT_NEAR(v, c.second, 1e-5f);
}

// OutBack with overshoot 4 at 0.25, 0.5 and 0.75: 1.140625, 1.375, 1.171875. Each first update
// of a tween takes the general path, the next ones the short path where it has one.
const PathCase kPaths[] = {
    {"UpdateLoopShortPath",
     [](TweenManager& m, float& v) {
         Back(m, v);
         Play(m, 0.25f);
         Play(m, 0.25f);
     },
     1.375f, 0.25f, 1.171875f},
    {"ElasticOnTheShortPath",
     [](TweenManager& m, float& v) {
         m.FloatTo(v, 1, 1).SetEase(Ease::OutElastic, kElastic);
         Play(m, 0.25f);
         Play(m, 0.25f);
     },
     0.96875f, 0.25f, 1.0055243f},
    {"GeneralPathThroughASetter",
     [](TweenManager& m, float& v) {
         BackThroughSetter(m, v);
         Play(m, 0.25f);
         Play(m, 0.25f);
     },
     1.375f, 0.25f, 1.171875f},
    {"GoTo", [](TweenManager& m, float& v) { Back(m, v).GoTo(0.5f, true); }, 1.375f, 0.25f,
     1.171875f},
    {"LaterLoopPlayedBackwards",
     [](TweenManager& m, float& v) {
         Back(m, v).SetLoops(2, LoopType::Yoyo);
         for (int i = 0; i < 3; ++i)
             Play(m, 0.5f);
     },
     1.375f, 0.25f, 1.140625f},
    {"SequenceShortPath",
     [](TweenManager& m, float& v) {
         m.NewSequence().Append(Back(m, v));
         Play(m, 0.25f);
         Play(m, 0.25f);
     },
     1.375f, 0.25f, 1.171875f},
    {"SequenceShortPathOfALoopingTween",
     [](TweenManager& m, float& v) {
         m.NewSequence().Append(Back(m, v).SetLoops(2));
         Play(m, 0.25f);
         Play(m, 0.25f);
     },
     1.375f, 0.25f, 1.171875f},
    {"SequenceMovedByAJump",
     [](TweenManager& m, float& v) {
         Sequence s = m.NewSequence();
         s.Append(Back(m, v));
         Play(m, 0.25f);
         s.GoTo(0.5f, true);
     },
     1.375f, 0.25f, 1.171875f},
    {"SequenceOnTheGeneralPath",
     [](TweenManager& m, float& v) {
         Sequence s = m.NewSequence();
         s.Append(Back(m, v));
         s.OnUpdate([] {});
         Play(m, 0.25f);
         Play(m, 0.25f);
     },
     1.375f, 0.25f, 1.171875f},
    {"SetterTweenInsideASequence",
     [](TweenManager& m, float& v) {
         m.NewSequence().Append(BackThroughSetter(m, v));
         Play(m, 0.25f);
         Play(m, 0.25f);
     },
     1.375f, 0.25f, 1.171875f},
    // A linear tween of 2 s in a sequence eased with the shaped curve: at 0.2 s the timeline
    // stands at OutBack(0.1) x 2 s, so the value is OutBack(0.1); then OutBack(0.15).
    {"TheSequencesOwnEase",
     [](TweenManager& m, float& v) {
         Sequence s = m.NewSequence();
         s.Append(m.FloatTo(v, 1, 2).SetEase(Ease::Linear));
         s.SetEase(Ease::OutBack, kBack4);
         Play(m, 0.1f);
         Play(m, 0.1f);
     },
     0.595f, 0.1f, 0.819375f},
};

INSTANTIATE_TEST_SUITE_P(Paths, ShapedEase, ::testing::ValuesIn(kPaths),
                         [](const auto& info) { return std::string(info.param.path); });

}  // namespace
