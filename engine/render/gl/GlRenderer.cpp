/*
 * Draws a world through OpenGL: the scene of the main camera first, then the root canvases over it
 * in screen pixels. Create loads the GL functions and joins the world's systems; after that Draw
 * makes one frame, in the order meshes, lines, particles, canvases. Shader programs are built when
 * a drawing mode is first used, and meshes, texts, sprites and pixel images are copied to the GPU
 * when first drawn and then found again in caches. The passes share the GL state, the bound
 * program noted in m_Current, one vertex buffer for loose triangles and one for mesh instances, so
 * each pass sets what it needs and puts back what the next one counts on. A GL context must be
 * current in each of these calls, the destructor's included.
 */
#include "engine/render/gl/GlRenderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/io/FileOpener.h"
#include "engine/io/OutputFile.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/gl/SpriteFile.h"
#include "engine/render/gl/TextOutline.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiRect.h"

namespace engine {
namespace {

// The one font file behind the texts of every size. If it cannot be read, FontFor warns once and
// texts are left out.
constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// When this many text pictures are held, TextureFor empties the whole cache before it adds the
// next.
constexpr size_t kMaxCachedTexts = 512;

// Interface quads, lines and particles: positions already in the space of uMvp, the texture
// coordinates of a quad in the normal's place.
constexpr const char* kFlatVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uMvp;
out vec2 vUv;
void main() {
    gl_Position = uMvp * vec4(aPos, 1.0);
    vUv = aNormal.xy;
}
)";

// One program per mode (MODE is defined ahead of this source): a software renderer runs every
// branch of a shader for every pixel, so a shader with all the modes costs each pixel all of them.
// Modes: 1 flat colour, 2 texture alpha tinted by the colour (text), 3 a built-in shape (uShape 0
// circle, 1 rounded rectangle of corner radius uRadius, both in pixels of a quad uSize pixels
// big) with a one-pixel soft edge, 4 texture colour tinted by the colour (sprites), 5 a text over
// its outline (TextOutline.h: red the glyphs, green the outline) in the colour over uOutline,
// premultiplied.
constexpr const char* kFlatFragmentShader = R"(
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uTex;
uniform int uShape;
uniform vec2 uSize;
uniform float uRadius;
uniform vec4 uOutline;
out vec4 fragColor;
void main() {
#if MODE == 1
    fragColor = uColor;
#elif MODE == 2
    fragColor = vec4(uColor.rgb, uColor.a * texture(uTex, vUv).a);
#elif MODE == 3
    vec2 p = (vUv - 0.5) * uSize;
    float d;
    if (uShape == 0) {
        d = length(p) - 0.5 * min(uSize.x, uSize.y);
    } else {
        vec2 q = abs(p) - (0.5 * uSize - vec2(uRadius));
        d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - uRadius;
    }
    fragColor = vec4(uColor.rgb, uColor.a * clamp(0.5 - d, 0.0, 1.0));
#elif MODE == 4
    fragColor = uColor * texture(uTex, vUv);
#else
    vec2 cover = texture(uTex, vUv).rg;
    float text = uColor.a * cover.r, outline = uOutline.a * cover.g;
    fragColor = vec4(uColor.rgb * text + uOutline.rgb * outline * (1.0 - text),
                     text + outline * (1.0 - text));
#endif
}
)";

// Meshes, drawn instanced: each instance brings the rows of its model matrix and its colours.
// LIGHT (defined ahead of this source, with WAVES) says where the light is worked out: 0 for
// each pixel from the normals between the corners, 1 for each face (meshes whose faces are flat:
// the light is the same all over a face, the same as for each pixel), 2 not at all (unlit).
constexpr const char* kMeshVertexShader = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aSurfaceUv;
layout(location = 3) in vec4 aModelX;
layout(location = 4) in vec4 aModelY;
layout(location = 5) in vec4 aModelZ;
layout(location = 6) in vec4 aColor;
layout(location = 7) in vec4 aPatternColor;
uniform mat4 uMvp;
out vec3 vNormal;
out vec2 vSurfaceUv;
flat out vec4 vColor;
flat out vec4 vPatternColor;
flat out float vLight;
float Light(vec3 normal) {
    return 0.55 + 0.45 * max(dot(normalize(normal), normalize(vec3(0.35, 0.9, -0.25))), 0.0);
}
void main() {
    vec4 p = vec4(aPos, 1.0);
    gl_Position = uMvp * vec4(dot(aModelX, p), dot(aModelY, p), dot(aModelZ, p), 1.0);
    vNormal = vec3(dot(aModelX.xyz, aNormal), dot(aModelY.xyz, aNormal), dot(aModelZ.xyz, aNormal));
#if LIGHT == 1
    vLight = Light(vNormal);
#else
    vLight = 1.0;
#endif
    vSurfaceUv = aSurfaceUv;
    vColor = aColor;
    vPatternColor = aPatternColor;
}
)";

// Waves: bands across u, wavy along v, in the colour and the pattern colour (Material.h).
constexpr const char* kMeshFragmentShader = R"(
in vec3 vNormal;
in vec2 vSurfaceUv;
flat in vec4 vColor;
flat in vec4 vPatternColor;
flat in float vLight;
out vec4 fragColor;
float Light(vec3 normal) {
    return 0.55 + 0.45 * max(dot(normalize(normal), normalize(vec3(0.35, 0.9, -0.25))), 0.0);
}
void main() {
#if WAVES
    float wave = 0.5 + 0.5 * sin(6.2831853 * (vSurfaceUv.x + 0.15 * sin(6.2831853 * vSurfaceUv.y)));
    vec4 c = mix(vColor, vPatternColor, smoothstep(0.3, 0.7, wave));
#else
    vec4 c = vColor;
#endif
#if LIGHT == 0
    fragColor = vec4(c.rgb * Light(vNormal), c.a);
#elif LIGHT == 1
    fragColor = vec4(c.rgb * vLight, c.a);
#else
    fragColor = c;
#endif
}
)";

// An instance: the model matrix's three rows, the colour and the pattern colour.
constexpr int kInstanceFloats = 20;

/// A new linear-filtered, edge-clamped texture of RGBA pixels, `rowLength` pixels to a row.
unsigned UploadRgba(int width, int height, int rowLength, const void* pixels) {
    unsigned texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // GL counts the row length in pixels, not bytes; it lets rows with padding at their end be
    // read in place. It is global state, and the upload of pixel images does not set it, so it
    // goes back to 0 (rows as long as the width) below.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The default shrinking filter reads mipmaps. None are made here, so without this line the
    // texture would be incomplete and could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

// Tints one colour by another, alpha included: a half-transparent colour under a half-transparent
// tint comes out at 0.5 * 0.5 = 0.25.
Color Multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

}  // namespace

