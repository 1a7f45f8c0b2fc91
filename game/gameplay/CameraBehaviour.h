#pragma once
// CameraBehaviour: marks the game camera. It has no fields and does nothing; its order puts the
// camera's object after every gameplay class in each phase.

#include "_ZantrelSDK_Slim/core/ExecutionOrder.h"
#include "engine/core/Component.h"

class CameraBehaviour : public engine::Component {
    DW_COMPONENT(CameraBehaviour, "CameraBehaviour")
    DW_EXECUTION_ORDER(eExecutionOrder::CameraBehaviour)
};
