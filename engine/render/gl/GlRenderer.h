#pragma once
// GlRenderer: draws a world with OpenGL 3.3 core: the main camera's view of every mesh renderer,
// line renderer and particle system, then every canvas on top, in canvas order: images as their
// sprite (a plain rectangle, a built-in shape or a PNG from content, engine/ui/Graphics.h) tinted
// by their colour, texts through SDL2_ttf.
//
// - Meshes are drawn in the order and batches of SceneDraws (culled to the view, detail by size
//   on screen, opaque ones unblended and nearest first), each batch one instanced draw.
// - A MeshRenderer draws its MeshFilter's mesh when it has one, else its primitive; a filter's
//   mesh is uploaded again whenever its version changes. Materials with a pattern draw it from
//   the mesh's texture coordinates.
// - Create it with a current GL context (GameWindow makes one); it adds itself to the world's
//   systems and draws in the frame's render step. Destroy it before the context.
// - Shader programs and the primitives' meshes are built when first drawn, so that start-up pays
//   only for what the first frames show. A program that does not build logs a warning once and
//   what it would draw is left out.
// - A renderer that draws every frame (a window) gets the rest ready ahead of their first use:
//   after each frame that built no program it draws an empty triangle in the next state of its
//   list (a program and the depth, blending and texture state it draws in), building the program
//   if need be, so that the driver compiles its own code for that state too (a software
//   rasteriser does that at the first draw, ten or more milliseconds each). A screen shown for
//   the first time then costs no compiling in its frame; the list takes a frame an entry.
// - Rendering reads the scene only; it never changes game state, so a headless run and a window
//   run of the same seed play the same game.
// - SaveScreenshot writes the last drawn frame as a PNG. A renderer that does not draw every frame
//   (SetDrawsEveryFrame(false), offscreen pictures) draws when Draw() is called.

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/ComponentList.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/gl/GlFunctions.h"
#include "engine/render/gl/SceneDraws.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

class Camera;
class Canvas;
class Image;
class LineRenderer;
class ParticleSystem;
struct Particle;
class UiRect;
struct PixelImage;
struct Rect;

class GlRenderer final : public WorldSystem {
public:
    /// Needs a current context; nullptr with `error` set when the GL setup fails.
    static std::unique_ptr<GlRenderer> Create(World& world, int width, int height,
                                              std::string& error);
    ~GlRenderer() override;

    void SetViewport(int width, int height);
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    /// Draws in the world's render step when set (the default); else only when Draw() is called.
    void SetDrawsEveryFrame(bool every) { m_EveryFrame = every; }
    void Render() override {
        if (m_EveryFrame) Draw();
    }
    /// Draws the world as it stands.
    void Draw();
    bool SaveScreenshot(const std::filesystem::path& path);

private:
    /// Vertices and triangles on the GPU.
    struct GpuMesh {
        unsigned vao = 0, vbo = 0, ebo = 0;
        int count = 0;  // vertices of a dynamic mesh, indices of an indexed one
    };
    /// A mesh filter's mesh on the GPU, uploaded again when its version changes.
    struct FilterMesh {
        GpuMesh gpu;
        Ref<engine::Mesh> mesh;
        uint64_t version = 0;
        int idleFrames = 0;  // frames since it was last drawn
    };
    struct TextTexture {
        unsigned texture = 0;
        int width = 0, height = 0;
        int margin = 0;  // round the glyphs, for an outline composed with them
    };
    struct PixelTexture {
        std::shared_ptr<const PixelImage> pixels;  // keeps the key alive
        unsigned texture = 0;
        uint64_t version = 0;
        bool used = false;
    };

