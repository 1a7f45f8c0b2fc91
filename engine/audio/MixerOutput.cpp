/*
 * Plays clips through SDL2_mixer, a voice being the number of a mixer channel. Open starts SDL's
 * audio and opens the device; Play then fetches the clip's decoded chunk, loaded once per path,
 * and starts it on a free channel. The destructor stops the sounds, frees the chunks and closes
 * the device.
 */
#include "engine/audio/MixerOutput.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstring>

#include "engine/core/World.h"
#include "engine/io/FileOpener.h"

namespace engine {

namespace {
constexpr int kVoices = 16;

int MixerVolume(float volume) {
    // Written as a negation so that NaN gives silence too instead of reaching lround.
    if (!(volume > 0)) return 0;
    if (volume >= 1) return MIX_MAX_VOLUME;
    return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
}
}  // namespace

std::unique_ptr<MixerOutput> MixerOutput::Open(std::string& why) {
    const char* driver = SDL_getenv("SDL_AUDIODRIVER");
    if (driver && std::strcmp(driver, "dummy") == 0) {
        why = "SDL_AUDIODRIVER=dummy";
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        return nullptr;
    }
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        why = Mix_GetError();
        // No object exists yet whose destructor would do this.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kVoices);
    return std::unique_ptr<MixerOutput>(new MixerOutput());
}

MixerOutput::~MixerOutput() {
    // Channels play from the chunks' memory, so they all stop before it is freed.
    Mix_HaltChannel(-1);
    for (auto& [path, chunk] : m_Chunks)
        if (chunk) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerOutput::ChunkFor(const AudioClip& clip) {
    auto it = m_Chunks.find(clip.File);
    if (it != m_Chunks.end()) return it->second;
    Mix_Chunk* chunk = nullptr;
    if (World* world = World::Current(); world && !clip.File.empty()) {
        std::string why;
        if (auto bytes =
                ReadInFolder(world->App().ContentPath(), clip.File, FileKind::Sound, why)) {
            // The mixer decodes the bytes into a chunk of its own.
            chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes->data(), int(bytes->size())), 1);
            if (!chunk) why = Mix_GetError();
        }
        if (!chunk)
            world->GetLog().Error("Audio: cannot load '" + InputExcerpt(clip.File) + "': " + why);
    }
    // A null is kept as well, so a file that failed is not read or logged again on later plays.
    m_Chunks.emplace(clip.File, chunk);
    return chunk;
}

int MixerOutput::Play(const AudioClip& clip, float volume, bool loop) {
    Mix_Chunk* chunk = ChunkFor(clip);
    if (!chunk) return -1;
    // All voices busy: the sound is dropped rather than cutting another.
    const int voice = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    // A channel keeps the volume of its previous sound, so each start sets it.
    if (voice >= 0) Mix_Volume(voice, MixerVolume(volume));
    return voice;
}

void MixerOutput::SetVolume(int voice, float volume) {
    if (voice >= 0) Mix_Volume(voice, MixerVolume(volume));
}

void MixerOutput::Stop(int voice) {
    // SDL2_mixer takes channel -1 as all channels, so passing on "no voice" would silence
    // everything.
    if (voice >= 0) Mix_HaltChannel(voice);
}

void MixerOutput::SetPaused(int voice, bool paused) {
    if (voice < 0) return;
    if (paused)
        Mix_Pause(voice);
    else
        Mix_Resume(voice);
}

}  // namespace engine
