/*
 * Turns a click on the retry button into a level reload, listening only between enable and
 * disable; without a game manager the click does nothing.
 */
#include "game/screens/FailedButtonHandler.h"

#include "engine/ui/Controls.h"
#include "game/flow/GameManager.h"

namespace {

void ReloadLevel() {
    using ZantrelSDKSlim::GameManager;
    if (GameManager* game = ZantrelSDKSlim::Singleton<GameManager>::Instance()) game->ResetLevel();
}

}  // namespace

void FailedButtonHandler::OnEnabled() {
    Component::OnEnabled();
    if (ButtonB) ButtonB->ClickEvent().Add(this, &FailedButtonHandler::failedLevel);
}

void FailedButtonHandler::OnDisabled() {
    Component::OnDisabled();
    // Clear names no listener, so it is not limited to the one OnEnabled added.
    if (ButtonB) ButtonB->ClickEvent().Clear();
}

void FailedButtonHandler::failedLevel() {
    ReloadLevel();
}

void FailedButtonHandler::Visit(engine::FieldVisitor& v) {
    Component::Visit(v);
    engine::Field(v, "ButtonB", ButtonB);
}
