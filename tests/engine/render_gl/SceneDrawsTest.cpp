// What the renderer is asked to draw: culling keeps every mesh that may show a pixel, opaque
// meshes come first and nearest first in batches, see-through ones after them farthest first,
// detail follows the size on screen and mirrored models keep their front faces.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/gl/SceneDraws.h"

using namespace engine;

namespace {

constexpr int kWidth = 540, kHeight = 960;

class SceneDrawsTest : public ::testing::Test {
protected:
    SceneDrawsTest() {
        m_Camera = m_World.CreateObject("Camera")->AddComponent<Camera>();
        m_Camera->SetPixelSize(kWidth, kHeight);
        m_Camera->GetTransform()->SetPosition({0, 0, -30});  // looking along +z
    }

    MeshRenderer* Add(const std::string& name, PrimitiveMesh mesh, Vec3 position,
                      Vec3 scale = {1, 1, 1}, Color color = {1, 1, 1, 1}) {
        SceneObject* o = m_World.CreateObject(name);
        o->GetTransform()->SetPosition(position);
        o->GetTransform()->SetLocalScale(scale);
        auto* r = o->AddComponent<MeshRenderer>();
        r->Mesh = mesh;
        r->SetColor(color);
        m_Renderers.push_back(r);
        return r;
    }

    const SceneDraws& Build() {
        m_Draws.Build(m_Renderers, m_Camera->ViewMatrix(), m_Camera->ProjectionMatrix(), kHeight);
        return m_Draws;
    }

    /// The x positions of the instances in draw order (each test places its meshes apart in x).
    std::vector<float> DrawnX() {
        std::vector<float> xs;
        for (const MeshInstance& i : Build().Instances())
            xs.push_back(i.model[3].x);
        return xs;
    }

    const DrawBatch* BatchOf(float x) {
        for (const DrawBatch& b : m_Draws.Batches())
            for (size_t i = b.first; i < b.first + b.count; ++i)
                if (m_Draws.Instances()[i].model[3].x == x) return &b;
        return nullptr;
    }

    World m_World;
    Camera* m_Camera = nullptr;
    std::vector<MeshRenderer*> m_Renderers;
    SceneDraws m_Draws;
};

}  // namespace

