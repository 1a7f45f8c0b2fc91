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

/// The radius of a sphere around the mesh's origin that holds the whole mesh.
float PrimitiveBoundingRadius(PrimitiveMesh mesh);

}  // namespace engine
