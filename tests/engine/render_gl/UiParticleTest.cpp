// Particles inside a canvas are drawn with the canvas, over the images drawn before them, in
// canvas units round their rectangle, each in its own colour of the palette.

#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/gl/GameWindow.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiRect.h"
#include "tests/engine/render_gl/ShootSupport.h"

using namespace engine;

namespace {

std::vector<unsigned char> Shoot(World& world, GameWindow& window) {
    return render_gl_test::Shoot(world, window, 3);
}

UiRect* Full(SceneObject* o) {
    auto* r = o->AddComponent<UiRect>();
    r->SetAnchors({0, 0}, {1, 1});
    r->SetSizeDelta({0, 0});
    return r;
}

}  // namespace

// A burst on a screen whose opaque backdrop covers the whole window: frame after frame the
// particles show on the backdrop, in both palette colours, spread round the emitter's rectangle
// (the right half of the window), and they fall.
TEST(UiParticles, DrawnOverTheCanvasImagesBeforeThem) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    World w;
    std::string error;
    auto window = GameWindow::Open(w, "test", 200, 200, error);
    if (!window) GTEST_SKIP() << "no offscreen GL here: " << error;
    SceneObject* canvas = w.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    Full(canvas);
    SceneObject* backdrop = w.CreateObject("Backdrop", canvas->GetTransform());
    Full(backdrop);
    backdrop->AddComponent<Image>()->SetColor({0, 0, 0, 1});
    SceneObject* emitter = w.CreateObject("Confetti", canvas->GetTransform());
    auto* place = emitter->AddComponent<UiRect>();
    place->SetAnchors({0.75f, 0.5f}, {0.75f, 0.5f});
    place->SetSizeDelta({4, 4});
    auto* ps = emitter->AddComponent<ParticleSystem>();
    ps->StartSpeed = 40;
    ps->StartSize = 6;
    ps->Gravity = 60;
    ps->StartLifetime = 2;
    ps->Bursts = {ParticleBurst{0, 40}};
    ps->StartColors = {{1, 0, 0, 1}, {0, 0, 1, 1}};
    ps->Play();

    double lastMeanY = -1;
    for (int frame = 0; frame < 30; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const std::vector<unsigned char> px = Shoot(w, *window);
        ASSERT_EQ(px.size(), 200u * 200u * 3u);
        int red = 0, blue = 0, rightHalf = 0;
        double sumY = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                const unsigned char* p = &px[size_t(y * 200 + x) * 3];
                const bool r = p[0] > 200 && p[2]<50, b = p[2]> 200 && p[0] < 50;
                red += r;
                blue += b;
                if (r || b) {
                    rightHalf += x >= 100;
                    sumY += y;
                }
            }
        EXPECT_GT(red, 10);
        EXPECT_GT(blue, 10);
        EXPECT_GT(rightHalf * 10, (red + blue) * 8) << "round the emitter's rectangle";
        const double meanY = sumY / (red + blue);  // picture rows run downwards
        if (frame >= 10) {
            EXPECT_GT(meanY, lastMeanY) << "they fall";
        }
        lastMeanY = meanY;
    }
}
