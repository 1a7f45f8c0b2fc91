#pragma once
// Shared by the GL suites: one frame of a world, drawn by its window's renderer and read back.

#include <stb/stb_image.h>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/gl/GameWindow.h"
#include "tests/support/TempDir.h"

namespace render_gl_test {

/// Steps one frame and returns its pixels, `channels` bytes each, rows from the top (empty when
/// no picture could be taken).
inline std::vector<unsigned char> Shoot(engine::World& world, engine::GameWindow& window,
                                        int channels) {
    world.StepSeconds(1.0 / 60);
    const test_support::TempDir folder("dw-render-gl-shot");
    const auto path = folder / "shot.png";
    std::vector<unsigned char> pixels;
    if (!window.Renderer().SaveScreenshot(path)) return pixels;
    int w = 0, h = 0, n = 0;
    unsigned char* img = stbi_load(path.c_str(), &w, &h, &n, channels);
    if (img) pixels.assign(img, img + size_t(w) * size_t(h) * size_t(channels));
    stbi_image_free(img);
    return pixels;
}

}  // namespace render_gl_test
