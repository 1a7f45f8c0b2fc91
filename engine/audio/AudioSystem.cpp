/*
 * Picks a world's sound output once, the device's if it opens and the silent one otherwise, and
 * keeps the resulting AudioSystem in the world's services for later callers.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"

namespace engine {

AudioSystem::AudioSystem(World& world) {
    // Remains the logged reason when no device is registered; a device that fails to open puts its
    // own here.
    std::string why = "no window";
    if (AudioDevice* device = world.Services().Get<AudioDevice>())
        if (auto output = device->Open(why)) {
            m_Output = std::move(output);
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
