#pragma once
// The game's small shared enumerations.

// eLayers, eTags and ePoolType are declared with the kit, which is keyed by them.
#include "_ZantrelSDK_Slim/settings/ProjectEnums.h"

/// Integer ids by which tweens can be found and stopped together.
struct TweenIds {
    static constexpr int Example = 1;
};
