#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/UiRect.h"

namespace engine {

Vec2 UiScreenSize(World& world) {
    if (const Input* input = world.Services().Get<Input>()) return input->ScreenSize();
    return {static_cast<float>(Input::kDefaultScreenWidth),
            static_cast<float>(Input::kDefaultScreenHeight)};
}

bool Canvas::IsRootCanvas() const {
    return RootCanvas() == this;
}

const Canvas* Canvas::RootCanvas() const {
    const Canvas* root = this;
    // The climb goes on past the first canvas found, so with canvases nested three deep the
    // topmost one wins.
    for (const Transform* t = GetTransform()->Parent(); t; t = t->Parent())
        if (const Canvas* c = t->GetSceneObject()->GetComponent<Canvas>()) root = c;
    return root;
}

float Canvas::ScaleFactor(Vec2 screen) const {
    const Canvas* root = RootCanvas();
    if (root != this) return root->ScaleFactor(screen);
    float factor = m_ConstantScaleFactor;
    if (m_ScaleMode == CanvasScaleMode::ScaleWithScreenSize) {
        Vec2 ref = m_ReferenceResolution;
        // The logarithms below need positive ratios, so an empty screen or reference resolution
        // falls back to one pixel per unit.
        if (ref.x <= 0 || ref.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
        float logWidth = std::log2(screen.x / ref.x);
        float logHeight = std::log2(screen.y / ref.y);
        // For a 1080 x 1920 reference on a 2160 x 1920 screen the logs are 1 and 0: match 0 gives
        // 2, match 1 gives 1, and 0.5 gives 2^0.5, about 1.41.
        factor = std::exp2(logWidth + (logHeight - logWidth) * m_MatchWidthOrHeight);
    }
    // A zero or negative factor would fold the interface onto a point or mirror it.
    return factor > 0 && std::isfinite(factor) ? factor : 1.0f;
}

float Canvas::ScaleFactor() const {
    return ScaleFactor(UiScreenSize(GetWorld()));
}

Vec2 Canvas::Size(Vec2 screen) const {
    return screen / ScaleFactor(screen);
}

Rect Canvas::LocalRect() const {
    return ComputeUiLayout(*GetTransform(), UiScreenSize(GetWorld())).rect;
}

void Canvas::Visit(FieldVisitor& v) {
    Field(v, "m_RenderMode", m_RenderMode);
    Field(v, "m_Camera", m_Camera);
    Field(v, "m_PlaneDistance", m_PlaneDistance);
    Field(v, "m_SortingOrder", m_SortingOrder);
    Field(v, "m_ReceivesPointerEvents", m_ReceivesPointerEvents);
    Field(v, "m_ScaleMode", m_ScaleMode);
    Field(v, "m_ConstantScaleFactor", m_ConstantScaleFactor);
    Field(v, "m_ReferenceResolution", m_ReferenceResolution);
    Field(v, "m_MatchWidthOrHeight", m_MatchWidthOrHeight);
}

}  // namespace engine
