// The built-in meshes: every triangle faces the way its normals do (back faces can be culled),
// every level of detail stays inside the mesh's bounding sphere (frustum culling), and fewer
// segments give fewer triangles.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/render/PrimitiveMeshes.h"

namespace {

using engine::PrimitiveMesh;
using engine::Vec3;

struct MeshCase {
    // Names the case in the test output, through the lambda passed to the instantiation below.
    const char* name;
    PrimitiveMesh mesh;
    // True where more segments must give more triangles. Cube and Quad set it to false, so their
    // size is not compared between levels.
    bool round;
};

class MeshesTest : public ::testing::TestWithParam<MeshCase> {};

TEST_P(MeshesTest, TrianglesFaceOutwardsAndStayInsideTheBounds) {
    const MeshCase& mc = GetParam();
    // Float count of the level before; 0 marks the first level, which has nothing to compare with.
    // The growth check relies on the segment list running from few to many.
    size_t previous = 0;
    for (int segments : engine::kPrimitiveDetailSegments) {
        SCOPED_TRACE("segments " + std::to_string(segments));
        std::vector<float> v = engine::BuildPrimitiveMesh(mc.mesh, segments);
        ASSERT_FALSE(v.empty());
        // A triangle is 18 floats: three vertices of six, position at offset 0 and normal at
        // offset 3.
        ASSERT_EQ(v.size() % 18, 0u);
        auto at = [&](size_t vertex, size_t offset) {
            return Vec3(v[vertex * 6 + offset], v[vertex * 6 + offset + 1],
                        v[vertex * 6 + offset + 2]);
        };
        int inward = 0, outside = 0;
        for (size_t t = 0; t < v.size() / 18; ++t) {
            Vec3 p0 = at(3 * t, 0), p1 = at(3 * t + 1, 0), p2 = at(3 * t + 2, 0);
            // The sum is left unnormalised because only the sign of the dot product below matters.
            Vec3 n = at(3 * t, 3) + at(3 * t + 1, 3) + at(3 * t + 2, 3);
            // For corners (0,0,0), (0,0,1), (1,0,0) the cross product is (0,1,0), so normals
            // pointing up give a positive dot. A triangle without area gives 0 and counts as
            // inward too.
            if (glm::dot(glm::cross(p1 - p0, p2 - p0), n) <= 0) ++inward;
            // Corners are tested per triangle, so one stray point shared by several triangles
            // raises the count several times.
            for (Vec3 p : {p0, p1, p2})
                if (glm::length(p) > engine::PrimitiveBoundingRadius(mc.mesh) + 1e-5f) ++outside;
        }
        EXPECT_EQ(inward, 0) << "triangles wound against their normals";
        EXPECT_EQ(outside, 0) << "corners outside the bounding sphere";
        if (mc.round && previous) {
            EXPECT_GT(v.size(), previous);
        }
        previous = v.size();
    }
}

INSTANTIATE_TEST_SUITE_P(Meshes, MeshesTest,
                         ::testing::Values(MeshCase{"Cube", PrimitiveMesh::Cube, false},
                                           MeshCase{"Sphere", PrimitiveMesh::Sphere, true},
                                           MeshCase{"Cylinder", PrimitiveMesh::Cylinder, true},
                                           MeshCase{"Capsule", PrimitiveMesh::Capsule, true},
                                           MeshCase{"Quad", PrimitiveMesh::Quad, false},
                                           MeshCase{"Disc", PrimitiveMesh::Disc, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// The half sphere drawn for a sphere facing the eye: its corners lie on the sphere on the +z side
// with the sphere's normals, its triangles face outwards, its rim is the widest circle with one
// corner per segment, and it has fewer triangles than the front half of the whole sphere.
TEST(SphereCap, IsTheFrontHalfWithTheSpheresOutline) {
    for (int segments : engine::kPrimitiveDetailSegments) {
        SCOPED_TRACE("segments " + std::to_string(segments));
        const std::vector<float> v =
            engine::BuildSphereCap(segments, engine::SphereCapRings(segments));
        ASSERT_EQ(v.size() % 18, 0u);
        auto at = [&](size_t vertex, size_t offset) {
            return Vec3(v[vertex * 6 + offset], v[vertex * 6 + offset + 1],
                        v[vertex * 6 + offset + 2]);
        };
        std::vector<Vec3> rim;
        for (size_t c = 0; c < v.size() / 6; ++c) {
            const Vec3 p = at(c, 0);
            EXPECT_NEAR(glm::length(p), 0.5f, 1e-5f);
            EXPECT_GE(p.z, -1e-6f);
            EXPECT_NEAR(glm::distance(at(c, 3), p * 2.0f), 0, 1e-5f);
            if (std::abs(p.z) < 1e-6f && std::none_of(rim.begin(), rim.end(), [&](Vec3 q) {
                    return glm::distance(p, q) < 1e-4f;
                }))
                rim.push_back(p);
        }
        EXPECT_EQ(rim.size(), size_t(segments));
        for (size_t t = 0; t < v.size() / 18; ++t) {
            const Vec3 p0 = at(3 * t, 0), p1 = at(3 * t + 1, 0), p2 = at(3 * t + 2, 0);
            EXPECT_GT(glm::dot(glm::cross(p1 - p0, p2 - p0), p0 + p1 + p2), 0) << "triangle " << t;
        }
        const size_t sphereTriangles =
            engine::BuildPrimitiveMesh(PrimitiveMesh::Sphere, segments).size() / 18;
        EXPECT_LE(v.size() / 18, sphereTriangles / 2);
    }
}