// The renderer joins the world's systems only once Init has succeeded; otherwise the caller gets
// null and the reason in `error`. The world is handed a plain pointer while the caller owns the
// renderer, whose destructor takes it out again, so the world has to outlive it.
std::unique_ptr<GlRenderer> GlRenderer::Create(World& world, int width, int height,
                                               std::string& error) {
    std::unique_ptr<GlRenderer> r(new GlRenderer(world));
    r->m_Width = width;
    r->m_Height = height;
    if (!r->Init(error)) return nullptr;
    world.AddSystem(r.get());
    return r;
}

// The entry points come first, because every m_Gl call below goes through them, and a missing one
// is the only failure reported. If the font library does not start, there is a warning and the
// renderer runs on without text.
bool GlRenderer::Init(std::string& error) {
    const char* missing = nullptr;
    if (!m_Gl.Load(&missing)) {
        error = std::string("OpenGL entry point missing: ") + missing;
        return false;
    }
    // Made before any mesh is uploaded: Upload ties the instance attributes of each vertex array
    // to this buffer.
    m_Gl.GenBuffers(1, &m_InstanceVbo);
    // Lines, particles and interface quads: position and normal only (6 floats a vertex).
    m_Gl.GenVertexArrays(1, &m_Dynamic.vao);
    m_Gl.GenBuffers(1, &m_Dynamic.vbo);
    m_Gl.BindVertexArray(m_Dynamic.vao);
    m_Gl.BindBuffer(GL_ARRAY_BUFFER, m_Dynamic.vbo);
    m_Gl.EnableVertexAttribArray(0);
    // The pointer is tied to the buffer bound at this moment, so the buffer is bound first. A
    // vertex takes 24 bytes, with the position at byte 0 and the second attribute at byte 12.
    // DrawDynamic later refills the same buffer and need not describe it again.
    m_Gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    m_Gl.EnableVertexAttribArray(1);
    m_Gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                             reinterpret_cast<void*>(3 * sizeof(float)));

    // TTF_Init returns 0 on success and is not called when the library is already running.
    m_TtfReady = TTF_WasInit() || TTF_Init() == 0;
    if (!m_TtfReady)
        m_World.GetLog().Warning("GlRenderer: text disabled: " + std::string(TTF_GetError()));
    return true;
}

// Leaves the world first, so that it holds no pointer to a renderer being taken apart, and then
// frees the GPU objects cache by cache.
GlRenderer::~GlRenderer() {
    m_World.RemoveSystem(this);
    for (auto& [key, t] : m_Texts)
        glDeleteTextures(1, &t.texture);
    // A sprite that could not be read stays in the cache with texture 0, so there may be nothing
    // to delete.
    for (auto& [path, t] : m_Sprites)
        if (t.texture) glDeleteTextures(1, &t.texture);
    for (auto& [key, t] : m_PixelTextures)
        glDeleteTextures(1, &t.texture);
    // The fonts read from m_FontBytes. They are closed here in the body, since the bytes, being a
    // member, go only after it.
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
    // The vertex shaders are shared between programs and kept for modes not built yet, so they are
    // released here and not in Build.
    for (unsigned vs : m_VertexShaders)
        if (vs) m_Gl.DeleteShader(vs);
}

// Makes the mode's program current, building it at its first use. A mode that failed is not tried
// again: its id stays 0, and DrawDynamic and DrawMeshes skip what they would draw with it. After a
// successful Build the program is already bound and m_Current says so, so the test below does
// nothing.
const GlRenderer::Program& GlRenderer::Use(int mode) {
    Program& p = m_Programs[size_t(mode)];
    if (!p.id && !p.failed) Build(mode, p);
    if (mode != m_Current) {
        m_Current = mode;
        m_Gl.UseProgram(p.id);
    }
    return p;
}

// Returns the shader, or 0 with the compiler's log in `error`. The message starts with a verb
// because Build puts the name of the mode before it. The log is cut to the buffer, whose zeros end
// the string even if nothing is written.
unsigned GlRenderer::Compile(unsigned kind, const std::string& source, std::string& error) {
    const char* text = source.c_str();
    unsigned s = m_Gl.CreateShader(kind);
    m_Gl.ShaderSource(s, 1, &text, nullptr);
    m_Gl.CompileShader(s);
    int ok = 0;
    m_Gl.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok) return s;
    char log[1024] = {};
    m_Gl.GetShaderInfoLog(s, sizeof(log), nullptr, log);
    error = std::string("does not compile: ") + log;
    m_Gl.DeleteShader(s);
    return 0;
}

// Compiles and links the program of one mode. Any failure ends in the same place, with id 0,
// `failed` set and one warning, so the rest of the frame goes on without that mode.
void GlRenderer::Build(int mode, Program& p) {
    ++m_BuiltThisFrame;
    const bool mesh = mode >= kFlatModes;
    // Mesh modes follow the flat ones, three kinds of light without waves and then the same three
    // with them. Variant 4 gives LIGHT 4 % 3 = 1 and WAVES 4 / 3 = 1: waves lit for each face.
    const int variant = mode - kFlatModes;
    // GLSL wants the version line before everything else, so it travels with the defines. The flat
    // vertex shader has its own version line and is therefore compiled without them.
    const std::string defines =
        mesh ? "#version 330 core\n#define LIGHT " + std::to_string(variant % 3) +
                   "\n#define WAVES " + std::to_string(variant / 3) + "\n"
             : "#version 330 core\n#define MODE " + std::to_string(mode) + "\n";
    std::string error;
    // The mesh vertex shader differs only between lighting for each face and the rest.
    const size_t vsIndex = !mesh ? 0 : variant % 3 == 1 ? 2 : 1;
    // Slot 0 holds the flat shader, slot 2 the mesh shader lit for each face, slot 1 the other
    // mesh shader. Slot 1 may be filled by a mode with LIGHT 0 or 2, with or without waves: the
    // vertex source only asks whether LIGHT is 1, so the result serves them all. A failed compile
    // leaves the slot 0, and the next mode that needs it tries again.
    unsigned& vs = m_VertexShaders[vsIndex];
    if (!vs)
        vs = mesh ? Compile(GL_VERTEX_SHADER, defines + kMeshVertexShader, error)
                  : Compile(GL_VERTEX_SHADER, kFlatVertexShader, error);
    const unsigned fs =
        vs ? Compile(GL_FRAGMENT_SHADER,
                     defines + (mesh ? kMeshFragmentShader : kFlatFragmentShader), error)
           : 0;
    if (fs) {
        p.id = m_Gl.CreateProgram();
        m_Gl.AttachShader(p.id, vs);
        m_Gl.AttachShader(p.id, fs);
        m_Gl.LinkProgram(p.id);
        // Deleting an attached shader only marks it; it goes when the program goes. The vertex
        // shader is kept for the other programs.
        m_Gl.DeleteShader(fs);
        int linked = 0;
        m_Gl.GetProgramiv(p.id, GL_LINK_STATUS, &linked);
        if (!linked) {
            m_Gl.DeleteProgram(p.id);
            // Back to 0, so that the one test below catches failed compiling and failed linking
            // alike.
            p.id = 0;
            error = "does not link";
        }
    }
    if (!p.id) {
        p.failed = true;
        m_World.GetLog().Warning("GlRenderer: the shader of drawing mode " + std::to_string(mode) +
                                 " " + error + "; what it draws is left out");
        return;
    }
    // A name the mode's shader does not use gives location -1, and GL ignores values set there, so
    // every mode can be asked for all of them.
    p.mvp = m_Gl.GetUniformLocation(p.id, "uMvp");
    p.color = m_Gl.GetUniformLocation(p.id, "uColor");
    p.shape = m_Gl.GetUniformLocation(p.id, "uShape");
    p.size = m_Gl.GetUniformLocation(p.id, "uSize");
    p.radius = m_Gl.GetUniformLocation(p.id, "uRadius");
    p.outline = m_Gl.GetUniformLocation(p.id, "uOutline");
    // Uniform1i acts on the bound program, hence the binding first. The sampler stays on unit 0,
    // the unit DrawQuad and WarmUpNext bind their textures to.
    m_Gl.UseProgram(p.id);
    m_Gl.Uniform1i(m_Gl.GetUniformLocation(p.id, "uTex"), 0);
    m_Current = mode;
}