// A mesh is left out only when it lies wholly outside the view: one whose centre is off screen
// but whose edge reaches in is kept, whatever its size or the side it pokes in from.
TEST_F(SceneDrawsTest, CullingKeepsEveryMeshThatReachesIntoTheView) {
    struct Case {
        const char* name;
        PrimitiveMesh mesh;
        Vec3 position, scale;
        bool drawn;
    };
    // At distance 10 the view (60 degrees high, 9:16) spans about +-5.77 up and +-3.25 across.
    m_Camera->GetTransform()->SetPosition({0, 0, -10});
    const Case cases[] = {
        {"ahead", PrimitiveMesh::Capsule, {0, 0, 0}, {1, 1, 1}, true},
        {"centre right of the view, edge inside",
         PrimitiveMesh::Cube,
         {3.6f, 0, 0},
         {1, 1, 1},
         true},
        {"big ground reaching in from below", PrimitiveMesh::Cube, {0, -20, 10}, {90, 1, 90}, true},
        {"wide sky behind, centre above", PrimitiveMesh::Quad, {0, 27, 30}, {140, 10, 1}, true},
        {"far to the left", PrimitiveMesh::Sphere, {-9, 0, 0}, {1, 1, 1}, false},
        {"behind the camera", PrimitiveMesh::Cube, {0, 0, -13}, {1, 1, 1}, false},
        {"across the near plane", PrimitiveMesh::Cube, {0, 0, -9.8f}, {1, 1, 1}, true},
        {"beyond the far plane", PrimitiveMesh::Cube, {0, 0, 1200}, {1, 1, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Renderers.clear();
        Add(c.name, c.mesh, c.position, c.scale);
        EXPECT_EQ(Build().Instances().size(), c.drawn ? 1u : 0u);
    }
}

// Opaque meshes come nearest first; see-through ones come after every opaque one, farthest first,
// even when they stand nearer than opaque ones.
TEST_F(SceneDrawsTest, OpaqueNearestFirstThenSeeThroughFarthestFirst) {
    Add("opaque far", PrimitiveMesh::Cube, {1, 0, 8});
    Add("glass near", PrimitiveMesh::Cube, {2, 0, -5}, {1, 1, 1}, {0, 0, 1, 0.5f});
    Add("opaque near", PrimitiveMesh::Cube, {3, 0, -6});
    Add("glass far", PrimitiveMesh::Cube, {4, 0, 6}, {1, 1, 1}, {0, 0, 1, 0.5f});
    Add("opaque middle", PrimitiveMesh::Cube, {5, 0, 0});
    EXPECT_EQ(DrawnX(), (std::vector<float>{3, 5, 1, 4, 2}));
    EXPECT_FALSE(BatchOf(3)->blended);
    EXPECT_TRUE(BatchOf(4)->blended);
}

// Opaque meshes of one kind share a batch (one draw), each batch ordered nearest first; kinds
// stay apart, and see-through meshes join a batch only next to their neighbour in depth order.
TEST_F(SceneDrawsTest, BatchesGatherOneKindAndKeepTheSeeThroughOrder) {
    Add("cube near", PrimitiveMesh::Cube, {1, 0, -4});
    Add("capsule", PrimitiveMesh::Capsule, {2, 0, -3});
    Add("cube far", PrimitiveMesh::Cube, {3, 0, 5}, {1, 1, 1}, {1, 0, 0, 1});
    Add("cube middle", PrimitiveMesh::Cube, {-1, 0, 0});
    Add("glass far", PrimitiveMesh::Cube, {-2, 0, 9}, {1, 1, 1}, {1, 1, 1, 0.5f});
    Add("glass sphere", PrimitiveMesh::Sphere, {-3, 0, 8}, {1, 1, 1}, {1, 1, 1, 0.5f});
    Add("glass near", PrimitiveMesh::Cube, {2.5f, 0, 7}, {1, 1, 1}, {1, 1, 1, 0.5f});
    Build();
    const DrawBatch* cubes = BatchOf(1);
    ASSERT_NE(cubes, nullptr);
    EXPECT_EQ(cubes, BatchOf(3));
    EXPECT_EQ(cubes, BatchOf(-1));
    EXPECT_NE(cubes, BatchOf(2));
    EXPECT_EQ(DrawnX(), (std::vector<float>{1, -1, 3, 2, -2, -3, 2.5f}));
    EXPECT_NE(BatchOf(-2), BatchOf(2.5f)) << "the sphere between them must keep its place";
    // Each instance keeps its own colour.
    EXPECT_EQ(Build().Instances()[2].color.g, 0.0f);
}

// Round meshes get fewer segments the smaller they show; the cube and the quad have one detail.
TEST_F(SceneDrawsTest, DetailFollowsTheSizeOnScreen) {
    Add("near and big", PrimitiveMesh::Capsule, {0, 0, 0}, {4, 1, 4});
    Add("far and small", PrimitiveMesh::Capsule, {1, 0, 300}, {0.5f, 0.5f, 0.5f});
    Add("box", PrimitiveMesh::Cube, {2, 0, 0});
    Build();
    EXPECT_EQ(BatchOf(0)->segments, kPrimitiveDetailSegments.back());
    EXPECT_EQ(BatchOf(1)->segments, kPrimitiveDetailSegments.front());
    EXPECT_EQ(BatchOf(2)->segments, 0);
    // Half a pixel of stray at most: the limits between the levels.
    EXPECT_EQ(SceneDraws::SegmentsFor(1), kPrimitiveDetailSegments.front());
    EXPECT_EQ(SceneDraws::SegmentsFor(20), kPrimitiveDetailSegments[1]);
    EXPECT_EQ(SceneDraws::SegmentsFor(500), kPrimitiveDetailSegments.back());
}

// Closed primitives keep the faces that turn clockwise on screen, mirrored ones the other way;
// quads and mesh filters' meshes keep both sides.
TEST_F(SceneDrawsTest, FaceRuleFollowsMirroringAndOpenMeshes) {
    Add("cube", PrimitiveMesh::Cube, {0, 0, 0});
    Add("mirrored cube", PrimitiveMesh::Cube, {1, 0, 0}, {-1, 1, 1});
    Add("quad", PrimitiveMesh::Quad, {2, 0, 0});
    MeshRenderer* strip = Add("strip", PrimitiveMesh::Cube, {3, 0, 0});
    auto* mesh = static_cast<Mesh*>(m_World.AddAsset(Mesh::FromPrimitive(PrimitiveMesh::Cube)));
    strip->GetSceneObject()->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
    Build();
    EXPECT_EQ(BatchOf(0)->faces, FrontFaces::Clockwise);
    EXPECT_EQ(BatchOf(1)->faces, FrontFaces::CounterClockwise);
    EXPECT_EQ(BatchOf(2)->faces, FrontFaces::Both);
    EXPECT_EQ(BatchOf(3)->faces, FrontFaces::Both);
    EXPECT_EQ(BatchOf(3)->mesh, mesh);
}

// Meshes wider than the screen is tall (the ground, the sky) are drawn after the other opaque
// meshes, whatever their centres' depth, in batches of their own; see-through ones still come last.
TEST_F(SceneDrawsTest, BackgroundMeshesComeAfterTheOtherOpaqueOnes) {
    Add("ground", PrimitiveMesh::Cube, {0, -5, 10}, {90, 1, 90});
    Add("far box", PrimitiveMesh::Cube, {1, 0, 20});
    Add("sky", PrimitiveMesh::Quad, {2, 4, 40}, {140, 10, 1});
    Add("glass", PrimitiveMesh::Cube, {3, 0, -5}, {1, 1, 1}, {1, 1, 1, 0.5f});
    Add("near box", PrimitiveMesh::Cube, {4, 0, -2});
    EXPECT_EQ(DrawnX(), (std::vector<float>{4, 1, 0, 2, 3}));
    EXPECT_EQ(BatchOf(4), BatchOf(1));
    EXPECT_NE(BatchOf(0), BatchOf(1)) << "the ground must not join the boxes drawn first";
}

// A plain sphere is drawn as its half facing the eye, turned so that its pole looks at the eye;
// its centre stays; an unlit one, whose light shows nothing inside the outline, with one ring. A
// patterned one (its pattern follows the surface) and one so near that its outline lies outside the
// half's rim are drawn whole, and so are the other round meshes.
TEST_F(SceneDrawsTest, PlainSpheresShowTheHalfThatFacesTheEye) {
    const Vec3 eye{0, 0, -30};
    Add("plain", PrimitiveMesh::Sphere, {5, 3, 0}, {2, 2, 2});
    MeshRenderer* waves = Add("patterned", PrimitiveMesh::Sphere, {-5, 3, 0}, {2, 2, 2});
    auto* material = static_cast<Material*>(m_World.AddAsset(std::make_unique<Material>()));
    material->Pattern = MaterialPattern::Waves;
    waves->SetSharedMaterial(material);
    waves->SetColor({1, 1, 1, 1});
    Add("near", PrimitiveMesh::Sphere, {0.5f, 0, -28.5f}, {2, 2, 2});
    Add("capsule", PrimitiveMesh::Capsule, {8, 0, 0});
    MeshRenderer* cloud = Add("unlit", PrimitiveMesh::Sphere, {-8, 3, 0}, {2, 2, 2});
    auto* flat = static_cast<Material*>(m_World.AddAsset(std::make_unique<Material>()));
    flat->Unlit = true;
    cloud->SetSharedMaterial(flat);
    cloud->SetColor({1, 1, 1, 1});
    Build();
    EXPECT_EQ(BatchOf(-8)->capRings, 1) << "an unlit sphere shows its outline alone";
    ASSERT_NE(BatchOf(5), nullptr);
    EXPECT_GT(BatchOf(5)->capRings, 1);
    EXPECT_EQ(BatchOf(-5)->capRings, 0);
    EXPECT_EQ(BatchOf(0.5f)->capRings, 0);
    EXPECT_EQ(BatchOf(8)->capRings, 0);
    EXPECT_NE(BatchOf(5), BatchOf(-5));
    for (const MeshInstance& i : m_Draws.Instances()) {
        if (i.model[3].x != 5) continue;
        const Vec3 centre(i.model[3]);
        EXPECT_NEAR(glm::distance(centre, Vec3(5, 3, 0)), 0, 1e-5f);
        const Vec3 pole(i.model * glm::vec4(0, 0, 0.5f, 1));
        EXPECT_NEAR(glm::distance(pole, centre), 1, 1e-4f) << "the turn keeps the size";
        EXPECT_GT(glm::dot(glm::normalize(pole - centre), glm::normalize(eye - centre)), 0.9999f);
    }
}