    explicit GlRenderer(World& world)
        : m_World(world),
          m_Cameras(world),
          m_MeshRenderers(world),
          m_Lines(world),
          m_Particles(world),
          m_Canvases(world) {}
    bool Init(std::string& error);
    void DrawScene(Camera& camera);
    void DrawMeshes(const glm::mat4& viewProj);
    /// Uploads `mesh` as shared vertices and triangles, with this renderer's instance attributes.
    void Upload(GpuMesh& gpu, const engine::Mesh& mesh);
    void FreeMesh(GpuMesh& gpu);
    /// The GPU mesh of a batch: its primitive at that detail or its filter's mesh, up to date.
    const GpuMesh& MeshFor(const DrawBatch& batch);
    void DrawLines(const glm::mat4& viewProj, Camera& camera);
    void DrawParticles(const glm::mat4& viewProj, Camera& camera);
    void DrawCanvases();
    /// `origin`: the centre of the nearest rectangle above the node, in pixels.
    void DrawCanvasNode(SceneObject& node, const glm::mat4& proj, float scale, Vec2 origin);
    /// A particle system inside a canvas: positions and sizes in canvas units round `origin`.
    void DrawUiParticles(const ParticleSystem& ps, const glm::mat4& proj, float scale, Vec2 origin);
    /// Particles in runs of one colour, each a square of its own colour.
    void DrawParticleQuads(const ParticleSystem& ps, const glm::mat4& mvp,
                           const std::function<void(const Particle&, Vec3 (&)[4])>& corners);
    void DrawQuad(const glm::mat4& proj, float x0, float y0, float x1, float y1, Color c,
                  unsigned texture, int mode = 0);
    void DrawImage(const glm::mat4& proj, const Rect& r, const Image& image, Color c);
    /// The texture of a PNG sprite, loaded once; null (after one warning) when it cannot be.
    const TextTexture* SpriteTexture(const std::string& path);
    void DrawDynamic(const std::vector<float>& vertices, const glm::mat4& mvp, Color c, int mode);
    /// The glyphs of a text; when `outline` > 0 with an outline of that many pixels composed
    /// round them, for a place `phase` of a pixel past whole pixels (TextOutline.h).
    const TextTexture* TextureFor(const std::string& text, int pixelSize, float outline,
                                  Vec2 phase);
    TTF_Font* FontFor(int pixelSize);
    /// The texture of a pixel image, updated when its version changes.
    unsigned TextureFor(const std::shared_ptr<const PixelImage>& pixels);

    World& m_World;
    gl::Functions m_Gl;
    /// One shader program per drawing mode, with its uniforms.
    struct Program {
        unsigned id = 0;
        int mvp = -1, color = -1, shape = -1, size = -1, radius = -1, outline = -1;
        bool failed = false;  // does not compile: what it draws is left out
    };
    /// Interface and effect modes 1 flat, 2 text, 3 shape, 4 sprite, 5 outlined text (mode 0 is
    /// unused), then the mesh modes: lit for each pixel, lit for each face (primitives with flat
    /// faces) or unlit, without or with the waves pattern.
    static constexpr int kOutlinedText = 5;
    static constexpr int kFlatModes = 6;
    static constexpr int kModes = kFlatModes + 6;
    static int MeshMode(const DrawBatch& b) {
        const bool flatFaces =
            !b.mesh && (b.primitive == PrimitiveMesh::Cube || b.primitive == PrimitiveMesh::Quad);
        const int light = b.unlit ? 2 : flatFaces ? 1 : 0;
        return kFlatModes + light + (b.pattern == MaterialPattern::Waves ? 3 : 0);
    }
    /// Makes the mode's program current, built on its first use (start-up builds none).
    const Program& Use(int mode);
    /// Draws nothing in the next state of the warm-up list, building its program if need be.
    void WarmUpNext();
    void Build(int mode, Program& p);
    /// A shader object, or 0 with `error` set.
    unsigned Compile(unsigned kind, const std::string& source, std::string& error);
    std::array<Program, kModes> m_Programs;
    std::array<unsigned, 3> m_VertexShaders{};  // interface, meshes, meshes lit for each face
    int m_Current = -1;
    int m_BuiltThisFrame = 0;
    size_t m_NextWarmUp = 0;
    std::array<unsigned, 2> m_WarmTextures{};  // bound while text and sprite programs warm up
    std::map<std::tuple<PrimitiveMesh, int, int>, GpuMesh>
        m_Meshes;                                   // by mesh, segments, cap rings
    std::map<uint64_t, FilterMesh> m_FilterMeshes;  // by the mesh's instance id
    // What is drawn every frame, found again only when the scene's structure changed.
    ComponentList<Camera> m_Cameras;
    ComponentList<MeshRenderer> m_MeshRenderers;
    ComponentList<LineRenderer> m_Lines;
    ComponentList<ParticleSystem> m_Particles;
    ComponentList<Canvas> m_Canvases;
    SceneDraws m_SceneDraws;
    unsigned m_InstanceVbo = 0;
    std::vector<float> m_InstanceData;
    GpuMesh m_Dynamic;
    int m_Width = 0, m_Height = 0;
    bool m_TtfReady = false;
    bool m_EveryFrame = true;
    std::map<int, TTF_Font*> m_Fonts;
    bool m_FontRead = false;
    std::string m_FontBytes;
    // By text, size, outline (in 64ths of a pixel) and place within a pixel (in 16ths).
    std::map<std::tuple<std::string, int, int, int>, TextTexture> m_Texts;
    std::map<std::string, TextTexture> m_Sprites;  // a zero texture: could not be read
    std::map<const PixelImage*, PixelTexture> m_PixelTextures;
};

}  // namespace engine
