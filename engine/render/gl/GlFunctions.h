/*
 * Keeps a single list of GL functions and expands it twice: into the members of Functions here,
 * and into the lookups of Load. The renderer holds a Functions, calls Load once its context is
 * current, and then calls GL through the members. Calls from older GL, such as glClear and
 * glDrawArrays, are not in the list and are made directly.
 */
#pragma once
// The OpenGL 3.3 core entry points the renderer uses, loaded through SDL once a context exists.

#include <SDL2/SDL_opengl.h>

namespace engine::gl {

// Each entry gives the pointer type and the name without its gl prefix; Load puts the prefix back,
// so CreateShader is looked up as glCreateShader. Adding a line here is enough to declare and load
// a function.
#define DW_GL_FUNCTIONS(X)                                       \
    X(PFNGLCREATESHADERPROC, CreateShader)                       \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                       \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                     \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                         \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)               \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                     \
    X(PFNGLATTACHSHADERPROC, AttachShader)                       \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                         \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                       \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)             \
    X(PFNGLDELETESHADERPROC, DeleteShader)                       \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                     \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                           \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)           \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)               \
    X(PFNGLUNIFORM4FPROC, Uniform4f)                             \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                             \
    X(PFNGLUNIFORM1FPROC, Uniform1f)                             \
    X(PFNGLUNIFORM2FPROC, Uniform2f)                             \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                 \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                 \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)           \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                           \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                           \
    X(PFNGLBUFFERDATAPROC, BufferData)                           \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                     \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray) \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)         \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                     \
    X(PFNGLVERTEXATTRIBDIVISORPROC, VertexAttribDivisor)         \
    X(PFNGLDRAWELEMENTSINSTANCEDPROC, DrawElementsInstanced)

// The pointers start null and Load fills them in list order, so after a failure those past the
// missing name are still null and must not be called.
struct Functions {
#define DW_GL_DECLARE(type, name) type name = nullptr;
    DW_GL_FUNCTIONS(DW_GL_DECLARE)
#undef DW_GL_DECLARE
    /// Loads every entry point; false (with the first missing name) when one is absent.
    bool Load(const char** missing);
};

}  // namespace engine::gl
