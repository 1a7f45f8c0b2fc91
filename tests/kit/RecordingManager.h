#pragma once

#include "_ZantrelSDK_Slim/core/ExecutionOrder.h"
#include "tests/kit/RecordingManagerBase.h"

namespace kit_test {

class RecordingManager : public RecordingManagerBase {
    DW_COMPONENT(RecordingManager, "kit_test.RecordingManager")
};

/// The same manager with an earlier order, so that its creation hook runs before that of a
/// RecordingManager placed ahead of it.
class EarlyRecordingManager : public RecordingManager {
    DW_COMPONENT(EarlyRecordingManager, "kit_test.EarlyRecordingManager")
    DW_EXECUTION_ORDER(eExecutionOrder::Animator)
};

/// Reads the manager's Instance from its creation hook, at the input manager's order.
class InstanceReader : public engine::Component {
    DW_COMPONENT(InstanceReader, "kit_test.InstanceReader")
    DW_EXECUTION_ORDER(eExecutionOrder::InputManager)

public:
    void OnCreated() override { Seen = RecordingManager::Instance(); }
    engine::Ref<RecordingManager> Seen;
};

}  // namespace kit_test
