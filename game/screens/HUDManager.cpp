/*
 * Forwards presses of the tap button to the disc pair. Listeners are attached on enable and
 * detached on disable, and each press looks up the input manager and its controller again, so a
 * missing one just drops the tap.
 */
#include "game/screens/HUDManager.h"

#include "_ZantrelSDK_Slim/menus/ExtendedButton.h"
#include "_ZantrelSDK_Slim/utils/TransformExtensions.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/gameplay/eventHandler.h"
#include "game/screens/InputManager.h"

namespace ZantrelSDKSlim {

void HUDManager::InputDown() {
    if (InputManager* input = Singleton<InputManager>::Instance())
        if (eventHandler* pair = input->eventHandlerSC.Get()) pair->SwitchDestination();
}

void HUDManager::InputUp() {
    Singleton<InputManager>::Instance();
}

// Overwrites InputButton, with null if no descendant matches. Listeners do not move along, so call
// it while disabled: OnDisabled detaches from whichever button is referenced then.
void HUDManager::SetRefs() {
    engine::Transform* input = FindDeepChild(*GetTransform(), k_InputButtonName);
    InputButton = input ? input->GetSceneObject()->GetComponent<ExtendedButton>() : nullptr;
}

void HUDManager::OnEnabled() {
    Singleton<HUDManager>::OnEnabled();
    if (ExtendedButton* button = InputButton.Get()) {
        button->onDown.Add(this, &HUDManager::InputDown);
        button->onUp.Add(this, &HUDManager::InputUp);
    }
}

void HUDManager::OnDisabled() {
    if (ExtendedButton* button = InputButton.Get()) {
        button->onDown.Remove(this, &HUDManager::InputDown);
        button->onUp.Remove(this, &HUDManager::InputUp);
    }
}

void HUDManager::Visit(engine::FieldVisitor& v) {
    Singleton<HUDManager>::Visit(v);
    engine::Field(v, "InputButton", InputButton);
}

}  // namespace ZantrelSDKSlim
