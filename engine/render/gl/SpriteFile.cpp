#include "engine/render/gl/SpriteFile.h"

#include <stb/stb_image.h>

#include <climits>
#include <memory>

#include "engine/io/FileOpener.h"

namespace engine {

std::optional<SpritePixels> DecodeSprite(std::string_view png, std::string& error) {
    if (png.size() > size_t(INT_MAX)) {
        error = "the file is too large";
        return std::nullopt;
    }
    const auto* bytes = reinterpret_cast<const stbi_uc*>(png.data());
    const int size = static_cast<int>(png.size());
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(bytes, size, &w, &h, &channels)) {
        error = stbi_failure_reason();
        return std::nullopt;
    }
    if (w <= 0 || h <= 0 || w > kMaxSpriteSide || h > kMaxSpriteSide) {
        error = "larger than 4096 pixels a side";
        return std::nullopt;
    }
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(bytes, size, &w, &h, &channels, 4), stbi_image_free);
    if (!pixels) {
        error = stbi_failure_reason();
        return std::nullopt;
    }
    SpritePixels out;
    out.width = w;
    out.height = h;
    out.rgba.assign(pixels.get(), pixels.get() + size_t(w) * size_t(h) * 4);
    return out;
}

std::optional<SpritePixels> ReadSprite(const std::filesystem::path& contentDir,
                                       std::string_view path, std::string& error) {
    auto png = ReadInFolder(contentDir, path, FileKind::Sprite, error);
    if (!png) return std::nullopt;
    return DecodeSprite(*png, error);
}

}  // namespace engine
