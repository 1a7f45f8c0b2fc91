#pragma once
// An audio output that remembers what it was asked: voices with their clip, volume, loop and
// paused flags, and whether each was stopped.

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"

namespace audio_test {

struct Voice {
    std::string clip;
    float volume;
    bool loop;
    float startVolume = volume;
    bool stopped = false;
    bool paused = false;
};

class RecordingOutput final : public engine::AudioOutput {
public:
    std::vector<Voice> voices;
    /// False: every play is answered with no voice, as where there is no device.
    bool numbered = true;

    int Play(const engine::AudioClip& clip, float volume, bool loop) override {
        voices.push_back({clip.File, volume, loop});
        return numbered ? static_cast<int>(voices.size()) - 1 : -1;
    }
    void SetVolume(int voice, float volume) override {
        if (voice >= 0) voices[voice].volume = volume;
    }
    void Stop(int voice) override {
        if (voice >= 0) voices[voice].stopped = true;
    }
    void SetPaused(int voice, bool paused) override {
        if (voice >= 0) voices[voice].paused = paused;
    }
};

/// Puts a recording output into the world's audio system.
inline RecordingOutput& Record(engine::World& world) {
    auto output = std::make_unique<RecordingOutput>();
    RecordingOutput& ref = *output;
    engine::AudioOf(world).SetOutput(std::move(output));
    return ref;
}

/// A clip of the given length with no file behind it.
inline engine::AudioClip* MakeClip(engine::World& world, const std::string& name, float seconds) {
    auto clip = std::make_unique<engine::AudioClip>();
    clip->File = name;
    clip->SetLength(seconds);
    return static_cast<engine::AudioClip*>(world.AddAsset(std::move(clip)));
}

}  // namespace audio_test
