#include "engine/render/PrimitiveMeshes.h"

#include <cmath>

namespace engine {
namespace {

constexpr int kSegments = 32;
constexpr float kTau = 6.28318530718f;

void Vertex(std::vector<float>& v, Vec3 p, Vec3 n) {
    v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
}

void Cube(std::vector<float>& v) {
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a)
        for (float s : {-1.0f, 1.0f}) {
            Vec3 n = axes[a] * s, u = axes[(a + 1) % 3], w = axes[(a + 2) % 3];
            Vec3 c = n * 0.5f;
            Vec3 p0 = c - u * 0.5f - w * 0.5f, p1 = c + u * 0.5f - w * 0.5f;
            Vec3 p2 = c + u * 0.5f + w * 0.5f, p3 = c - u * 0.5f + w * 0.5f;
            for (Vec3 p : {p0, p1, p2, p0, p2, p3})
                Vertex(v, p, n);
        }
}

void Sphere(std::vector<float>& v, float radius, float yOffset) {
    const int rings = 16;
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < kSegments; ++s) {
            auto at = [&](int ri, int si) {
                float th = kTau / 2 * ri / rings, ph = kTau * si / kSegments;
                return Vec3{std::sin(th) * std::cos(ph), -std::cos(th),
                            std::sin(th) * std::sin(ph)};
            };
            Vec3 n00 = at(r, s), n01 = at(r, s + 1), n10 = at(r + 1, s), n11 = at(r + 1, s + 1);
            Vec3 off{0, yOffset, 0};
            for (Vec3 n : {n00, n10, n11, n00, n11, n01})
                Vertex(v, n * radius + off, n);
        }
}

void Cylinder(std::vector<float>& v, float halfHeight, bool caps) {
    for (int s = 0; s < kSegments; ++s) {
        float a0 = kTau * s / kSegments, a1 = kTau * (s + 1) / kSegments;
        Vec3 d0{std::cos(a0), 0, std::sin(a0)}, d1{std::cos(a1), 0, std::sin(a1)};
        Vec3 b0 = d0 * 0.5f - Vec3{0, halfHeight, 0}, b1 = d1 * 0.5f - Vec3{0, halfHeight, 0};
        Vec3 t0 = d0 * 0.5f + Vec3{0, halfHeight, 0}, t1 = d1 * 0.5f + Vec3{0, halfHeight, 0};
        Vertex(v, b0, d0);
        Vertex(v, t0, d0);
        Vertex(v, t1, d1);
        Vertex(v, b0, d0);
        Vertex(v, t1, d1);
        Vertex(v, b1, d1);
        if (!caps) continue;
        Vec3 top{0, halfHeight, 0}, bottom{0, -halfHeight, 0};
        for (Vec3 p : {top, t1, t0})
            Vertex(v, p, {0, 1, 0});
        for (Vec3 p : {bottom, b0, b1})
            Vertex(v, p, {0, -1, 0});
    }
}

}  // namespace

std::vector<float> BuildPrimitiveMesh(PrimitiveMesh mesh) {
    std::vector<float> v;
    switch (mesh) {
        case PrimitiveMesh::Cube:
            Cube(v);
            break;
        case PrimitiveMesh::Sphere:
            Sphere(v, 0.5f, 0);
            break;
        case PrimitiveMesh::Cylinder:
            Cylinder(v, 1.0f, true);
            break;
        case PrimitiveMesh::Disc:
            Cylinder(v, 0.05f, true);
            break;
        case PrimitiveMesh::Capsule: {
            Cylinder(v, 0.5f, false);
            std::vector<float> top, bottom;
            Sphere(top, 0.5f, 0.5f);
            Sphere(bottom, 0.5f, -0.5f);
            // Keep the upper half of the top sphere and the lower half of the bottom one.
            for (size_t i = 0; i < top.size(); i += 18) {
                if (top[i + 1] >= 0.499f && top[i + 7] >= 0.499f && top[i + 13] >= 0.499f)
                    v.insert(v.end(), top.begin() + long(i), top.begin() + long(i + 18));
                if (bottom[i + 1] <= -0.499f && bottom[i + 7] <= -0.499f &&
                    bottom[i + 13] <= -0.499f)
                    v.insert(v.end(), bottom.begin() + long(i), bottom.begin() + long(i + 18));
            }
            break;
        }
        case PrimitiveMesh::Quad: {
            Vec3 n{0, 0, -1};
            Vec3 a{-0.5f, -0.5f, 0}, b{0.5f, -0.5f, 0}, c{0.5f, 0.5f, 0}, d{-0.5f, 0.5f, 0};
            for (Vec3 p : {a, b, c, a, c, d})
                Vertex(v, p, n);
            break;
        }
    }
    return v;
}

}  // namespace engine
