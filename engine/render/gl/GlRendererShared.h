#pragma once
// What several of the GlRenderer*.cpp files share: the layout of a mesh instance in the instance
// buffer and the upload of RGBA pixels as a texture. Internal to this folder: include it nowhere
// else.

#include <SDL2/SDL_opengl.h>

namespace engine::gl {

// An instance: the model matrix's three rows, the colour and the pattern colour.
inline constexpr int kInstanceFloats = 20;

/// A new linear-filtered, edge-clamped texture of RGBA pixels, `rowLength` pixels to a row.
inline unsigned UploadRgba(int width, int height, int rowLength, const void* pixels) {
    unsigned texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

}  // namespace engine::gl
