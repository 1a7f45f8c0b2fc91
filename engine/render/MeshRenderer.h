#pragma once
// MeshRenderer: draws one primitive mesh of its object with a material (or, when the object has a
// MeshFilter with a mesh, that mesh).
//
// - `SharedMaterial()` is the asset; `SetSharedMaterial` swaps it for this renderer only.
// - `SetColor` gives this renderer its own colour (the material's own instance, in effect); the
//   drawn colour is that colour when set, else the shared material's.

#include "engine/core/Component.h"
#include "engine/render/Material.h"

namespace engine {

enum class PrimitiveMesh { Cube, Sphere, Cylinder, Capsule, Quad, Disc };

class MeshRenderer final : public Component {
    DW_COMPONENT(MeshRenderer, "MeshRenderer")

public:
    PrimitiveMesh Mesh = PrimitiveMesh::Cube;

    Material* SharedMaterial() const { return m_Material.Get(); }
    void SetSharedMaterial(Material* m) {
        m_Material = m;
        m_HasColor = false;
    }
    Color GetColor() const;
    void SetColor(Color c) {
        m_Color = c;
        m_HasColor = true;
    }

    void Visit(FieldVisitor& v) override;

private:
    Ref<Material> m_Material;
    Color m_Color = Color::White();
    bool m_HasColor = false;
};

}  // namespace engine
