// An outline composed with its glyphs must cover what the eight blended copies round the glyphs
// covered: the same places, joined the same way, at whole and fractional offsets.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/gl/TextOutline.h"

using engine::ComposeOutline;
using engine::OutlinedText;

namespace {

struct Texel {
    int glyph, outline;
};

Texel At(const OutlinedText& o, int x, int y) {
    const uint8_t* p = &o.rgba[(size_t(y) * size_t(o.width) + size_t(x)) * 4];
    return {p[0], p[1]};
}

}  // namespace

// The copies land on the eight places `outline` away and nowhere between, as far as their quads
// reach (a quad covers the pixels whose centres it holds), and copies that overlap join as opaque
// layers do: 1 - the product of what each leaves uncovered.
TEST(TextOutline, CopiesLandOnTheEightSidesAndJoinAsLayers) {
    struct Probe {
        int dx, dy;  // from the glyphs' first pixel
        int outline;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> glyphs;  // one row
        float outline;
        int margin;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {"one pixel", {255}, 1, 2, {{1, 0, 255}, {-1, -1, 255}, {0, 1, 255}, {0, 0, 0}, {2, 0, 0}}},
        {"two pixels away",
         {255},
         2,
         3,
         {{2, 0, 255}, {2, -2, 255}, {-2, 2, 255}, {1, 0, 0}, {1, 1, 0}}},
        // Half a pixel moves no quad onto a neighbour; each copy still covers the glyph's pixel.
        {"half a pixel", {255}, 0.5f, 2, {{1, 0, 0}, {1, 1, 0}, {0, 0, 255}}},
        {"a pixel and a half", {255}, 1.5f, 3, {{1, 0, 255}, {2, 0, 0}, {0, 0, 0}}},
        // Above the first of two half-covered pixels two copies overlap, 1 - 0.5 * 0.5.
        {"overlapping copies", {128, 128}, 1, 2, {{0, -1, 191}, {-1, -1, 128}, {1, -1, 191}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int w = int(c.glyphs.size());
        const OutlinedText o = ComposeOutline(c.glyphs, w, 1, c.outline);
        ASSERT_EQ(o.margin, c.margin);
        ASSERT_EQ(o.width, w + 2 * c.margin);
        ASSERT_EQ(o.height, 1 + 2 * c.margin);
        const int m = c.margin;
        EXPECT_EQ(At(o, m, m).glyph, c.glyphs[0]);
        EXPECT_EQ(At(o, m + w, m).glyph, 0);
        for (const Probe& p : c.probes)
            EXPECT_NEAR(At(o, m + p.dx, m + p.dy).outline, p.outline, 1)
                << "at " << p.dx << ", " << p.dy;
    }
}

// The picture holds the glyphs where a quad at that fraction of a pixel would show them: read
// between texels, clamped to the edge inside the quad and nothing outside it. Up on the screen is
// up the rows.
TEST(TextOutline, GlyphsFollowTheirPlaceWithinAPixel) {
    const OutlinedText across = ComposeOutline({0, 255}, 2, 1, 1, 0.25f, 0);
    const int m = across.margin;
    EXPECT_EQ(At(across, m, m).glyph, 0);
    EXPECT_EQ(At(across, m + 1, m).glyph, 191);
    EXPECT_EQ(At(across, m + 2, m).glyph, 0) << "past the quad's edge";
    const OutlinedText up = ComposeOutline({0, 255}, 1, 2, 1, 0, 0.25f);
    EXPECT_EQ(At(up, m, m).glyph, 64);
    EXPECT_EQ(At(up, m, m + 1).glyph, 255);
    EXPECT_EQ(At(up, m, m + 2).glyph, 0);
}

// Glyphs that reach the picture's edge keep their outline whole inside the margin, and input
// that does not match its size gives an empty (transparent) picture of the right size.
TEST(TextOutline, EdgesStayInsideTheMarginAndBadInputIsEmpty) {
    const OutlinedText o = ComposeOutline({255, 255, 255, 255}, 2, 2, 3);
    ASSERT_EQ(o.margin, 4);
    ASSERT_EQ(o.width, 10);
    EXPECT_EQ(At(o, 1, 1).outline, 255);  // the copy up and to the left
    EXPECT_EQ(At(o, 8, 8).outline, 255);
    EXPECT_EQ(At(o, 0, 0).outline, 0);
    const OutlinedText bad = ComposeOutline({255}, 4, 4, 1);
    ASSERT_EQ(bad.width, 8);
    for (int x = 0; x < bad.width; ++x)
        EXPECT_EQ(At(bad, x, 3).glyph + At(bad, x, 3).outline, 0);
}
