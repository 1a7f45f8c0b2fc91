#include "game/gameplay/CourseFraming.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

using engine::Vec3;

/// A place on the ground in the screen's own axes: `r` to the right, `f` up the screen.
struct GroundPoint {
    float r = 0, f = 0;
};

/// The lens of the unshifted camera (at the preset's offset from a pivot at the origin), and the
/// ground's axes as the screen shows them.
class GroundView {
public:
    explicit GroundView(const CameraLens& lens)
        : m_Lens(lens), m_Tan(std::tan(glm::radians(lens.fieldOfView) / 2)) {
        const Vec3 right = lens.rotation * Vec3{1, 0, 0};
        const Vec3 forward = lens.rotation * Vec3{0, 0, 1};
        m_Right = glm::normalize(Vec3{right.x, 0, right.z});
        m_Forward = glm::normalize(Vec3{forward.x, 0, forward.z});
    }

    GroundPoint Axes(Vec3 p) const { return {glm::dot(p, m_Right), glm::dot(p, m_Forward)}; }
    Vec3 World(GroundPoint p) const { return m_Right * p.r + m_Forward * p.f; }

    /// The ground under screen place (u, v); none where that ray misses the ground.
    std::optional<GroundPoint> Under(float u, float v) const {
        const Vec3 ray = m_Lens.rotation * Vec3{u * m_Tan * m_Lens.aspect, v * m_Tan, 1};
        if (ray.y > -1e-4f || m_Lens.offset.y <= 0) return std::nullopt;
        return Axes(m_Lens.offset + ray * (-m_Lens.offset.y / ray.y));
    }

private:
    CameraLens m_Lens;
    float m_Tan;
    Vec3 m_Right{1, 0, 0}, m_Forward{0, 0, 1};
};

/// A screen edge as seen on the ground: r = at + slope * f (a straight line for a camera that
/// does not roll).
struct EdgeLine {
    float at = 0, slope = 0;
    float R(float f) const { return at + slope * f; }
    static EdgeLine Through(GroundPoint a, GroundPoint b) {
        const float slope = std::abs(b.f - a.f) > 1e-6f ? (b.r - a.r) / (b.f - a.f) : 0.0f;
        return {a.r - slope * a.f, slope};
    }
};

}  // namespace

Vec3 CourseFraming::Shift(const CameraLens& lens, Vec3 pivot, std::span<const Vec3> ahead,
                          float pivotHeight) {
    const GroundView view(lens);
    const auto pivotPlace = view.Under(0, pivotHeight);
    const auto bottom = view.Under(0, k_BottomMargin);
    const auto top = view.Under(0, k_TopMargin);
    if (!pivotPlace || !bottom || !top) return {0, 0, 0};
    // The ground line under the screen's vertical line at u.
    const auto edge = [&](float u) -> std::optional<EdgeLine> {
        const auto low = view.Under(u, k_BottomMargin), high = view.Under(u, k_TopMargin);
        if (!low || !high) return std::nullopt;
        return EdgeLine::Through(*low, *high);
    };
    const auto left = edge(-k_SideMargin), right = edge(k_SideMargin);
    const auto pivotLeft = edge(-k_PivotSide), pivotRight = edge(k_PivotSide);
    if (!left || !right || !pivotLeft || !pivotRight) return {0, 0, 0};

    // A point q (from the pivot) shows where q - shift shows for the unshifted camera.
    GroundPoint shift{-pivotPlace->r, -pivotPlace->f};
    for (const Vec3& capsule : ahead)
        shift.f = std::min(shift.f, view.Axes(capsule - pivot).f - bottom->f);
    shift.f = std::max(shift.f, -top->f);

    // Sideways: the shifts that keep the pivot inside the side margins, narrowed by each capsule
    // in turn while some shift still keeps them all; the middle of what is left centres the group.
    const auto within = [&](GroundPoint q, const EdgeLine& l, const EdgeLine& r) {
        const float f = q.f - shift.f;
        return std::pair{q.r - r.R(f), q.r - l.R(f)};
    };
    auto [low, high] = within({0, 0}, *pivotLeft, *pivotRight);
    for (const Vec3& capsule : ahead) {
        const auto [from, to] = within(view.Axes(capsule - pivot), *left, *right);
        if (std::max(low, from) > std::min(high, to)) break;
        low = std::max(low, from);
        high = std::min(high, to);
    }
    shift.r = (low + high) / 2;
    return view.World(shift);
}
