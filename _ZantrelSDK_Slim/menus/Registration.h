#pragma once
// This folder's component and asset types, registered for the scene loader: the menus, screens and
// widgets. Only the kit's hub (KitTypes.cpp) includes this header, since it needs each type
// complete.

#include "_ZantrelSDK_Slim/menus/Animators.h"
#include "_ZantrelSDK_Slim/menus/ExtendedButton.h"
#include "_ZantrelSDK_Slim/menus/FeedbackPopup.h"
#include "_ZantrelSDK_Slim/menus/ImageToggle.h"
#include "_ZantrelSDK_Slim/menus/MenuManagerBase.h"
#include "_ZantrelSDK_Slim/menus/MenuScreensRefs.h"
#include "_ZantrelSDK_Slim/menus/RateUsPopUp.h"
#include "_ZantrelSDK_Slim/menus/SplashScreenManager.h"
#include "engine/core/TypeRegistry.h"

namespace ZantrelSDKSlim {

inline void RegisterMenusTypes(engine::TypeRegistry& types) {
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
