#pragma once
// SoundManagerBase / SoundManager: the game's three audio outputs (music, game effects,
// interface effects) and the player's two stored mutes, reached as `SoundManager::Instance()`.
//
// Rules:
// - The mutes live in the progress store ("IsMusicMuted", "IsSFXMuted"; only a stored 1 reads
//   as muted); this class keeps no copy.
// - A mute sets the sources' mute flags and never stops them: a muted source plays on silently.
// - The stored mutes reach the sources at start-up (OnAwakeEvent), so the last run's settings
//   hold from the first frame.
// - Nothing in the kit plays or mutes by itself: the operations are entry points for interface
//   controls (they answer by name as button actions) and for game code.

#include <string_view>

#include "_ZantrelSDK_Slim/core/ExecutionOrder.h"
#include "_ZantrelSDK_Slim/core/Singleton.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Controls.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

namespace ZantrelSDKSlim {
class SoundManager;
}

namespace ZantrelSDKSlim::SoundManagerV1 {

class SoundManagerBase : public Singleton<SoundManager>, public engine::UiActionReceiver {
    DW_EXECUTION_ORDER(eExecutionOrder::SoundManager)

public:
    engine::Ref<engine::AudioSource> MusicSource;
    engine::Ref<engine::AudioSource> SFXGameAudioSource;
    engine::Ref<engine::AudioSource> SFXUIAudioSource;
    engine::Ref<engine::AudioClip> UIClickSFX;

    virtual void PlayUIClickSound();
    /// Plays the clip once on the game-effects source; a scale of 0 or less plays nothing.
    virtual void PlaySFX(engine::AudioClip* i_AudioClip, float i_VolumeScale);
    virtual void PlayMusic(engine::AudioClip* i_AudioClip);
    virtual void PlayMusic();
    virtual void ToggleMusicMute();
    virtual void SetMusicMute(bool i_IsMute);
    virtual void ToggleSFXMute();
    virtual void SetSFXMute(bool i_IsMute);

    bool IsMusicMuted() const;
    void SetIsMusicMuted(bool value);
    bool IsSFXMuted() const;
    void SetIsSFXMuted(bool value);

    void UpdateAudioSourcesMuteState();

    void OnAwakeEvent() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnStarted() override;

    bool OnUiAction(std::string_view action) override;
    void Visit(engine::FieldVisitor& v) override;

protected:
    virtual void OnGameReset() {}

private:
    engine::ScopedConnection m_GameReset;  // while enabled
};

}  // namespace ZantrelSDKSlim::SoundManagerV1
