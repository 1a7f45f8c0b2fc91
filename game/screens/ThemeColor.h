#pragma once
// ThemeColor: gives an interface graphic (a text or an image of the HUD, the menus) the colour
// that reads in the current theme. The interface stays across levels while the theme changes with
// them, so the colour follows the game manager's ThemeIndex: looked at every frame, applied when
// it changed. One entry per theme, in theme order; a theme past the end of a list takes its last
// entry, an empty list leaves that colour alone. The graphic's alpha is kept, so fades go on
// working. On a text, `m_OutlineColors` colours its outline too.

#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

class ThemeColor : public engine::Component {
    DW_COMPONENT(ThemeColor, "ThemeColor")

public:
    /// The graphic's colour per theme.
    std::vector<engine::Color> m_Colors;
    /// A text's outline colour per theme.
    std::vector<engine::Color> m_OutlineColors;

    /// The colour for a theme, or nullptr when the list is empty.
    const engine::Color* ColorFor(int i_Theme) const { return Pick(m_Colors, i_Theme); }
    const engine::Color* OutlineColorFor(int i_Theme) const {
        return Pick(m_OutlineColors, i_Theme);
    }
    /// Gives the graphic the colours of a theme now.
    void Apply(int i_Theme);

    void OnEnabled() override;
    void OnFrame() override;
    void Visit(engine::FieldVisitor& v) override;

private:
    static const engine::Color* Pick(const std::vector<engine::Color>& list, int i_Theme);

    /// The theme last applied; -1 before the first.
    int m_Applied = -1;
};
