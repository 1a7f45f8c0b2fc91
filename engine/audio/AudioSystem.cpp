#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/MixerOutput.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"

namespace engine {

AudioSystem::AudioSystem(World& world) {
    std::string why;
    if (auto mixer = MixerOutput::Open(why)) {
        m_Output = std::move(mixer);
        m_HasDevice = true;
        return;
    }
    m_Output = std::make_unique<SilentOutput>();
    world.GetLog().Info("Audio: no sound device (" + why + "), sounds play silently");
}

AudioSystem::~AudioSystem() = default;

AudioSystem& AudioOf(World& world) {
    if (AudioSystem* audio = world.Services().Get<AudioSystem>()) return *audio;
    return world.Services().Emplace<AudioSystem>(world);
}

void RegisterAudioTypes(TypeRegistry& types) {
    types.RegisterComponent<AudioSource>();
    types.RegisterAsset<AudioClip>();
}

}  // namespace engine
