#pragma once
// The start-up demo: a probe that shows the kit's spine at work in a headless run. It reads the
// hub before the hub's own creation hook ran (found), asks for a manager the scene lacks
// (created), reports the settings asset and the log switch, and reloads the scene once so that
// the kept objects show their duplicates being removed.

#include "_ZantrelSDK_Slim/core/ExecutionOrder.h"
#include "engine/core/Component.h"

class SpineDemo final : public engine::Component {
    DW_COMPONENT(SpineDemo, "SpineDemo")
    DW_EXECUTION_ORDER(eExecutionOrder::AdsManager - 10)

public:
    /// Seconds after start at which the scene is reloaded once; negative: never.
    float ReloadAfter = 1.0f;

    void OnCreated() override;
    void OnStarted() override;
    void Visit(engine::FieldVisitor& v) override;

private:
    void ReloadOnce();
    static inline bool s_Reloaded = false;
};
