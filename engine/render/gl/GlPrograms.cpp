// GlRenderer's shader programs: one for each drawing mode, built at its first use or ahead of it
// by the warm-up list (a state a frame, after frames that built none); a program that does not
// build warns once and what it draws is left out.

#include "engine/render/gl/GlRenderer.h"

#include <string>
#include <vector>

#include "engine/render/gl/GlRendererShared.h"

namespace engine {

using gl::kInstanceFloats;
using gl::UploadRgba;

namespace {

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

}  // namespace

const GlRenderer::Program& GlRenderer::Use(int mode) {
    Program& p = m_Programs[size_t(mode)];
    if (!p.id && !p.failed) Build(mode, p);
    if (mode != m_Current) {
        m_Current = mode;
        m_Gl.UseProgram(p.id);
    }
    return p;
}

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

void GlRenderer::Build(int mode, Program& p) {
    ++m_BuiltThisFrame;
    const bool mesh = mode >= kFlatModes;
    const int variant = mode - kFlatModes;
    const std::string defines =
        mesh ? "#version 330 core\n#define LIGHT " + std::to_string(variant % 3) +
                   "\n#define WAVES " + std::to_string(variant / 3) + "\n"
             : "#version 330 core\n#define MODE " + std::to_string(mode) + "\n";
    std::string error;
    // The mesh vertex shader differs only between lighting for each face and the rest.
    const size_t vsIndex = !mesh ? 0 : variant % 3 == 1 ? 2 : 1;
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
        m_Gl.DeleteShader(fs);
        int linked = 0;
        m_Gl.GetProgramiv(p.id, GL_LINK_STATUS, &linked);
        if (!linked) {
            m_Gl.DeleteProgram(p.id);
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
    p.mvp = m_Gl.GetUniformLocation(p.id, "uMvp");
    p.color = m_Gl.GetUniformLocation(p.id, "uColor");
    p.shape = m_Gl.GetUniformLocation(p.id, "uShape");
    p.size = m_Gl.GetUniformLocation(p.id, "uSize");
    p.radius = m_Gl.GetUniformLocation(p.id, "uRadius");
    p.outline = m_Gl.GetUniformLocation(p.id, "uOutline");
    m_Gl.UseProgram(p.id);
    m_Gl.Uniform1i(m_Gl.GetUniformLocation(p.id, "uTex"), 0);
    m_Current = mode;
}

namespace {

/// A state a mode draws in, as DrawMeshes, DrawLines, DrawParticles and DrawCanvases set it:
/// depth test, depth writes, blending (0 none, 1 by alpha, 2 premultiplied), back faces culled,
/// and for programs that sample a texture whether its sides are powers of two (the software
/// rasteriser compiles apart for each).
struct WarmUp {
    int mode;
    bool depthTest, depthWrite;
    int blend;
    bool powerOfTwo = false;
    bool culled = false;
};

std::vector<WarmUp> WarmUps(int flatModes, int modes, int outlinedText) {
    std::vector<WarmUp> list = {{1, true, true, 1, false},    // lines
                                {1, true, false, 1, false},   // particles
                                {1, false, true, 1, false}};  // interface rectangles
    for (int mode = 2; mode < flatModes; ++mode) {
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

void GlRenderer::WarmUpNext() {
    static const std::vector<WarmUp> kWarmUps = WarmUps(kFlatModes, kModes, kOutlinedText);
    if (m_NextWarmUp >= kWarmUps.size()) return;
    const WarmUp& w = kWarmUps[m_NextWarmUp++];
    if (m_Programs[size_t(w.mode)].failed) return;
    // 1 x 1 and 3 x 3 white pictures for the programs that sample one.
    unsigned& texture = m_WarmTextures[w.powerOfTwo ? 0 : 1];
    if (!texture) {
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
        m_Gl.DrawElementsInstanced(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr, 1);
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glDepthMask(GL_TRUE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace engine