// Only notes the size. The GL viewport follows at the next Draw, while canvas layout and
// SaveScreenshot read these fields directly.
void GlRenderer::SetViewport(int width, int height) {
    m_Width = width;
    m_Height = height;
}

// Without an active camera the scene is left out, but the canvases are still drawn, over a dark
// default background.
void GlRenderer::Draw() {
    glViewport(0, 0, m_Width, m_Height);
    Camera* camera = Camera::MainOf(m_Cameras.Active());
    Color bg = camera ? camera->Background : Color{0.1f, 0.1f, 0.12f, 1};
    glClearColor(bg.r, bg.g, bg.b, 1.0f);
    // Clearing the depth buffer obeys the depth mask, so whatever switches depth writes off has to
    // switch them on again before the next frame, as DrawParticles and WarmUpNext do.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Other code may have bound a program since the last frame. With -1 here the first Use binds
    // its own whatever the mode.
    m_Current = -1;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (camera) {
        // The camera learns the size before DrawScene asks it for the projection.
        camera->SetPixelSize(m_Width, m_Height);
        DrawScene(*camera);
    }
    DrawCanvases();
    // One state is warmed up at most in a frame, and none in a frame that already had to build a
    // program, so that the two costs do not meet. The count is cleared afterwards, so a program
    // built by the warm-up does not hold back the next frame.
    if (m_EveryFrame && m_BuiltThisFrame == 0) WarmUpNext();
    m_BuiltThisFrame = 0;
}

namespace {

/// A state a mode draws in, as DrawMeshes, DrawLines, DrawParticles and DrawCanvases set it:
/// depth test, depth writes, blending (0 none, 1 by alpha, 2 premultiplied), back faces culled,
/// and for programs that sample a texture whether its sides are powers of two (the software
/// rasteriser compiles apart for each).
struct WarmUp {
    // WarmUps fills these fields by position, so their order matters.
    int mode;
    bool depthTest, depthWrite;
    int blend;
    bool powerOfTwo = false;
    bool culled = false;
};

// Lists the states to warm up, three for the flat colour and then the rest by mode. With flatModes
// 6, the modes 2, 4 and 5 give two entries each (one for each kind of texture side) and mode 3
// one, so ten come before the meshes; each mesh mode adds three.
std::vector<WarmUp> WarmUps(int flatModes, int modes, int outlinedText) {
    std::vector<WarmUp> list = {{1, true, true, 1, false},    // lines
                                {1, true, false, 1, false},   // particles
                                {1, false, true, 1, false}};  // interface rectangles
    for (int mode = 2; mode < flatModes; ++mode) {
        // The outlined text's shader has already multiplied its colour by the coverage, so it
        // blends in another way than the rest.
        const int blend = mode == outlinedText ? 2 : 1;
        list.push_back({mode, false, true, blend, false});
        if (mode != 3) list.push_back({mode, false, true, blend, true});  // 3 samples nothing
    }
    for (int mode = flatModes; mode < modes; ++mode) {
        list.push_back({mode, true, true, 0, false, true});   // opaque primitives
        list.push_back({mode, true, true, 0, false, false});  // opaque meshes of mesh filters
        list.push_back({mode, true, true, 1, false, true});   // see-through primitives
    }
    return list;
}

}  // namespace

