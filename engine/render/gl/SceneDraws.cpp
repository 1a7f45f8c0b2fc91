#include "engine/render/gl/SceneDraws.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <optional>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/render/PrimitiveMeshes.h"

namespace engine {
namespace {

// The product applies scale first, then rotation, then translation, so column 3 holds the world
// position and the lengths of columns 0 to 2 are the axis scales, which the code below reads back.
glm::mat4 ModelMatrix(const Transform& t) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), t.Position());
    m *= glm::mat4_cast(t.Rotation());
    return glm::scale(m, t.LossyScale());
}

bool Round(PrimitiveMesh p) {
    return p != PrimitiveMesh::Cube && p != PrimitiveMesh::Quad;
}

/// The radius of the round outline of a primitive under `model`: the sphere's largest, the
/// others' around their y axis.
float RoundRadius(PrimitiveMesh p, const glm::mat4& model) {
    const float x = glm::length(glm::vec3(model[0])), z = glm::length(glm::vec3(model[2]));
    const float across = std::max(x, z);
    // With axis scales 2, 6, 1 a sphere gives 3 and the other round primitives 1, since their
    // height does not widen the circle.
    return 0.5f * (p == PrimitiveMesh::Sphere ? std::max(across, glm::length(glm::vec3(model[1])))
                                              : across);
}

bool SameBatch(const DrawBatch& a, const DrawBatch& b) {
    return a.mesh == b.mesh && a.primitive == b.primitive && a.segments == b.segments &&
           a.capRings == b.capRings && a.unlit == b.unlit && a.pattern == b.pattern &&
           a.faces == b.faces && a.blended == b.blended;
}

/// A turn of local space taking +z to `towards` (a unit vector).
glm::mat4 TurnZTo(Vec3 towards) {
    const Vec3 helper = std::abs(towards.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    const Vec3 x = glm::normalize(glm::cross(helper, towards));
    const Vec3 y = glm::cross(towards, x);
    return glm::mat4(glm::vec4(x, 0), glm::vec4(y, 0), glm::vec4(towards, 0),
                     glm::vec4(0, 0, 0, 1));
}

/// The turn that shows a sphere's cap to the eye under `model`, or nothing when the sphere is
/// drawn whole: an eye so near that the outline lies a quarter of a pixel outside the cap's rim
/// (`radiusPixels` across), or inside the sphere. `eye` is the eye's point, or with `parallel`
/// the direction towards the eye.
std::optional<glm::mat4> CapTurn(const glm::mat4& model, Vec3 eye, bool parallel,
                                 float radiusPixels) {
    const glm::mat4 inverse = glm::inverse(model);
    const Vec3 local = Vec3(inverse * glm::vec4(eye, parallel ? 0.0f : 1.0f));
    const float distance = glm::length(local);
    if (!(distance > 1e-6f)) return std::nullopt;
    if (!parallel) {
        // The rim is the sphere's widest circle; the eye sees the circle where its cone touches
        // the sphere, sqrt(1 - (r / d)^2) of the width of the outline nearer.
        const float near = 0.5f / distance;
        if (near >= 1) return std::nullopt;
        if (radiusPixels * (1 - std::sqrt(1 - near * near)) > 0.25f) return std::nullopt;
    }
    return TurnZTo(local / distance);
}

}  // namespace

int SceneDraws::SegmentsFor(float radiusPixels) {
    // n segments stray r (1 - cos(pi / n)) from a circle of radius r.
    for (size_t d = 0; d + 1 < kPrimitiveDetailSegments.size(); ++d) {
        const float n = static_cast<float>(kPrimitiveDetailSegments[d]);
        // Takes the first entry that strays at most half a pixel: at a radius of 100 pixels, 24
        // segments stray 0.86 and fail, 32 stray 0.48 and pass.
        if (radiusPixels * (1 - std::cos(math::kPi / n)) <= 0.5f)
            return kPrimitiveDetailSegments[d];
    }
    return kPrimitiveDetailSegments.back();
}

float SceneDraws::MeshRadius(const Mesh& mesh) {
    // The radius is measured from the mesh's own origin, not its middle, because Build centres the
    // culling sphere on the model's position. It is measured again only when the version changes.
    Radius& r = m_Radii[mesh.InstanceId()];
    r.seen = true;
    if (r.version != mesh.Version()) {
        r.version = mesh.Version();
        r.radius = 0;
        for (const Vec3& v : mesh.Vertices())
            r.radius = std::max(r.radius, glm::length(v));
    }
    return r.radius;
}

