#include "engine/render/gl/TextOutline.h"

#include <algorithm>
#include <cmath>

namespace engine {

OutlinedText ComposeOutline(const std::vector<uint8_t>& coverage, int width, int height,
                            float outline, float phaseX, float phaseY) {
    OutlinedText out;
    outline = std::max(0.0f, outline);
    out.margin = static_cast<int>(std::ceil(outline)) + 1;
    out.width = width + 2 * out.margin;
    out.height = height + 2 * out.margin;
    out.rgba.assign(size_t(out.width) * size_t(out.height) * 4, 0);
    if (width <= 0 || height <= 0 || coverage.size() < size_t(width) * size_t(height)) return out;

    auto texel = [&](int x, int y) {
        x = std::clamp(x, 0, width - 1);  // a linear texture clamped to its edge
        y = std::clamp(y, 0, height - 1);
        return float(coverage[size_t(y) * size_t(width) + size_t(x)]) / 255.0f;
    };
    // The glyphs' quad read at texel coordinates (x, y), texel centres whole: nothing outside the
    // quad, which covers the pixels whose centres fall inside it.
    auto glyphs = [&](float x, float y) -> float {
        if (x < -0.5f || y < -0.5f || x >= float(width) - 0.5f || y >= float(height) - 0.5f)
            return 0;
        const float fx = std::floor(x), fy = std::floor(y);
        const int ix = int(fx), iy = int(fy);
        const float tx = x - fx, ty = y - fy;
        return (texel(ix, iy) * (1 - tx) + texel(ix + 1, iy) * tx) * (1 - ty) +
               (texel(ix, iy + 1) * (1 - tx) + texel(ix + 1, iy + 1) * tx) * ty;
    };
    auto byte = [](float v) {
        return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f);
    };
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            // Rows run top first while the screen's y runs up, so the phases enter with
            // opposite signs.
            const float gx = float(x - out.margin) - phaseX, gy = float(y - out.margin) + phaseY;
            float uncovered = 1;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (dx != 0 || dy != 0)
                        uncovered *= 1 - glyphs(gx - float(dx) * outline, gy - float(dy) * outline);
            uint8_t* p = &out.rgba[(size_t(y) * size_t(out.width) + size_t(x)) * 4];
            p[0] = byte(glyphs(gx, gy));
            p[1] = byte(1 - uncovered);
            p[3] = 255;
        }
    return out;
}

}  // namespace engine
