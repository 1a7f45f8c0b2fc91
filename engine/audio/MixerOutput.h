#pragma once
// MixerOutput: the sound device through SDL2_mixer. Open() returns null where there is no usable
// device (the dummy driver included), and the caller falls back to SilentOutput.

#include <map>
#include <memory>
#include <string>

#include "engine/audio/AudioOutput.h"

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

}  // namespace engine
