#pragma once
// HUDManager: connects the HUD's full-screen button "Input" to the disc-pair controller. The tap
// acts on the button's pointer-down report (when the finger touches), through InputManager's
// controller reference; the release does nothing. It listens while active.

#include "_ZantrelSDK_Slim/core/Singleton.h"
#include "_ZantrelSDK_Slim/menus/ExtendedButton.h"
#include "engine/core/Ref.h"

namespace ZantrelSDKSlim {

class HUDManager : public Singleton<HUDManager> {
    DW_COMPONENT(HUDManager, "ZantrelSDKSlim.HUDManager")

public:
    /// Name of the tap button below the HUD.
    static constexpr std::string_view k_InputButtonName = "Input";

    /// The full-screen tap button; set in the scene (or by SetRefs).
    engine::Ref<ExtendedButton> InputButton;

    void InputDown();
    void InputUp();
    /// InputButton <- the button on the descendant named "Input" (a direct child first, then
    /// the first match in the children's subtrees, in order). An editor helper.
    void SetRefs();

    void OnEnabled() override;
    void OnDisabled() override;
    void Visit(engine::FieldVisitor& v) override;
};

}  // namespace ZantrelSDKSlim
