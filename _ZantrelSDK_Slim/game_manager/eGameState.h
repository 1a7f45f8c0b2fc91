#pragma once

namespace ZantrelSDKSlim {

/// Where the level lifecycle stands. Informational for listeners: only pausing and unpausing
/// look at it.
enum class eGameState {
    Idle = 0,
    Playing = 1,
    Paused = 2,
    /// Lost, but a continue may still be offered.
    GamePreOver = 3,
    /// Lost for good.
    GameOver = 4,
    Finished = 5,
    /// Never entered by the kit; left for games that reload in place.
    IsReloading = 6,
};

}  // namespace ZantrelSDKSlim
