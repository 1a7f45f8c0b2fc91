/*
 * Listens to TapToStart while the screen is enabled; a tap calls LevelStarted on the game manager
 * held by the Managers hub and then closes the screen. Close runs even when the hub or its manager
 * is missing.
 */
#include "game/screens/Screen_Welcome.h"

#include "_ZantrelSDK_Slim/core/Managers.h"
#include "_ZantrelSDK_Slim/game_manager/GameManagerBase.h"
#include "engine/ui/Controls.h"

void Screen_Welcome::OnEnabled() {
    MenuScreenBase::OnEnabled();
    if (TapToStart) TapToStart->ClickEvent().Add(this, &Screen_Welcome::OnTapToStart);
}

void Screen_Welcome::OnDisabled() {
    MenuScreenBase::OnDisabled();
    if (TapToStart) TapToStart->ClickEvent().Clear();
}

void Screen_Welcome::OnTapToStart() {
    ZantrelSDKSlim::Managers* hub = ZantrelSDKSlim::Managers::Instance();
    if (hub && hub->GameManager) hub->GameManager->LevelStarted();
    Close();
}

void Screen_Welcome::Visit(engine::FieldVisitor& v) {
    MenuScreenBase::Visit(v);
    engine::Field(v, "TapToStart", TapToStart);
}
