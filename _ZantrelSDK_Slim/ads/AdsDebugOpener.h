#pragma once
// AdsDebugOpener: keeps the control that opens the ads debug panel (a button bound in content to
// AdsDebugButtons.ShowTestSuite) visible only where the panel may open: while the remote switch
// IsTestSuiteEnabled is on, or in the editor.
//
// Rules:
// - The opener object (m_Opener) is switched at start and again at every remote-config update
//   announcement (the values a fetch applied are seen the frame they arrive).
// - It listens to the announcement while active; it sits on an object that stays active, since
//   the opener it hides is switched off.

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}

namespace ZantrelSDKSlim {

class AdsDebugOpener : public engine::Component {
    DW_COMPONENT(AdsDebugOpener, "ZantrelSDKSlim.AdsDebugOpener")

public:
    /// The object of the opening control.
    engine::Ref<engine::SceneObject> m_Opener;

    /// Shows or hides the opener from the remote switch.
    void Refresh();

    void OnEnabled() override;
    void OnDisabled() override;
    void OnStarted() override;
    void Visit(engine::FieldVisitor& v) override;

private:
    void OnRemoteConfigUpdated(bool i_IsUpdated);

    engine::EventToken m_UpdatedToken;
};

}  // namespace ZantrelSDKSlim
