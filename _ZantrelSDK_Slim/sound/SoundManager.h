#pragma once
// The game's sound manager: the kit's SoundManagerBase as it is.

#include "_ZantrelSDK_Slim/sound/SoundManagerBase.h"

namespace ZantrelSDKSlim {

class SoundManager : public SoundManagerV1::SoundManagerBase {
    DW_COMPONENT(SoundManager, "ZantrelSDKSlim.SoundManager")
};

}  // namespace ZantrelSDKSlim
