#include "engine/render/Mesh.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/scene/JsonFields.h"

namespace {

using engine::Mesh;
using engine::Vec2;
using engine::Vec3;

// A mesh file that lists its own vertices gets face normals, planar coordinates and white
// colours for every vertex; a primitive gets its shape with coordinates spanning 0..1.
TEST(Mesh, LoadFillsMissingArrays) {
    Mesh listed;
    nlohmann::json fields = {{"vertices", {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}}};
    engine::JsonFieldReader reader(fields, {}, "mesh");
    listed.Visit(reader);
    ASSERT_FALSE(reader.Error());
    listed.OnLoaded();
    ASSERT_EQ(listed.VertexCount(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(listed.Normals()[i], Vec3(0, 1, 0));  // counter-clockwise seen from above
        Vec3 p = listed.Vertices()[i];
        EXPECT_EQ(listed.Uv()[i], Vec2(p.x + 0.5f, p.z + 0.5f));
        EXPECT_EQ(listed.Colors()[i], engine::Color::White());
    }

    auto quad = Mesh::FromPrimitive(engine::PrimitiveMesh::Quad);
    ASSERT_EQ(quad->VertexCount(), 6u);
    for (Vec2 uv : quad->Uv()) {
        EXPECT_TRUE(uv.x == 0 || uv.x == 1);
        EXPECT_TRUE(uv.y == 0 || uv.y == 1);
    }
}

// A copy is independent of its source; arrays of the wrong length are refused and leave the mesh
// and its version as they were.
TEST(Mesh, CopiesAreIndependentAndWritesAreChecked) {
    auto source = Mesh::FromPrimitive(engine::PrimitiveMesh::Cube);
    auto copy = source->Copy();
    std::vector<Vec2> moved = copy->Uv();
    for (Vec2& uv : moved)
        uv += Vec2(0.25f, 0);
    uint64_t before = copy->Version();
    ASSERT_TRUE(copy->SetUv(moved));
    EXPECT_GT(copy->Version(), before);
    EXPECT_EQ(copy->Uv(), moved);
    EXPECT_NE(source->Uv(), moved);

    before = copy->Version();
    EXPECT_FALSE(copy->SetUv({{0, 0}}));
    EXPECT_FALSE(copy->SetColors({}));
    EXPECT_EQ(copy->Uv(), moved);
    EXPECT_EQ(copy->Version(), before);
}

}  // namespace
