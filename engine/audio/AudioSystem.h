#pragma once
// AudioSystem: the world's sound output, made on first use (AudioOf). It opens the sound device
// the platform put into the world's services (the window brings SDL2_mixer's,
// engine/audio/MixerOutput.h); where there is none (a run without a window, no device,
// SDL_AUDIODRIVER=dummy) it logs one info line and every sound plays silently: a missing device
// is never a failure. What plays when is decided by the sources alone, the same with any output.
//
// Tests put their own output in with SetOutput before anything plays.

#include <memory>
#include <string>

#include "engine/audio/AudioOutput.h"

namespace engine {

class World;
class TypeRegistry;

/// The platform's sound device, set in the world's services before anything plays
/// (`world.Services().Set<AudioDevice>(&device)`); it must outlive the world.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    /// The device's output, or null with `why` saying what is missing.
    virtual std::unique_ptr<AudioOutput> Open(std::string& why) = 0;
};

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
