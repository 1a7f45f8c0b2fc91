/*
 * Computes the easing curves that Evaluate does not handle inline, and gives each ease its name.
 * Evaluate answers t <= 0 and t >= 1 itself, so calls through it reach these formulas only with t
 * strictly between. The in-out curves play a half-height in curve up to t = 0.5, then an out
 * curve, and the halves meet at 0.5.
 */
#include "engine/tween/Ease.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace engine::tween {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Four parabolas of equal steepness. Since n = d * d, each of the first three reaches 1 where the
// next begins, and the added constants are the low points. At t = 0.5 the second applies: t
// becomes about -0.045 and the result is 0.7656.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float Elastic(float t, float amplitude, float period, bool out) {
    // Below 1, the asin argument 1 / a would leave its domain and give NaN.
    float a = std::max(amplitude, 1.0f);
    // Phase shift that makes a * sin(s * 2 * kPi / period) equal 1, so the out form starts at 0
    // and the in form ends at 1. With a = 1 and period = 0.3, s is 0.075.
    float s = period / (2 * kPi) * std::asin(1 / a);
    if (out) return a * std::exp2(-10 * t) * std::sin((t - s) * 2 * kPi / period) + 1;
    float u = t - 1;
    return -(a * std::exp2(10 * u) * std::sin((u - s) * 2 * kPi / period));
}

}  // namespace

float detail::EvaluateCurve(Ease ease, float t, const EaseShape& shape) {
    const float s = shape.overshoot;
    switch (ease) {
        // The polynomial curves most tweens use are inline in Ease.h.
        case Ease::Linear:
        case Ease::InQuad:
        case Ease::OutQuad:
        case Ease::InOutQuad:
        case Ease::InCubic:
        case Ease::OutCubic:
            // Evaluate has its own formula for these six and does not call back here. Dropping one
            // from its switch without adding the formula here would recurse without end.
            return Evaluate(ease, t, shape);
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4 * t * t * t;
            float u = 2 - 2 * t;
            return 1 - u * u * u / 2;
        }
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart: {
            float u = 1 - t;
            return 1 - u * u * u * u;
        }
        case Ease::InOutQuart: {
            if (t < 0.5f) return 8 * t * t * t * t;
            float u = 2 - 2 * t;
            return 1 - u * u * u * u / 2;
        }
        case Ease::InQuint:
            return t * t * t * t * t;
        case Ease::OutQuint: {
            float u = 1 - t;
            return 1 - u * u * u * u * u;
        }
        case Ease::InOutQuint: {
            if (t < 0.5f) return 16 * t * t * t * t * t;
            float u = 2 - 2 * t;
            return 1 - u * u * u * u * u / 2;
        }
        case Ease::InExpo:
            // The formula alone gives about 0.001 at t = 0; the exact 0 comes from Evaluate's
            // early return.
            return std::exp2(10 * t - 10);
        case Ease::OutExpo:
            return 1 - std::exp2(-10 * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::exp2(20 * t - 10) / 2 : (2 - std::exp2(-20 * t + 10)) / 2;
        case Ease::InCirc:
            return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc:
            return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                            : (std::sqrt(1 - (2 - 2 * t) * (2 - 2 * t)) + 1) / 2;
        case Ease::InBack:
            return (s + 1) * t * t * t - s * t * t;
        case Ease::OutBack: {
            float u = t - 1;
            return 1 + (s + 1) * u * u * u + s * u * u;
        }
        case Ease::InOutBack: {
            // Halving the curve also halves its dip, so the overshoot is raised first. The default
            // 1.70158 becomes about 2.595, whose dip of about 20 % is halved to the 10 % of
            // InBack.
            float c = s * 1.525f;
            if (t < 0.5f) return (2 * t) * (2 * t) * ((c + 1) * 2 * t - c) / 2;
            float u = 2 * t - 2;
            return (u * u * ((c + 1) * u + c) + 2) / 2;
        }
        case Ease::InElastic:
            return Elastic(t, shape.amplitude, shape.period > 0 ? shape.period : 0.3f, false);
        case Ease::OutElastic:
            return Elastic(t, shape.amplitude, shape.period > 0 ? shape.period : 0.3f, true);
        case Ease::InOutElastic: {
            float p = shape.period > 0 ? shape.period : 0.45f;
            if (t < 0.5f) return Elastic(2 * t, shape.amplitude, p, false) / 2;
            return (Elastic(2 * t - 1, shape.amplitude, p, true) + 1) / 2;
        }
        case Ease::InBounce:
            return 1 - OutBounce(1 - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
    }
    // Reached only by a value that is no enumerator, which then eases linearly.
    return t;
}

std::string_view EaseName(Ease ease) {
    // Indexed by the enum value, so the order must match Ease. A name too many fails to compile,
    // but swapped or missing ones do not.
    static constexpr std::array<std::string_view, kEaseCount> kNames{
        "Linear",     "InSine",    "OutSine",    "InOutSine",    "InQuad",   "OutQuad",
        "InOutQuad",  "InCubic",   "OutCubic",   "InOutCubic",   "InQuart",  "OutQuart",
        "InOutQuart", "InQuint",   "OutQuint",   "InOutQuint",   "InExpo",   "OutExpo",
        "InOutExpo",  "InCirc",    "OutCirc",    "InOutCirc",    "InBack",   "OutBack",
        "InOutBack",  "InElastic", "OutElastic", "InOutElastic", "InBounce", "OutBounce",
        "InOutBounce"};
    auto i = static_cast<std::size_t>(ease);
    return i < kNames.size() ? kNames[i] : std::string_view("Unknown");
}

}  // namespace engine::tween
