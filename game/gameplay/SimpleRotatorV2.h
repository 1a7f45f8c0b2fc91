#pragma once
// SimpleRotatorV2: spins its object about its own axes at a constant rate, every frame by
// RotationVector * Speed * frame time (Euler degrees). A positive turn about +y is clockwise
// seen from above.

#include "engine/core/Component.h"
#include "engine/math/Math.h"

class SimpleRotatorV2 : public engine::Component {
    DW_COMPONENT(SimpleRotatorV2, "SimpleRotatorV2")

public:
    float Speed = 1;
    /// Euler rates, degrees per second at Speed 1.
    engine::Vec3 RotationVector{0, 0, 0};

    void OnFrame() override;
    void Visit(engine::FieldVisitor& v) override;
};
