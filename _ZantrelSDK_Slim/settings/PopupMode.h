#pragma once

namespace ZantrelSDKSlim {

/// When the rate-us question may come: as a chosen level is loaded, or as it is completed.
enum class ePopupMode : int {
    LevelLoad = 1,
    LevelComplete = 2,
};

}  // namespace ZantrelSDKSlim
