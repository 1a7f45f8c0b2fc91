#pragma once
// GlRenderer: draws a world with OpenGL 3.3 core: the main camera's view of every mesh renderer,
// line renderer and particle system, then every canvas (images as tinted rectangles, texts through
// SDL2_ttf) on top, in canvas order.
//
// - Create it with a current GL context (GameWindow makes one); it adds itself to the world's
//   systems and draws in the frame's render step. Destroy it before the context.
// - Rendering reads the scene only; it never changes game state, so a headless run and a window
//   run of the same seed play the same game.
// - SaveScreenshot writes the last drawn frame as a PNG.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/gl/GlFunctions.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

class Camera;
class Canvas;
class UiRect;
struct PixelImage;

class GlRenderer final : public WorldSystem {
public:
    /// Needs a current context; nullptr with `error` set when the GL setup fails.
    static std::unique_ptr<GlRenderer> Create(World& world, int width, int height,
                                              std::string& error);
    ~GlRenderer() override;

    void SetViewport(int width, int height);
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    void Render() override;
    bool SaveScreenshot(const std::filesystem::path& path);

private:
    struct Mesh {
        unsigned vao = 0, vbo = 0;
        int count = 0;
    };
    struct TextTexture {
        unsigned texture = 0;
        int width = 0, height = 0;
    };
    struct PixelTexture {
        std::shared_ptr<const PixelImage> pixels;  // keeps the key alive
        unsigned texture = 0;
        uint64_t version = 0;
        bool used = false;
    };

    explicit GlRenderer(World& world) : m_World(world) {}
    bool Init(std::string& error);
    void DrawScene(Camera& camera);
    void DrawLines(const glm::mat4& viewProj, Camera& camera);
    void DrawParticles(const glm::mat4& viewProj, Camera& camera);
    void DrawCanvases();
    void DrawCanvasNode(SceneObject& node, const glm::mat4& proj, float scale);
    void DrawQuad(const glm::mat4& proj, float x0, float y0, float x1, float y1, Color c,
                  unsigned texture, int textureMode = 2);
    void DrawDynamic(const std::vector<float>& vertices, const glm::mat4& mvp, Color c, int mode);
    const TextTexture* TextureFor(const std::string& text, int pixelSize);
    TTF_Font* FontFor(int pixelSize);
    unsigned TextureFor(const std::shared_ptr<const PixelImage>& pixels);

    World& m_World;
    gl::Functions m_Gl;
    unsigned m_Program = 0;
    int m_LocMvp = -1, m_LocModel = -1, m_LocColor = -1, m_LocMode = -1, m_LocTex = -1;
    std::map<PrimitiveMesh, Mesh> m_Meshes;
    Mesh m_Dynamic;
    int m_Width = 0, m_Height = 0;
    bool m_TtfReady = false;
    std::map<int, TTF_Font*> m_Fonts;
    std::map<std::pair<std::string, int>, TextTexture> m_Texts;
    std::map<const PixelImage*, PixelTexture> m_PixelTextures;
};

}  // namespace engine
