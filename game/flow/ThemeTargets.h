#pragma once
// What the game manager paints with the level's theme and numbers: the disc renderers, the
// active- and next-colour images and the two level labels.
//
// The engine has no renderer, image or text component yet. The game manager writes through
// these two roles, and those components take them on when the render and UI modules land.

#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

/// Something that shows one colour: a renderer's material, a UI image.
class IColorTarget : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "IColorTarget";
    virtual void SetColor(engine::Color i_Color) = 0;
};

/// A UI text label.
class ITextLabel : public IColorTarget {
public:
    static constexpr std::string_view kTypeName = "ITextLabel";
    virtual void SetText(std::string i_Text) = 0;
};
