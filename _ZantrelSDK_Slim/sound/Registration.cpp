#include "_ZantrelSDK_Slim/sound/Registration.h"

#include "_ZantrelSDK_Slim/sound/HapticManager.h"
#include "_ZantrelSDK_Slim/sound/SoundManager.h"
#include "engine/audio/AudioSystem.h"

namespace ZantrelSDKSlim {

void RegisterSoundTypes(engine::TypeRegistry& types) {
    // The engine's sources and clips it plays through.
    engine::RegisterAudioTypes(types);
    types.RegisterComponent<SoundManager>();
    types.RegisterComponent<HapticManager>();
}

}  // namespace ZantrelSDKSlim
