// PNG sprites from arbitrary bytes: the input stands in for a content picture the renderer
// decodes; a claimed size past the bound is refused before anything is decoded.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/render/gl/SpriteFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string why;
    auto sprite =
        engine::DecodeSprite(std::string_view(reinterpret_cast<const char*>(data), size), why);
    if (sprite && sprite->rgba.size() != size_t(sprite->width) * size_t(sprite->height) * 4)
        std::abort();
    return 0;
}
