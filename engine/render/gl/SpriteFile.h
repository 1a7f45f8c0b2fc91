#pragma once
// Sprite pictures: a content PNG read through the file opener and decoded to RGBA rows, top row
// first. Pictures larger than kMaxSpriteSide pixels a side are refused before they are decoded,
// so a small file that claims a huge picture costs nothing.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

inline constexpr int kMaxSpriteSide = 4096;

struct SpritePixels {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
};

/// Decodes PNG bytes; nothing with `error` set when they are not a picture of a usable size.
std::optional<SpritePixels> DecodeSprite(std::string_view png, std::string& error);

/// Reads the content-relative `path` (FileKind::Sprite) and decodes it.
std::optional<SpritePixels> ReadSprite(const std::filesystem::path& contentDir,
                                       std::string_view path, std::string& error);

}  // namespace engine
