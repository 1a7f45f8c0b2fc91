#pragma once
// Triangle lists of the primitive meshes, as interleaved position + normal (6 floats a vertex).
// Sizes match the default colliders: cube 1, sphere and disc diameter 1, cylinder and capsule
// diameter 1 and height 2 along y, quad 1 x 1 in the xy plane.
//
// Every triangle is wound so that the cross product of its edges (p1 - p0) x (p2 - p0) points
// the way its normals face: out of the closed meshes, to -z for the quad. Round meshes come in
// levels of detail by the segments around their axis (kPrimitiveDetailSegments), so that small or
// far ones cost fewer triangles.

#include <array>
#include <vector>

#include "engine/render/MeshRenderer.h"

namespace engine {

inline constexpr std::array<int, 3> kPrimitiveDetailSegments = {8, 16, 32};

/// The mesh with `segments` around its axis (round meshes; the cube and quad ignore it).
std::vector<float> BuildPrimitiveMesh(PrimitiveMesh mesh,
                                      int segments = kPrimitiveDetailSegments.back());

/// The half of the sphere of diameter 1 round +z: its pole (0, 0, 0.5), its rim the circle of
/// radius 0.5 in the plane z = 0 with `segments` corners, and `rings` rings from the pole to the
/// rim. Seen from +z it has the sphere's outline, and its normals are the sphere's; turned towards
/// the eye it stands for the whole sphere at a fraction of the triangles.
std::vector<float> BuildSphereCap(int segments, int rings);
/// Rings enough for the light inside the outline (an unlit sphere shows its outline alone and
/// needs one).
int SphereCapRings(int segments);

/// The radius of a sphere around the mesh's origin that holds the whole mesh.
float PrimitiveBoundingRadius(PrimitiveMesh mesh);

}  // namespace engine
