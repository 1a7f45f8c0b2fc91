// GlRenderer's dynamic geometry: lines, particles and interface quads, streamed each draw into
// one buffer of positions and normals (6 floats a vertex) and drawn in one colour a draw.

#include "engine/render/gl/GlRenderer.h"

#include <glm/gtc/type_ptr.hpp>

#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Canvas.h"

namespace engine {

// Every line, particle and interface quad ends here. The vertices must come as whole triangles of
// six floats each, already in the space mvp expects. An empty list draws nothing, so callers need
// not check for it.
void GlRenderer::DrawDynamic(const std::vector<float>& v, const glm::mat4& mvp, Color c, int mode) {
    if (v.empty()) return;
    const Program& p = Use(mode);
    // A program that failed to build has id 0, and its draws are dropped.
    if (!p.id) return;
    m_Gl.UniformMatrix4fv(p.mvp, 1, GL_FALSE, glm::value_ptr(mvp));
    m_Gl.Uniform4f(p.color, c.r, c.g, c.b, c.a);
    m_Gl.BindVertexArray(m_Dynamic.vao);
    m_Gl.BindBuffer(GL_ARRAY_BUFFER, m_Dynamic.vbo);
    // Replaces the buffer's whole contents at each draw, so nothing from an earlier call can be
    // relied on.
    m_Gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
                    GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<int>(v.size() / 6));
}

// Turns each segment into a flat quad that faces the camera. Each segment has its own sideways
// direction, so neighbouring quads are not joined at a bend.
void GlRenderer::DrawLines(const glm::mat4& viewProj, Camera& camera) {
    Vec3 eye = camera.GetTransform()->Position();
    for (LineRenderer* line : m_Lines.Active()) {
        std::vector<Vec3> pts = line->WorldPoints();
        std::vector<float> v;
        // Written as i + 1 because size() - 1 would wrap round on an empty list.
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            Vec3 a = pts[i], b = pts[i + 1];
            Vec3 side = glm::cross(b - a, eye - a);
            // The cross product vanishes for a segment of no length or one pointing straight at
            // the eye; normalizing it would divide by zero.
            if (glm::length(side) < 1e-6f) continue;
            // The width runs by point index, not by distance: with 5 points, segment 1 goes from
            // 0.25 to 0.5 of the way. Widths of 0.4 to 0.2 then start it at 0.35, or 0.175 to each
            // side.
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

// Draws each particle as a square spanned by the camera's right and up directions, so it faces the
// view.
void GlRenderer::DrawParticles(const glm::mat4& viewProj, Camera& camera) {
    Vec3 right = camera.GetTransform()->Right(), up = camera.GetTransform()->Up();
    // Particles are still tested against the scene's depth but don't write their own, so the
    // transparent parts of one can't cut out another behind it.
    glDepthMask(GL_FALSE);
    for (ParticleSystem* ps : m_Particles.Active()) {
        // Those inside a canvas are drawn with it, over what the canvas drew before them.
        if (ps->Particles().empty() || ps->GetSceneObject()->GetComponentInParent<Canvas>())
            continue;
        DrawParticleQuads(*ps, viewProj, [&](const Particle& p, Vec3(&q)[4]) {
            const float s = p.size * 0.5f;
            q[0] = p.position - right * s - up * s;
            q[1] = p.position + right * s - up * s;
            q[2] = p.position + right * s + up * s;
            q[3] = p.position - right * s + up * s;
        });
    }
    // The mask also governs glClear, so leaving it off would keep a later clear from resetting the
    // depth buffer.
    glDepthMask(GL_TRUE);
}

// Places particles by their offset from the emitter, scaled to pixels, around the origin
// DrawCanvasNode passes down. With the emitter at (2, 1), a particle at (3, 1.5), scale 2 and
// origin (400, 300), its centre is (402, 301).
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

// Draws neighbouring particles of equal colour together, since DrawDynamic takes one colour a
// draw. Red, red, blue, red makes three draws; grouping all the reds would change the order they
// blend in.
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
            // The callback must fill the corners in order round the square, as the two triangles
            // below share the diagonal from 0 to 2.
            corners(particles[i], q);
            for (int k : {0, 1, 2, 0, 2, 3})
                v.insert(v.end(), {q[k].x, q[k].y, q[k].z, 0, 1, 0});
        }
        DrawDynamic(v, mvp, c, 1);
        first = i;
    }
}

}  // namespace engine
