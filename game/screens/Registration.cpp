/*
 * Makes the input, HUD, screen and button component types known to the type registry in one call,
 * which needs each type's full definition and so each header above.
 */
#include "game/screens/Registration.h"

#include "game/screens/FailedButtonHandler.h"
#include "game/screens/HUDManager.h"
#include "game/screens/InputManager.h"
#include "game/screens/MuteToggleButton.h"
#include "game/screens/NextLevelButtonHandler.h"
#include "game/screens/PlayHint.h"
#include "game/screens/Screen_LevelCompleted.h"
#include "game/screens/Screen_LevelFailed.h"
#include "game/screens/Screen_Welcome.h"
#include "game/screens/ThemeColor.h"

// A component type added to this folder needs its own line here to be registered with the others.
// InputManager and HUDManager are qualified because they live in the ZantrelSDKSlim namespace.
void RegisterScreensTypes(engine::TypeRegistry& types) {
    types.RegisterComponent<ZantrelSDKSlim::InputManager>();
    types.RegisterComponent<ZantrelSDKSlim::HUDManager>();
    types.RegisterComponent<Screen_Welcome>();
    types.RegisterComponent<ThemeColor>();
    types.RegisterComponent<MuteToggleButton>();
    types.RegisterComponent<PlayHint>();
    types.RegisterComponent<Screen_LevelCompleted>();
    types.RegisterComponent<Screen_LevelFailed>();
    types.RegisterComponent<NextLevelButtonHandler>();
    types.RegisterComponent<FailedButtonHandler>();
}
