#pragma once
// LineRenderer: a polyline through its points, in world space or in the object's own space.

#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Material.h"

namespace engine {

class LineRenderer final : public Component {
    DW_COMPONENT(LineRenderer, "LineRenderer")

public:
    bool UseWorldSpace = true;
    float StartWidth = 0.1f;
    float EndWidth = 0.1f;
    Color StartColor = Color::White();
    Color EndColor = Color::White();

    int PositionCount() const { return static_cast<int>(m_Points.size()); }
    void SetPositionCount(int n) { m_Points.resize(n < 0 ? 0 : static_cast<size_t>(n)); }
    /// Sets point `index`; an index past the count is ignored (the count is not grown).
    void SetPosition(int index, Vec3 p);
    Vec3 GetPosition(int index) const;
    /// The points in world space, whatever the line's space.
    std::vector<Vec3> WorldPoints() const;

    void Visit(FieldVisitor& v) override;

private:
    std::vector<Vec3> m_Points{Vec3{0, 0, 0}, Vec3{0, 0, 1}};
    Ref<Material> m_Material;
};

}  // namespace engine
