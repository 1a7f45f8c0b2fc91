#pragma once
// Plane geometry of the interface: axis-aligned rectangles and the 2D affine maps that carry a
// rectangle's local space to screen pixels.

#include <algorithm>
#include <cmath>

#include "engine/math/Math.h"

namespace engine {

/// x, y is the bottom-left corner (y up).
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    float XMax() const { return x + width; }
    float YMax() const { return y + height; }
    Vec2 Min() const { return {x, y}; }
    Vec2 Max() const { return {x + width, y + height}; }
    Vec2 Size() const { return {width, height}; }
    Vec2 Center() const { return {x + width / 2, y + height / 2}; }
    /// Edges included, so that rectangles sharing an edge leave no gap between them.
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= XMax() && p.y >= y && p.y <= YMax(); }
    friend bool operator==(const Rect&, const Rect&) = default;
};

/// p -> xAxis * p.x + yAxis * p.y + origin.
struct UiAffine {
    Vec2 xAxis{1, 0};
    Vec2 yAxis{0, 1};
    Vec2 origin{0, 0};

    Vec2 Apply(Vec2 p) const { return xAxis * p.x + yAxis * p.y + origin; }
    /// This map after `inner`: (this * inner)(p) = this(inner(p)).
    UiAffine operator*(const UiAffine& inner) const {
        return {xAxis * inner.xAxis.x + yAxis * inner.xAxis.y,
                xAxis * inner.yAxis.x + yAxis * inner.yAxis.y, Apply(inner.origin)};
    }
    float Determinant() const { return xAxis.x * yAxis.y - yAxis.x * xAxis.y; }
    /// False when the map flattens the plane (a zero scale): nothing maps back.
    bool TryInverseApply(Vec2 p, Vec2& out) const {
        float det = Determinant();
        if (det == 0 || !std::isfinite(det)) return false;
        Vec2 d = p - origin;
        out = {(d.x * yAxis.y - d.y * yAxis.x) / det, (xAxis.x * d.y - xAxis.y * d.x) / det};
        return true;
    }
    /// Bounds of a rectangle's image.
    Rect Bounds(const Rect& r) const {
        Vec2 a = Apply(r.Min()), b = Apply({r.XMax(), r.y}), c = Apply(r.Max()),
             d = Apply({r.x, r.YMax()});
        float x0 = std::min({a.x, b.x, c.x, d.x}), x1 = std::max({a.x, b.x, c.x, d.x});
        float y0 = std::min({a.y, b.y, c.y, d.y}), y1 = std::max({a.y, b.y, c.y, d.y});
        return {x0, y0, x1 - x0, y1 - y0};
    }
};

}  // namespace engine
