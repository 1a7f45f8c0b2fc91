#pragma once
// This folder's component and asset types, registered for the scene loader: the screens, buttons,
// input and HUD. Only the game's hub (GameTypes.cpp) includes this header, since it needs each type
// complete.

#include "engine/core/TypeRegistry.h"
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

inline void RegisterScreensTypes(engine::TypeRegistry& types) {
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
