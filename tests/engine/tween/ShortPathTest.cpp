// The update loop has short paths for plain tweens and sequences. A no-op OnUpdate on a tween
// keeps it on the general path, so every case here is played twice, frame by frame, and both
// plays must agree.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/engine/tween/TweenTestSupport.h"

namespace {

using engine::tween::Ease;
using engine::tween::LoopType;
using engine::tween::Sequence;
using engine::tween::Tween;
using engine::tween::TweenManager;
using tweentest::kFrame60;

/// Makes the tweens of one case on `values`; `general` asks for the general path.
using Build = std::function<void(TweenManager&, std::vector<float>& values, bool general)>;

struct Case {
    const char* name;
    int values;
    Build build;
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

Tween Marked(Tween t, bool general) {
    if (general) t.OnUpdate([] {});
    return t;
}

class ShortPathTest : public ::testing::TestWithParam<Case> {};

TEST_P(ShortPathTest, PlaysLikeTheGeneralPath) {
    const Case& c = GetParam();
    TweenManager fast, general;
    std::vector<float> a(static_cast<size_t>(c.values), 0.0f), b = a;
    c.build(fast, a, false);
    c.build(general, b, true);
    for (int frame = 1; frame <= 150; ++frame) {
        fast.Update(kFrame60, kFrame60);
        general.Update(kFrame60, kFrame60);
        for (size_t i = 0; i < a.size(); ++i)
            ASSERT_NEAR(a[i], b[i], 1e-5f) << "frame " << frame << ", value " << i;
    }
    EXPECT_EQ(fast.ActiveCount(), general.ActiveCount());
}

void Loops(TweenManager& m, std::vector<float>& v, bool general, LoopType type, int loops) {
    const Ease eases[] = {Ease::Linear, Ease::OutQuad, Ease::InOutSine, Ease::OutBack};
    for (size_t i = 0; i < v.size(); ++i) {
        v[i] = static_cast<float>(i);
        Marked(m.FloatTo(v[i], 10, 0.3f + 0.1f * static_cast<float>(i)), general)
            .SetEase(eases[i % 4], {.overshoot = 3})  // the shape reaches OutBack only
            .SetLoops(loops, type);
    }
}

// Three tweens of one value, the second of which joins a second value, looping.
void Chain(TweenManager& m, std::vector<float>& v, bool general, LoopType type) {
    Sequence s = m.NewSequence();
    s.Append(Marked(m.FloatTo(v[0], 1, 0.4f).SetEase(Ease::OutQuad), general))
        .Append(Marked(m.FloatTo(v[0], 0.5f, 0.3f).SetEase(Ease::Linear), general))
        .Join(Marked(m.FloatTo(v[1], 2, 0.5f).SetEase(Ease::InOutSine), general))
        .Append(Marked(m.FloatTo(v[0], 3, 0.3f), general));
    s.SetLoops(3, type);
    Marked(s, general);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShortPathTest,
    ::testing::Values(Case{"RestartLoops", 4,
                           [](TweenManager& m, std::vector<float>& v, bool g) {
                               Loops(m, v, g, LoopType::Restart, 4);
                           }},
                      Case{"YoyoLoops", 4,
                           [](TweenManager& m, std::vector<float>& v, bool g) {
                               Loops(m, v, g, LoopType::Yoyo, -1);
                           }},
                      Case{"IncrementalLoops", 4,
                           [](TweenManager& m, std::vector<float>& v, bool g) {
                               Loops(m, v, g, LoopType::Incremental, 5);
                           }},
                      Case{"SequenceRestart", 2,
                           [](TweenManager& m, std::vector<float>& v, bool g) {
                               Chain(m, v, g, LoopType::Restart);
                           }},
                      Case{"SequenceYoyo", 2,
                           [](TweenManager& m, std::vector<float>& v, bool g) {
                               Chain(m, v, g, LoopType::Yoyo);
                           }},
                      Case{"SequenceWithInsertedAndDelayedTweens", 3,
                           [](TweenManager& m, std::vector<float>& v, bool g) {
                               Sequence s = m.NewSequence();
                               s.Append(Marked(m.FloatTo(v[0], 4, 1.0f).SetEase(Ease::Linear), g))
                                   .Insert(
                                       0.35f,
                                       Marked(m.FloatTo(v[1], -2, 0.6f).SetLoops(2, LoopType::Yoyo),
                                              g))
                                   .Append(Marked(m.FloatTo(v[2], 1, 0.5f).SetDelay(0.2f), g));
                               Marked(s, g);
                           }}),
    [](const auto& info) { return std::string(info.param.name); });

// The short path of a sequence moves its tweens without noting how far; a jump back to where
// that began must still move them.
TEST(ShortPathJumps, JumpBackToWhereShortPlayBeganMovesTheTweens) {
    TweenManager m;
    float v = 0;
    Sequence s = m.NewSequence();
    s.Append(m.FloatTo(v, 1, 1).SetEase(Ease::Linear));
    m.Update(0.25f, 0.25f);
    m.Update(0.25f, 0.25f);
    m.Update(0.25f, 0.25f);
    ASSERT_FLOAT_EQ(v, 0.75f);
    s.GoTo(0.25f, true);
    EXPECT_FLOAT_EQ(v, 0.25f);
    m.Update(0.25f, 0.25f);
    EXPECT_FLOAT_EQ(v, 0.5f);
}

}  // namespace
