/*
 * Registers the concrete menu types with the engine's type registry. Components and assets go in
 * through separate calls, matching the engine base class each type derives from.
 */
#include "_ZantrelSDK_Slim/menus/Registration.h"

#include "_ZantrelSDK_Slim/menus/Animators.h"
#include "_ZantrelSDK_Slim/menus/ExtendedButton.h"
#include "_ZantrelSDK_Slim/menus/FeedbackPopup.h"
#include "_ZantrelSDK_Slim/menus/ImageToggle.h"
#include "_ZantrelSDK_Slim/menus/MenuManagerBase.h"
#include "_ZantrelSDK_Slim/menus/MenuScreensRefs.h"
#include "_ZantrelSDK_Slim/menus/RateUsPopUp.h"
#include "_ZantrelSDK_Slim/menus/SplashScreenManager.h"

namespace ZantrelSDKSlim {

// Abstract or shared bases are left out: MenuManager is listed, MenuManagerBase is not. The full
// definitions of the listed types come from the includes above.
void RegisterMenusTypes(engine::TypeRegistry& types) {
    types.RegisterComponent<MenuManager>();
    types.RegisterComponent<MenuManagerV1::MenuScreensRefs>();
    types.RegisterComponent<ExtendedButton>();
    types.RegisterComponent<ImageToggle>();
    types.RegisterComponent<AnchorMover>();
    types.RegisterComponent<Mover>();
    types.RegisterComponent<Rotator>();
    types.RegisterComponent<Scaler>();
    types.RegisterComponent<TextBlinker>();
    types.RegisterComponent<SplashScreenManager>();
    types.RegisterComponent<RateUsPopUp>();
    types.RegisterComponent<FeedbackManager>();
    types.RegisterAsset<FeedbackPopupOpenBasicLogic>();
}

}  // namespace ZantrelSDKSlim
