#pragma once
// Utils: the kit's static helpers.
//
// Muting every sound: MuteAllAudioSources() silences the sources playing now and remembers them;
// UnMuteAllAudioSources() gives the sound back to exactly those (sources muted by the settings
// before stay out of the list and stay muted). The list stays after unmuting. Main thread only.

#include <optional>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {
class AudioSource;
}

namespace ZantrelSDKSlim {

class Utils {
public:
    static void MuteAllAudioSources();
    static void UnMuteAllAudioSources();

private:
    // Empty (none) until the first MuteAllAudioSources().
    static inline std::optional<std::vector<engine::Ref<engine::AudioSource>>> m_AudioSources;
};

}  // namespace ZantrelSDKSlim
