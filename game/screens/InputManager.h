#pragma once
// InputManager: holds the reference to the disc-pair controller that the HUD's tap reaches, and
// reads the debug keys each frame, before the other managers (execution order -75):
//   Left Shift held + R pressed: ResetLevel (reload the level)
//   R pressed (no Left Shift):   ResetGame
//   E pressed:                   stored level + 1, then ResetGame
//   Q pressed:                   stored level - 1 (not below 0), then ResetGame
// E and Q pressed in one frame both run, E first.

#include "_ZantrelSDK_Slim/core/ExecutionOrder.h"
#include "_ZantrelSDK_Slim/core/Singleton.h"
#include "engine/core/Ref.h"

class eventHandler;

namespace ZantrelSDKSlim {

class InputManager : public Singleton<InputManager> {
    DW_COMPONENT(InputManager, "ZantrelSDKSlim.InputManager")
    DW_EXECUTION_ORDER(eExecutionOrder::InputManager)

public:
    /// The disc-pair controller; set in the scene.
    engine::Ref<eventHandler> eventHandlerSC;

    /// The tap; the live path goes through HUDManager.
    void InputDown();
    void InputUp() {}

    void OnFrame() override;
    void Visit(engine::FieldVisitor& v) override;
};

}  // namespace ZantrelSDKSlim
