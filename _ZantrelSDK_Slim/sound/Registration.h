#pragma once
// This folder's component and asset types, registered for the scene loader: sound and haptics. Only
// the kit's hub (KitTypes.cpp) includes this header, since it needs each type complete.

#include "_ZantrelSDK_Slim/sound/HapticManager.h"
#include "_ZantrelSDK_Slim/sound/SoundManager.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/TypeRegistry.h"

namespace ZantrelSDKSlim {

inline void RegisterSoundTypes(engine::TypeRegistry& types) {
    // The engine's sources and clips it plays through.
    engine::RegisterAudioTypes(types);
    types.RegisterComponent<SoundManager>();
    types.RegisterComponent<HapticManager>();
}

}  // namespace ZantrelSDKSlim