// Draws something that covers no pixel in the next state of the list, so that the driver prepares
// that state now and not in the frame that first shows it. Each call takes one entry, and once the
// list is through the call returns at once.
void GlRenderer::WarmUpNext() {
    // The list is shared by all renderers, while the place in it belongs to each one, whose
    // programs are its own.
    static const std::vector<WarmUp> kWarmUps = WarmUps(kFlatModes, kModes, kOutlinedText);
    if (m_NextWarmUp >= kWarmUps.size()) return;
    const WarmUp& w = kWarmUps[m_NextWarmUp++];
    // The entry counts as done: a program that failed is not built again.
    if (m_Programs[size_t(w.mode)].failed) return;
    // 1 x 1 and 3 x 3 white pictures for the programs that sample one.
    unsigned& texture = m_WarmTextures[w.powerOfTwo ? 0 : 1];
    if (!texture) {
        // Enough bytes for the larger picture, 3 * 3 * 4 = 36; the 1 x 1 picture reads the first
        // four of them.
        const std::vector<unsigned char> white(9 * 4, 255);
        const int side = w.powerOfTwo ? 1 : 3;
        texture = UploadRgba(side, side, side, white.data());
    }
    m_Gl.ActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    w.depthTest ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
    glDepthMask(w.depthWrite ? GL_TRUE : GL_FALSE);
    w.blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
    glBlendFunc(w.blend == 2 ? GL_ONE : GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    w.culled ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    if (w.mode < kFlatModes) {
        // Every corner at one point: the triangle covers no pixel.
        DrawDynamic(std::vector<float>(3 * 6, 0.0f), glm::mat4(1.0f), Color::White(), w.mode);
    } else if (Use(w.mode).id) {
        // The reference is to the cached mesh, not to the temporary batch, so it stays good after
        // this line.
        const GpuMesh& mesh = MeshFor(DrawBatch{});
        m_Gl.BindVertexArray(mesh.vao);
        // The frame's meshes are drawn, so the instance buffer is free until the next frame. A
        // model matrix of zeros puts every corner at one point.
        const std::vector<float> noModel(kInstanceFloats, 0.0f);
        m_Gl.BindBuffer(GL_ARRAY_BUFFER, m_InstanceVbo);
        m_Gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(noModel.size() * sizeof(float)),
                        noModel.data(), GL_STREAM_DRAW);
        const GLsizei stride = kInstanceFloats * sizeof(float);
        for (unsigned a = 0; a < 5; ++a)
            m_Gl.VertexAttribPointer(3 + a, 4, GL_FLOAT, GL_FALSE, stride,
                                     reinterpret_cast<void*>(a * 4 * sizeof(float)));
        // uMvp need not be set: the zero model turns each corner into (0, 0, 0, 1), and whatever
        // matrix follows takes equal points to equal points.
        m_Gl.DrawElementsInstanced(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr, 1);
    }
    // Back to the state that DrawCanvases works in, with depth writes on for the next frame's
    // clear.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glDepthMask(GL_TRUE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// Meshes come first, so that lines and particles are tested against the depth they wrote.
void GlRenderer::DrawScene(Camera& camera) {
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    const glm::mat4 view = camera.ViewMatrix(), proj = camera.ProjectionMatrix();
    const glm::mat4 viewProj = proj * view;
    // Sorts the active renderers into instances and batches, which DrawMeshes then reads, so it
    // has to run first in each frame.
    m_SceneDraws.Build(m_MeshRenderers.Active(), view, proj, m_Height);
    DrawMeshes(viewProj);
    // DrawMeshes leaves culling, winding and blending as its last batch had them. Lines and
    // particles need both sides visible and blending on.
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glEnable(GL_BLEND);
    DrawLines(viewProj, camera);
    DrawParticles(viewProj, camera);
}

// Puts the instances of the whole frame into one buffer and then draws batch by batch, each from
// its own run of that buffer. Blending, culling and the view matrix are set only where they
// change.
void GlRenderer::DrawMeshes(const glm::mat4& viewProj) {
    const std::vector<MeshInstance>& instances = m_SceneDraws.Instances();
    m_InstanceData.resize(instances.size() * kInstanceFloats);
    float* out = m_InstanceData.data();
    // glm keeps matrices by column, hence model[col][row] to write rows. The fourth row is not
    // sent, as the shader sets w to 1 itself. That makes 3 * 4 floats of matrix and 2 * 4 of
    // colour, the 20 of kInstanceFloats; the order must match attributes 3 to 7 of the shader.
    for (const MeshInstance& i : instances) {
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col)
                *out++ = i.model[col][row];
        for (Color c : {i.color, i.patternColor}) {
            *out++ = c.r;
            *out++ = c.g;
            *out++ = c.b;
            *out++ = c.a;
        }
    }
    m_Gl.BindBuffer(GL_ARRAY_BUFFER, m_InstanceVbo);
    m_Gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_InstanceData.size() * sizeof(float)),
                    m_InstanceData.data(), GL_STREAM_DRAW);

    glCullFace(GL_BACK);
    // A program keeps its uniforms while others are bound, so each mode needs the matrix only once
    // in a frame.
    std::array<bool, kModes> viewSet{};
    int blend = -1, faces = -1;  // the state set last, -1 before the first batch
    // The batches go to the driver unflushed: a software rasteriser flushed within a frame bins
    // and walks the frame's tiles again for each flush, which cost more than drawing the first
    // batches early saved (some 9 % of the longest course's instructions).
    for (const DrawBatch& b : m_SceneDraws.Batches()) {
        if (int on = b.blended; on != blend) {
            blend = on;
            on ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        }
        if (int f = static_cast<int>(b.faces); f != faces) {
            // Counts on Both being the lowest of the FrontFaces values: anything above it culls,
            // and the starting -1 does not. Going from one winding to the other then changes only
            // the winding.
            const bool wasCulling = faces > static_cast<int>(FrontFaces::Both);
            faces = f;
            if (b.faces == FrontFaces::Both) {
                glDisable(GL_CULL_FACE);
            } else {
                if (!wasCulling) glEnable(GL_CULL_FACE);
                glFrontFace(b.faces == FrontFaces::Clockwise ? GL_CW : GL_CCW);
            }
        }
        const int mode = MeshMode(b);
        const Program& p = Use(mode);
        // The blending and culling set above stay noted, so skipping the batch does not upset the
        // next one.
        if (!p.id) continue;
        if (!viewSet[size_t(mode)]) {
            viewSet[size_t(mode)] = true;
            m_Gl.UniformMatrix4fv(p.mvp, 1, GL_FALSE, glm::value_ptr(viewProj));
        }
        // This may upload the mesh and bind other buffers on the way. Upload binds the instance
        // buffer last, because the pointers set below are tied to whichever buffer is bound then.
        const GpuMesh& mesh = MeshFor(b);
        m_Gl.BindVertexArray(mesh.vao);
        // The batch's run of the instance buffer.
        const GLsizei stride = kInstanceFloats * sizeof(float);
        // The instanced draw counts from instance 0, so the pointers move instead. An instance
        // takes 80 bytes: a batch whose first instance is 3 starts at byte 240, and its pattern
        // colour (a = 4) at 240 + 64 = 304.
        const size_t base = b.first * size_t(stride);
        for (unsigned a = 0; a < 5; ++a)
            m_Gl.VertexAttribPointer(3 + a, 4, GL_FLOAT, GL_FALSE, stride,
                                     reinterpret_cast<void*>(base + a * 4 * sizeof(float)));
        m_Gl.DrawElementsInstanced(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr,
                                   static_cast<GLsizei>(b.count));
    }

    // Filter meshes not drawn for a while, or whose mesh is gone, leave the GPU.
    for (auto it = m_FilterMeshes.begin(); it != m_FilterMeshes.end();) {
        // MeshFor sets the count to 0 when it hands out the mesh, and this line makes it 1 in the
        // same frame. The mesh therefore goes at the 600th frame in a row that does not draw it.
        // Frames without a camera do not come here and do not count.
        if (!it->second.mesh.Get() || ++it->second.idleFrames > 600) {
            FreeMesh(it->second.gpu);
            it = m_FilterMeshes.erase(it);
        } else {
            ++it;
        }
    }
}

