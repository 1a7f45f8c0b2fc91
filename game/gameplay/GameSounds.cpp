/*
 * Plays the game's sounds through the sound manager, taking clips and volume from the component
 * enabled last. Enabling stores that component in a shared static reference, which the static Play
 * reads; with no such component or no manager, Play does nothing. The music is begun when the
 * component starts, if a clip is set.
 */
#include "game/gameplay/GameSounds.h"

#include "_ZantrelSDK_Slim/sound/SoundManager.h"
#include "engine/audio/AudioClip.h"

void GameSounds::Play(eGameSound kind) {
    GameSounds* self = s_Active.Get();
    if (!self) return;
    if (auto* sound = ZantrelSDKSlim::SoundManager::Instance())
        sound->PlaySFX(self->ClipFor(kind), self->m_VolumeScale);
}

engine::AudioClip* GameSounds::ClipFor(eGameSound kind) const {
    switch (kind) {
        case eGameSound::Tap:
            return m_Tap.Get();
        case eGameSound::Capsule:
            return m_Capsule.Get();
        case eGameSound::Fever:
            return m_Fever.Get();
        case eGameSound::Win:
            return m_Win.Get();
        case eGameSound::Fail:
            return m_Fail.Get();
    }
    // Reached only by a value that has no case above, since each case returns.
    return nullptr;
}

void GameSounds::OnEnabled() {
    s_Active = this;
}

void GameSounds::OnDisabled() {
    // Cleared only while it still refers to this component: if another was enabled since, that one
    // has taken over and must stay in use.
    if (s_Active.Get() == this) s_Active = nullptr;
}

void GameSounds::OnStarted() {
    if (!m_Music) return;
    if (auto* sound = ZantrelSDKSlim::SoundManager::Instance()) sound->PlayMusic(m_Music.Get());
}

void GameSounds::Visit(engine::FieldVisitor& v) {
    Component::Visit(v);
    engine::Field(v, "m_Tap", m_Tap);
    engine::Field(v, "m_Capsule", m_Capsule);
    engine::Field(v, "m_Fever", m_Fever);
    engine::Field(v, "m_Win", m_Win);
    engine::Field(v, "m_Fail", m_Fail);
    engine::Field(v, "m_Music", m_Music);
    engine::Field(v, "m_VolumeScale", m_VolumeScale);
}
