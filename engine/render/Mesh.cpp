/*
 * Builds triangle-list meshes from a primitive, a sphere cap, another mesh or visited fields. The
 * primitive and cap factories and OnLoaded end in Complete, which brings the normals, texture
 * coordinates and colours to the vertex count; SetUv and SetColors then accept only arrays of that
 * length. Complete and both setters raise the version.
 */
#include "engine/render/Mesh.h"

#include <cmath>

#include "engine/render/PrimitiveMeshes.h"

namespace engine {

namespace {
Vec2 PlanarUv(Vec3 p, Vec3 n) {
    // Ties go to y, then to x. On an upward face the vertex (-0.5, 0.5, 0.5) maps to (0, 1).
    Vec3 a{std::abs(n.x), std::abs(n.y), std::abs(n.z)};
    if (a.y >= a.x && a.y >= a.z) return {p.x + 0.5f, p.z + 0.5f};
    if (a.x >= a.z) return {p.z + 0.5f, p.y + 0.5f};
    return {p.x + 0.5f, p.y + 0.5f};
}

// The face normal of each triangle, for files that list only vertices.
std::vector<Vec3> FlatNormals(const std::vector<Vec3>& v) {
    std::vector<Vec3> out(v.size(), math::kUp);
    // Only whole triangles are visited: of 7 vertices, the seventh keeps the upward default.
    for (size_t i = 0; i + 2 < v.size(); i += 3) {
        Vec3 n = glm::cross(v[i + 1] - v[i], v[i + 2] - v[i]);
        float len = glm::length(n);
        // A triangle without area has a cross product of zero, and dividing by its length would
        // give NaN.
        Vec3 unit = len > 1e-8f ? n / len : math::kUp;
        out[i] = out[i + 1] = out[i + 2] = unit;
    }
    return out;
}
}  // namespace

std::unique_ptr<Mesh> Mesh::FromPrimitive(PrimitiveMesh primitive, int segments) {
    auto mesh = std::make_unique<Mesh>();
    mesh->m_Primitive = static_cast<int>(primitive);
    mesh->m_Segments = segments;
    mesh->Complete();
    return mesh;
}

std::unique_ptr<Mesh> Mesh::FromSphereCap(int segments, int rings) {
    auto mesh = std::make_unique<Mesh>();
    mesh->ReadCorners(BuildSphereCap(segments, rings));
    mesh->Complete();
    return mesh;
}

std::unique_ptr<Mesh> Mesh::Copy() const {
    auto copy = std::make_unique<Mesh>();
    // Complete is not run here: the arrays are taken as they stand, and the copy counts its own
    // versions from 1.
    copy->m_Primitive = m_Primitive;
    copy->m_Segments = m_Segments;
    copy->m_Vertices = m_Vertices;
    copy->m_Normals = m_Normals;
    copy->m_Uv = m_Uv;
    copy->m_Colors = m_Colors;
    return copy;
}

void Mesh::ReadCorners(const std::vector<float>& corners) {
    m_Vertices.clear();
    m_Normals.clear();
    for (size_t i = 0; i + 5 < corners.size(); i += 6) {
        m_Vertices.push_back({corners[i], corners[i + 1], corners[i + 2]});
        m_Normals.push_back({corners[i + 3], corners[i + 4], corners[i + 5]});
    }
}

void Mesh::Complete() {
    // Listed vertices win over a named primitive.
    if (m_Vertices.empty() && m_Primitive >= 0) {
        ReadCorners(BuildPrimitiveMesh(static_cast<PrimitiveMesh>(m_Primitive), m_Segments));
    }
    const size_t n = m_Vertices.size();
    // Normals must be settled before the texture coordinates, since PlanarUv picks its plane by
    // them. An array of the wrong length is replaced whole.
    if (m_Normals.size() != n) m_Normals = FlatNormals(m_Vertices);
    if (m_Uv.size() != n) {
        m_Uv.resize(n);
        for (size_t i = 0; i < n; ++i)
            m_Uv[i] = PlanarUv(m_Vertices[i], m_Normals[i]);
    }
    if (m_Colors.size() != n) m_Colors.assign(n, Color::White());
    ++m_Version;
}

bool Mesh::SetUv(std::vector<Vec2> uv) {
    if (uv.size() != m_Vertices.size()) return false;
    m_Uv = std::move(uv);
    ++m_Version;
    return true;
}

bool Mesh::SetColors(std::vector<Color> colors) {
    if (colors.size() != m_Vertices.size()) return false;
    m_Colors = std::move(colors);
    ++m_Version;
    return true;
}

void Mesh::OnLoaded() {
    Complete();
}

void Mesh::Visit(FieldVisitor& v) {
    Field(v, "primitive", m_Primitive);
    Field(v, "vertices", m_Vertices);
    Field(v, "normals", m_Normals);
    Field(v, "uv", m_Uv);
    Field(v, "colors", m_Colors);
}

void MeshFilter::Visit(FieldVisitor& v) {
    Component::Visit(v);
    Field(v, "mesh", m_Mesh);
}

}  // namespace engine
