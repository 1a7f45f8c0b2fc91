#pragma once
// Triangle lists of the primitive meshes, as interleaved position + normal (6 floats a vertex).
// Sizes match the default colliders: cube 1, sphere and disc diameter 1, cylinder and capsule
// diameter 1 and height 2 along y, quad 1 x 1 in the xy plane.

#include <vector>

#include "engine/render/MeshRenderer.h"

namespace engine {

std::vector<float> BuildPrimitiveMesh(PrimitiveMesh mesh);

}  // namespace engine
