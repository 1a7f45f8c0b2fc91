#pragma once
// MixerOutput: the sound device through SDL2_mixer. Open() returns null where there is no usable
// device (the dummy driver included), and the caller falls back to SilentOutput. MixerDevice
// opens it for the world's audio system (engine/audio/AudioSystem.h); only builds with a window
// link this (target engine_audio_mixer).

#include <map>
#include <memory>
#include <string>

#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioSystem.h"

struct Mix_Chunk;

namespace engine {

class MixerOutput final : public AudioOutput {
public:
    /// The opened device, or null with `why` saying what is missing.
    static std::unique_ptr<MixerOutput> Open(std::string& why);
    ~MixerOutput() override;

    int Play(const AudioClip& clip, float volume, bool loop) override;
    void SetVolume(int voice, float volume) override;
    void Stop(int voice) override;
    void SetPaused(int voice, bool paused) override;

private:
    MixerOutput() = default;
    Mix_Chunk* ChunkFor(const AudioClip& clip);

    std::map<std::string, Mix_Chunk*> m_Chunks;  // by content path; null when unreadable
};

class MixerDevice final : public AudioDevice {
public:
    std::unique_ptr<AudioOutput> Open(std::string& why) override { return MixerOutput::Open(why); }
};

}  // namespace engine