// Copies a mesh to the GPU, making the vertex array and buffers the first time and refilling the
// same ones when the mesh has changed.
void GlRenderer::Upload(GpuMesh& gpu, const engine::Mesh& mesh) {
    if (!gpu.vao) {
        m_Gl.GenVertexArrays(1, &gpu.vao);
        m_Gl.GenBuffers(1, &gpu.vbo);
        m_Gl.GenBuffers(1, &gpu.ebo);
    }
    // Corners shared by several triangles are stored once, so that each is shaded once.
    std::vector<float> v;
    std::vector<unsigned> indices;
    // Corners are the same only if position, normal and texture coordinates all agree exactly. A
    // cube of 36 corners thus keeps 24, as its faces meet with different normals, and a flat
    // square of 6 keeps 4.
    std::map<std::array<float, 8>, unsigned> seen;
    v.reserve(mesh.VertexCount() * 8);
    indices.reserve(mesh.VertexCount());
    for (size_t i = 0; i < mesh.VertexCount(); ++i) {
        const Vec3 p = mesh.Vertices()[i], n = mesh.Normals()[i];
        const Vec2 uv = mesh.Uv()[i];
        const std::array<float, 8> corner = {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y};
        // The size is taken before the insertion, so a new corner gets the next free number. For a
        // known corner emplace changes nothing and returns the old entry with its number.
        auto [it, added] = seen.emplace(corner, static_cast<unsigned>(seen.size()));
        if (added) v.insert(v.end(), corner.begin(), corner.end());
        indices.push_back(it->second);
    }
    // The vertex array records the index buffer and the attribute pointers set from here on, so it
    // has to be bound before them.
    m_Gl.BindVertexArray(gpu.vao);
    m_Gl.BindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    m_Gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
                    GL_STATIC_DRAW);
    m_Gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ebo);
    m_Gl.BufferData(GL_ELEMENT_ARRAY_BUFFER,
                    static_cast<GLsizeiptr>(indices.size() * sizeof(unsigned)), indices.data(),
                    GL_STATIC_DRAW);
    // A corner takes 32 bytes: position at 0, normal at 12, texture coordinates at 24.
    const GLsizei stride = 8 * sizeof(float);
    m_Gl.EnableVertexAttribArray(0);
    m_Gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    m_Gl.EnableVertexAttribArray(1);
    m_Gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                             reinterpret_cast<void*>(3 * sizeof(float)));
    m_Gl.EnableVertexAttribArray(2);
    m_Gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                             reinterpret_cast<void*>(6 * sizeof(float)));
    // The instance attributes read the instance buffer, one step per instance (DrawMeshes points
    // them at each batch's run).
    m_Gl.BindBuffer(GL_ARRAY_BUFFER, m_InstanceVbo);
    for (unsigned a = 3; a < 8; ++a) {
        m_Gl.EnableVertexAttribArray(a);
        m_Gl.VertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, kInstanceFloats * sizeof(float),
                                 reinterpret_cast<void*>((a - 3) * 4 * sizeof(float)));
        m_Gl.VertexAttribDivisor(a, 1);
    }
    // The number of indices, not of stored corners, because that is what DrawElementsInstanced
    // takes.
    gpu.count = static_cast<int>(indices.size());
}

// Names that are 0 were never made and are passed over. Clearing the struct lets a second call do
// nothing and makes MeshFor upload again if it meets the entry.
void GlRenderer::FreeMesh(GpuMesh& gpu) {
    if (gpu.ebo) m_Gl.DeleteBuffers(1, &gpu.ebo);
    if (gpu.vbo) m_Gl.DeleteBuffers(1, &gpu.vbo);
    if (gpu.vao) m_Gl.DeleteVertexArrays(1, &gpu.vao);
    gpu = {};
}

// Finds the GPU copy of a batch's mesh and uploads it when it is not there or out of date.
// Built-in shapes are kept until the renderer goes; meshes of mesh filters are refreshed by
// version and dropped by DrawMeshes when idle.
const GlRenderer::GpuMesh& GlRenderer::MeshFor(const DrawBatch& b) {
    if (!b.mesh) {
        GpuMesh& gpu = m_Meshes[{b.primitive, b.segments, b.capRings}];
        if (!gpu.vao) {
            // 0 segments stands for the last entry of the detail table.
            const int segments = b.segments ? b.segments : kPrimitiveDetailSegments.back();
            Upload(gpu, *(b.capRings ? engine::Mesh::FromSphereCap(segments, b.capRings)
                                     : engine::Mesh::FromPrimitive(b.primitive, segments)));
        }
        return gpu;
    }
    // The entry goes by the mesh's id, and the version tells whether the vertices changed since
    // the last upload.
    FilterMesh& f = m_FilterMeshes[b.mesh->InstanceId()];
    f.idleFrames = 0;
    if (!f.gpu.vao || f.version != b.mesh->Version()) {
        f.mesh = const_cast<engine::Mesh*>(b.mesh);
        f.version = b.mesh->Version();
        Upload(f.gpu, *b.mesh);
    }
    return f.gpu;
}

// Draws loose triangles of six floats a vertex in one colour. The caller sets depth, blending,
// texture and the mode's other uniforms beforehand. With no vertices, or with a program that
// failed, nothing is drawn.
void GlRenderer::DrawDynamic(const std::vector<float>& v, const glm::mat4& mvp, Color c, int mode) {
    if (v.empty()) return;
    const Program& p = Use(mode);
    if (!p.id) return;
    m_Gl.UniformMatrix4fv(p.mvp, 1, GL_FALSE, glm::value_ptr(mvp));
    m_Gl.Uniform4f(p.color, c.r, c.g, c.b, c.a);
    m_Gl.BindVertexArray(m_Dynamic.vao);
    m_Gl.BindBuffer(GL_ARRAY_BUFFER, m_Dynamic.vbo);
    m_Gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
                    GL_STREAM_DRAW);
    // Six floats make a vertex: the 36 floats of a quad give 6 vertices, two triangles.
    glDrawArrays(GL_TRIANGLES, 0, static_cast<int>(v.size() / 6));
}

// Turns each segment into a flat quad that faces the camera and draws a whole line at once, in its
// start colour.
void GlRenderer::DrawLines(const glm::mat4& viewProj, Camera& camera) {
    Vec3 eye = camera.GetTransform()->Position();
    for (LineRenderer* line : m_Lines.Active()) {
        std::vector<Vec3> pts = line->WorldPoints();
        std::vector<float> v;
        // Written as i + 1 < size because the size is unsigned: size - 1 would wrap round for a
        // line without points. Lines of fewer than two points give no vertices and DrawDynamic
        // returns at once.
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            Vec3 a = pts[i], b = pts[i + 1];
            // At right angles to both the segment and the direction to the eye, so the width shows
            // in full.
            Vec3 side = glm::cross(b - a, eye - a);
            // A segment without length, or one pointing straight at the eye, has no side
            // direction, and normalizing it would divide by zero.
            if (glm::length(side) < 1e-6f) continue;
            // The width runs by point number, not by distance. With five points, segment 1 goes
            // from 0.25 to 0.5; for widths from 2 to 4 that is 2.5 at one end and 3 at the other,
            // halved here for each side of the line.
            float t0 = float(i) / float(pts.size() - 1), t1 = float(i + 1) / float(pts.size() - 1);
            float w0 = math::LerpUnclamped(line->StartWidth, line->EndWidth, t0) * 0.5f;
            float w1 = math::LerpUnclamped(line->StartWidth, line->EndWidth, t1) * 0.5f;
            side = glm::normalize(side);
            Vec3 q[4] = {a - side * w0, a + side * w0, b + side * w1, b - side * w1};
            for (int k : {0, 1, 2, 0, 2, 3})
                v.insert(v.end(), {q[k].x, q[k].y, q[k].z, 0, 1, 0});
        }
        DrawDynamic(v, viewProj, line->StartColor, 1);
    }
}

