#include "engine/render/PrimitiveMeshes.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float kTau = 6.28318530718f;

struct Corner {
    Vec3 p, n;
};

/// One triangle, turned if need be so that its winding agrees with its normals.
void Triangle(std::vector<float>& v, Corner a, Corner b, Corner c) {
    // Swapping two corners reverses the winding. For (0, 0, 0), (1, 0, 0), (0, 1, 0) with normals
    // (0, 0, -1), the cross product is (0, 0, 1) and the dot product -3, so b and c swap.
    if (glm::dot(glm::cross(b.p - a.p, c.p - a.p), a.n + b.n + c.n) < 0) std::swap(b, c);
    for (const Corner& k : {a, b, c})
        v.insert(v.end(), {k.p.x, k.p.y, k.p.z, k.n.x, k.n.y, k.n.z});
}

void Cube(std::vector<float>& v) {
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a)
        for (float s : {-1.0f, 1.0f}) {
            // The other two axes span the face, wrapping around: for a = 1 (y), u is z and w is x.
            Vec3 n = axes[a] * s, u = axes[(a + 1) % 3], w = axes[(a + 2) % 3];
            Vec3 c = n * 0.5f;
            Vec3 p0 = c - u * 0.5f - w * 0.5f, p1 = c + u * 0.5f - w * 0.5f;
            Vec3 p2 = c + u * 0.5f + w * 0.5f, p3 = c - u * 0.5f + w * 0.5f;
            Triangle(v, {p0, n}, {p1, n}, {p2, n});
            Triangle(v, {p0, n}, {p2, n}, {p3, n});
        }
}

/// Rings `from` to `to` (of `rings` from the bottom pole to the top one) of a sphere.
void SphereBand(std::vector<float>& v, float radius, float yOffset, int segments, int rings,
                int from, int to) {
    for (int r = from; r < to; ++r)
        for (int s = 0; s < segments; ++s) {
            auto at = [&](int ri, int si) {
                // The angle runs from 0 at the bottom pole to half a turn at the top, so height is
                // its negated cosine: of 8 rings, ring 4 is the equator at height 0.
                float th = kTau / 2 * static_cast<float>(ri) / static_cast<float>(rings);
                float ph = kTau * static_cast<float>(si) / static_cast<float>(segments);
                return Vec3{std::sin(th) * std::cos(ph), -std::cos(th),
                            std::sin(th) * std::sin(ph)};
            };
            // On a unit sphere a point is also its own normal, so one vector serves as both; only
            // the position is scaled and shifted.
            Vec3 n00 = at(r, s), n01 = at(r, s + 1), n10 = at(r + 1, s), n11 = at(r + 1, s + 1);
            Vec3 off{0, yOffset, 0};
            auto corner = [&](Vec3 n) { return Corner{n * radius + off, n}; };
            // The pole rows' degenerate halves are left out.
            if (r > 0) Triangle(v, corner(n00), corner(n11), corner(n01));
            if (r + 1 < rings) Triangle(v, corner(n00), corner(n10), corner(n11));
        }
}

void Cylinder(std::vector<float>& v, float halfHeight, bool caps, int segments) {
    for (int s = 0; s < segments; ++s) {
        float a0 = kTau * static_cast<float>(s) / static_cast<float>(segments);
        float a1 = kTau * static_cast<float>(s + 1) / static_cast<float>(segments);
        // These directions have length 1 and serve as the side's normals; half of them gives the
        // rim at radius 0.5.
        Vec3 d0{std::cos(a0), 0, std::sin(a0)}, d1{std::cos(a1), 0, std::sin(a1)};
        Vec3 up{0, halfHeight, 0};
        Vec3 b0 = d0 * 0.5f - up, b1 = d1 * 0.5f - up, t0 = d0 * 0.5f + up, t1 = d1 * 0.5f + up;
        Triangle(v, {b0, d0}, {t0, d0}, {t1, d1});
        Triangle(v, {b0, d0}, {t1, d1}, {b1, d1});
        if (!caps) continue;
        Vec3 top{0, 1, 0}, bottom{0, -1, 0};
        // The caps are fans around the centre. They repeat the rim points with vertical normals,
        // which keeps the edge sharp in the shading.
        Triangle(v, {up, top}, {t1, top}, {t0, top});
        Triangle(v, {-up, bottom}, {b0, bottom}, {b1, bottom});
    }
}

}  // namespace

