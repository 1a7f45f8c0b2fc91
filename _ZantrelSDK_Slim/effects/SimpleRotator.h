#pragma once
// SimpleRotator: turns its object about its own axes by RotationVector * Speed degrees per
// second, in the one step UpdateType names: the frame step (frame time), the physics step (the
// fixed step time) or the after-frame step (frame time). Changing UpdateType takes effect from
// the next step on.

#include "_ZantrelSDK_Slim/effects/eUpdateType.h"
#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace ZantrelSDKSlim {

class SimpleRotator : public engine::Component {
    DW_COMPONENT(SimpleRotator, "ZantrelSDKSlim.SimpleRotator")

public:
    eUpdateType UpdateType = eUpdateType::EveryFrame;
    float Speed = 0;
    engine::Vec3 RotationVector{0, 0, 0};

    void OnFrame() override;
    void OnPhysicsStep() override;
    void OnAfterFrame() override;
    void Visit(engine::FieldVisitor& v) override;

private:
    void Turn(eUpdateType step, float seconds);
};

}  // namespace ZantrelSDKSlim