void GlRenderer::DrawParticles(const glm::mat4& viewProj, Camera& camera) {
    Vec3 right = camera.GetTransform()->Right(), up = camera.GetTransform()->Up();
    // Particles are still hidden by what lies in front of them, but leave no depth, so that a
    // see-through one does not cut out another drawn later behind it.
    glDepthMask(GL_FALSE);
    for (ParticleSystem* ps : m_Particles.Active()) {
        // Those inside a canvas are drawn with it, over what the canvas drew before them.
        if (ps->Particles().empty() || ps->GetSceneObject()->GetComponentInParent<Canvas>())
            continue;
        // The corners run along the camera's right and up, so each square faces the view.
        DrawParticleQuads(*ps, viewProj, [&](const Particle& p, Vec3(&q)[4]) {
            const float s = p.size * 0.5f;
            q[0] = p.position - right * s - up * s;
            q[1] = p.position + right * s - up * s;
            q[2] = p.position + right * s + up * s;
            q[3] = p.position - right * s + up * s;
        });
    }
    glDepthMask(GL_TRUE);
}

// Places particles on the canvas by their offset from the emitter, scaled, around the given
// origin; their depth is dropped. With scale 3 and origin x 100, a particle 2 to the right of the
// emitter sits at 106, and a size of 1 spans 104.5 to 107.5.
void GlRenderer::DrawUiParticles(const ParticleSystem& ps, const glm::mat4& proj, float scale,
                                 Vec2 origin) {
    const Vec3 emitter = ps.GetTransform()->Position();
    DrawParticleQuads(ps, proj, [&](const Particle& p, Vec3(&q)[4]) {
        const Vec3 at = (p.position - emitter) * scale;
        const float s = p.size * 0.5f * scale;
        const float x = origin.x + at.x, y = origin.y + at.y;
        q[0] = {x - s, y - s, 0};
        q[1] = {x + s, y - s, 0};
        q[2] = {x + s, y + s, 0};
        q[3] = {x - s, y + s, 0};
    });
}

// Colour is a uniform, one for each draw, so neighbours of equal colour go out together. The order
// is kept, because blending depends on it: the colours red, red, blue, red take three draws. The
// caller's function supplies the four corners, in order round the square.
void GlRenderer::DrawParticleQuads(
    const ParticleSystem& ps, const glm::mat4& mvp,
    const std::function<void(const Particle&, Vec3 (&)[4])>& corners) {
    const std::vector<Particle>& particles = ps.Particles();
    std::vector<float> v;
    for (size_t first = 0; first < particles.size();) {
        const Color c = particles[first].color;
        v.clear();
        size_t i = first;
        for (; i < particles.size() && particles[i].color == c; ++i) {
            Vec3 q[4];
            corners(particles[i], q);
            for (int k : {0, 1, 2, 0, 2, 3})
                v.insert(v.end(), {q[k].x, q[k].y, q[k].z, 0, 1, 0});
        }
        DrawDynamic(v, mvp, c, 1);
        first = i;
    }
}

void GlRenderer::DrawCanvases() {
    // Only roots are gathered; a canvas inside another is reached by the walk through its parent's
    // children.
    std::vector<Canvas*> roots;
    for (Canvas* c : m_Canvases.Active())
        if (c->IsRootCanvas()) roots.push_back(c);
    // Camera canvases below overlays, then by sorting order; ties keep hierarchy order.
    std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) {
        bool ca = a->RenderMode() == CanvasRenderMode::ScreenSpaceCamera;
        bool cb = b->RenderMode() == CanvasRenderMode::ScreenSpaceCamera;
        if (ca != cb) return ca;
        return a->SortingOrder() < b->SortingOrder();
    });
    // In the interface the drawing order alone decides what lies on top.
    glDisable(GL_DEPTH_TEST);
    // One unit is one pixel, with the origin at the lower left and y going up.
    glm::mat4 proj = glm::ortho(0.0f, float(m_Width), 0.0f, float(m_Height), -1.0f, 1.0f);
    for (Canvas* c : roots)
        DrawCanvasNode(*c->GetSceneObject(), proj, c->ScaleFactor(Vec2(m_Width, m_Height)),
                       Vec2(m_Width, m_Height) * 0.5f);
    // Textures of pixel images that were not drawn this frame go.
    for (auto it = m_PixelTextures.begin(); it != m_PixelTextures.end();) {
        // TextureFor marks what it hands out. An unmarked texture goes, and the mark of the others
        // is taken off for the next frame, so each texture has to be drawn again to stay.
        if (!it->second.used) {
            glDeleteTextures(1, &it->second.texture);
            it = m_PixelTextures.erase(it);
        } else {
            it->second.used = false;
            ++it;
        }
    }
}