void SceneDraws::Build(const std::vector<MeshRenderer*>& renderers, const glm::mat4& view,
                       const glm::mat4& projection, int pixelHeight) {
    const glm::mat4 viewProj = projection * view;
    const glm::mat4 eyeFrame = glm::inverse(view);
    // Perspective projections have a zero in their corner; parallel ones do not.
    const bool parallel = projection[3][3] != 0;
    const Vec3 eye = parallel ? -Vec3(eyeFrame[2]) : Vec3(eyeFrame[3]);
    // The view's planes (inward normals) from the rows of the view-projection matrix.
    const glm::mat4 rows = glm::transpose(viewProj);
    std::array<glm::vec4, 6> planes = {rows[3] + rows[0], rows[3] - rows[0], rows[3] + rows[1],
                                       rows[3] - rows[1], rows[3] + rows[2], rows[3] - rows[2]};
    for (glm::vec4& p : planes)
        p /= glm::length(glm::vec3(p));

    m_Opaque.clear();
    m_Background.clear();
    m_Blended.clear();
    for (MeshRenderer* r : renderers) {
        Candidate c;
        c.instance.model = ModelMatrix(*r->GetTransform());
        const glm::mat4& model = c.instance.model;
        const auto* filter = r->GetComponent<MeshFilter>();
        c.key.mesh = filter ? filter->SharedMesh() : nullptr;
        c.key.primitive = r->Mesh;
        const float scale =
            std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                      glm::length(glm::vec3(model[2]))});
        const float radius =
            (c.key.mesh ? MeshRadius(*c.key.mesh) : PrimitiveBoundingRadius(r->Mesh)) * scale;
        const glm::vec3 centre(model[3]);
        bool outside = false;
        for (const glm::vec4& p : planes)
            outside = outside || glm::dot(glm::vec3(p), centre) + p.w < -radius;
        if (outside) continue;

        const glm::vec4 clip = viewProj * glm::vec4(centre, 1.0f);
        c.depth = clip.z;  // grows with the distance along the view, in both projections
        const float pixelsPerUnit =
            projection[1][1] / std::max(clip.w, 1e-4f) * float(pixelHeight) / 2;
        // A sphere round it wider than the screen is tall: the ground, the sky.
        const bool background = radius * pixelsPerUnit * 2 > float(pixelHeight);
        if (!c.key.mesh && Round(r->Mesh)) {
            const float pixels = RoundRadius(r->Mesh, model) * pixelsPerUnit;
            c.key.segments = SegmentsFor(pixels);
            const Material* material = r->SharedMaterial();
            const bool plain = !material || material->Pattern == MaterialPattern::None;
            if (r->Mesh == PrimitiveMesh::Sphere && plain)
                if (auto turn = CapTurn(model, eye, parallel, pixels)) {
                    c.instance.model = model * *turn;
                    c.key.capRings =
                        material && material->Unlit ? 1 : SphereCapRings(c.key.segments);
                }
        }
        const bool closed = !c.key.mesh && r->Mesh != PrimitiveMesh::Quad;
        const bool mirrored = glm::determinant(glm::mat3(model)) < 0;
        c.key.faces = !closed    ? FrontFaces::Both
                      : mirrored ? FrontFaces::CounterClockwise
                                 : FrontFaces::Clockwise;
        const Material* material = r->SharedMaterial();
        c.key.unlit = material && material->Unlit;
        c.key.pattern = material ? material->Pattern : MaterialPattern::None;
        c.instance.color = r->GetColor();
        c.instance.patternColor = material ? material->PatternColor : Color::White();
        c.key.blended = c.instance.color.a < 1;
        (c.key.blended ? m_Blended : background ? m_Background : m_Opaque).push_back(c);
    }

    m_Batches.clear();
    m_Instances.clear();
    Group(m_Opaque, false);
    Group(m_Background, false);
    Group(m_Blended, true);

    // Radii of meshes no longer drawn go.
    for (auto it = m_Radii.begin(); it != m_Radii.end();) {
        if (!it->second.seen) {
            it = m_Radii.erase(it);
        } else {
            it->second.seen = false;
            ++it;
        }
    }
}

void SceneDraws::Group(std::vector<Candidate>& draws, bool blended) {
    // Stable sorting keeps draws of equal depth in the order of the renderers.
    if (blended)
        std::stable_sort(draws.begin(), draws.end(),
                         [](const Candidate& a, const Candidate& b) { return a.depth > b.depth; });
    else
        std::stable_sort(draws.begin(), draws.end(),
                         [](const Candidate& a, const Candidate& b) { return a.depth < b.depth; });
    const size_t firstBatch = m_Batches.size();
    m_Members.resize(0);
    for (size_t i = 0; i < draws.size(); ++i) {
        // Opaque draws join the batch of their kind wherever it stands; see-through ones only the
        // batch just before them, so that their order holds.
        size_t b = m_Batches.size();
        // For sorted kinds A, B, A, opaque draws make two batches, A with two instances and B with
        // one; see-through draws make three.
        if (blended) {
            if (b > firstBatch && SameBatch(m_Batches.back(), draws[i].key)) b = b - 1;
        } else {
            for (size_t k = firstBatch; k < m_Batches.size(); ++k)
                if (SameBatch(m_Batches[k], draws[i].key)) {
                    b = k;
                    break;
                }
        }
        if (b == m_Batches.size()) {
            m_Batches.push_back(draws[i].key);
            m_Members.emplace_back();
        }
        m_Members[b - firstBatch].push_back(i);
    }
    for (size_t b = firstBatch; b < m_Batches.size(); ++b) {
        DrawBatch& batch = m_Batches[b];
        // Taken before this batch's instances are appended, so it is the index of its first one.
        batch.first = m_Instances.size();
        batch.count = m_Members[b - firstBatch].size();
        for (size_t i : m_Members[b - firstBatch])
            m_Instances.push_back(draws[i].instance);
    }
}

}  // namespace engine
