/*
 * Spins an object at a steady rate. Three engine callbacks feed Turn, which ignores the call
 * unless it comes from the step UpdateType selects. Each passes its own time span, so the rate
 * does not depend on how often steps run.
 */
#include "_ZantrelSDK_Slim/effects/SimpleRotator.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace ZantrelSDKSlim {

void SimpleRotator::Turn(eUpdateType step, float seconds) {
    if (UpdateType != step) return;
    // With RotationVector (0, 1, 0), Speed 90 and a step of 0.02 seconds, this turns the object
    // 1.8 degrees about its own y axis.
    GetTransform()->Rotate(RotationVector * Speed * seconds, engine::Space::Self);
}

void SimpleRotator::OnFrame() {
    Turn(eUpdateType::EveryFrame, GetWorld().GetTime().DeltaTime());
}

void SimpleRotator::OnPhysicsStep() {
    Turn(eUpdateType::EveryPhysicsStep, GetWorld().GetTime().FixedDeltaTime());
}

void SimpleRotator::OnAfterFrame() {
    Turn(eUpdateType::AfterFrame, GetWorld().GetTime().DeltaTime());
}

void SimpleRotator::Visit(engine::FieldVisitor& v) {
    Component::Visit(v);
    engine::Field(v, "UpdateType", UpdateType);
    engine::Field(v, "Speed", Speed);
    engine::Field(v, "RotationVector", RotationVector);
}

}  // namespace ZantrelSDKSlim
