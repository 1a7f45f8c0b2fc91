#pragma once
// ThemeHandler: gives its renderer the current theme's "active" or "next" material when it is
// created, and never again. Objects of a level template therefore take the theme of the level
// they belong to (the game manager sets the theme before it builds the level); scenery that
// stays across levels keeps the theme it was created in. A themed environment root that starts
// inactive is created when the game manager first shows it, in its own theme.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/MeshRenderer.h"

class ThemeHandler : public engine::Component {
    DW_COMPONENT(ThemeHandler, "ThemeHandler")

public:
    void OnCreated() override;
    void Visit(engine::FieldVisitor& v) override;

    engine::MeshRenderer* Renderer() const { return m_MyRenderer.Get(); }
    bool IsNextMaterial() const { return m_IsNextMaterial; }

private:
    engine::Ref<engine::MeshRenderer> m_MyRenderer;
    /// True: the theme's "next" material; false: its "active" one.
    bool m_IsNextMaterial = false;
};
