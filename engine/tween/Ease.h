#pragma once
// Easing curves: map the linear progress of a tween (0..1) to the progress of its value.
//
// Every curve gives exactly 0 at 0 and exactly 1 at 1, so loop ends and completions land on the
// start and end values. Back and elastic curves leave 0..1 in between (overshoot).

#include <cstdint>
#include <string_view>

namespace engine::tween {

enum class Ease : std::uint8_t {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

/// The ease a tween gets when nothing else is said (a library setting, see TweenManager).
inline constexpr Ease kDefaultEase = Ease::OutQuad;

/// Shape parameters of back and elastic curves; the other curves ignore them.
struct EaseShape {
    /// Back: how far the curve overshoots (1.70158 is about 10 %).
    float overshoot = 1.70158f;
    /// Elastic: height of the oscillation, at least 1.
    float amplitude = 1;
    /// Elastic: length of one oscillation as a fraction of the tween; 0 picks 0.3 (in, out) or
    /// 0.45 (in-out).
    float period = 0;
};

namespace detail {
/// Every curve, out of line.
float EvaluateCurve(Ease ease, float t, const EaseShape& shape);
}  // namespace detail

/// Eased progress at linear progress `t`; t <= 0 gives 0 and t >= 1 gives 1 exactly. The
/// polynomial curves are inline: they are what most tweens use, every frame.
inline float Evaluate(Ease ease, float t, const EaseShape& shape = {}) {
    if (!(t > 0)) return 0;
    if (t >= 1) return 1;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2 - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : 1 - (2 - 2 * t) * (2 - 2 * t) / 2;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            float u = 1 - t;
            return 1 - u * u * u;
        }
        default:
            return detail::EvaluateCurve(ease, t, shape);
    }
}

/// "OutQuad" and so on; used by logs and content.
std::string_view EaseName(Ease ease);

}  // namespace engine::tween
