#pragma once
// RateUsPopUp: asks the player, on chosen levels, whether to rate the game. Reached as
// `Managers::Instance()->InteractionManager->RateUsPopup`.
//
// Rules:
// - TryShowRateUsOnSpecificLevel shows the popup when the remote switch IsRateUsEnabled is on,
//   the mode is the settings' RateUsPopupMode and the level is one of RateUsLevels (the
//   settings asset's RateUs group, read at each call). Nothing is remembered: every match shows
//   it again.
// - Showing and closing switch CanvasRoot's object on and off; the scene starts with it off.
// - Each answer is logged ("RateUsPopUp: Player clicked on Yes"), reported to analytics
//   ("RateUs" with "Yes", "No" or "Later") and closes the popup; Yes first opens the game's store
//   page through the settings (which reports "OpenStoreURL").
// - The handlers join the click lists of the buttons that are set while the popup is active.

#include <vector>

#include "_ZantrelSDK_Slim/core/RateUsOffer.h"
#include "_ZantrelSDK_Slim/settings/PopupMode.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class Canvas;
}  // namespace engine

namespace ZantrelSDKSlim {

class RateUsPopUp : public engine::Component, public RateUsOffer {
    DW_COMPONENT(RateUsPopUp, "ZantrelSDKSlim.RateUsPopUp")

public:
    engine::Ref<engine::Button> ButtonLater;
    engine::Ref<engine::Button> ButtonNo;
    engine::Ref<engine::Button> ButtonYes;
    engine::Ref<engine::Canvas> CanvasRoot;

    ePopupMode RateUsPopupMode() const;
    std::vector<int> RateUsLevels() const;
    bool IsRateUsEnabled() const;
    /// Whether CanvasRoot's object is on.
    bool IsShown() const;

    void TryShowRateUsOnSpecificLevel(int i_LevelId, ePopupMode i_PopupMode) override;
    void ShowRateUs();

    void OnEnabled() override;
    void OnDisabled() override;
    void Visit(engine::FieldVisitor& v) override;

private:
    void OnLaterClicked();
    void OnNoClicked();
    void OnYesClicked();
    void Answer(const char* answer);
    void Close();
};

}  // namespace ZantrelSDKSlim
