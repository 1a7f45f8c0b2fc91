/*
 * Measures the contrast of the texts on the game's canvases under each theme and reports those
 * that are hard to read. CheckReadability switches the live world to one theme at a time, since
 * colours are read from the objects themselves, and passes each root canvas with that theme's
 * ground colour to CheckTexts. There the graphics are listed in drawing order, and what lies
 * behind a text is built up from the ground and the images drawn before it. The theme index is put
 * back at the end.
 */
#include "app/validate/ReadabilityChecks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "_ZantrelSDK_Slim/menus/MenuScreenBase.h"
#include "app/validate/Report.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiRect.h"
#include "game/flow/GameManager.h"
#include "game/gameplay/CameraFollow.h"
#include "game/screens/ThemeColor.h"

using ZantrelSDKSlim::GameManager;

namespace {

/// The least contrast ratio of text against what is behind it (WCAG AA for body text).
constexpr float kReadableContrast = 4.5f;
/// The canvases' reference resolution, at which their layout is judged.
const engine::Vec2 kReferenceScreen{1080, 1920};

std::string Hex(engine::Color c) {
    char text[16];
    auto byte = [](float v) {
        // The clamp keeps each channel at two digits: 1.2 would become 306, or 132 in hexadecimal,
        // but is held at FF. A value of 0.5 rounds to 128, or 80.
        return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    std::snprintf(text, sizeof text, "#%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b));
    return text;
}

std::string Ratio(float ratio) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", ratio);
    return text;
}

/// The images and texts of one canvas in the order they are drawn (depth first, each object's
/// own graphics before its children's), with their rectangles at the reference resolution.
struct Drawn {
    engine::UiGraphic* graphic;
    engine::Rect rect;
};
void CollectDrawn(engine::SceneObject& node, std::vector<Drawn>& out) {
    // An object without a UiRect adds nothing itself, but its children are still visited.
    if (auto* rect = node.GetComponent<engine::UiRect>())
        for (const auto& c : node.Components())
            if (auto* g = dynamic_cast<engine::UiGraphic*>(c.get()))
                out.push_back({g, rect->ScreenRect(kReferenceScreen)});
    for (engine::Transform* child : node.GetTransform()->Children())
        CollectDrawn(*child->GetSceneObject(), out);
}

/// The colour an image shows at its strongest. A screen fades its invisible images in to full
/// strength (the level screens' backdrops), so those count as opaque.
engine::Color StrongestColor(const engine::UiGraphic& image) {
    engine::Color c = image.Color();
    if (c.a == 0 && image.GetSceneObject()
                        ->GetComponentInParent<ZantrelSDKSlim::MenuManagerV1::MenuScreenBase>())
        c.a = 1;
    return c;
}

void CheckTexts(engine::Canvas& canvas, engine::Color ground, int theme,
                const engine::Text* debugLabel, Report& report) {
    std::vector<Drawn> drawn;
    CollectDrawn(*canvas.GetSceneObject(), drawn);
    for (size_t i = 0; i < drawn.size(); ++i) {
        auto* text = dynamic_cast<engine::Text*>(drawn[i].graphic);
        // Left out are the camera's debug label, texts with nothing to show and texts less than
        // half opaque.
        if (!text || text == debugLabel || text->GetText().empty() || text->Alpha() < 0.5f)
            continue;
        const engine::Vec2 centre = drawn[i].rect.Center();
        engine::Color back = ground;
        std::string over = "the ground";
        // Entries before i are drawn earlier and so lie behind the text. Only images that cover
        // the text's centre count, as the contrast is judged at that one point; other texts are no
        // backdrop.
        for (size_t j = 0; j < i; ++j) {
            if (dynamic_cast<engine::Text*>(drawn[j].graphic) || !drawn[j].rect.Contains(centre))
                continue;
            const engine::Color c = StrongestColor(*drawn[j].graphic);
            if (c.a <= 0) continue;
            // Built from the bottom up, each result serving as the backdrop of the next image.
            // `over` thus ends up naming the topmost image that counted, or the ground if there
            // was none.
            back = engine::math::Over(c, back);
            over = "'" + ObjectPath(*drawn[j].graphic->GetSceneObject()) + "'";
        }
        // A text that is partly transparent shows some of its backdrop, so its colour is blended
        // first and the mix is compared. An opaque text keeps its own colour.
        const float ratio =
            engine::math::ContrastRatio(engine::math::Over(text->Color(), back), back);
        if (ratio < kReadableContrast)
            report.Problem("Game scene: text '" + ObjectPath(*text->GetSceneObject()) + "' " +
                           Hex(text->Color()) + " over " + over + " (" + Hex(back) + ") in theme " +
                           std::to_string(theme) + ": contrast " + Ratio(ratio) + ", needs " +
                           Ratio(kReadableContrast));
    }
}

}  // namespace

void CheckReadability(engine::World& world, GameManager& game, Report& report) {
    // Stays null when there is no CameraFollow; no text then matches it and none is left out on
    // its account.
    const engine::Text* debugLabel = nullptr;
    if (auto* follow = world.FindObjectOfType<CameraFollow>(true))
        debugLabel = follow->camText.Get();
    // The loop overwrites the index, so the one on show is kept for the end.
    const int shownTheme = game.ThemeIndex;
    for (size_t theme = 0; theme < game.Environments.size(); ++theme) {
        engine::SceneObject* scenery = game.Environments[theme].Get();
        engine::MeshRenderer* ground = nullptr;
        // The first renderer on an object named "Ground" is taken, and later ones are ignored.
        if (scenery)
            for (auto* r : scenery->GetComponentsInChildren<engine::MeshRenderer>(true))
                if (!ground && r->GetSceneObject()->Name() == "Ground") ground = r;
        // Without a ground there is no lowest colour to blend onto, so this theme's texts are not
        // judged.
        if (!ground) {
            report.Problem("Game scene: the scenery of theme " + std::to_string(theme) +
                           " has no \"Ground\"");
            continue;
        }
        // The index must be set before ApplyTheme, which takes no argument. The ThemeColor
        // components are given it directly. Both have to be done before the canvases are read, or
        // the texts would be judged in the previous theme's colours.
        game.ThemeIndex = static_cast<int>(theme);
        game.ApplyTheme();
        for (ThemeColor* themed : world.FindObjectsOfType<ThemeColor>(true))
            themed->Apply(game.ThemeIndex);
        for (engine::Canvas* canvas : world.FindObjectsOfType<engine::Canvas>(true))
            if (canvas->IsRootCanvas())
                CheckTexts(*canvas, ground->GetColor(), static_cast<int>(theme), debugLabel,
                           report);
    }
    game.ThemeIndex = shownTheme;
    game.ApplyTheme();
}
