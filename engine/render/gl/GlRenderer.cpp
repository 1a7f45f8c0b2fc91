// GlRenderer's lifetime and frame: GL state made at Create and freed in the destructor (before
// the context goes), and each frame the scene under the canvases, then a step of the warm-up.

#include "engine/render/gl/GlRenderer.h"

#include <SDL2/SDL_ttf.h>
#include <stb/stb_image_write.h>

#include <algorithm>

#include "engine/io/OutputFile.h"
#include "engine/render/Camera.h"

namespace engine {

std::unique_ptr<GlRenderer> GlRenderer::Create(World& world, int width, int height,
                                               std::string& error) {
    std::unique_ptr<GlRenderer> r(new GlRenderer(world));
    r->m_Width = width;
    r->m_Height = height;
    if (!r->Init(error)) return nullptr;
    world.AddSystem(r.get());
    return r;
}

bool GlRenderer::Init(std::string& error) {
    const char* missing = nullptr;
    if (!m_Gl.Load(&missing)) {
        error = std::string("OpenGL entry point missing: ") + missing;
        return false;
    }
    m_Gl.GenBuffers(1, &m_InstanceVbo);
    // Lines, particles and interface quads: position and normal only (6 floats a vertex).
    m_Gl.GenVertexArrays(1, &m_Dynamic.vao);
    m_Gl.GenBuffers(1, &m_Dynamic.vbo);
    m_Gl.BindVertexArray(m_Dynamic.vao);
    m_Gl.BindBuffer(GL_ARRAY_BUFFER, m_Dynamic.vbo);
    m_Gl.EnableVertexAttribArray(0);
    m_Gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    m_Gl.EnableVertexAttribArray(1);
    m_Gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                             reinterpret_cast<void*>(3 * sizeof(float)));

    m_TtfReady = TTF_WasInit() || TTF_Init() == 0;
    if (!m_TtfReady)
        m_World.GetLog().Warning("GlRenderer: text disabled: " + std::string(TTF_GetError()));
    return true;
}

GlRenderer::~GlRenderer() {
    m_World.RemoveSystem(this);
    for (auto& [key, t] : m_Texts)
        glDeleteTextures(1, &t.texture);
    for (auto& [path, t] : m_Sprites)
        if (t.texture) glDeleteTextures(1, &t.texture);
    for (auto& [key, t] : m_PixelTextures)
        glDeleteTextures(1, &t.texture);
    for (auto& [size, font] : m_Fonts)
        TTF_CloseFont(font);
    for (auto& [key, m] : m_Meshes)
        FreeMesh(m);
    for (auto& [key, m] : m_FilterMeshes)
        FreeMesh(m.gpu);
    FreeMesh(m_Dynamic);
    if (m_InstanceVbo) m_Gl.DeleteBuffers(1, &m_InstanceVbo);
    for (const Program& p : m_Programs)
        if (p.id) m_Gl.DeleteProgram(p.id);
    for (unsigned t : m_WarmTextures)
        if (t) glDeleteTextures(1, &t);
    for (unsigned vs : m_VertexShaders)
        if (vs) m_Gl.DeleteShader(vs);
}

void GlRenderer::SetViewport(int width, int height) {
    m_Width = width;
    m_Height = height;
}

void GlRenderer::Draw() {
    glViewport(0, 0, m_Width, m_Height);
    Camera* camera = Camera::MainOf(m_Cameras.Active());
    Color bg = camera ? camera->Background : Color{0.1f, 0.1f, 0.12f, 1};
    glClearColor(bg.r, bg.g, bg.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m_Current = -1;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (camera) {
        camera->SetPixelSize(m_Width, m_Height);
        DrawScene(*camera);
    }
    DrawCanvases();
    if (m_EveryFrame && m_BuiltThisFrame == 0) WarmUpNext();
    m_BuiltThisFrame = 0;
}

bool GlRenderer::SaveScreenshot(const std::filesystem::path& path) {
    std::vector<unsigned char> pixels(size_t(m_Width) * size_t(m_Height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_Width, m_Height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL rows run bottom-up; PNG rows top-down.
    std::vector<unsigned char> flipped(pixels.size());
    size_t row = size_t(m_Width) * 4;
    for (int y = 0; y < m_Height; ++y)
        std::copy_n(pixels.begin() + long(size_t(y) * row), row,
                    flipped.begin() + long(size_t(m_Height - 1 - y) * row));
    // Encoded in memory and written by the checked writer: stb's own file writer does not look
    // at whether its writes reached the disk.
    std::string png;
    auto append = [](void* out, void* data, int size) {
        static_cast<std::string*>(out)->append(static_cast<const char*>(data), size_t(size));
    };
    if (!stbi_write_png_to_func(append, &png, m_Width, m_Height, 4, flipped.data(), int(row)))
        return false;
    std::string error;
    return WriteWholeFile(path, png, error);
}

}  // namespace engine
