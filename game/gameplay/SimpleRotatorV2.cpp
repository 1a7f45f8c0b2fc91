/*
 * Turns an object by a share of its rate each frame: 90 about y at Speed 2 makes 180 degrees a
 * second.
 */
#include "game/gameplay/SimpleRotatorV2.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"

void SimpleRotatorV2::OnFrame() {
    GetTransform()->Rotate(RotationVector * (Speed * GetWorld().GetTime().DeltaTime()),
                           engine::Space::Self);
}

void SimpleRotatorV2::Visit(engine::FieldVisitor& v) {
    Component::Visit(v);
    engine::Field(v, "Speed", Speed);
    engine::Field(v, "RotationVector", RotationVector);
}