std::vector<float> BuildPrimitiveMesh(PrimitiveMesh mesh, int segments) {
    std::vector<float> v;
    // Rings from pole to pole: half the segments, so that the facets stay square.
    const int rings = segments / 2;
    switch (mesh) {
        case PrimitiveMesh::Cube:
            Cube(v);
            break;
        case PrimitiveMesh::Sphere:
            SphereBand(v, 0.5f, 0, segments, rings, 0, rings);
            break;
        case PrimitiveMesh::Cylinder:
            Cylinder(v, 1.0f, true, segments);
            break;
        case PrimitiveMesh::Disc:
            // A disc is a cylinder only 0.1 high, so it has both faces and a thin side.
            Cylinder(v, 0.05f, true, segments);
            break;
        case PrimitiveMesh::Capsule:
            // No caps, since the half spheres close the ends. The half height of 0.5 plus their
            // radius of 0.5 gives the bounding radius of 1.
            Cylinder(v, 0.5f, false, segments);
            // The lower half of a sphere at the bottom, the upper half of one at the top.
            SphereBand(v, 0.5f, -0.5f, segments, rings, 0, rings / 2);
            // The halves meet the side's rims only if the split falls on the equator, which needs
            // an even ring count: 16 segments give 8 rings, split at 4.
            SphereBand(v, 0.5f, 0.5f, segments, rings, rings / 2, rings);
            break;
        case PrimitiveMesh::Quad: {
            // The quad faces -z, towards a camera that looks along +z.
            Vec3 n{0, 0, -1};
            Vec3 a{-0.5f, -0.5f, 0}, b{0.5f, -0.5f, 0}, c{0.5f, 0.5f, 0}, d{-0.5f, 0.5f, 0};
            Triangle(v, {a, n}, {b, n}, {c, n});
            Triangle(v, {a, n}, {c, n}, {d, n});
            break;
        }
    }
    return v;
}

int SphereCapRings(int segments) {
    // Only the rim makes the outline; the rings inside carry the light, whose normals are
    // interpolated and normalised for each pixel, so a ring every 360 / segments * 4 degrees does.
    return std::max(2, segments / 8);
}

std::vector<float> BuildSphereCap(int segments, int rings) {
    std::vector<float> v;
    auto at = [&](int ring, int s) {
        const float th = kTau / 4 * static_cast<float>(ring) / static_cast<float>(rings);
        const float ph = kTau * static_cast<float>(s) / static_cast<float>(segments);
        return Vec3{std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph), std::cos(th)};
    };
    auto corner = [](Vec3 n) { return Corner{n * 0.5f, n}; };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const Vec3 n00 = at(r, s), n01 = at(r, s + 1), n10 = at(r + 1, s),
                       n11 = at(r + 1, s + 1);
            if (r > 0) Triangle(v, corner(n00), corner(n11), corner(n01));
            Triangle(v, corner(n00), corner(n10), corner(n11));
        }
    return v;
}

float PrimitiveBoundingRadius(PrimitiveMesh mesh) {
    switch (mesh) {
        case PrimitiveMesh::Cube:
            return 0.8661f;  // half the diagonal, sqrt(3) / 2
        case PrimitiveMesh::Sphere:
            return 0.5f;
        case PrimitiveMesh::Cylinder:
            return 1.1181f;  // sqrt(0.5^2 + 1^2)
        case PrimitiveMesh::Capsule:
            return 1.0f;
        case PrimitiveMesh::Disc:
            // The root of 0.5^2 + 0.05^2 is about 0.50249, rounded up like the other roots here so
            // that the sphere still encloses the shape.
            return 0.5025f;
        case PrimitiveMesh::Quad:
            return 0.7072f;
    }
    // Reached only by a value outside the enum; it is larger than each radius above.
    return 1.2f;
}

}  // namespace engine
