/*
 * Compares the game manager's theme with the last applied one each frame and recolours the graphic
 * on the same object only when they differ.
 */
#include "game/screens/ThemeColor.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/ui/Graphics.h"
#include "game/flow/GameManager.h"

// Clamps at both ends: with three colours, theme 5 gives index 2 and theme -1 gives index 0. The
// pointer refers into the list, so it must not outlive a change to it.
const engine::Color* ThemeColor::Pick(const std::vector<engine::Color>& list, int i_Theme) {
    if (list.empty()) return nullptr;
    return &list[static_cast<size_t>(std::clamp<int>(i_Theme, 0, int(list.size()) - 1))];
}

void ThemeColor::OnEnabled() {
    // Forgetting the applied theme makes the next frame colour the graphic again, even if the
    // theme is unchanged.
    m_Applied = -1;
}

void ThemeColor::OnFrame() {
    using ZantrelSDKSlim::GameManager;
    // Looking the manager up would create one in a scene without it; an interface without a
    // game keeps its authored colours.
    if (ZantrelSDKSlim::Singleton<GameManager>::IsInstanceNull()) return;
    const int theme = ZantrelSDKSlim::Singleton<GameManager>::Instance()->ThemeIndex;
    if (theme != m_Applied) Apply(theme);
}

void ThemeColor::Apply(int i_Theme) {
    // Recorded before the lookup, so an object without a graphic is not searched again every
    // frame.
    m_Applied = i_Theme;
    engine::UiGraphic* graphic = GetSceneObject()->GetComponent<engine::UiGraphic>();
    if (!graphic) return;
    if (const engine::Color* c = ColorFor(i_Theme)) {
        engine::Color color = *c;
        color.a = graphic->Alpha();
        graphic->SetColor(color);
    }
    if (auto* text = dynamic_cast<engine::Text*>(graphic))
        if (const engine::Color* c = OutlineColorFor(i_Theme)) text->SetOutlineColor(*c);
}

void ThemeColor::Visit(engine::FieldVisitor& v) {
    Component::Visit(v);
    engine::Field(v, "m_Colors", m_Colors);
    engine::Field(v, "m_OutlineColors", m_OutlineColors);
}
