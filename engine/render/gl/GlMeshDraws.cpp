// GlRenderer's scene meshes: SceneDraws' batches, each one instanced draw from the frame's
// instance buffer; a mesh is uploaded with its shared corners once, a filter's mesh again when its
// version changes, and leaves the GPU when its mesh is gone or after 600 frames undrawn.

#include "engine/render/gl/GlRenderer.h"

#include <glm/gtc/type_ptr.hpp>

#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/gl/GlRendererShared.h"

namespace engine {

using gl::kInstanceFloats;

void GlRenderer::DrawScene(Camera& camera) {
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    const glm::mat4 view = camera.ViewMatrix(), proj = camera.ProjectionMatrix();
    const glm::mat4 viewProj = proj * view;
    m_SceneDraws.Build(m_MeshRenderers.Active(), view, proj, m_Height);
    DrawMeshes(viewProj);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glEnable(GL_BLEND);
    DrawLines(viewProj, camera);
    DrawParticles(viewProj, camera);
}

void GlRenderer::DrawMeshes(const glm::mat4& viewProj) {
    const std::vector<MeshInstance>& instances = m_SceneDraws.Instances();
    m_InstanceData.resize(instances.size() * kInstanceFloats);
    float* out = m_InstanceData.data();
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
        if (!p.id) continue;
        if (!viewSet[size_t(mode)]) {
            viewSet[size_t(mode)] = true;
            m_Gl.UniformMatrix4fv(p.mvp, 1, GL_FALSE, glm::value_ptr(viewProj));
        }
        const GpuMesh& mesh = MeshFor(b);
        m_Gl.BindVertexArray(mesh.vao);
        // The batch's run of the instance buffer.
        const GLsizei stride = kInstanceFloats * sizeof(float);
        const size_t base = b.first * size_t(stride);
        for (unsigned a = 0; a < 5; ++a)
            m_Gl.VertexAttribPointer(3 + a, 4, GL_FLOAT, GL_FALSE, stride,
                                     reinterpret_cast<void*>(base + a * 4 * sizeof(float)));
        m_Gl.DrawElementsInstanced(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr,
                                   static_cast<GLsizei>(b.count));
    }

    // Filter meshes not drawn for a while, or whose mesh is gone, leave the GPU.
    for (auto it = m_FilterMeshes.begin(); it != m_FilterMeshes.end();) {
        if (!it->second.mesh.Get() || ++it->second.idleFrames > 600) {
            FreeMesh(it->second.gpu);
            it = m_FilterMeshes.erase(it);
        } else {
            ++it;
        }
    }
}

void GlRenderer::Upload(GpuMesh& gpu, const engine::Mesh& mesh) {
    if (!gpu.vao) {
        m_Gl.GenVertexArrays(1, &gpu.vao);
        m_Gl.GenBuffers(1, &gpu.vbo);
        m_Gl.GenBuffers(1, &gpu.ebo);
    }
    // Corners shared by several triangles are stored once, so that each is shaded once.
    std::vector<float> v;
    std::vector<unsigned> indices;
    std::map<std::array<float, 8>, unsigned> seen;
    v.reserve(mesh.VertexCount() * 8);
    indices.reserve(mesh.VertexCount());
    for (size_t i = 0; i < mesh.VertexCount(); ++i) {
        const Vec3 p = mesh.Vertices()[i], n = mesh.Normals()[i];
        const Vec2 uv = mesh.Uv()[i];
        const std::array<float, 8> corner = {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y};
        auto [it, added] = seen.emplace(corner, static_cast<unsigned>(seen.size()));
        if (added) v.insert(v.end(), corner.begin(), corner.end());
        indices.push_back(it->second);
    }
    m_Gl.BindVertexArray(gpu.vao);
    m_Gl.BindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    m_Gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
                    GL_STATIC_DRAW);
    m_Gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ebo);
    m_Gl.BufferData(GL_ELEMENT_ARRAY_BUFFER,
                    static_cast<GLsizeiptr>(indices.size() * sizeof(unsigned)), indices.data(),
                    GL_STATIC_DRAW);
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
    gpu.count = static_cast<int>(indices.size());
}

void GlRenderer::FreeMesh(GpuMesh& gpu) {
    if (gpu.ebo) m_Gl.DeleteBuffers(1, &gpu.ebo);
    if (gpu.vbo) m_Gl.DeleteBuffers(1, &gpu.vbo);
    if (gpu.vao) m_Gl.DeleteVertexArrays(1, &gpu.vao);
    gpu = {};
}

const GlRenderer::GpuMesh& GlRenderer::MeshFor(const DrawBatch& b) {
    if (!b.mesh) {
        GpuMesh& gpu = m_Meshes[{b.primitive, b.segments, b.capRings, b.capsuleFront}];
        if (!gpu.vao) {
            const int segments = b.segments ? b.segments : kPrimitiveDetailSegments.back();
            Upload(gpu,
                   *(b.capRings ? engine::Mesh::FromCorners(BuildSphereCap(segments, b.capRings))
                     : b.capsuleFront ? engine::Mesh::FromCorners(BuildCapsuleFront(segments))
                                      : engine::Mesh::FromPrimitive(b.primitive, segments)));
        }
        return gpu;
    }
    FilterMesh& f = m_FilterMeshes[b.mesh->InstanceId()];
    f.idleFrames = 0;
    if (!f.gpu.vao || f.version != b.mesh->Version()) {
        f.mesh = const_cast<engine::Mesh*>(b.mesh);
        f.version = b.mesh->Version();
        Upload(f.gpu, *b.mesh);
    }
    return f.gpu;
}

}  // namespace engine
