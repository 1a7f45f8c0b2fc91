// Meshes as the offscreen frame shows them: what culling, sorting, batching and face rules
// decide must never lose a visible surface or mix up whose colour is whose, and a mesh filter's
// texture coordinates drive its material's pattern.

#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/gl/GameWindow.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

struct Rgb {
    int r, g, b;
};

class MeshDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::string error;
        m_Window = GameWindow::Open(m_World, "test", 180, 320, error);
        if (!m_Window) GTEST_SKIP() << "no offscreen GL here: " << error;
        m_Camera = m_World.CreateObject("Camera")->AddComponent<Camera>();
        m_Camera->Background = {0, 0, 1, 1};
        m_Camera->GetTransform()->SetPosition({0, 0, -5});  // looking along +z
    }

    MeshRenderer* Add(PrimitiveMesh mesh, Vec3 position, Vec3 scale, Color color) {
        SceneObject* o = m_World.CreateObject("Mesh");
        o->GetTransform()->SetPosition(position);
        o->GetTransform()->SetLocalScale(scale);
        auto* r = o->AddComponent<MeshRenderer>();
        r->Mesh = mesh;
        r->SetColor(color);
        return r;
    }

    /// Steps a frame and reads the picture back, top row first.
    void Shoot() {
        m_World.StepSeconds(1.0 / 60);
        const test_support::TempDir folder("dw-mesh-draw");
        const auto path = folder / "shot.png";
        ASSERT_TRUE(m_Window->Renderer().SaveScreenshot(path));
        int n = 0;
        unsigned char* img = stbi_load(path.c_str(), &m_W, &m_H, &n, 4);
        ASSERT_NE(img, nullptr);
        m_Pixels.assign(img, img + size_t(m_W) * size_t(m_H) * 4);
        stbi_image_free(img);
    }

    Rgb At(int x, int y) const {
        const unsigned char* p = m_Pixels.data() + (size_t(y) * size_t(m_W) + size_t(x)) * 4;
        return {p[0], p[1], p[2]};
    }
    /// The pixel where a world point shows in the last picture.
    Rgb Seen(Vec3 world) const {
        const Vec3 s = m_Camera->WorldToScreenPoint(world);
        return At(int(s.x), m_H - 1 - int(s.y));
    }

    World m_World;
    Input m_Input{m_World};
    std::unique_ptr<GameWindow> m_Window;
    Camera* m_Camera = nullptr;
    std::vector<unsigned char> m_Pixels;
    int m_W = 0, m_H = 0;
};

}  // namespace

// A cube seen from above shows its brightly lit top face; a mirroring scale must not make the
// renderer keep the back faces instead (the dim bottom face seen through the missing top).
TEST_F(MeshDrawTest, MirroredModelsShowTheirFrontFaces) {
    struct Case {
        const char* name;
        Vec3 scale;
    };
    const Case cases[] = {{"plain", {1, 1, 1}},
                          {"mirrored in x", {-1, 1, 1}},
                          {"mirrored in z", {1, 1, -1}},
                          {"mirrored twice (a half turn)", {-1, 1, -1}},
                          {"mirrored three times", {-1, -1, -1}}};
    m_Camera->GetTransform()->SetPosition({0, 5, 0});
    m_Camera->GetTransform()->SetEulerAngles({90, 0, 0});  // looking down
    MeshRenderer* cube = Add(PrimitiveMesh::Cube, {0, 0, 0}, {1, 1, 1}, {1, 0, 0, 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cube->GetTransform()->SetLocalScale(c.scale);
        Shoot();
        const Rgb centre = At(m_W / 2, m_H / 2);
        EXPECT_GT(centre.r, 200) << "the top face, lit from above";
        EXPECT_LT(centre.b, 30);
    }
}

// Meshes whose centre lies outside the view still show the part that reaches in.
TEST_F(MeshDrawTest, MeshesReachingIntoTheViewFromOutsideShow) {
    // At distance 5 the view reaches about 1.62 to either side and 2.89 up and down.
    Add(PrimitiveMesh::Cube, {2.4f, 0, 0}, {2, 1, 1}, {1, 0, 0, 1});     // right edge
    Add(PrimitiveMesh::Sphere, {0, -3.4f, 0}, {2, 2, 2}, {0, 1, 0, 1});  // bottom edge
    Shoot();
    EXPECT_GT(At(m_W - 3, m_H / 2).r, 100);
    EXPECT_LT(At(m_W - 3, m_H / 2).b, 30);
    EXPECT_GT(At(m_W / 2, m_H - 3).g, 100);
    EXPECT_LT(At(m_W / 2, m_H - 3).b, 30);
}

// An opaque mesh behind a see-through one shows through it, whichever was created first; a
// see-through mesh behind an opaque one stays hidden.
TEST_F(MeshDrawTest, OpaqueMeshesShowThroughSeeThroughOnes) {
    std::vector<MeshRenderer*> made;
    for (bool glassFirst : {true, false}) {
        SCOPED_TRACE(glassFirst ? "glass created first" : "opaque created first");
        for (MeshRenderer* r : made)
            m_World.DestroyImmediate(r->GetSceneObject());
        made.clear();
        auto glass = [&] {
            made.push_back(
                Add(PrimitiveMesh::Cube, {0, 0, -1}, {1.5f, 1.5f, 0.2f}, {0, 1, 0, 0.5f}));
        };
        if (glassFirst) glass();
        made.push_back(Add(PrimitiveMesh::Cube, {0, 0, 1}, {1, 1, 1}, {1, 0, 0, 1}));
        made.push_back(Add(PrimitiveMesh::Cube, {1, 0, 0}, {0.5f, 0.5f, 0.5f}, {1, 1, 1, 1}));
        made.push_back(Add(PrimitiveMesh::Cube, {1, 0, 1}, {0.3f, 0.3f, 0.3f}, {0, 1, 0, 0.5f}));
        if (!glassFirst) glass();
        Shoot();
        const Rgb centre = Seen({0, 0, 0});
        EXPECT_GT(centre.r, 50) << "the red cube behind the glass";
        EXPECT_GT(centre.g, 50) << "the glass";
        EXPECT_LT(centre.b, 30) << "not the background";
        const Rgb white = Seen({1, 0, -0.25f});
        EXPECT_GT(white.r, 100) << "the white cube, in front of the small glass";
        EXPECT_GT(white.b, 100);
        EXPECT_NEAR(white.g, white.r, 2);
    }
}

// Many meshes of one kind are drawn together; each keeps its own colour and place.
TEST_F(MeshDrawTest, MeshesDrawnTogetherKeepTheirColours) {
    const Color colours[] = {
        {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 0, 1}, {1, 1, 0, 1}, {0, 0.5f, 1, 1}};
    for (int i = 0; i < 5; ++i)
        Add(PrimitiveMesh::Cube, {0, 2.0f - float(i), float(i) * 0.5f}, {0.5f, 0.5f, 0.5f},
            colours[i]);
    Shoot();
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("cube " + std::to_string(i));
        const Rgb c = Seen({0, 2.0f - float(i), float(i) * 0.5f - 0.25f});
        // The face towards the camera, lit at 0.55 + 0.45 * (0.25 / |(0.35, 0.9, -0.25)|).
        const float light = 0.6631f * 255;
        EXPECT_NEAR(c.r, colours[i].r * light, 6);
        EXPECT_NEAR(c.g, colours[i].g * light, 6);
        EXPECT_NEAR(c.b, colours[i].b * light, 6);
    }
}

