#pragma once
// TextOutline: a text's glyphs and their outline in one picture, so that an outlined text is one
// quad instead of the glyphs drawn eight times round themselves and once on top.
//
// - The picture is what the nine quads would leave on the screen, pixel for pixel, when drawn at
//   a position whose fraction of a pixel is (phaseX, phaseY) (x right, y up): draw it at the
//   position's whole pixels less `margin`, one texel to a pixel.
// - The outline is the glyphs' coverage moved `outline` pixels to each of the eight sides
//   (sideways, up and down, and the diagonals), each copy read bilinearly as a linear texture is,
//   joined as eight fully opaque blended copies join: 1 - (1 - a1) ... (1 - a8).
// - Red holds the glyphs' coverage, green the outline's, blue 0 and alpha 255; `margin` (the
//   outline rounded up, and one pixel for the fraction) surrounds the glyphs on every side.

#include <cstdint>
#include <vector>

namespace engine {

struct OutlinedText {
    int width = 0, height = 0;
    int margin = 0;
    std::vector<uint8_t> rgba;
};

/// `coverage` holds one byte a pixel, `width` x `height`, rows top first; phases are in [0, 1).
OutlinedText ComposeOutline(const std::vector<uint8_t>& coverage, int width, int height,
                            float outline, float phaseX = 0, float phaseY = 0);

}  // namespace engine
