/*
 * Subscribes nextLevel to ButtonB while the component is enabled and passes each click on to the
 * game manager singleton as a ResetLevel call. With no button nothing is hooked up, and with no
 * manager a click does nothing.
 */
#include "game/screens/NextLevelButtonHandler.h"

#include "engine/ui/Controls.h"
#include "game/flow/GameManager.h"

namespace {

void ReloadLevel() {
    using ZantrelSDKSlim::GameManager;
    if (GameManager* game = ZantrelSDKSlim::Singleton<GameManager>::Instance()) game->ResetLevel();
}

}  // namespace

void NextLevelButtonHandler::OnEnabled() {
    Component::OnEnabled();
    if (ButtonB) ButtonB->ClickEvent().Add(this, &NextLevelButtonHandler::nextLevel);
}

void NextLevelButtonHandler::OnDisabled() {
    Component::OnDisabled();
    if (ButtonB) ButtonB->ClickEvent().Clear();
}

void NextLevelButtonHandler::nextLevel() {
    ReloadLevel();
}

void NextLevelButtonHandler::Visit(engine::FieldVisitor& v) {
    Component::Visit(v);
    engine::Field(v, "ButtonB", ButtonB);
}