// A renderer with a mesh filter draws the filter's mesh, patterned from its texture coordinates:
// the quad shows both colours, and moving the coordinates by half a band swaps them, in the
// frame after the move and in the ones after it.
TEST_F(MeshDrawTest, MeshFilterCoordinatesDrawThePattern) {
    m_Camera->GetTransform()->SetPosition({0, 0, -2});
    auto material = std::make_unique<Material>();
    material->BaseColor = {1, 0, 0, 1};
    material->PatternColor = {0, 0, 0, 1};
    material->Pattern = MaterialPattern::Waves;
    material->Unlit = true;
    auto* mat = static_cast<Material*>(m_World.AddAsset(std::move(material)));
    auto* mesh = static_cast<Mesh*>(m_World.AddAsset(Mesh::FromPrimitive(PrimitiveMesh::Quad)));
    SceneObject* strip = m_World.CreateObject("Strip");
    strip->GetTransform()->SetLocalScale({3, 3, 1});
    strip->AddComponent<MeshRenderer>()->SetSharedMaterial(mat);
    strip->AddComponent<MeshFilter>()->SetSharedMesh(mesh);

    auto middleRowRed = [&] {
        Shoot();
        std::vector<int> row;
        for (int x = 0; x < m_W; ++x)
            row.push_back(At(x, m_H / 2).r);
        return row;
    };
    const std::vector<int> before = middleRowRed();
    ASSERT_FALSE(before.empty());
    EXPECT_GT(*std::max_element(before.begin(), before.end()), 200);
    EXPECT_LT(*std::min_element(before.begin(), before.end()), 50);

    std::vector<Vec2> uv = mesh->Uv();
    for (Vec2& c : uv)
        c.x += 0.5f;
    ASSERT_TRUE(mesh->SetUv(uv));
    const size_t dark = size_t(std::min_element(before.begin(), before.end()) - before.begin());
    for (int frame = 0; frame < 2; ++frame) {
        const std::vector<int> after = middleRowRed();
        ASSERT_EQ(after.size(), before.size());
        EXPECT_GT(after[dark], 200) << "column " << dark << ", frame " << frame;
    }
}

// A window's renderer warms its programs up over its first frames, one state a frame: those
// frames draw nothing of their own and leave the state as the next frame needs it, so a scene
// that stands still shows the very same picture in every one of them.
TEST_F(MeshDrawTest, WarmUpFramesShowTheSamePicture) {
    Add(PrimitiveMesh::Cube, {-0.8f, 0.8f, 0}, {0.6f, 0.6f, 0.6f}, {1, 0, 0, 1});
    Add(PrimitiveMesh::Sphere, {0.8f, 0.8f, 0}, {0.8f, 0.8f, 0.8f}, {0, 1, 0, 1});
    Add(PrimitiveMesh::Quad, {0, -0.6f, 0.5f}, {1.5f, 1, 1}, {1, 1, 0, 1});
    Add(PrimitiveMesh::Capsule, {0, -0.6f, -0.5f}, {0.4f, 0.4f, 0.4f}, {1, 1, 1, 0.5f});
    Shoot();
    const std::vector<unsigned char> first = m_Pixels;
    for (int frame = 2; frame <= 40; ++frame) {
        Shoot();
        ASSERT_TRUE(m_Pixels == first) << "frame " << frame << " differs from the first";
    }
}
