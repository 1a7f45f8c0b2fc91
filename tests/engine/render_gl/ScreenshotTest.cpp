/*
 * Draws one frame of a small world in an offscreen window, saves it as a PNG, decodes that file
 * and samples three points, each expected to show a different layer: mesh, interface or camera
 * background.
 */
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/gl/GameWindow.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiRect.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

struct Pixel {
    int r, g, b;
};

// Expects four bytes a pixel, rows packed from the top, and does no bounds check: in a 180 wide
// picture (90, 5) starts at byte (5 * 180 + 90) * 4 = 3960.
Pixel At(const unsigned char* img, int w, int x, int y) {
    const unsigned char* p = img + (size_t(y) * size_t(w) + size_t(x)) * 4;
    return {p[0], p[1], p[2]};
}

}  // namespace

// The renderer draws the main camera's view and the canvases on top; the screenshot shows both,
// top row first.
TEST(GlRenderer, ScreenshotShowsSceneAndInterface) {
    // Must come before the window opens, as SDL picks its driver when video starts; the final 0
    // keeps a driver already set in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    World w;
    Input input(w);
    std::string error;
    auto window = GameWindow::Open(w, "test", 180, 320, error);
    if (!window) GTEST_SKIP() << "no offscreen GL here: " << error;

    auto* cam = w.CreateObject("Camera")->AddComponent<Camera>();
    cam->Background = {0, 0, 1, 1};
    cam->GetTransform()->SetPosition({0, 0, -5});
    auto* cube = w.CreateObject("Cube")->AddComponent<MeshRenderer>();
    cube->SetColor({1, 0, 0, 1});

    SceneObject* canvas = w.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<UiRect>();
    SceneObject* bar = w.CreateObject("Bar", canvas->GetTransform());
    auto* rect = bar->AddComponent<UiRect>();
    // Both anchors sit on the top edge and span its width, so the size adds only height, and the
    // pivot at y = 1 makes the bar hang down 40 from there, over row 5 but well clear of the
    // centre.
    rect->SetAnchorMin({0, 1});
    rect->SetAnchorMax({1, 1});
    rect->SetPivot({0.5f, 1});
    rect->SetSizeDelta({0, 40});
    bar->AddComponent<Image>()->SetColor({0, 1, 0, 1});

    w.StepSeconds(1.0 / 60);
    const test_support::TempDir folder("dw-screenshot");
    const auto path = folder / "shot.png";
    ASSERT_TRUE(window->Renderer().SaveScreenshot(path));

    int iw = 0, ih = 0, n = 0;
    // Asking for 4 channels gives RGBA whatever the file holds, which the stride in At relies on.
    unsigned char* img = stbi_load(path.c_str(), &iw, &ih, &n, 4);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(iw, window->Width());
    Pixel centre = At(img, iw, iw / 2, ih / 2), top = At(img, iw, iw / 2, 5),
          corner = At(img, iw, 3, ih - 3);
    // The samples are copies, so the buffer can go before the checks.
    stbi_image_free(img);
    EXPECT_GT(centre.r, 100);  // the lit red cube
    // Low blue shows that the cube hides the pure blue background here.
    EXPECT_LT(centre.b, 50);
    EXPECT_GT(top.g, 200);     // the green bar across the top
    EXPECT_GT(corner.b, 200);  // the blue background
}
