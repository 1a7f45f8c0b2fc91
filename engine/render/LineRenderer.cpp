/*
 * Guards access to a line's points by index and hands them out in world space, moving them through
 * the object's transform when they are kept in its own space.
 */
#include "engine/render/LineRenderer.h"

#include "engine/core/Transform.h"

namespace engine {

void LineRenderer::SetPosition(int index, Vec3 p) {
    if (index >= 0 && index < PositionCount()) m_Points[static_cast<size_t>(index)] = p;
}

Vec3 LineRenderer::GetPosition(int index) const {
    // An index out of range reads as the origin, so the result alone can't be told from a point
    // that lies there.
    if (index < 0 || index >= PositionCount()) return {0, 0, 0};
    return m_Points[static_cast<size_t>(index)];
}

std::vector<Vec3> LineRenderer::WorldPoints() const {
    if (UseWorldSpace) return m_Points;
    std::vector<Vec3> out;
    out.reserve(m_Points.size());
    for (Vec3 p : m_Points)
        out.push_back(GetTransform()->TransformPoint(p));
    return out;
}

void LineRenderer::Visit(FieldVisitor& v) {
    Component::Visit(v);
    Field(v, "useWorldSpace", UseWorldSpace);
    Field(v, "startWidth", StartWidth);
    Field(v, "endWidth", EndWidth);
    Field(v, "startColor", StartColor);
    Field(v, "endColor", EndColor);
    Field(v, "positions", m_Points);
    Field(v, "material", m_Material);
}

}  // namespace engine
