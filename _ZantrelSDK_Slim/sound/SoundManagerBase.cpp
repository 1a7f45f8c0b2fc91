/*
 * Plays clips and music on three optional audio sources and keeps their mute flags in step with
 * the stored settings. Toggles go through the setters, which write to StorageManager and then call
 * UpdateAudioSourcesMuteState to read the values back and push them to the sources. The same
 * update runs on awake, and interface buttons reach these operations by name through OnUiAction.
 */
#include "_ZantrelSDK_Slim/sound/SoundManagerBase.h"

#include "_ZantrelSDK_Slim/game_manager/GameManagerBase.h"
#include "_ZantrelSDK_Slim/sound/SoundManager.h"
#include "_ZantrelSDK_Slim/storage/StorageManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"

namespace ZantrelSDKSlim::SoundManagerV1 {

void SoundManagerBase::PlayUIClickSound() {
    if (SFXUIAudioSource && UIClickSFX) SFXUIAudioSource->PlayOneShot(*UIClickSFX, 1.0f);
}

void SoundManagerBase::PlaySFX(engine::AudioClip* i_AudioClip, float i_VolumeScale) {
    // Written as a negated test so that a NaN scale is rejected along with zero and negative ones.
    if (!(i_VolumeScale > 0) || !i_AudioClip || !SFXGameAudioSource) return;
    SFXGameAudioSource->PlayOneShot(*i_AudioClip, i_VolumeScale);
}

void SoundManagerBase::PlayMusic(engine::AudioClip* i_AudioClip) {
    // The clip must be set before Play, which takes no clip of its own. A null argument is passed
    // on and replaces the current clip.
    if (MusicSource) MusicSource->SetClip(i_AudioClip);
    PlayMusic();
}

void SoundManagerBase::PlayMusic() {
    if (MusicSource) MusicSource->Play();
}

void SoundManagerBase::ToggleMusicMute() {
    SetMusicMute(!IsMusicMuted());
}

void SoundManagerBase::SetMusicMute(bool i_IsMute) {
    // Store first: the update below takes its value from storage, not from the argument, so the
    // reverse order would apply the previous setting.
    SetIsMusicMuted(i_IsMute);
    UpdateAudioSourcesMuteState();
}

void SoundManagerBase::ToggleSFXMute() {
    SetSFXMute(!IsSFXMuted());
}

void SoundManagerBase::SetSFXMute(bool i_IsMute) {
    SetIsSFXMuted(i_IsMute);
    UpdateAudioSourcesMuteState();
}

bool SoundManagerBase::IsMusicMuted() const {
    StorageManager* storage = StorageManager::Instance();
    // Without a storage manager this reads as not muted, so sound stays audible.
    return storage && storage->IsMusicMuted();
}
void SoundManagerBase::SetIsMusicMuted(bool value) {
    if (StorageManager* storage = StorageManager::Instance()) storage->SetIsMusicMuted(value);
}
bool SoundManagerBase::IsSFXMuted() const {
    StorageManager* storage = StorageManager::Instance();
    return storage && storage->IsSFXMuted();
}
void SoundManagerBase::SetIsSFXMuted(bool value) {
    if (StorageManager* storage = StorageManager::Instance()) storage->SetIsSFXMuted(value);
}

void SoundManagerBase::UpdateAudioSourcesMuteState() {
    if (MusicSource) MusicSource->SetMute(IsMusicMuted());
    // One stored setting drives both effect sources, so game and interface sounds mute together.
    const bool sfxMuted = IsSFXMuted();
    if (SFXGameAudioSource) SFXGameAudioSource->SetMute(sfxMuted);
    if (SFXUIAudioSource) SFXUIAudioSource->SetMute(sfxMuted);
}

void SoundManagerBase::OnAwakeEvent() {
    Singleton<SoundManager>::OnAwakeEvent();
    // Runs after the base awake step and needs the source references already filled in.
    UpdateAudioSourcesMuteState();
}

void SoundManagerBase::OnEnabled() {
    Singleton<SoundManager>::OnEnabled();
    // Holding the scoped connection in a member ties the subscription to the enabled period;
    // OnDisabled ends it.
    m_GameReset = GameManagerV1::GameManagerBase::OnGameReset().AddScoped(
        this, &SoundManagerBase::OnGameReset);
}

void SoundManagerBase::OnDisabled() {
    Singleton<SoundManager>::OnDisabled();
    m_GameReset.Disconnect();
}

void SoundManagerBase::OnStarted() {
    Singleton<SoundManager>::OnStarted();
}

bool SoundManagerBase::OnUiAction(std::string_view action) {
    // Names match exactly, including case. "PlayMusic" runs the overload without a clip, and an
    // unknown name returns false.
    if (action == "ToggleMusicMute")
        ToggleMusicMute();
    else if (action == "ToggleSFXMute")
        ToggleSFXMute();
    else if (action == "PlayUIClickSound")
        PlayUIClickSound();
    else if (action == "PlayMusic")
        PlayMusic();
    else
        return false;
    return true;
}

void SoundManagerBase::Visit(engine::FieldVisitor& v) {
    Singleton<SoundManager>::Visit(v);
    engine::Field(v, "MusicSource", MusicSource);
    engine::Field(v, "SFXGameAudioSource", SFXGameAudioSource);
    engine::Field(v, "SFXUIAudioSource", SFXUIAudioSource);
    engine::Field(v, "UIClickSFX", UIClickSFX);
}

}  // namespace ZantrelSDKSlim::SoundManagerV1
