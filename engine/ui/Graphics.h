#pragma once
// Interface graphics: what the renderer draws in a node's rectangle (UiRect on the same object),
// and what the pointer hits.
//
// - A graphic is a raycast target while it is active and enabled, `RaycastTarget()` is set, its
//   node has a UiRect and it sits below an enabled canvas. Its colour, transparent included,
//   does not matter: a fully transparent full-screen image still takes the pointer.
// - Colour is linear RGBA multiplied into the sprite or glyphs; alpha 0 is invisible.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

class Canvas;
class UiRect;

class UiGraphic : public Component {
public:
    static constexpr std::string_view kTypeName = "UiGraphic";

    engine::Color Color() const { return m_Color; }
    void SetColor(engine::Color c) { m_Color = c; }
    float Alpha() const { return m_Color.a; }
    void SetAlpha(float a) { m_Color.a = a; }
    bool RaycastTarget() const { return m_RaycastTarget; }
    void SetRaycastTarget(bool target) { m_RaycastTarget = target; }

    /// The node's rectangle, or nullptr.
    UiRect* GetRect() const;

    void Visit(FieldVisitor& v) override;

protected:
    explicit UiGraphic(engine::Color color) : m_Color(color) {}

private:
    engine::Color m_Color;
    bool m_RaycastTarget = true;
};

/// Pixels drawn in place of a sprite (a video's frames): RGBA rows top to bottom. `version`
/// rises with every change, so the renderer uploads only what changed.
struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    uint64_t version = 0;
};

class Image : public UiGraphic {
    DW_COMPONENT(Image, "Image")

public:
    Image() : UiGraphic(engine::Color::White()) {}

    /// What the renderer draws in the rectangle, tinted by Color() (alpha included):
    /// - "" (empty): the rectangle filled;
    /// - "circle": a disc as wide as the rectangle's shorter side, centred;
    /// - "rounded": the rectangle with corners rounded by a quarter of its shorter side;
    /// - "pill": the rectangle with fully round ends (radius half its shorter side);
    /// - a content path ending in ".png" ("sprites/Star.png"): that picture, stretched over the
    ///   rectangle, or fitted inside it, centred, with PreserveAspect(). A picture that cannot be
    ///   read (missing, outside the content folder, larger than 4096 pixels a side) logs one
    ///   warning and draws as the plain rectangle.
    /// Any other name draws the plain rectangle.
    const std::string& Sprite() const { return m_Sprite; }
    void SetSprite(std::string sprite) { m_Sprite = std::move(sprite); }
    /// Pictures keep their width-to-height ratio inside the rectangle.
    bool PreserveAspect() const { return m_PreserveAspect; }
    /// The pixels drawn instead of the sprite, tinted by the colour; null until written.
    std::shared_ptr<const PixelImage> Pixels() const { return m_Pixels; }
    PixelImage& WritablePixels() {
        if (!m_Pixels) m_Pixels = std::make_shared<PixelImage>();
        return *m_Pixels;
    }
    void SetPreserveAspect(bool preserve) { m_PreserveAspect = preserve; }

    void Visit(FieldVisitor& v) override;

private:
    std::string m_Sprite;
    bool m_PreserveAspect = false;
    std::shared_ptr<PixelImage> m_Pixels;
};

enum class TextAlignment {
    UpperLeft = 0,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public UiGraphic {
    DW_COMPONENT(Text, "Text")

public:
    Text() : UiGraphic(engine::Color::Black()) {}

    const std::string& GetText() const { return m_Text; }
    void SetText(std::string text) { m_Text = std::move(text); }
    /// Points in canvas units.
    int FontSize() const { return m_FontSize; }
    void SetFontSize(int size) { m_FontSize = size; }
    TextAlignment Alignment() const { return m_Alignment; }
    void SetAlignment(TextAlignment a) { m_Alignment = a; }
    /// Font by content name; empty is the renderer's default font.
    const std::string& Font() const { return m_Font; }
    void SetFont(std::string font) { m_Font = std::move(font); }
    /// An outline round the glyphs keeps text readable over a busy or changing backdrop. It is
    /// drawn when its colour is not transparent and its size (canvas units) is above 0; its
    /// alpha is multiplied by the text's, so it fades with the text.
    engine::Color OutlineColor() const { return m_OutlineColor; }
    void SetOutlineColor(engine::Color c) { m_OutlineColor = c; }
    float OutlineSize() const { return m_OutlineSize; }
    void SetOutlineSize(float size) { m_OutlineSize = size; }

    void Visit(FieldVisitor& v) override;

private:
    std::string m_Text;
    int m_FontSize = 14;
    TextAlignment m_Alignment = TextAlignment::UpperLeft;
    std::string m_Font;
    engine::Color m_OutlineColor = engine::Color::Clear();
    float m_OutlineSize = 0;
};

}  // namespace engine
