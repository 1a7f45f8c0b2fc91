#pragma once
// SceneDraws: what a camera sees of the mesh renderers in one frame, in the order to draw it. The
// GL renderer draws the batches as they come; nothing here touches GL, so the choices are tested
// on their own.
//
// - A renderer whose bounding sphere lies wholly outside the view is left out; every renderer
//   that may show a pixel is kept.
// - Round primitives get the fewest segments (kPrimitiveDetailSegments) whose facets stray from
//   the true outline by at most half a pixel; the cube and the quad have one detail.
// - Opaque meshes (colour alpha 1) come first, in batches of the same mesh, program and face
//   rule: each batch nearest first, batches in the order of their nearest member, so that what is
//   hidden behind a mesh drawn earlier costs no shading. Opaque meshes wider than the screen is
//   tall (the ground, the sky) come after the other opaque ones, batched among themselves in the
//   same way: most of the rest stands in front of them, and the depth test then leaves out what
//   it hides of them instead of shading it first and drawing over it. See-through meshes come after
//   every opaque one, farthest first (blending needs what lies behind), batched only with
//   neighbours in that order.
// - A plain sphere (no pattern) is drawn as its half that faces the eye (BuildSphereCap), turned
//   so that its rim is the outline the eye sees: the same outline and light at a quarter or less
//   of the triangles (an unlit one, which shows its outline alone, with a single ring). Under a
//   perspective view the true outline lies a little outside the rim; a sphere so near that the
//   gap would reach a quarter of a pixel is drawn whole.
// - Back faces of closed primitives are culled. Faces wound outwards turn clockwise on the screen
//   in the engine's left-handed view; a mirroring model matrix (negative determinant) turns them
//   the other way. A mesh filter's mesh and the quad show both sides.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

class Mesh;

/// Which faces a batch keeps: both, or those turning that way on the screen.
enum class FrontFaces { Both, Clockwise, CounterClockwise };

/// One mesh renderer's instance in a batch.
struct MeshInstance {
    glm::mat4 model{1.0f};
    Color color;
    Color patternColor;
};

struct DrawBatch {
    const Mesh* mesh = nullptr;  // a mesh filter's mesh, or null for the primitive
    PrimitiveMesh primitive = PrimitiveMesh::Cube;
    int segments = 0;  // of a round primitive; 0 for the others
    int capRings = 0;  // a sphere drawn as its half facing the eye, with these rings; 0: whole
    bool unlit = false;
    MaterialPattern pattern = MaterialPattern::None;
    FrontFaces faces = FrontFaces::Both;
    bool blended = false;
    size_t first = 0, count = 0;  // the batch's run in Instances()
};

class SceneDraws {
public:
    /// Collects the draws of `renderers` (active ones) seen through view and projection on a
    /// screen `pixelHeight` pixels high.
    void Build(const std::vector<MeshRenderer*>& renderers, const glm::mat4& view,
               const glm::mat4& projection, int pixelHeight);

    const std::vector<DrawBatch>& Batches() const { return m_Batches; }
    const std::vector<MeshInstance>& Instances() const { return m_Instances; }

    /// The segments of a round outline `radiusPixels` pixels across the middle.
    static int SegmentsFor(float radiusPixels);

private:
    struct Candidate {
        DrawBatch key;
        MeshInstance instance;
        float depth = 0;
    };
    /// The radius around its origin of a filter's mesh, kept until the mesh changes.
    float MeshRadius(const Mesh& mesh);
    void Group(std::vector<Candidate>& draws, bool blended);

    std::vector<Candidate> m_Opaque, m_Background, m_Blended;
    std::vector<DrawBatch> m_Batches;
    std::vector<MeshInstance> m_Instances;
    std::vector<std::vector<size_t>> m_Members;
    struct Radius {
        uint64_t version = 0;
        float radius = 0;
        bool seen = false;
    };
    std::unordered_map<uint64_t, Radius> m_Radii;  // by the mesh's instance id
};

}  // namespace engine
