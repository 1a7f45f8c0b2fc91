/*
 * Fills the function table by expanding one lookup for each listed entry point, stopping at the
 * first that is absent. A GL context must be current by then.
 */
#include "engine/render/gl/GlFunctions.h"

#include <SDL2/SDL.h>

namespace engine::gl {

bool Functions::Load(const char** missing) {
#define DW_GL_LOAD(type, name)                                        \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name)); \
    if (!name) {                                                      \
        if (missing) *missing = "gl" #name;                           \
        return false;                                                 \
    }
    DW_GL_FUNCTIONS(DW_GL_LOAD)
#undef DW_GL_LOAD
    return true;
}

}  // namespace engine::gl
