#pragma once
// Inside the tween library: the sampling kernel, where a tween's progress becomes its value.
// Not for use outside engine/tween.
//
// Rule: every path that turns progress into a value calls Sample for the eased progress, always
// with the tween's shape, and Mix for the value: the general update, the short paths of the update
// loop and of sequences, a sequence's own ease, jumps, GoTo and completion. The ease, its shape and
// the interpolation are written here once, so no path can read a curve without its shape (an
// OutBack tween with overshoot 4 reads 1.375 at half time on every path, never the default
// shape's 1.0877). Only the general path reaches a loop's end, where it writes the end value itself
// (ValueAt); the short paths stay inside the loop.

#include <cmath>

#include "engine/tween/Ease.h"
#include "engine/tween/SlotPool.h"

namespace engine::tween::detail {

/// Eased progress at linear progress `u` (0..1, already turned for a loop that plays backwards)
/// of `ease`. `shapeOf()` gives the tween's shape; it is called only past the two commonest
/// curves, so their short paths never reach for it (it sits on another cache line).
template <class ShapeOf>
inline float Sample(Ease ease, float u, ShapeOf&& shapeOf) {
    if (ease == Ease::OutQuad) return u * (2 - u);
    if (ease == Ease::Linear) return u;
    return Evaluate(ease, u, shapeOf());
}

/// The slot's eased progress: its ease with its shape.
inline float Sample(const Slot& s, float u) {
    return Sample(s.ease, u, [&s]() -> const EaseShape& { return s.shape; });
}

/// The value at eased progress `amount` from `start` to `end`.
template <class V>
inline V Mix(const V& start, const V& end, float amount) {
    return start + (end - start) * amount;
}

/// A value tween's first component at linear progress `u`: what the short paths write.
inline float SampleX(const Slot& s, float u) {
    // The ease first: reading the ends only after it keeps them out of the way of a call to an
    // out-of-line curve.
    const float e = Sample(s, u);
    return Mix(s.startX, s.endX, e);
}

/// Where a tween's value goes: a float, a setter, or a part of a transform (Values.cpp).
void WriteToSink(const Slot& s, SlotCold& cv, Object* object, const Packed& v);

/// The general path's value at `amount`: at a loop's end (amount 1) the end value itself, not
/// Mix's rounding of it, so loop ends and completions land exactly.
inline Packed ValueAt(const SlotCold& cv, float amount) {
    return amount == 1.0f ? cv.end : Mix(cv.start, cv.end, amount);
}

inline Packed Snap(Packed v) {
    return {std::round(v.x), std::round(v.y), std::round(v.z), v.w};
}

/// Writes a value tween's value at `amount` (its eased progress, plus the loops done when they
/// are incremental) on the general path.
inline void WriteValue(const Slot& s, SlotCold& cv, Object* object, float amount) {
    Packed v = ValueAt(cv, amount);
    if (s.snapping) v = Snap(v);
    if (s.sink == Sink::FloatRef)
        *s.floatRef = v.x;
    else
        WriteToSink(s, cv, object, v);
}

}  // namespace engine::tween::detail