// Draws a node's graphics in the order of its components, then its particles, then its children
// over them. An inactive node hides everything below it. `origin` is the middle of the nearest
// rectangle on the way down, or of the screen if there is none, and is where particles are placed.
void GlRenderer::DrawCanvasNode(SceneObject& node, const glm::mat4& proj, float scale,
                                Vec2 origin) {
    if (!node.ActiveInHierarchy()) return;
    UiRect* rect = node.GetComponent<UiRect>();
    if (rect) {
        Rect r = rect->ScreenRect(Vec2(m_Width, m_Height));
        origin = {r.x + r.width / 2, r.y + r.height / 2};
        for (auto& comp : node.Components()) {
            auto* g = dynamic_cast<UiGraphic*>(comp.get());
            if (!g || !g->IsActiveAndEnabled()) continue;
            Color color = g->Color();
            // A button or the like tints only the graphic it names as its target; other graphics
            // below it keep their colour.
            if (auto* sel = node.GetComponentInParent<UiSelectable>();
                sel && sel->TargetGraphic() == g)
                color = Multiply(color, sel->CurrentTint());
            if (auto* text = dynamic_cast<Text*>(g)) {
                if (text->GetText().empty()) continue;
                // Rounded to the nearest pixel and at least 6: size 14 at scale 1.5 gives 21, at
                // scale 0.3 it gives 4 and is raised to 6.
                int px = std::max(6, int(float(text->FontSize()) * scale + 0.5f));
                const float outline = text->OutlineSize() * scale;
                Color oc = text->OutlineColor();
                // Decided from the outline's own alpha, before the line below multiplies it by the
                // text's so that the two fade together. An opaque outline on a half-transparent
                // text thus ends below 1 and takes the way of the eight copies.
                const bool outlined = oc.a > 0 && outline > 0;
                oc.a *= color.a;
                // The plain picture is needed in either case, because its size places the text.
                const TextTexture* t = TextureFor(text->GetText(), px, 0, {});
                if (!t) continue;
                float w = float(t->width), h = float(t->height);
                // The value is three times the row plus the column: 5 is 5 / 3 = 1, the middle
                // row, and 5 % 3 = 2, the right edge. As y goes up, the upper row hangs from YMax.
                int a = static_cast<int>(text->Alignment());  // rows: upper, middle, lower
                float x = r.x, y = r.YMax() - h;
                if (a % 3 == 1) x = r.x + (r.width - w) / 2;
                if (a % 3 == 2) x = r.XMax() - w;
                if (a / 3 == 1) y = r.y + (r.height - h) / 2;
                if (a / 3 == 2) y = r.y;
                // An opaque outline comes composed with the glyphs in one picture, made for the
                // text's place within a pixel and drawn on whole pixels.
                const Vec2 whole{std::floor(x), std::floor(y)};
                const TextTexture* c =
                    outlined && oc.a >= 1
                        ? TextureFor(text->GetText(), px, outline, Vec2{x, y} - whole)
                        : nullptr;
                if (c) {
                    // The composed picture is wider than the glyphs by the margin on every side,
                    // so its corner moves out by as much.
                    const float x0 = whole.x - float(c->margin), y0 = whole.y - float(c->margin);
                    const Program& p = Use(kOutlinedText);
                    // Uniforms go to the bound program, so this follows Use. DrawQuad asks for the
                    // same mode and finds the value still set.
                    m_Gl.Uniform4f(p.outline, oc.r, oc.g, oc.b, oc.a);
                    // The shader gives the colour times its coverage (text over outline).
                    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                    DrawQuad(proj, x0, y0, x0 + float(c->width), y0 + float(c->height), color,
                             c->texture, kOutlinedText);
                    // What is drawn next expects blending by alpha.
                    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                    continue;
                }
                if (outlined) {
                    // Eight copies round the glyphs make the outline.
                    for (int dx = -1; dx <= 1; ++dx)
                        for (int dy = -1; dy <= 1; ++dy)
                            if (dx != 0 || dy != 0) {
                                const float ox = float(dx) * outline, oy = float(dy) * outline;
                                DrawQuad(proj, x + ox, y + oy, x + w + ox, y + h + oy, oc,
                                         t->texture);
                            }
                }
                // The glyphs come after the copies, so that they lie over the outline.
                DrawQuad(proj, x, y, x + w, y + h, color, t->texture);
            } else if (color.a <= 0) {
                continue;
            } else if (auto* image = dynamic_cast<Image*>(g);
                       image && image->Pixels() && image->Pixels()->width > 0) {
                // An image with its own pixels is drawn from them, even if it also names a sprite.
                DrawQuad(proj, r.x, r.y, r.XMax(), r.YMax(), color, TextureFor(image->Pixels()), 4);
            } else if (auto* sprite = dynamic_cast<Image*>(g)) {
                DrawImage(proj, r, *sprite, color);
            } else {
                DrawQuad(proj, r.x, r.y, r.XMax(), r.YMax(), color, 0);
            }
        }
    }
    // A node without a rectangle can still show particles, around the origin it was given.
    if (auto* ps = node.GetComponent<ParticleSystem>();
        ps && ps->IsActiveAndEnabled() && !ps->Particles().empty())
        DrawUiParticles(*ps, proj, scale, origin);
    for (Transform* child : node.GetTransform()->Children())
        DrawCanvasNode(*child->GetSceneObject(), proj, scale, origin);
}

