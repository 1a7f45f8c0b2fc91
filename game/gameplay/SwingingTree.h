#pragma once
// SwingingTree: one tree of a TreeSwinger with the sway values drawn for it.

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

struct SwingingTree {
    engine::Ref<engine::Transform> tree;
    /// Angular frequencies of the sine, radians per second.
    float speedX = 0;
    float speedY = 0;
    /// Amplitudes, degrees.
    float maxAngleX = 0;
    float maxAngleY = 0;
    /// Fixed yaw while the tree does not sway about the vertical, degrees.
    float direction = 0;

    SwingingTree() = default;
    SwingingTree(engine::Ref<engine::Transform> i_Tree, float i_SpeedX, float i_SpeedY,
                 float i_MaxAngleX, float i_MaxAngleY, float i_Direction)
        : tree(i_Tree),
          speedX(i_SpeedX),
          speedY(i_SpeedY),
          maxAngleX(i_MaxAngleX),
          maxAngleY(i_MaxAngleY),
          direction(i_Direction) {}
};
