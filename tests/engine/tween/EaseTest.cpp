// Easing curves: exact ends, continuity at the ends, the mirror symmetries between the in, out and
// in-out forms of each family, and the library's default.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/tween/Ease.h"
#include "tests/engine/tween/TweenTestSupport.h"

namespace {

using engine::tween::Ease;
using engine::tween::Evaluate;

std::array<Ease, engine::tween::kEaseCount> AllEases() {
    std::array<Ease, engine::tween::kEaseCount> all{};
    for (int i = 0; i < engine::tween::kEaseCount; ++i)
        all[static_cast<size_t>(i)] = static_cast<Ease>(i);
    return all;
}

class EveryEase : public ::testing::TestWithParam<Ease> {};

TEST_P(EveryEase, IsExactlyZeroAtZeroAndOneAtOne) {
    Ease e = GetParam();
    EXPECT_EQ(Evaluate(e, 0.0f), 0.0f);
    EXPECT_EQ(Evaluate(e, 1.0f), 1.0f);
    // Outside 0..1 the curve holds its ends rather than extrapolating.
    EXPECT_EQ(Evaluate(e, -0.5f), 0.0f);
    EXPECT_EQ(Evaluate(e, 1.5f), 1.0f);
}

TEST_P(EveryEase, HasNoJumpAtEitherEnd) {
    Ease e = GetParam();
    // Close enough to the ends that even the steep circ curves are within 1 %.
    EXPECT_NEAR(Evaluate(e, 1e-6f), 0.0f, 0.01f);
    EXPECT_NEAR(Evaluate(e, 1.0f - 1e-6f), 1.0f, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(All, EveryEase, ::testing::ValuesIn(AllEases()), [](const auto& info) {
    return std::string(engine::tween::EaseName(info.param));
});

struct Family {
    const char* name;
    Ease in, out, inOut;
};

class EaseFamily : public ::testing::TestWithParam<Family> {};

// Out is In turned half round, and In-out is symmetric about its middle: a typo in any one formula
// breaks one of these.
TEST_P(EaseFamily, OutMirrorsInAndInOutIsPointSymmetric) {
    const Family f = GetParam();
    for (int i = 0; i <= 20; ++i) {
        float t = static_cast<float>(i) / 20.0f;
        EXPECT_NEAR(Evaluate(f.out, t), 1.0f - Evaluate(f.in, 1.0f - t), 1e-4f) << "t=" << t;
        EXPECT_NEAR(Evaluate(f.inOut, t) + Evaluate(f.inOut, 1.0f - t), 1.0f, 1e-4f) << "t=" << t;
    }
    EXPECT_NEAR(Evaluate(f.inOut, 0.5f), 0.5f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    All, EaseFamily,
    ::testing::Values(Family{"Sine", Ease::InSine, Ease::OutSine, Ease::InOutSine},
                      Family{"Quad", Ease::InQuad, Ease::OutQuad, Ease::InOutQuad},
                      Family{"Cubic", Ease::InCubic, Ease::OutCubic, Ease::InOutCubic},
                      Family{"Quart", Ease::InQuart, Ease::OutQuart, Ease::InOutQuart},
                      Family{"Quint", Ease::InQuint, Ease::OutQuint, Ease::InOutQuint},
                      Family{"Expo", Ease::InExpo, Ease::OutExpo, Ease::InOutExpo},
                      Family{"Circ", Ease::InCirc, Ease::OutCirc, Ease::InOutCirc},
                      Family{"Back", Ease::InBack, Ease::OutBack, Ease::InOutBack},
                      Family{"Elastic", Ease::InElastic, Ease::OutElastic, Ease::InOutElastic},
                      Family{"Bounce", Ease::InBounce, Ease::OutBounce, Ease::InOutBounce}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EaseShapes, PowersGrowWithTheirOrderAndBackAndElasticOvershoot) {
    EXPECT_FLOAT_EQ(Evaluate(Ease::Linear, 0.3f), 0.3f);
    EXPECT_FLOAT_EQ(Evaluate(Ease::InQuad, 0.5f), 0.25f);
    EXPECT_FLOAT_EQ(Evaluate(Ease::OutQuad, 0.5f), 0.75f);
    EXPECT_FLOAT_EQ(Evaluate(Ease::InCubic, 0.5f), 0.125f);
    EXPECT_FLOAT_EQ(Evaluate(Ease::InQuart, 0.5f), 0.0625f);
    EXPECT_FLOAT_EQ(Evaluate(Ease::InQuint, 0.5f), 0.03125f);
    EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0.0f);
    EXPECT_GT(Evaluate(Ease::OutBack, 0.8f), 1.0f);
    EXPECT_GT(Evaluate(Ease::OutElastic, 0.1f), 1.0f);
    // A stronger overshoot goes further.
    engine::tween::EaseShape strong{.overshoot = 4.0f};
    EXPECT_LT(Evaluate(Ease::InBack, 0.2f, strong), Evaluate(Ease::InBack, 0.2f));
}

class DefaultEase : public tweentest::StandaloneTest {};

TEST_F(DefaultEase, IsOutQuadUntilTheLibraryIsToldOtherwise) {
    EXPECT_EQ(tweens.DefaultEase(), Ease::OutQuad);
    float a = 0, b = 0;
    tweens.FloatTo(a, 1, 1);
    tweens.SetDefaultEase(Ease::Linear);
    tweens.FloatTo(b, 1, 1);
    Step(0.5f);
    EXPECT_FLOAT_EQ(a, 0.75f);  // made before the change: keeps out-quad
    EXPECT_FLOAT_EQ(b, 0.5f);
}

}  // namespace
