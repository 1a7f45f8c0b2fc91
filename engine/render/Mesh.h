#pragma once
// Mesh: a triangle list with per-vertex normals, texture coordinates and colours; MeshFilter: the
// component that holds the mesh its object's MeshRenderer draws.
//
// - A mesh is an asset, shared by every filter that points at it: writing its arrays changes what
//   all of them draw. A component that animates a mesh of its own makes a copy (Copy) first.
// - Vertices come three per triangle, in order; the other arrays are per vertex. A mesh file
//   either names a primitive ("primitive", the MeshRenderer shapes) or lists "vertices" itself;
//   missing normals, texture coordinates or colours are filled in when it is loaded.
// - Texture coordinates of the primitives are a planar projection along each vertex's main
//   normal axis: (x, z) on faces looking up or down, (z, y) sideways along x, (x, y) along z,
//   each shifted by 0.5 so a unit face spans 0..1.
// - Version() rises with every write, so a renderer knows when to upload again.
// - A filter without a mesh leaves the renderer drawing its own primitive.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMeshes.h"

namespace engine {

class Mesh final : public Asset {
    DW_ASSET(Mesh, "Mesh")

public:
    /// The primitive with `segments` around its axis (PrimitiveMeshes.h).
    static std::unique_ptr<Mesh> FromPrimitive(PrimitiveMesh primitive,
                                               int segments = kPrimitiveDetailSegments.back());
    /// The half sphere facing +z (PrimitiveMeshes.h, BuildSphereCap).
    static std::unique_ptr<Mesh> FromSphereCap(int segments, int rings);
    /// A new mesh with the same arrays, not loaded from any file.
    std::unique_ptr<Mesh> Copy() const;

    const std::vector<Vec3>& Vertices() const { return m_Vertices; }
    const std::vector<Vec3>& Normals() const { return m_Normals; }
    const std::vector<Vec2>& Uv() const { return m_Uv; }
    const std::vector<Color>& Colors() const { return m_Colors; }
    size_t VertexCount() const { return m_Vertices.size(); }

    /// Arrays of another length than the vertices are refused (false), leaving the mesh as it was.
    bool SetUv(std::vector<Vec2> uv);
    bool SetColors(std::vector<Color> colors);
    uint64_t Version() const { return m_Version; }

    void OnLoaded() override;
    void Visit(FieldVisitor& v) override;

private:
    /// Vertices and normals from position + normal floats (PrimitiveMeshes.h).
    void ReadCorners(const std::vector<float>& corners);
    /// Gives missing per-vertex arrays their defaults.
    void Complete();

    int m_Primitive = -1;  // a PrimitiveMesh, or -1 when the file lists its vertices
    int m_Segments = kPrimitiveDetailSegments.back();
    std::vector<Vec3> m_Vertices;
    std::vector<Vec3> m_Normals;
    std::vector<Vec2> m_Uv;
    std::vector<Color> m_Colors;
    uint64_t m_Version = 1;
};

class MeshFilter final : public Component {
    DW_COMPONENT(MeshFilter, "MeshFilter")

public:
    Mesh* SharedMesh() const { return m_Mesh.Get(); }
    void SetSharedMesh(Mesh* mesh) { m_Mesh = mesh; }

    void Visit(FieldVisitor& v) override;

private:
    Ref<Mesh> m_Mesh;
};

}  // namespace engine
