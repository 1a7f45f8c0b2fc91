#include "engine/render/gl/SpriteFile.h"

#include <stb/stb_image.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>

#include "engine/io/FileOpener.h"

namespace engine {

namespace {

// The system's stb grows its buffer for a PNG's picture data to whatever length a chunk claims
// (up to 2 GiB) before it finds the bytes missing, so a few bytes claiming a long chunk take
// gigabytes. A PNG whose chunks run past its end is refused here first; other formats are stb's.
bool PngChunksWithinFile(std::string_view png) {
    constexpr char kSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    if (png.size() < 8 || std::memcmp(png.data(), kSignature, 8) != 0) return true;
    std::size_t at = 8;
    while (png.size() - at >= 8) {
        const auto* p = reinterpret_cast<const unsigned char*>(png.data() + at);
        const std::uint32_t length = std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 |
                                     std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
        // Length, type, data, checksum.
        const std::size_t left = png.size() - at;
        if (left < 12 || length > left - 12) return false;
        if (std::memcmp(p + 4, "IEND", 4) == 0) return true;
        at += 12 + std::size_t(length);
    }
    return true;
}

}  // namespace

std::optional<SpritePixels> DecodeSprite(std::string_view png, std::string& error) {
    if (png.size() > size_t(INT_MAX)) {
        error = "the file is too large";
        return std::nullopt;
    }
    const auto* bytes = reinterpret_cast<const stbi_uc*>(png.data());
    const int size = static_cast<int>(png.size());
    int w = 0, h = 0, channels = 0;
    if (!PngChunksWithinFile(png)) {
        error = "a chunk runs past the end of the file";
        return std::nullopt;
    }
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
