/*
 * Resolves a renderer's colour, its own first, then its material's, then white, and hands its
 * fields to a visitor by name.
 */
#include "engine/render/MeshRenderer.h"

namespace engine {

Color MeshRenderer::GetColor() const {
    if (m_HasColor) return m_Color;
    if (Material* m = m_Material.Get()) return m->BaseColor;
    return Color::White();
}

void MeshRenderer::Visit(FieldVisitor& v) {
    Component::Visit(v);
    Field(v, "mesh", Mesh);
    Field(v, "material", m_Material);
    Field(v, "hasColor", m_HasColor);
    Field(v, "color", m_Color);
}

}  // namespace engine
