#pragma once

namespace ZantrelSDKSlim {

/// Which engine step drives a component.
enum class eUpdateType {
    EveryFrame = 0,        // once per frame
    EveryPhysicsStep = 1,  // once per fixed physics step
    AfterFrame = 2,        // once per frame, after every frame step and the tweens
};

}  // namespace ZantrelSDKSlim
