#pragma once
// AudioOutput: where the sources' sounds go. The sources keep their own clocks on the frame
// loop's unscaled time, so what plays when is the same with every output; an output only makes
// it heard. Voices are numbered by the output; -1 is "no voice" (nothing to hear, not an error).

#include "engine/audio/AudioClip.h"

namespace engine {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    /// Starts the clip from its beginning at `volume` (0..1); looping until stopped when `loop`.
    virtual int Play(const AudioClip& clip, float volume, bool loop) = 0;
    virtual void SetVolume(int voice, float volume) = 0;
    virtual void Stop(int voice) = 0;
    /// Pauses or resumes a voice (the application going to the background and back).
    virtual void SetPaused(int voice, bool paused) = 0;
};

/// The output where there is no sound device: every voice is silent.
class SilentOutput final : public AudioOutput {
public:
    int Play(const AudioClip&, float, bool) override { return -1; }
    void SetVolume(int, float) override {}
    void Stop(int) override {}
    void SetPaused(int, bool) override {}
};

}  // namespace engine
