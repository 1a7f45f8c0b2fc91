/*
 * Mutes the playing audio sources and later unmutes the same ones, through the shared list
 * m_AudioSources.
 */
#include "_ZantrelSDK_Slim/utils/Utils.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"

namespace ZantrelSDKSlim {

void Utils::MuteAllAudioSources() {
    engine::World* world = engine::World::Current();
    if (!world) return;
    std::vector<engine::Ref<engine::AudioSource>> kept;
    for (engine::AudioSource* source : world->FindObjectsOfType<engine::AudioSource>())
        if (source->IsPlaying() && !source->Mute()) kept.emplace_back(source);
    for (auto& source : kept)
        source->SetMute(true);
    // Replaces the earlier list, so sources still muted from it drop out.
    m_AudioSources = std::move(kept);
}

void Utils::UnMuteAllAudioSources() {
    if (!m_AudioSources) return;
    for (auto& source : *m_AudioSources)
        if (engine::AudioSource* alive = source.Get()) alive->SetMute(false);
    // Destroyed sources, skipped above, still count as entries, so the warning means the last
    // muting found nothing to mute.
    if (m_AudioSources->empty())
        if (engine::World* world = engine::World::Current())
            world->GetLog().Warning(
                "Utils-UnMuteAllAudioSources: was called but found 0 AudioSources, please "
                "check if this behavior is correct.");
}

}  // namespace ZantrelSDKSlim