// Draws an upright rectangle, with (x0, y0) its lower left corner. Mode 0 leaves the choice to the
// texture: with one it is drawn as text, which uses only the texture's alpha, without one in flat
// colour. Pictures in colour must ask for mode 4.
void GlRenderer::DrawQuad(const glm::mat4& proj, float x0, float y0, float x1, float y1, Color c,
                          unsigned texture, int mode) {
    // Texture rows run top to bottom, so v is 0 at the top edge.
    std::vector<float> v = {x0, y0, 0, 0, 1, 0, x1, y0, 0, 1, 1, 0, x1, y1, 0, 1, 0, 0,
                            x0, y0, 0, 0, 1, 0, x1, y1, 0, 1, 0, 0, x0, y1, 0, 0, 0, 0};
    if (texture) {
        m_Gl.ActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    DrawDynamic(v, proj, c, mode ? mode : texture ? 2 : 1);
}

// A sprite name is either one of three built-in shapes or a png file. Any other name, or a file
// that cannot be read, gives a plain rectangle in the image's colour.
void GlRenderer::DrawImage(const glm::mat4& proj, const Rect& r, const Image& image, Color c) {
    const std::string& sprite = image.Sprite();
    const float shorter = std::min(r.width, r.height);
    // The shape's uniforms are set while mode 3 is bound, and DrawQuad then draws in that mode. In
    // a rectangle of 200 by 40 "pill" gets radius 20, which rounds the ends fully, and "rounded"
    // gets 10.
    auto shape = [&](int kind, float radius) {
        const Program& p = Use(3);
        m_Gl.Uniform1i(p.shape, kind);
        m_Gl.Uniform2f(p.size, r.width, r.height);
        m_Gl.Uniform1f(p.radius, std::max(0.0f, radius));
        DrawQuad(proj, r.x, r.y, r.XMax(), r.YMax(), c, 0, 3);
    };
    if (sprite == "circle") return shape(0, 0);
    if (sprite == "rounded") return shape(1, shorter * 0.25f);
    if (sprite == "pill") return shape(1, shorter * 0.5f);
    const TextTexture* picture = sprite.ends_with(".png") ? SpriteTexture(sprite) : nullptr;
    if (!picture) return DrawQuad(proj, r.x, r.y, r.XMax(), r.YMax(), c, 0);
    float x0 = r.x, y0 = r.y, w = r.width, h = r.height;
    // Fits the picture inside the rectangle and centres it. A picture of 100 by 50 in a square of
    // 200 gets scale min(2, 4) = 2, becomes 200 by 100 and starts 50 above the lower edge. The
    // size test keeps the division from zero.
    if (image.PreserveAspect() && picture->width > 0 && picture->height > 0) {
        float scale = std::min(r.width / float(picture->width), r.height / float(picture->height));
        w = float(picture->width) * scale;
        h = float(picture->height) * scale;
        x0 = r.x + (r.width - w) / 2;
        y0 = r.y + (r.height - h) / 2;
    }
    DrawQuad(proj, x0, y0, x0 + w, y0 + h, c, picture->texture, 4);
}

const GlRenderer::TextTexture* GlRenderer::SpriteTexture(const std::string& path) {
    if (auto it = m_Sprites.find(path); it != m_Sprites.end())
        return it->second.texture ? &it->second : nullptr;
    // The entry is made before the file is read. If reading fails it stays with texture 0, so the
    // file is neither read nor warned about again in later frames.
    TextTexture& t = m_Sprites[path];
    auto fail = [&](const std::string& why) -> const TextTexture* {
        m_World.GetLog().Warning("GlRenderer: cannot read the sprite '" + InputExcerpt(path) +
                                 "': " + why);
        return nullptr;
    };
    std::string why;
    const auto sprite = ReadSprite(m_World.App().ContentPath(), path, why);
    if (!sprite) return fail(why);
    t.width = sprite->width;
    t.height = sprite->height;
    t.texture = UploadRgba(sprite->width, sprite->height, sprite->width, sprite->rgba.data());
    return &t;
}

// Hands out the texture of an image made of pixels and uploads it again when the image's version
// changes. The mark keeps DrawCanvases from freeing it at the end of the frame.
unsigned GlRenderer::TextureFor(const std::shared_ptr<const PixelImage>& pixels) {
    PixelTexture& t = m_PixelTextures[pixels.get()];
    t.used = true;
    if (!t.texture) {
        t.pixels = pixels;
        glGenTextures(1, &t.texture);
        glBindTexture(GL_TEXTURE_2D, t.texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Any version but the current one, so that the first upload takes place below.
        t.version = pixels->version - 1;
    }
    // Pixels that do not fill the stated size exactly (16 bytes for 2 by 2) are not uploaded, as
    // GL would read past their end. The version then stays behind, so the next draw looks again.
    if (t.version != pixels->version &&
        pixels->rgba.size() == size_t(pixels->width) * pixels->height * 4) {
        glBindTexture(GL_TEXTURE_2D, t.texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pixels->width, pixels->height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, pixels->rgba.data());
        t.version = pixels->version;
    }
    return t.texture;
}

// Opens the font once for each pixel size. A failure is kept as null, so it is reported once for
// each size and not at every text.
TTF_Font* GlRenderer::FontFor(int pixelSize) {
    if (!m_TtfReady) return nullptr;
    auto it = m_Fonts.find(pixelSize);
    if (it != m_Fonts.end()) return it->second;
    // The file is read once, through the opener, and every size is made from those bytes (which
    // must outlive the fonts).
    if (!m_FontRead) {
        // Set before reading, so that a file that cannot be read is not tried again.
        m_FontRead = true;
        std::string why;
        if (auto bytes = ReadWholeFile(kFontPath, FileKind::Font, why))
            m_FontBytes = std::move(*bytes);
        else
            m_World.GetLog().Warning(std::string("GlRenderer: no font: '") + kFontPath +
                                     "': " + why);
    }
    TTF_Font* font = nullptr;
    if (!m_FontBytes.empty()) {
        // The stream points into m_FontBytes without copying, so the bytes must not change once a
        // font is open. The 1 makes the font close the stream along with itself.
        font = TTF_OpenFontRW(SDL_RWFromConstMem(m_FontBytes.data(), int(m_FontBytes.size())), 1,
                              pixelSize);
        if (!font) m_World.GetLog().Warning(std::string("GlRenderer: no font: ") + TTF_GetError());
    }
    m_Fonts[pixelSize] = font;
    return font;
}

// Makes the picture of a text, plain when `outline` is 0 and otherwise with the outline composed
// in. `phase` is the text's place within a pixel and counts only with an outline. Returns null
// when there is no font or the text cannot be rendered.
const GlRenderer::TextTexture* GlRenderer::TextureFor(const std::string& text, int px,
                                                      float outline, Vec2 phase) {
    // Outlines a 64th of a pixel apart share a picture, and so do places a 16th apart: a text
    // that moves comes back to the pictures of the places it passed.
    const int outline64 = std::max(0, int(outline * 64 + 0.5f));
    auto in16 = [&](float v) { return outline64 ? std::clamp(int(v * 16 + 0.5f), 0, 15) : 0; };
    const int phaseX16 = in16(phase.x), phaseY16 = in16(phase.y);
    // Both phases go into one number: 5 and 3 sixteenths give 5 * 16 + 3 = 83. The clamp to 15
    // above keeps them apart, as 0.99 would otherwise round up to 16.
    auto key = std::make_tuple(text, px, outline64, phaseX16 * 16 + phaseY16);
    if (auto it = m_Texts.find(key); it != m_Texts.end()) return &it->second;
    TTF_Font* font = FontFor(px);
    if (!font) return nullptr;
    // All pictures go at once, and texts still on screen are rendered again when they are next
    // drawn.
    if (m_Texts.size() >= kMaxCachedTexts) {
        for (auto& [k, t] : m_Texts)
            glDeleteTextures(1, &t.texture);
        m_Texts.clear();
    }
    // Rendered in white, with the shape of the glyphs in the alpha. The shader brings the colour,
    // so one picture serves every colour of the text.
    SDL_Surface* raw = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!raw) return nullptr;
    // On a little-endian machine this format lies in memory as red, green, blue, alpha, the order
    // UploadRgba expects.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(raw);
    if (!s) return nullptr;
    TextTexture t;
    if (outline64 == 0) {
        t.width = s->w;
        t.height = s->h;
        // The pitch is in bytes and may include padding; divided by 4 it is the row length in
        // pixels.
        t.texture = UploadRgba(s->w, s->h, s->pitch / 4, s->pixels);
    } else {
        // Takes only the alpha, byte 3 of each pixel, into rows without padding.
        std::vector<uint8_t> coverage(size_t(s->w) * size_t(s->h));
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x)
                coverage[size_t(y) * size_t(s->w) + size_t(x)] =
                    static_cast<const uint8_t*>(s->pixels)[y * s->pitch + x * 4 + 3];
        // Composed from the rounded values and not the ones passed in, so that the picture fits
        // every text that shares its key.
        const OutlinedText o = ComposeOutline(coverage, s->w, s->h, float(outline64) / 64,
                                              float(phaseX16) / 16, float(phaseY16) / 16);
        t.width = o.width;
        t.height = o.height;
        t.margin = o.margin;
        t.texture = UploadRgba(o.width, o.height, o.width, o.rgba.data());
    }
    SDL_FreeSurface(s);
    return &(m_Texts[key] = t);
}

// Reads back the frame at the size last set and writes it as a PNG. False means that encoding or
// writing failed.
bool GlRenderer::SaveScreenshot(const std::filesystem::path& path) {
    std::vector<unsigned char> pixels(size_t(m_Width) * size_t(m_Height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_Width, m_Height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL rows run bottom-up; PNG rows top-down.
    std::vector<unsigned char> flipped(pixels.size());
    size_t row = size_t(m_Width) * 4;
    // With a height of 3, row 0 goes to row 2, row 1 stays and row 2 goes to row 0.
    for (int y = 0; y < m_Height; ++y)
        std::copy_n(pixels.begin() + long(size_t(y) * row), row,
                    flipped.begin() + long(size_t(m_Height - 1 - y) * row));
    // Encoded in memory and written by the checked writer: stb's own file writer does not look
    // at whether its writes reached the disk.
    std::string png;
    // The encoder may hand over its output in several pieces, so each is added to the end. The
    // lambda captures nothing, as it has to turn into a plain function pointer, and reaches the
    // string through the context argument.
    auto append = [](void* out, void* data, int size) {
        static_cast<std::string*>(out)->append(static_cast<const char*>(data), size_t(size));
    };
    if (!stbi_write_png_to_func(append, &png, m_Width, m_Height, 4, flipped.data(), int(row)))
        return false;
    // The writer's reason is not passed on; the caller learns only whether it worked.
    std::string error;
    return WriteWholeFile(path, png, error);
}

}  // namespace engine
