// Contrast of colours as readability is judged: relative luminance from display values.

#include <gtest/gtest.h>

#include "engine/math/Math.h"

namespace {

using engine::Color;
using engine::math::ContrastRatio;

TEST(ColorContrast, RatiosOfKnownPairs) {
    struct Case {
        Color a, b;
        float ratio;
    };
    const float grey = 0x76 / 255.0f;  // the lightest grey that reads on white
    const Case cases[] = {
        {Color::Black(), Color::White(), 21.0f},
        {Color::White(), Color::Black(), 21.0f},
        {{0.3f, 0.6f, 0.9f, 1}, {0.3f, 0.6f, 0.9f, 1}, 1.0f},
        {{grey, grey, grey, 1}, Color::White(), 4.54f},
        {{1, 0, 0, 1}, Color::White(), 4.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ContrastRatio(c.a, c.b), c.ratio, 0.01f);
}

// A translucent colour is judged by what shows: laid over what is behind it.
TEST(ColorContrast, OverBlendsByAlpha) {
    const Color half = engine::math::Over({1, 1, 1, 0.5f}, Color::Black());
    EXPECT_NEAR(half.r, 0.5f, 1e-6f);
    EXPECT_EQ(half.a, 1.0f);
    EXPECT_EQ(engine::math::Over({1, 0, 0, 0}, Color::White()), Color::White());
}

}  // namespace
