#pragma once
// Material: how a surface is drawn. A shared asset; renderers point at one and may carry their
// own colour on top (writing a renderer's colour never changes the shared material).

#include <string>

#include "engine/core/Asset.h"
#include "engine/math/Math.h"

namespace engine {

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

    void Visit(FieldVisitor& v) override {
        Field(v, "color", BaseColor);
        Field(v, "texture", Texture);
        Field(v, "textureOffset", TextureOffset);
        Field(v, "textureScale", TextureScale);
        Field(v, "unlit", Unlit);
    }
};

}  // namespace engine
