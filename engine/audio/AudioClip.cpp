#include "engine/audio/AudioClip.h"

#include <SDL.h>

#include "engine/core/World.h"

namespace engine {

float AudioClip::Length() const {
    if (m_Read) return m_Length;
    m_Read = true;
    World* world = World::Current();
    if (!world || File.empty()) return m_Length;
    const std::string path = (world->App().ContentPath() / File).string();
    SDL_AudioSpec wav;
    Uint8* buffer = nullptr;
    Uint32 bytes = 0;
    // Parsing a WAV needs no audio device.
    if (!SDL_LoadWAV(path.c_str(), &wav, &buffer, &bytes)) {
        world->GetLog().Error("AudioClip: cannot read '" + File + "': " + SDL_GetError());
        return m_Length;
    }
    const int frameBytes = SDL_AUDIO_BITSIZE(wav.format) / 8 * wav.channels;
    if (frameBytes > 0 && wav.freq > 0)
        m_Length = static_cast<float>(bytes / frameBytes) / static_cast<float>(wav.freq);
    SDL_FreeWAV(buffer);
    return m_Length;
}

}  // namespace engine
