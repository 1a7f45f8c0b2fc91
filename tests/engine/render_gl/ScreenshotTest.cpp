#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/gl/GameWindow.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiRect.h"

using namespace engine;

namespace {

struct Pixel {
    int r, g, b;
};

Pixel At(const unsigned char* img, int w, int x, int y) {
    const unsigned char* p = img + (size_t(y) * size_t(w) + size_t(x)) * 4;
    return {p[0], p[1], p[2]};
}

/// The red channel along the middle row of a screenshot.
std::vector<int> MiddleRowRed(GameWindow& window) {
    auto path = std::filesystem::temp_directory_path() /
                ("dw_render_row_" + std::to_string(::getpid()) + ".png");
    std::vector<int> row;
    if (!window.Renderer().SaveScreenshot(path)) return row;
    int iw = 0, ih = 0, n = 0;
    unsigned char* img = stbi_load(path.c_str(), &iw, &ih, &n, 4);
    for (int x = 0; img && x < iw; ++x)
        row.push_back(At(img, iw, x, ih / 2).r);
    stbi_image_free(img);
    std::filesystem::remove(path);
    return row;
}

/// A 180 x 320 offscreen window on a world; `window` is null (with `error`) where GL is missing.
class GlRendererTest : public ::testing::Test {
protected:
    GlRendererTest() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        window = GameWindow::Open(w, "test", 180, 320, error);
    }
    /// The main camera on the -z side looking at the origin, over a blue background.
    void AddCamera(float z) {
        auto* cam = w.CreateObject("Camera")->AddComponent<Camera>();
        cam->Background = {0, 0, 1, 1};
        cam->GetTransform()->SetPosition({0, 0, z});
    }

    World w;
    Input input{w};
    std::string error;
    std::unique_ptr<GameWindow> window;
};

}  // namespace

// The renderer draws the main camera's view and the canvases on top; the screenshot shows both,
// top row first.
TEST_F(GlRendererTest, ScreenshotShowsSceneAndInterface) {
    if (!window) GTEST_SKIP() << "no offscreen GL here: " << error;
    AddCamera(-5);
    auto* cube = w.CreateObject("Cube")->AddComponent<MeshRenderer>();
    cube->SetColor({1, 0, 0, 1});

    SceneObject* canvas = w.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<UiRect>();
    SceneObject* bar = w.CreateObject("Bar", canvas->GetTransform());
    auto* rect = bar->AddComponent<UiRect>();
    rect->SetAnchorMin({0, 1});
    rect->SetAnchorMax({1, 1});
    rect->SetPivot({0.5f, 1});
    rect->SetSizeDelta({0, 40});
    bar->AddComponent<Image>()->SetColor({0, 1, 0, 1});

    w.StepSeconds(1.0 / 60);
    auto path = std::filesystem::temp_directory_path() / "dw_render_test.png";
    ASSERT_TRUE(window->Renderer().SaveScreenshot(path));

    int iw = 0, ih = 0, n = 0;
    unsigned char* img = stbi_load(path.c_str(), &iw, &ih, &n, 4);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(iw, window->Width());
    Pixel centre = At(img, iw, iw / 2, ih / 2), top = At(img, iw, iw / 2, 5),
          corner = At(img, iw, 3, ih - 3);
    stbi_image_free(img);
    std::filesystem::remove(path);
    EXPECT_GT(centre.r, 100);  // the lit red cube
    EXPECT_LT(centre.b, 50);
    EXPECT_GT(top.g, 200);     // the green bar across the top
    EXPECT_GT(corner.b, 200);  // the blue background
}

// A renderer with a mesh filter draws the filter's mesh, patterned from its surface coordinates:
// the quad shows both colours, and moving the coordinates by half a band swaps them.
TEST_F(GlRendererTest, MeshFilterCoordinatesDrawThePattern) {
    if (!window) GTEST_SKIP() << "no offscreen GL here: " << error;
    AddCamera(-2);
    auto material = std::make_unique<Material>();
    material->BaseColor = {1, 0, 0, 1};
    material->PatternColor = {0, 0, 0, 1};
    material->Pattern = MaterialPattern::Waves;
    material->Unlit = true;
    auto* mat = static_cast<Material*>(w.AddAsset(std::move(material)));
    auto* mesh = static_cast<Mesh*>(w.AddAsset(Mesh::FromPrimitive(PrimitiveMesh::Quad)));
    SceneObject* strip = w.CreateObject("Strip");
    strip->GetTransform()->SetLocalScale({3, 3, 1});
    strip->AddComponent<MeshRenderer>()->SetSharedMaterial(mat);
    strip->AddComponent<MeshFilter>()->SetSharedMesh(mesh);

    w.StepSeconds(1.0 / 60);
    std::vector<int> before = MiddleRowRed(*window);
    ASSERT_FALSE(before.empty());
    EXPECT_GT(*std::max_element(before.begin(), before.end()), 200);
    EXPECT_LT(*std::min_element(before.begin(), before.end()), 50);

    std::vector<Vec2> uv = mesh->Uv();
    for (Vec2& c : uv)
        c.x += 0.5f;
    ASSERT_TRUE(mesh->SetUv(uv));
    w.StepSeconds(1.0 / 60);
    std::vector<int> after = MiddleRowRed(*window);
    ASSERT_EQ(after.size(), before.size());
    const size_t dark = size_t(std::min_element(before.begin(), before.end()) - before.begin());
    EXPECT_GT(after[dark], 200) << "column " << dark;
}
