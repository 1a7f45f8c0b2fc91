// Outlined texts: an opaque outline is drawn from one picture composed with the glyphs, any other
// as eight blended copies round them; both must give the same frame.

#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/gl/GameWindow.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiRect.h"
#include "tests/engine/render_gl/ShootSupport.h"

using namespace engine;

namespace {

std::vector<unsigned char> Shoot(World& world, GameWindow& window) {
    return render_gl_test::Shoot(world, window, 4);
}

}  // namespace

TEST(TextDraw, ComposedOutlineDrawsAsTheEightCopiesDo) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    World w;
    std::string error;
    auto window = GameWindow::Open(w, "test", 200, 120, error);
    if (!window) GTEST_SKIP() << "no offscreen GL here: " << error;
    SceneObject* canvas = w.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<UiRect>();
    SceneObject* backdrop = w.CreateObject("Backdrop", canvas->GetTransform());
    auto* full = backdrop->AddComponent<UiRect>();
    full->SetAnchorMin({0, 0});
    full->SetAnchorMax({1, 1});
    full->SetSizeDelta({0, 0});
    backdrop->AddComponent<Image>()->SetColor({0.2f, 0.5f, 0.9f, 1});
    SceneObject* label = w.CreateObject("Label", canvas->GetTransform());
    auto* rect = label->AddComponent<UiRect>();
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({1, 1});
    rect->SetSizeDelta({0, 0});
    auto* text = label->AddComponent<Text>();
    text->SetText("FEVER 42!");
    text->SetFontSize(28);
    text->SetAlignment(TextAlignment::MiddleCenter);
    text->SetColor({1, 0.85f, 0.2f, 1});

    struct Case {
        float outline;
        Vec2 place;  // a fraction of a pixel off the middle
    };
    for (Case c : {Case{1, {0, 0}}, Case{2, {0.3f, 0.6f}}, Case{2.5f, {0.75f, 0.1f}}}) {
        SCOPED_TRACE("outline " + std::to_string(c.outline) + " at " + std::to_string(c.place.x) +
                     ", " + std::to_string(c.place.y));
        text->SetOutlineSize(c.outline);
        rect->SetAnchoredPosition(c.place);
        text->SetOutlineColor({0.1f, 0.1f, 0.2f, 1});  // composed with the glyphs
        const std::vector<unsigned char> composed = Shoot(w, *window);
        text->SetOutlineColor({0.1f, 0.1f, 0.2f, 0.9999f});  // eight copies
        const std::vector<unsigned char> copies = Shoot(w, *window);
        ASSERT_FALSE(composed.empty());
        ASSERT_EQ(composed.size(), copies.size());
        int dark = 0, worst = 0;
        for (size_t i = 0; i < composed.size(); i += 4) {
            dark += composed[i] < 60 && composed[i + 2] < 100;  // the outline's dark blue
            for (size_t k = 0; k < 3; ++k)
                worst = std::max(worst, std::abs(int(composed[i + k]) - int(copies[i + k])));
        }
        EXPECT_GT(dark, 200) << "the outline shows";
        // Only rounding differs: between blends, and of the place to 16ths of a pixel (a 32nd
        // of a pixel at most, some 8 levels across an edge from dark to light).
        EXPECT_LE(worst, 16);
    }
}
