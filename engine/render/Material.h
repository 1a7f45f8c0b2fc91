#pragma once
// Material: how a surface is drawn. A shared asset; renderers point at one and may carry their
// own colour on top (writing a renderer's colour never changes the shared material).

#include <string>

#include "engine/core/Asset.h"
#include "engine/math/Math.h"

namespace engine {

/// A pattern to draw from the surface's texture coordinates, so that moving the coordinates (a
/// panner) shows on a plain-coloured material.
enum class MaterialPattern {
    None = 0,
    Waves = 1,  // bands across u, wavy along v, in the base colour and PatternColor
};

class Material final : public Asset {
    DW_ASSET(Material, "Material")

public:
    Color BaseColor = Color::White();
    /// Texture file under content/textures/, empty for a plain colour.
    std::string Texture;
    /// Texture coordinates offset and tiling, for scrolling and repeating textures.
    Vec2 TextureOffset{0, 0};
    Vec2 TextureScale{1, 1};
    bool Unlit = false;
    MaterialPattern Pattern = MaterialPattern::None;
    Color PatternColor = Color::White();

    void Visit(FieldVisitor& v) override {
        Field(v, "color", BaseColor);
        Field(v, "texture", Texture);
        Field(v, "textureOffset", TextureOffset);
        Field(v, "textureScale", TextureScale);
        Field(v, "unlit", Unlit);
        Field(v, "pattern", Pattern);
        Field(v, "patternColor", PatternColor);
    }
};

}  // namespace engine
