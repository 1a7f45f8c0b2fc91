#pragma once
// AudioSystem: the world's sound output, made on first use (AudioOf). It opens the sound device
// through SDL2_mixer; where there is none (no device, SDL_AUDIODRIVER=dummy) it logs one info
// line and every sound plays silently: a missing device is never a failure.
//
// Tests put their own output in with SetOutput before anything plays.

#include <memory>

#include "engine/audio/AudioOutput.h"

namespace engine {

class World;
class TypeRegistry;

class AudioSystem {
public:
    explicit AudioSystem(World& world);
    ~AudioSystem();

    AudioOutput& Output() { return *m_Output; }
    void SetOutput(std::unique_ptr<AudioOutput> output) { m_Output = std::move(output); }
    /// False when the sounds go nowhere (the silent output).
    bool HasDevice() const { return m_HasDevice; }

private:
    std::unique_ptr<AudioOutput> m_Output;
    bool m_HasDevice = false;
};

/// The world's audio system, created on first call.
AudioSystem& AudioOf(World& world);

void RegisterAudioTypes(TypeRegistry& types);

}  // namespace engine
